#include "gui/widgets/collapsible_section.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

CollapsibleSection::CollapsibleSection(const QString& objectName, const QString& title,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    m_header = new QWidget(this);
    m_header->setObjectName(u"sectionHeader"_s);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    m_heading = styledLabel(title, TextStyle::sectionHeading, u"sectionHeading"_s, m_header);
    m_toggle = new QToolButton(m_header);
    m_toggle->setObjectName(u"sectionToggle"_s);
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(24, 24));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 4, 0, 4);
    header->addWidget(m_heading, 1);
    header->addWidget(m_toggle);

    m_content = new QWidget(this);
    m_content->setObjectName(u"sectionContent"_s);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 4, 0, 8);
    m_contentLayout->setSpacing(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_content);

    connect(m_toggle, &QToolButton::clicked, this, &CollapsibleSection::toggle);
    setExpanded(true);
}

bool CollapsibleSection::isExpanded() const {
    return !m_content->isHidden();
}

void CollapsibleSection::setExpanded(bool expanded) {
    m_content->setHidden(!expanded);
    const auto* label = expanded ? collapseSectionText : expandSectionText;
    m_toggle->setIcon(
        materialIcon(expanded ? glyph::expandLess : glyph::expandMore, theme::onSurfaceVariant()));
    m_toggle->setAccessibleName(QString::fromUtf16(label));
    m_toggle->setToolTip(QString::fromUtf16(label));
}

// A click anywhere on the heading row folds or unfolds, as the toggle does.
bool CollapsibleSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isEnabled()) {
        toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
