#include "gui/pages/page_stack.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/workspace/project_foundation_screen.h"
#include "gui_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// A page with one input that takes the keyboard; it can be made to leave as
// its own result would make it.
class InputPage : public StackedPage {
public:
    explicit InputPage(const QString& name)
        : StackedPage(name, name) {
        auto* body = new QWidget;
        m_input = new QLineEdit(body);
        m_input->setObjectName(name + u"Input"_s);
        (new QVBoxLayout(body))->addWidget(m_input);
        setBody(body);
        setFocusProxy(m_input);
    }
    void leaveNow() { leave(); }
    QLineEdit* input() const { return m_input; }

private:
    QLineEdit* m_input;
};

// The workspace of a signed-in employee, shown and holding the keyboard.
struct ShownWorkspace {
    explicit ShownWorkspace(GuiFixture& fixture)
        : screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s), fixture.services(),
                 {}) {
        screen.show();
        if (!QTest::qWaitForWindowActive(&screen))
            qFatal("the workspace never became active");
    }

    PageStack& pages() { return *screen.findChild<PageStack*>(u"pageStack"_s); }
    InputPage* push(const QString& name) {
        auto* page = new InputPage(name);
        pages().push(page);
        return page;
    }
    bool railEnabled() const {
        const auto* rail = screen.findChild<NavigationRail*>();
        for (int index = 0; index < rail->count(); ++index) {
            if (!rail->destination(index)->isEnabled())
                return false;
        }
        return true;
    }

    ProjectFoundationScreen screen;
};

} // namespace

class PageStackTest : public QObject {
    Q_OBJECT

private slots:
    void anOpenPageKeepsTheSectionWhereItIs() {
        GuiFixture fixture;
        ShownWorkspace workspace(fixture);
        workspace.screen.selectSection(ProjectFoundationScreen::jobs);
        InputPage* page = workspace.push(u"firstPage"_s);
        QVERIFY(!workspace.railEnabled());

        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
            QCOMPARE(workspace.screen.selectedSection(), int(ProjectFoundationScreen::jobs));
        }
        click(&workspace.screen, u"railCalendar"_s);
        QCOMPARE(workspace.screen.selectedSection(), int(ProjectFoundationScreen::jobs));
        QCOMPARE(workspace.pages().topPage(), page);
        QVERIFY(page->isVisible());

        click(page, u"backButton"_s);
        QVERIFY(!workspace.pages().hasPages());
        QVERIFY(workspace.railEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(workspace.screen.selectedSection(), int(ProjectFoundationScreen::calendar));
    }

    void backReturnsTheKeyboardWhereItWas() {
        GuiFixture fixture;
        ShownWorkspace workspace(fixture);
        QCOMPARE(QApplication::focusWidget(), &workspace.screen);
        InputPage* first = workspace.push(u"firstPage"_s);
        QCOMPARE(QApplication::focusWidget(), first->input());
        InputPage* second = workspace.push(u"secondPage"_s);
        QCOMPARE(QApplication::focusWidget(), second->input());

        click(second, u"backButton"_s);
        QCOMPARE(QApplication::focusWidget(), first->input());
        click(first, u"backButton"_s);
        QCOMPARE(QApplication::focusWidget(), &workspace.screen);
    }

    // Pages opened from a leaving page lose their opener: they go with it.
    void aLeavingPageTakesThePagesAboveItAlong_data() {
        QTest::addColumn<int>("leaving");
        QTest::newRow("the first") << 0;
        QTest::newRow("the middle one") << 1;
        QTest::newRow("the top one") << 2;
    }

    void aLeavingPageTakesThePagesAboveItAlong() {
        QFETCH(int, leaving);
        GuiFixture fixture;
        ShownWorkspace workspace(fixture);
        QSignalSpy changes(&workspace.pages(), &PageStack::pagesChanged);
        QWidget* focusBefore = QApplication::focusWidget();
        std::vector<QPointer<InputPage>> pages;
        std::vector<QWidget*> focused{focusBefore};
        for (const QString& name : {u"firstPage"_s, u"secondPage"_s, u"thirdPage"_s}) {
            pages.emplace_back(workspace.push(name));
            focused.push_back(QApplication::focusWidget());
        }

        pages[static_cast<std::size_t>(leaving)]->leaveNow();

        for (std::size_t index = 0; index < pages.size(); ++index) {
            if (static_cast<int>(index) >= leaving)
                QTRY_VERIFY(!pages[index]);
            else
                QVERIFY(pages[index]);
        }
        QWidget* top = leaving > 0 ? pages[static_cast<std::size_t>(leaving - 1)].data() : nullptr;
        QCOMPARE(workspace.pages().topPage(), top);
        QCOMPARE(QApplication::focusWidget(), focused[static_cast<std::size_t>(leaving)]);
        QCOMPARE(workspace.railEnabled(), leaving == 0);
        QCOMPARE(changes.count(), leaving == 0 ? 2 : 1);
        QCOMPARE(changes.first().at(0).toBool(), true);
        if (top)
            QVERIFY(top->isVisible());
    }
};

TOLVANE_TEST_CLASS(PageStackTest)
#include "page_stack_test.moc"
