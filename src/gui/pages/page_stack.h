#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace tolvane {

inline constexpr auto backTooltip = u"Back";

// A screen that a section opens over itself: a header with a back action and
// the title, then the page's own body. A page hands its result to its opener
// through a signal of its own, then leaves the stack.
class StackedPage : public QWidget {
    Q_OBJECT

public:
    StackedPage(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QToolButton* backButton() const { return m_back; }
    // Whether a write of the page runs: its back action is off meanwhile.
    bool writing() const { return m_writing; }

signals:
    // The page is done; the stack takes it away. Emitted once.
    void leaving();
    void writingChanged();

protected:
    void setBody(QWidget* body);
    void setTitle(const QString& title);
    // Off while a write of the page runs, so the page cannot go away under it;
    // the workspace learns of the write through it too.
    void setBackEnabled(bool enabled);
    // Takes the page off the stack; does nothing the second time.
    void leave();
    // The back action; a page that reports a result on going back overrides it.
    virtual void goBack();

private:
    QToolButton* m_back;
    QLabel* m_title;
    bool m_left = false;
    bool m_writing = false;
};

// Pages over the section area of the workspace. The base (the sections) shows
// while no page is open; otherwise the newest page shows. A page that leaves
// takes every page opened above it along.
class PageStack : public QWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget* base, QWidget* parent = nullptr);

    // Shows the page on top; the stack owns it from now on.
    void push(StackedPage* page);
    bool hasPages() const { return !m_pages.empty(); }
    StackedPage* topPage() const { return m_pages.empty() ? nullptr : m_pages.back(); }
    // Whether a write of any open page runs.
    bool writing() const { return m_writing; }

signals:
    // A page was opened, or the last one left.
    void pagesChanged(bool hasPages);
    void writingChanged(bool writing);

private:
    void remove(StackedPage* page);
    void updateWriting();
    // The keyboard goes back to the control that opened the page when it can
    // still take it, otherwise to the first control of what shows now.
    void returnFocus(QWidget* opener);

    QStackedLayout* m_layout;
    QWidget* m_base;
    std::vector<StackedPage*> m_pages;
    // Where the keyboard was before each page opened, to return it there.
    std::vector<QPointer<QWidget>> m_focusBefore;
    bool m_writing = false;
};

} // namespace tolvane
