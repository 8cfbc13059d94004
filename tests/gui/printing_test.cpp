#include "gui/printing/accounting_report_preview_screen.h"
#include "gui/printing/invoice_preview_screen.h"
#include "gui/printing/print_invoice.h"
#include "gui/widgets/status_card.h"
#include "gui_fixture.h"
#include "storage/instant.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

Q_DECLARE_METATYPE(tolvane::test::FakePrintService::Answer)
Q_DECLARE_METATYPE(tolvane::PrintOutcome::Kind)

namespace {

// Issued invoice 1000017 of 7 March 2025 billing one service charge.
JobInvoice issuedInvoice() {
    JobInvoice invoice;
    invoice.invoiceId = u"inv-1"_s;
    invoice.jobId = u"job-1"_s;
    invoice.state = InvoiceState::issued;
    invoice.invoiceNumber = u"1000017"_s;
    invoice.issueDate = QDate(2025, 3, 7);
    invoice.subtotalCents = 12500;
    invoice.totalCents = 12500;
    invoice.recipientName = u"Ada Lovelace"_s;
    InvoiceLine line;
    line.lineId = u"line-1"_s;
    line.invoiceId = invoice.invoiceId;
    line.entryDate = QDate(2025, 3, 6);
    line.category = u"Service Charge"_s;
    line.amountCents = 12500;
    invoice.lines.push_back(line);
    return invoice;
}

JobInvoice draftInvoice() {
    JobInvoice invoice = issuedInvoice();
    invoice.state = InvoiceState::draft;
    invoice.invoiceNumber.reset();
    invoice.issueDate.reset();
    return invoice;
}

// A build that runs until it is told to stop, and says that it stopped.
struct EndlessBuild {
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);

    PreviewDocument document() const {
        return {u"Endless.pdf"_s,
                [started = started, stopped = stopped](const DocumentProgress& progress) {
                    started->store(true);
                    while (progress(0.5))
                        QThread::msleep(1);
                    stopped->store(true);
                    return std::optional<QByteArray>();
                },
                [](QPagedPaintDevice&) { return true; }};
    }
};

QPdfDocument* shownDocument(const QWidget* page) {
    return page->findChild<QPdfDocument*>(u"previewDocument"_s);
}

