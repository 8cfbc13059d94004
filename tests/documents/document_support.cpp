#include "document_support.h"
#include "storage/calendar_date.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tolvane::test {

namespace {

// QtPdf reads from a file while the document is open.
struct LoadedPdf {
    explicit LoadedPdf(const QByteArray& bytes) {
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            qFatal("cannot write the PDF to a temporary file");
        if (document.load(file.fileName()) != QPdfDocument::Error::None)
            qFatal("QtPdf cannot read the document");
    }

    QTemporaryFile file;
    QPdfDocument document;
};

// The page's indexes of text's characters from start on, with blanks between
// them passed over; empty when it does not run from there.
std::vector<int> runAt(const QString& page, int start, const QString& text) {
    std::vector<int> indexes;
    int at = start;
    for (const QChar character : text) {
        while (!indexes.empty() && at < page.size() && page[at] != character && page[at].isSpace())
            ++at;
        if (at >= page.size() || page[at] != character)
            return {};
        indexes.push_back(at++);
    }
    return indexes;
}

} // namespace

PdfContents readPdf(const QByteArray& bytes) {
    LoadedPdf loaded(bytes);
    QPdfDocument& document = loaded.document;
    PdfContents contents;
    contents.title = document.metaData(QPdfDocument::MetaDataField::Title).toString();
    for (int page = 0; page < document.pageCount(); ++page) {
        contents.pageSizes.push_back(document.pagePointSize(page));
        contents.pageTexts.append(document.getAllText(page).text());
    }
    return contents;
}

std::vector<std::vector<QRectF>> characterBounds(const QByteArray& bytes, int page,
                                                 const QString& text) {
    LoadedPdf loaded(bytes);
    const QString pageText = loaded.document.getAllText(page).text();
    std::vector<std::vector<QRectF>> runs;
    for (int start = 0; start < pageText.size(); ++start) {
        const std::vector<int> indexes = runAt(pageText, start, text);
        if (indexes.empty())
            continue;
        std::vector<QRectF> bounds;
        for (int index : indexes)
            bounds.push_back(
                loaded.document.getSelectionAtIndex(page, index, 1).boundingRectangle());
        runs.push_back(std::move(bounds));
        start = indexes.back();
    }
    return runs;
}

QStringList pageTexts(const LaidOutPage& page) {
    QStringList texts;
    for (const PlacedItem& item : page.items)
        if (const auto* text = std::get_if<PlacedText>(&item))
            texts.append(text->text);
    return texts;
}

const PlacedText* findText(const LaidOutPage& page, const QString& wanted) {
    for (const PlacedItem& item : page.items)
        if (const auto* text = std::get_if<PlacedText>(&item); text && text->text == wanted)
            return text;
    qWarning("no text run \"%s\" on the page", qPrintable(wanted));
    return nullptr;
}

std::vector<int> rowsOnPage(const LaidOutPage& page, int block) {
    std::vector<int> rows;
    for (const PlacedPiece& piece : page.pieces)
        if (piece.block == block && piece.row >= 0)
            rows.push_back(piece.row);
    return rows;
}

JobInvoice issuedInvoice() {
    JobInvoice invoice;
    invoice.invoiceId = u"inv-1"_s;
    invoice.jobId = u"j-ada-1"_s;
    invoice.payerKey = u"customer:c-ada"_s;
    invoice.state = InvoiceState::issued;
    invoice.invoiceNumber = u"1000017"_s;
    invoice.issueDate = QDate(2025, 3, 7);
    invoice.issuedAt = localMidnightInstant(QDate(2025, 3, 7)) + std::chrono::hours(12);
    invoice.taxRateBasisPoints = 725;
    invoice.lines = {invoiceLine(0, QDate(2025, 3, 3), u"Service Charge"_s, 8900, QString(), 645),
                     invoiceLine(1, QDate(2025, 3, 4), u"Parts"_s, 4250, u"Door gasket"_s)};
    invoice.subtotalCents = 13150;
    invoice.taxCents = 645;
    invoice.totalCents = 13795;
    invoice.recipientName = u"Ada Lovelace"_s;
    invoice.recipientAddress1 = u"12 Analytical Way"_s;
    invoice.recipientAddress2 = u"Suite 3"_s;
    invoice.recipientCity = u"Springfield"_s;
    invoice.recipientState = u"IL"_s;
    invoice.recipientPostalCode = u"62701"_s;
    return invoice;
}

InvoiceLine invoiceLine(int position, QDate day, const QString& category, std::int64_t amountCents,
                        const QString& description, std::int64_t taxCents) {
    InvoiceLine line;
    line.lineId = u"line-%1"_s.arg(position);
    line.invoiceId = u"inv-1"_s;
    line.sourceEntryId = u"entry-%1"_s.arg(position);
    line.entryDate = day;
    line.position = position;
    line.category = category;
    line.description = description;
    line.amountCents = amountCents;
    line.taxable = taxCents != 0;
    line.taxCents = taxCents;
    return line;
}

InvoicePaymentHistory invoicePayment(QDate day, std::int64_t amountCents,
                                     const QString& reference) {
    return {u"pay-%1"_s.arg(amountCents), localMidnightInstant(day) + std::chrono::hours(12),
            reference, amountCents};
}

} // namespace tolvane::test
