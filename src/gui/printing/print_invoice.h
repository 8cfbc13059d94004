#pragma once

#include "billing/job_invoice.h"
#include "gui/printing/print_outcome.h"

#include <QString>

#include <functional>

class QWidget;

namespace tolvane {

class PrintService;

// Prints an issued invoice under the job name "Invoice-" + its number: the
// print dialog opens over receiver and the pages are painted off the GUI
// thread. done runs once on the GUI thread, and only while receiver is alive,
// with printed, canceled (the dialog was dismissed) or failed with the
// failure's display text: a draft or an invoice without a number, no printer
// installed, or what the printer reported. Neither of the first two opens the
// dialog.
void printInvoice(PrintService& printing, QWidget* receiver, const JobInvoice& invoice,
                  const QString& jobNumber, std::function<void(const PrintOutcome&)> done);

} // namespace tolvane
