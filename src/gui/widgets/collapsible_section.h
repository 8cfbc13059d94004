#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tolvane {

inline constexpr auto collapseSectionText = u"Collapse section";
inline constexpr auto expandSectionText = u"Expand section";

// A titled part of a long form whose heading (shown in capitals) folds its
// content away and back. Folding only hides the content; inputs keep their
// text. The toggle is "sectionToggle", named for what it will do.
class CollapsibleSection : public QWidget {
    Q_OBJECT

public:
    CollapsibleSection(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    // Where the section's content goes.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QWidget* content() const { return m_content; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!isExpanded()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_header;
    QLabel* m_heading;
    QToolButton* m_toggle;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};

} // namespace tolvane
