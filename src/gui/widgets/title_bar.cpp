#include "gui/widgets/title_bar.h"

#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tolvane {

using namespace Qt::StringLiterals;

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(styledLabel(title, TextStyle::title, u"titleLabel"_s, this))
    , m_layout(new QHBoxLayout(this)) {
    setFixedHeight(64);
    m_layout->setContentsMargins(24, 0, 16, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_title, 1);
}

void TitleBar::setTitle(const QString& title) {
    m_title->setText(title);
}

QString TitleBar::title() const {
    return m_title->text();
}

void TitleBar::addTrailingWidget(QWidget* widget) {
    m_layout->addWidget(widget);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::surface());
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::outlineVariant());
}

} // namespace tolvane
