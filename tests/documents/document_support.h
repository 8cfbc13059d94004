#pragma once

#include "billing/job_invoice.h"
#include "documents/page_model.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace tolvane::test {

// What a reader sees of a PDF file, read through QtPdf.
struct PdfContents {
    QString title;
    std::vector<QSizeF> pageSizes;
    QStringList pageTexts;
};
PdfContents readPdf(const QByteArray& bytes);
// Where each character of every run of text on the page lies, in points from
// the page's top-left corner, as a reader of the PDF finds them; blanks and
// line breaks between its characters on the page are passed over.
std::vector<std::vector<QRectF>> characterBounds(const QByteArray& bytes, int page,
                                                 const QString& text);

// The text runs of a laid-out page, in painting order.
QStringList pageTexts(const LaidOutPage& page);
// The first run with exactly this text on the page; fails the test when none.
const PlacedText* findText(const LaidOutPage& page, const QString& text);
// The table's body rows that start or continue on the page.
std::vector<int> rowsOnPage(const LaidOutPage& page, int block);

// An issued customer invoice, number 1000017 of 7 March 2025, billing two
// lines (one with a description) and 7.25 % tax on the first, no payments.
JobInvoice issuedInvoice();
// A line of an issued invoice dated on the day.
InvoiceLine invoiceLine(int position, QDate day, const QString& category, std::int64_t amountCents,
                        const QString& description = QString(), std::int64_t taxCents = 0);
// A payment applied at local noon of the day.
InvoicePaymentHistory invoicePayment(QDate day, std::int64_t amountCents, const QString& reference);

} // namespace tolvane::test
