#pragma once

#include <QWidget>

#include <functional>

namespace tolvane {

// A section whose screen is built afresh on every visit and discarded when
// another section replaces it, so each visit starts from its initial state.
class VisitedSection : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<QWidget*()>;

    VisitedSection(const QString& objectName, Factory factory, QWidget* parent = nullptr);

    // Builds the screen when the section becomes the shown one, discards it
    // when another one does; staying shown keeps it.
    void setShown(bool shown);
    QWidget* screen() const { return m_screen; }

private:
    Factory m_factory;
    QWidget* m_screen = nullptr;
};

} // namespace tolvane
