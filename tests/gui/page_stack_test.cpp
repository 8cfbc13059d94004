#include "gui/pages/page_stack.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/workspace/project_foundation_screen.h"
#include "gui_fixture.h"
#include "job_screens_support.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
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
    // As a page's own write does while it runs.
    void setWritingNow(bool writing) { setBackEnabled(!writing); }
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

    QWidget* section() const {
        return screen.findChild<QStackedWidget*>(u"sectionStack"_s)->currentWidget();
    }
    QAbstractButton* railSignOut() const {
        return screen.findChild<QAbstractButton*>(u"railSignOutButton"_s);
    }
    QAction* menuSignOut() const { return screen.findChild<QAction*>(u"signOutAction"_s); }
    // Presses the keys where they land: on the keyboard's control, or on the
    // window when none has it.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &screen, key, Qt::ControlModifier);
    }

    ProjectFoundationScreen screen;
};

const Qt::Key sectionKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};

// Ada's job 1000017 at her home, booked for the fixture's today (5 March
// 2025) in the morning: the job list and the calendar's day both show it.
void storeBookedJob(GuiFixture& fixture) {
    const Address elm =
        storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    const Customer ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-elm"_s);
    linkAddress(fixture, ada, elm, u"Home"_s, true);
    const Job job = storedJob(fixture, ada, u"1000017"_s, elm, fixture.clock.now());
    fixture.jobs.scheduleFollowUp(newAppointment(
        job.job_id, QDate(2025, 3, 5), AppointmentPeriod::morning, false, fixture.clock.now()));
}

