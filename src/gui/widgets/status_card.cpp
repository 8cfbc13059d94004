#include "gui/widgets/status_card.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tolvane {

using namespace Qt::StringLiterals;

StatusCard::StatusCard(QWidget* parent)
    : CardFrame(parent)
    , m_icon(new QLabel(this))
    , m_text(styledLabel(QString(), TextStyle::body, u"statusText"_s, this)) {
    setContentsMargins(16, 12, 16, 12);
    m_icon->setFixedSize(24, 24);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setMessage(QString(), StatusKind::information);
}

void StatusCard::setMessage(const QString& text, StatusKind kind) {
    m_kind = kind;
    const bool isError = kind == StatusKind::error;
    const QColor accent = isError ? theme::error() : theme::primary();
    setColors(isError ? theme::errorTint() : theme::primaryTint(),
              isError ? theme::errorContainer() : theme::primaryContainer());
    m_icon->setPixmap(
        materialIcon(isError ? glyph::error : glyph::info, accent).pixmap(QSize(24, 24)));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, accent);
    m_text->setPalette(palette);
    m_text->setText(text);
}

QString StatusCard::text() const {
    return m_text->text();
}

} // namespace tolvane
