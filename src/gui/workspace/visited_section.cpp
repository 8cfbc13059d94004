#include "gui/workspace/visited_section.h"

#include <QVBoxLayout>

namespace tolvane {

VisitedSection::VisitedSection(const QString& objectName, Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(factory)) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void VisitedSection::setShown(bool shown) {
    if (shown && !m_screen) {
        m_screen = m_factory();
        layout()->addWidget(m_screen);
        // A new visit starts with the keyboard in the screen.
        m_screen->setFocus();
    } else if (!shown && m_screen) {
        delete m_screen;
        m_screen = nullptr;
    }
}

} // namespace tolvane
