#pragma once

#include "gui/printing/print_service.h"

#include <QThreadPool>

namespace tolvane {

// Printing through Qt's print dialog and QPrinter. Pages are painted on a
// worker of its own, which it waits for when it goes: a job still painting at
// exit finishes while the fonts it uses are still there.
class QtPrintService final : public PrintService {
public:
    QtPrintService();
    ~QtPrintService() override;
    QtPrintService(const QtPrintService&) = delete;
    QtPrintService& operator=(const QtPrintService&) = delete;

    bool canPrint() const override;
    QFuture<bool> print(QWidget* dialogParent, const QString& jobName, PagePainter paint) override;

private:
    QThreadPool m_painting;
};

} // namespace tolvane
