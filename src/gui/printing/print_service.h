#pragma once

#include <QFuture>
#include <QPagedPaintDevice>
#include <QString>

#include <functional>

class QWidget;

namespace tolvane {

// Paints a document's pages onto a printer; false when canceled. Runs on a
// worker thread, so it holds its own copy of what it paints.
using PagePainter = std::function<bool(QPagedPaintDevice& printer)>;

// The platform's printing: whether a printer is there, and printing a document
// under a job name through the platform's print dialog.
class PrintService {
public:
    virtual ~PrintService() = default;

    // False when no printer is installed; printing is then not offered.
    virtual bool canPrint() const = 0;

    // Opens the print dialog over dialogParent without a nested event loop; once
    // it is accepted, the pages are painted onto the chosen printer off the GUI
    // thread. The future gives true when the document was printed, false when
    // the user canceled, and fails with what painting threw. Take it with
    // deliver() on the receiving widget.
    virtual QFuture<bool> print(QWidget* dialogParent, const QString& jobName,
                                PagePainter paint) = 0;
};

} // namespace tolvane