bool documentShown(const QWidget* page) {
    const QPdfDocument* document = shownDocument(page);
    return document && document->status() == QPdfDocument::Status::Ready &&
           page->findChild<QStackedWidget*>(u"previewBody"_s)->currentIndex() == 2;
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    // A preview's renderer thread goes by deleteLater, which only an event
    // loop at the top level runs.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void printInvoiceEndsAsTheJobDid_data() {
        QTest::addColumn<bool>("issued");
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<FakePrintService::Answer>("answer");
        QTest::addColumn<PrintOutcome::Kind>("kind");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<QStringList>("jobNames");
        const QStringList job{u"Invoice-1000017"_s};
        QTest::newRow("printed") << true << true << FakePrintService::Answer::printed
                                 << PrintOutcome::printed << QString() << job;
        QTest::newRow("canceled") << true << true << FakePrintService::Answer::canceled
                                  << PrintOutcome::canceled << QString() << job;
        QTest::newRow("printer failed")
            << true << true << FakePrintService::Answer::failed << PrintOutcome::failed
            << u"Bad state: The printer is out of paper."_s << job;
        QTest::newRow("draft") << false << true << FakePrintService::Answer::printed
                               << PrintOutcome::failed
                               << u"Bad state: Only issued invoices can be printed."_s
                               << QStringList();
        QTest::newRow("no printer")
            << true << false << FakePrintService::Answer::printed << PrintOutcome::failed
            << u"Bad state: No printer is installed on this computer."_s << QStringList();
    }

    void printInvoiceEndsAsTheJobDid() {
        QFETCH(bool, issued);
        QFETCH(bool, canPrint);
        QFETCH(FakePrintService::Answer, answer);
        FakePrintService printing;
        printing.setCanPrint(canPrint);
        printing.setAnswer(answer);
        QWidget receiver;
        std::vector<PrintOutcome> outcomes;

        printInvoice(printing, &receiver, issued ? issuedInvoice() : draftInvoice(), u"10007"_s,
                     [&outcomes](const PrintOutcome& outcome) { outcomes.push_back(outcome); });

        QTRY_COMPARE(outcomes.size(), std::size_t(1));
        QTEST(outcomes.front().kind, "kind");
        QTEST(outcomes.front().failureText, "failureText");
        QTEST(printing.jobNames(), "jobNames");
        // A printed job painted the invoice's page.
        if (outcomes.front().kind == PrintOutcome::printed)
            QVERIFY(printing.printedPages().startsWith("%PDF"));
    }

    void aReceiverGoneBeforeTheOutcomeHearsNothing() {
        FakePrintService printing;
        auto receiver = std::make_unique<QWidget>();
        bool heard = false;
        printInvoice(printing, receiver.get(), issuedInvoice(), u"10007"_s,
                     [&heard](const PrintOutcome&) { heard = true; });
        receiver.reset();
        QCoreApplication::processEvents();
        QVERIFY(!heard);
    }

    void invoicePreviewShowsThePagesAndPrintsUnderTheDocumentName() {
        FakePrintService printing;
        InvoicePreviewScreen preview(printing, issuedInvoice(), u"10007"_s);
        preview.resize(900, 600);
        preview.show();
        QCOMPARE(preview.title(), u"Invoice 1000017"_s);
        QTRY_VERIFY(documentShown(&preview));
        QCOMPARE(shownDocument(&preview)->pageCount(), 1);
        QCOMPARE(preview.findChild<QPdfView*>(u"documentView"_s)->pageMode(),
                 QPdfView::PageMode::MultiPage);

        auto* print = preview.findChild<QPushButton*>(u"printButton"_s);
        QVERIFY(print->isVisible());
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(printing.jobNames(), QStringList{u"Invoice-1000017.pdf"_s});
        QTRY_VERIFY(print->isEnabled());
        QVERIFY(printing.printedPages().startsWith("%PDF"));
    }

    void withoutAPrinterThePreviewSaysSoInsteadOfPrint() {
        FakePrintService printing;
        printing.setCanPrint(false);
        InvoicePreviewScreen preview(printing, issuedInvoice(), u"10007"_s);
        preview.show();
        QTRY_VERIFY(documentShown(&preview));
        QVERIFY(!preview.findChild<QPushButton*>(u"printButton"_s)->isVisible());
        auto* noPrinter = preview.findChild<QLabel*>(u"noPrinterLabel"_s);
        QVERIFY(noPrinter->isVisible());
        QCOMPARE(noPrinter->text(), u"No printer is installed on this computer."_s);
    }

    void aDraftPreviewSaysWhyItHasNoPages() {
        FakePrintService printing;
        InvoicePreviewScreen preview(printing, draftInvoice(), u"10007"_s);
        auto* body = preview.findChild<QStackedWidget*>(u"previewBody"_s);
        QTRY_COMPARE(body->currentIndex(), 1);
        QCOMPARE(preview.findChild<StatusCard*>(u"previewFailureCard"_s)->text(),
                 u"The document could not be prepared: Bad state: Only issued invoices can be "
                 "printed."_s);
    }

    void reportPreviewShowsTheLandscapePageWhole() {
        FakePrintService printing;
        AccountingReportSnapshot report;
        report.asOf = QDate(2024, 5, 3);
        report.jobs.push_back({u"10007"_s, u"Ada Lovelace"_s, 2000, 5000, 2000});
        AccountingReportPreviewScreen preview(printing, report, report.asOf);
        preview.resize(1000, 700);
        preview.show();
        QCOMPARE(preview.title(), u"Print accounting report"_s);
        QTRY_VERIFY(documentShown(&preview));
        QCOMPARE(preview.findChild<QPdfView*>(u"documentView"_s)->zoomMode(),
                 QPdfView::ZoomMode::FitInView);
        QTest::mouseClick(preview.findChild<QPushButton*>(u"printButton"_s), Qt::LeftButton);
        QCOMPARE(printing.jobNames(), QStringList{u"Accounting-report-2024-05-03.pdf"_s});
    }

    void cancelStopsTheBuildAndLeaves() {
        FakePrintService printing;
        EndlessBuild build;
        DocumentPreviewPage preview(u"preview"_s, u"Endless"_s, printing, build.document());
        QSignalSpy leaving(&preview, &StackedPage::leaving);
        QSignalSpy finished(&preview, &DocumentPreviewPage::finished);
        QTRY_VERIFY(build.started->load());
        QCOMPARE(preview.findChild<QStackedWidget*>(u"previewBody"_s)->currentIndex(), 0);

        QTest::mouseClick(preview.findChild<QPushButton*>(u"cancelBuildButton"_s), Qt::LeftButton);

        QTRY_VERIFY(build.stopped->load());
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    void closingWhileTheBuildRunsStopsIt() {
        FakePrintService printing;
        EndlessBuild build;
        auto preview = std::make_unique<DocumentPreviewPage>(u"preview"_s, u"Endless"_s, printing,
                                                             build.document());
        QTRY_VERIFY(build.started->load());
        preview.reset();
        QTRY_VERIFY(build.stopped->load());
        QCoreApplication::processEvents();
    }
};

TOLVANE_TEST_CLASS(PrintingTest)
#include "printing_test.moc"
