#pragma once

#include "documents/document_progress.h"
#include "gui/pages/page_stack.h"
#include "gui/printing/print_service.h"

#include <QByteArray>
#include <QFuture>
#include <QPdfView>

#include <functional>
#include <optional>

class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class StatusCard;
struct PrintOutcome;

// What a preview shows and prints.
struct PreviewDocument {
    // The print job's name.
    QString jobName;
    // The PDF file's bytes, nothing when canceled; runs on a worker thread.
    std::function<std::optional<QByteArray>(const DocumentProgress&)> build;
    // The same pages onto a printer.
    PagePainter paint;
    QPdfView::ZoomMode zoom = QPdfView::ZoomMode::FitToWidth;
};

// A document shown before printing. Its PDF is built off the GUI thread with
// its progress showing; Cancel stops the build and leaves the page, as does
// going back. Then the pages show, all of them in one scrolling column, with a
// Print action when the platform can print. Nothing is stored.
class DocumentPreviewPage : public StackedPage {
    Q_OBJECT

public:
    DocumentPreviewPage(const QString& objectName, const QString& title, PrintService& printing,
                        PreviewDocument document, QWidget* parent = nullptr);
    // Stops a build that still runs, and waits for its worker to let go.
    ~DocumentPreviewPage() override;

signals:
    // Emitted once, as the page leaves.
    void finished();

protected:
    void goBack() override;

private:
    void startBuild();
    void showDocument(QByteArray bytes);
    void print();
    void showPrintOutcome(const PrintOutcome& outcome);

    PrintService& m_printing;
    PreviewDocument m_document;
    QFuture<QByteArray> m_build;

    QStackedWidget* m_body;
    QProgressBar* m_progress;
    StatusCard* m_failure;
    QPushButton* m_print;
    QPdfView* m_view;
};

} // namespace tolvane