// Opens a page as a person would: a click on a button, Enter on a list's
// first row. Returns the control that opened it.
QWidget* openFrom(QWidget* root, const QString& name) {
    QWidget* control = nullptr;
    [&] {
        QTRY_VERIFY((control = root->findChild<QWidget*>(name)) && control->isVisible() &&
                    control->isEnabled());
        if (auto* list = qobject_cast<QListView*>(control)) {
            QTRY_VERIFY(list->model()->rowCount() > 0);
            list->setFocus();
            list->setCurrentIndex(list->model()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseClick(qobject_cast<QAbstractButton*>(control), Qt::LeftButton);
        }
    }();
    return control;
}

// The page's own write, begun as a person would and held on the executor.
void beginWrite(GuiFixture& fixture, StackedPage* page, const QString& write,
                std::unique_ptr<ExecutorHold>& hold) {
    if (write == u"job edit"_s) {
        QTRY_COMPARE(page->findChild<QStackedWidget*>(u"jobEditBody"_s)->currentIndex(), 1);
        hold = std::make_unique<ExecutorHold>(fixture.executor);
        click(page, u"saveButton"_s);
    } else if (write == u"job entry"_s) {
        click(page, u"newCustomerButton"_s);
        typeInto(page, u"firstNameField"_s, u"Grace"_s);
        typeInto(page, u"lastNameField"_s, u"Hopper"_s);
        typeInto(page, u"serviceLine1Field"_s, u"7 Oak Ave"_s);
        typeInto(page, u"serviceCityField"_s, u"Capital City"_s);
        typeInto(page, u"serviceStateField"_s, u"IL"_s);
        typeInto(page, u"serviceZipField"_s, u"62702"_s);
        QTRY_VERIFY(page->findChild<QAbstractButton*>(u"saveButton"_s)->isEnabled());
        hold = std::make_unique<ExecutorHold>(fixture.executor);
        click(page, u"saveButton"_s);
    } else if (write == u"saved addresses"_s) {
        openFrom(page, u"addAddressButton"_s);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<QDialog>(page)));
        typeInto(dialog, u"addressLine1Field"_s, u"1 Main St"_s);
        typeInto(dialog, u"addressCityField"_s, u"Chicago"_s);
        typeInto(dialog, u"addressStateField"_s, u"IL"_s);
        typeInto(dialog, u"addressZipField"_s, u"60601"_s);
        hold = std::make_unique<ExecutorHold>(fixture.executor);
        click(dialog, u"saveAddressButton"_s);
    } else if (write == u"billing"_s) {
        openFrom(page, u"quickBillButton"_s);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<QDialog>(page)));
        typeInto(dialog, u"amountField"_s, u"45"_s);
        hold = std::make_unique<ExecutorHold>(fixture.executor);
        click(dialog, u"saveButton"_s);
    } else {
        openFrom(page, u"cancelAppointmentButton"_s);
        QDialog* confirmation = nullptr;
        QTRY_VERIFY((confirmation = openConfirmation(page)));
        hold = std::make_unique<ExecutorHold>(fixture.executor);
        click(confirmation, u"confirmButton"_s);
    }
}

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

    // A page's write is known to the stack while it runs, whichever page runs it.
    void theStackKnowsWhileAPageWrites() {
        GuiFixture fixture;
        ShownWorkspace workspace(fixture);
        QSignalSpy changes(&workspace.pages(), &PageStack::writingChanged);
        InputPage* first = workspace.push(u"firstPage"_s);
        InputPage* second = workspace.push(u"secondPage"_s);
        first->setWritingNow(true);
        QVERIFY(workspace.pages().writing());
        second->setWritingNow(true);
        first->setWritingNow(false);
        QVERIFY(workspace.pages().writing());
        QVERIFY(!workspace.railSignOut()->isEnabled());
        QVERIFY(!workspace.menuSignOut()->isEnabled());
        second->setWritingNow(false);
        QVERIFY(!workspace.pages().writing());
        QVERIFY(workspace.railSignOut()->isEnabled());
        QVERIFY(workspace.menuSignOut()->isEnabled());
        QCOMPARE(changes.count(), 2);
    }

    // Signing out while a page writes would drop its outcome: "Sign out" on
    // the rail and in the account menu wait until the write has ended.
    void signingOutWaitsForAPageWrite_data() {
        QTest::addColumn<QStringList>("opens");
        QTest::addColumn<QString>("write");
        QTest::newRow("job edit") << QStringList{u"jobList"_s} << u"job edit"_s;
        QTest::newRow("job entry") << QStringList{u"newJobButton"_s} << u"job entry"_s;
        QTest::newRow("saved addresses")
            << QStringList{u"jobList"_s, u"savedAddressesButton"_s} << u"saved addresses"_s;
        QTest::newRow("billing") << QStringList{u"jobList"_s, u"billingButton"_s} << u"billing"_s;
        QTest::newRow("history") << QStringList{u"jobList"_s, u"historyButton"_s} << u"history"_s;
    }

    void signingOutWaitsForAPageWrite() {
        QFETCH(QStringList, opens);
        QFETCH(QString, write);
        GuiFixture fixture;
        storeBookedJob(fixture);
        ShownWorkspace workspace(fixture);
        QSignalSpy signOutAsked(&workspace.screen, &ProjectFoundationScreen::signOutRequested);
        workspace.press(Qt::Key_2);
        for (const QString& name : opens)
            openFrom(workspace.pages().hasPages() ? workspace.pages().topPage()
                                                  : workspace.section(),
                     name);
        QVERIFY(workspace.railSignOut()->isEnabled());
        std::unique_ptr<ExecutorHold> hold;
        beginWrite(fixture, workspace.pages().topPage(), write, hold);
        QVERIFY(hold);

        QVERIFY(!workspace.railSignOut()->isEnabled());
        QVERIFY(!workspace.menuSignOut()->isEnabled());
        click(&workspace.screen, u"railSignOutButton"_s);
        workspace.menuSignOut()->trigger();
        QCOMPARE(signOutAsked.count(), 0);

        hold.reset();
        QTRY_VERIFY(workspace.railSignOut()->isEnabled());
        QVERIFY(workspace.menuSignOut()->isEnabled());
        click(&workspace.screen, u"railSignOutButton"_s);
        QCOMPARE(signOutAsked.count(), 1);
    }

    // Whenever a page closes, the keyboard is back in what shows now (on the
    // control that opened the page when it can take it), and Ctrl+1 to Ctrl+4
    // switch sections from there.
    void sectionKeysWorkAfterEveryKindOfPageCloses_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QStringList>("opens");
        QTest::addColumn<bool>("saved");
        // Whether the first page's opener takes the keyboard back; a page
        // opened from a page always gives it back to its opener.
        QTest::addColumn<bool>("backToOpener");
        const int jobs = ProjectFoundationScreen::jobs;
        const int calendar = ProjectFoundationScreen::calendar;
        QTest::newRow("job entry from the jobs")
            << jobs << QStringList{u"newJobButton"_s} << false << true;
        QTest::newRow("job edit from the jobs")
            << jobs << QStringList{u"jobList"_s} << false << false;
        QTest::newRow("job edit saved") << jobs << QStringList{u"jobList"_s} << true << false;
        QTest::newRow("history") << jobs << QStringList{u"jobList"_s, u"historyButton"_s} << false
                                 << false;
        QTest::newRow("billing") << jobs << QStringList{u"jobList"_s, u"billingButton"_s} << false
                                 << false;
        QTest::newRow("saved addresses")
            << jobs << QStringList{u"jobList"_s, u"savedAddressesButton"_s} << false << false;
        QTest::newRow("job entry from the calendar")
            << calendar << QStringList{u"morningScheduleButton"_s} << false << true;
        QTest::newRow("job edit from the calendar")
            << calendar << QStringList{u"scheduledJobList"_s} << false << true;
        QTest::newRow("report preview") << int(ProjectFoundationScreen::reports)
                                        << QStringList{u"printReportButton"_s} << false << true;
    }

    void sectionKeysWorkAfterEveryKindOfPageCloses() {
        QFETCH(int, section);
        QFETCH(QStringList, opens);
        QFETCH(bool, saved);
        QFETCH(bool, backToOpener);
        GuiFixture fixture;
        storeBookedJob(fixture);
        ShownWorkspace workspace(fixture);
        PageStack& pages = workspace.pages();
        workspace.press(sectionKeys[section]);
        QCOMPARE(workspace.screen.selectedSection(), section);
        std::vector<QWidget*> openers;
        for (const QString& name : opens) {
            openers.push_back(
                openFrom(pages.hasPages() ? pages.topPage() : workspace.section(), name));
            QVERIFY(pages.hasPages());
        }

        for (std::size_t open = openers.size(); open > 0; --open) {
            QPointer<StackedPage> page = pages.topPage();
            if (saved && open == 1) {
                QTRY_COMPARE(page->findChild<QStackedWidget*>(u"jobEditBody"_s)->currentIndex(), 1);
                click(page, u"saveButton"_s);
            } else {
                QTRY_VERIFY(page->backButton()->isEnabled());
                QTest::mouseClick(page->backButton(), Qt::LeftButton);
            }
            QTRY_VERIFY(!page);
            // A page reading again after its page closed hands the keyboard
            // back once it shows its controls.
            if (open > 1 || backToOpener)
                QTRY_COMPARE(QApplication::focusWidget(), openers[open - 1]);
            QWidget* shown = open > 1 ? pages.topPage() : workspace.section();
            QTRY_VERIFY(QApplication::focusWidget() &&
                        shown->isAncestorOf(QApplication::focusWidget()) &&
                        QApplication::focusWidget()->isVisible());
        }

        for (int step = 1; step <= 4; ++step) {
            const int next = (section + step) % 4;
            workspace.press(sectionKeys[next]);
            QCOMPARE(workspace.screen.selectedSection(), next);
        }
    }
};

TOLVANE_TEST_CLASS(PageStackTest)
#include "page_stack_test.moc"
