#include "gui/printing/document_preview_page.h"

#include "gui/deliver.h"
#include "gui/printing/print_outcome.h"
#include "gui/printing/printing_texts.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/status_card.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

enum PreviewPage { buildingPage, failurePage, documentPage };

constexpr int previewProgressSteps = 1000;

} // namespace

DocumentPreviewPage::DocumentPreviewPage(const QString& objectName, const QString& title,
                                         PrintService& printing, PreviewDocument document,
                                         QWidget* parent)
    : StackedPage(objectName, title, parent)
    , m_printing(printing)
    , m_document(std::move(document)) {
    auto* building = new QWidget;
    m_progress = new QProgressBar(building);
    m_progress->setObjectName(u"documentProgress"_s);
    m_progress->setAccessibleName(QString::fromUtf16(preparingDocumentText));
    m_progress->setRange(0, previewProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(320);
    auto* cancel = makeButton(QString::fromUtf16(cancelText), u"cancelBuildButton"_s,
                              ButtonKind::outlined, building);
    auto* buildingLayout = new QVBoxLayout(building);
    buildingLayout->setSpacing(16);
    buildingLayout->addStretch(1);
    buildingLayout->addWidget(styledLabel(QString::fromUtf16(preparingDocumentText),
                                          TextStyle::body, u"preparingLabel"_s, building),
                              0, Qt::AlignHCenter);
    buildingLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    buildingLayout->addWidget(cancel, 0, Qt::AlignHCenter);
    buildingLayout->addStretch(2);

    auto* failed = new QWidget;
    m_failure = new StatusCard(failed);
    m_failure->setObjectName(u"previewFailureCard"_s);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(24, 16, 24, 24);
    failedLayout->addWidget(m_failure);
    failedLayout->addStretch(1);

    auto* shown = new QWidget;
    m_print =
        makeButton(QString::fromUtf16(printText), u"printButton"_s, ButtonKind::filled, shown);
    m_print->setIcon(materialIcon(glyph::print, theme::onPrimary()));
    // Without a printer there is nothing to choose in the print dialog: the
    // page says so where Print would be.
    const bool canPrint = m_printing.canPrint();
    m_print->setVisible(canPrint);
    auto* noPrinter = styledLabel(QString::fromUtf16(noPrinterSentence), TextStyle::secondary,
                                  u"noPrinterLabel"_s, shown);
    noPrinter->setVisible(!canPrint);
    m_view = new QPdfView(shown);
    m_view->setObjectName(u"documentView"_s);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(m_document.zoom);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(12, 12, 12, 12));
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(24, 0, 24, 8);
    actions->addStretch(1);
    actions->addWidget(noPrinter);
    actions->addWidget(m_print);
    auto* shownLayout = new QVBoxLayout(shown);
    shownLayout->setContentsMargins(0, 0, 0, 0);
    shownLayout->setSpacing(0);
    shownLayout->addLayout(actions);
    shownLayout->addWidget(m_view, 1);

    m_body = new QStackedWidget;
    m_body->setObjectName(u"previewBody"_s);
    m_body->insertWidget(buildingPage, building);
    m_body->insertWidget(failurePage, failed);
    m_body->insertWidget(documentPage, shown);
    setBody(m_body);

    connect(cancel, &QPushButton::clicked, this, &DocumentPreviewPage::goBack);
    connect(m_print, &QPushButton::clicked, this, &DocumentPreviewPage::print);
    startBuild();
}

DocumentPreviewPage::~DocumentPreviewPage() {
    // The worker sees this at its next progress step and gives up; waited for,
    // so no build outlives the page (nor, at exit, the fonts it measures with).
    if (m_build.isRunning()) {
        m_build.cancel();
        m_build.waitForFinished();
    }
}

void DocumentPreviewPage::goBack() {
    m_build.cancel();
    emit finished();
    leave();
}

void DocumentPreviewPage::startBuild() {
    m_build = QtConcurrent::run([build = m_document.build](QPromise<QByteArray>& promise) {
        promise.setProgressRange(0, previewProgressSteps);
        try {
            std::optional<QByteArray> bytes = build([&promise](double fractionDone) {
                promise.setProgressValue(static_cast<int>(fractionDone * previewProgressSteps));
                return !promise.isCanceled();
            });
            // Without bytes the build was canceled, and so is the future.
            if (bytes)
                promise.addResult(std::move(*bytes));
            else
                throw StateError(QString::fromUtf16(workCanceledSentence));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
    // A child of the page: no progress reaches a page that is gone.
    auto* progress = new QFutureWatcher<QByteArray>(this);
    connect(progress, &QFutureWatcherBase::progressValueChanged, m_progress,
            &QProgressBar::setValue);
    connect(progress, &QFutureWatcherBase::finished, progress, &QObject::deleteLater);
    progress->setFuture(m_build);
    deliver(
        this, m_build, [this](QByteArray bytes) { showDocument(std::move(bytes)); },
        [this](std::exception_ptr failure) {
            m_failure->setMessage(QString::fromUtf16(documentNotPreparedPrefix) +
                                      failureText(failure),
                                  StatusKind::error);
            m_body->setCurrentIndex(failurePage);
        });
}

void DocumentPreviewPage::showDocument(QByteArray bytes) {
    auto* buffer = new QBuffer(this);
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    auto* document = new QPdfDocument(this);
    document->setObjectName(u"previewDocument"_s);
    document->load(buffer);
    m_view->setDocument(document);
    m_body->setCurrentIndex(documentPage);
}

void DocumentPreviewPage::print() {
    m_print->setEnabled(false);
    deliverPrintOutcome(this, m_printing.print(this, m_document.jobName, m_document.paint),
                        [this](const PrintOutcome& outcome) { showPrintOutcome(outcome); });
}

void DocumentPreviewPage::showPrintOutcome(const PrintOutcome& outcome) {
    m_print->setEnabled(true);
    switch (outcome.kind) {
    case PrintOutcome::printed:
        BriefNotice::post(this, QString::fromUtf16(documentPrintedNotice));
        break;
    case PrintOutcome::canceled:
        BriefNotice::post(this, QString::fromUtf16(documentPrintCanceledNotice));
        break;
    case PrintOutcome::failed:
        BriefNotice::post(this, QString::fromUtf16(documentNotPrintedPrefix) + outcome.failureText);
        break;
    }
}

} // namespace tolvane
