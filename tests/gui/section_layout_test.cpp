#include "gui/billing/billing_screen.h"
#include "gui/reports/accounting_reports_screen.h"
#include "gui/widgets/list_row_delegate.h"
#include "job_screens_support.h"
#include "small_business.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The area a 900×600 window gives a section beside the rail.
constexpr QSize smallSection(668, 536);

// Ada's job with an issued, taxed invoice and a posted payment of part of it,
// beside a free entry with a cost; amounts of thousands of dollars.
QString billedJob(GuiFixture& fixture) {
    const Address home =
        storedAddress(fixture, u"a-1"_s, u"1 Main St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    const Customer ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-1"_s);
    const Job job =
        storedJob(fixture, ada, u"1000017"_s, home, parseInstant(u"2025-03-01T10:00:00Z"_s));
    const Instant at = fixture.clock.now();
    fixture.jobs.saveBillingEntry({u"e1"_s, job.job_id, QDate(2025, 3, 1), BillingAccount::customer,
                                   u"Service Charge"_s, QString(), 425050, 0, QString(), true, at,
                                   at});
    fixture.jobs.createInvoice(BillingAccount::customer, job.job_id, 725);
    fixture.jobs.postPayment(BillingAccount::customer, 150000, job.job_id, u"chq 1042"_s);
    fixture.jobs.saveBillingEntry({u"e2"_s, job.job_id, QDate(2025, 3, 4), BillingAccount::customer,
                                   u"Parts"_s, u"Door gasket"_s, 8999, 4000, QString(), false, at,
                                   at});
    return job.job_id;
}

// The section's screen in the area the workspace gives it, laid out and
// loaded.
struct SmallSection : SectionWithPages {
    SmallSection(GuiFixture& fixture, bool billing) {
        if (!billing) {
            business = std::make_unique<SmallBusiness>(fixture);
            business->payTenDaysBeforeTheReportDay(fixture);
            screen = new AccountingReportsScreen(fixture.services(), stack);
            place(screen);
        } else {
            auto* page =
                new BillingScreen(fixture.services(), stack, billedJob(fixture), u"1000017"_s);
            stack.push(page);
            screen = page;
        }
        stack.resize(smallSection);
        stack.show();
    }

    std::unique_ptr<SmallBusiness> business;
    QWidget* screen = nullptr;
};

// The widget's whole width shows: no widget it sits in cuts it, nor does the
// section.
bool wholeWidthShows(const QWidget* widget, const QWidget* section) {
    if (!widget->isVisibleTo(section))
        return false;
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        const QRect rect(widget->mapTo(around, QPoint(0, 0)), widget->size());
        if (rect.left() < 0 || rect.right() >= around->width())
            return false;
        if (around == section)
            return true;
    }
    return false;
}

QString describe(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return widget->objectName() + u" "_s +
           (label    ? label->text()
            : button ? button->text()
                     : QString());
}

} // namespace

class SectionLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // At the size a 900×600 window gives a section, every action, amount and
    // date shows whole: nothing is pushed past the section's edge or under a
    // scroll bar, a label or button is as wide as its text, and a list row
    // cuts none of its texts short.
    void everythingShowsWholeInASmallWindow_data() {
        QTest::addColumn<bool>("billing");
        QTest::addColumn<QStringList>("whole");
        QTest::addColumn<QStringList>("lists");
        QTest::newRow("reports") << false
                                 << QStringList{u"reportsHeading"_s,    u"reportDateField"_s,
                                                u"exportCsvButton"_s,   u"refreshButton"_s,
                                                u"printReportButton"_s, u"mainLine"_s,
                                                u"cardLabel"_s,         u"receivableList"_s,
                                                u"jobBalanceList"_s}
                                 << QStringList();
        QTest::newRow("billing") << true
                                 << QStringList{u"customerFigure"_s,
                                                u"agencyFigure"_s,
                                                u"creditsFigure"_s,
                                                u"costFigure"_s,
                                                u"revenueFigure"_s,
                                                u"marginFigure"_s,
                                                u"outstandingFigure"_s,
                                                u"addEntryButton"_s,
                                                u"quickBillButton"_s,
                                                u"quickPayButton"_s,
                                                u"quickAgencyPayButton"_s,
                                                u"generateCustomerInvoiceButton"_s,
                                                u"generateAgencyInvoiceButton"_s,
                                                u"viewInvoiceButton"_s,
                                                u"printInvoiceButton"_s,
                                                u"invoiceTitle"_s,
                                                u"voidPaymentButton"_s,
                                                u"paymentList"_s,
                                                u"entryList"_s}
                                 << QStringList{u"paymentList"_s, u"entryList"_s};
    }
    void everythingShowsWholeInASmallWindow() {
        QFETCH(bool, billing);
        QFETCH(QStringList, whole);
        QFETCH(QStringList, lists);
        GuiFixture fixture;
        fixture.clock.set(localNoon(reportDay));
        SmallSection shown(fixture, billing);
        QTRY_VERIFY(!shown.screen->findChildren<QListView*>().isEmpty() &&
                    shown.screen->findChildren<QListView*>().front()->model()->rowCount() > 0);
        finishPendingWork(fixture.executor);
        // Layouts settle through posted events.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();

        for (const QString& name : whole) {
            const QList<QWidget*> widgets = shown.screen->findChildren<QWidget*>(name);
            QVERIFY2(!widgets.isEmpty(), qPrintable(name));
            for (const QWidget* widget : widgets) {
                QVERIFY2(wholeWidthShows(widget, &shown.stack), qPrintable(describe(widget)));
                // A wrapped label takes more lines instead; a mark has no text.
                const auto* label = qobject_cast<const QLabel*>(widget);
                const auto* button = qobject_cast<const QAbstractButton*>(widget);
                if ((label && !label->wordWrap()) || (button && !button->text().isEmpty()))
                    QVERIFY2(widget->width() >= widget->sizeHint().width(),
                             qPrintable(describe(widget)));
            }
        }
        for (const QString& name : lists) {
            auto* list = shown.screen->findChild<QListView*>(name);
            const auto* delegate = qobject_cast<const ListRowDelegate*>(list->itemDelegate());
            QVERIFY(delegate);
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.rect = list->visualRect(index);
                QVERIFY2(
                    delegate->fullWidth(option, index) <= option.rect.width(),
                    qPrintable(index.data().toString() + u" | "_s +
                               index.data(list_row::subtitleLines).toStringList().join(u" | "_s)));
            }
        }
    }
};

TOLVANE_TEST_CLASS(SectionLayoutTest)
#include "section_layout_test.moc"
