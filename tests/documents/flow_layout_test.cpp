#include "document_support.h"
#include "documents/flow_bands.h"
#include "documents/flow_layout.h"
#include "documents/page_painter.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const DocumentTextStyle body{9, false, Qt::black};

// A small square page, so a few rows fill it.
FlowDocument smallDocument() {
    FlowDocument document;
    document.title = u"Small"_s;
    document.page =
        QPageLayout(QPageSize(QSizeF(300, 300), QPageSize::Point, u"Small"_s),
                    QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Point);
    document.header.left = {{u"Header left"_s, {12, true, Qt::black}}};
    document.header.right = {{u"Header right"_s, body}};
    document.header.gapBelow = 6;
    document.footer = {8, false, Qt::gray};
    return document;
}

TableBlock table(CellText cellText, std::vector<QStringList> rows) {
    TableBlock table;
    table.columns = {{u"Name"_s, 0, 2}, {u"Note"_s, 0, 1}, {u"Amount"_s, 50, 0, Qt::AlignRight}};
    table.rows = std::move(rows);
    table.style.heading = {9, true, Qt::white};
    table.style.headingFill = Qt::darkGray;
    table.style.body = body;
    table.style.border = Qt::black;
    table.style.borderWidth = 0.5;
    table.style.cellPadding = QMarginsF(4, 3, 4, 3);
    table.style.cellText = cellText;
    return table;
}

std::vector<QStringList> numberedRows(int count) {
    std::vector<QStringList> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back({u"Row %1"_s.arg(row), u"note"_s, u"$%1.00"_s.arg(row)});
    return rows;
}

PageModel layOut(const FlowDocument& document) {
    std::optional<PageModel> model = layOutDocument(document);
    if (!model)
        qFatal("the layout was canceled");
    return *model;
}

// Where the body may go on every page: below the header, above the footer.
struct BodyArea {
    qreal top;
    qreal bottom;
};
BodyArea bodyArea(const LaidOutPage& page, int pageCount, int pageNumber) {
    const PlacedText* header = findText(page, u"Header left"_s);
    const PlacedText* footer = findText(page, pageFooterText(pageNumber, pageCount));
    return {header->rect.bottom() + smallDocument().header.gapBelow,
            footer->rect.top() - pageFooterGap};
}

} // namespace

class FlowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void columnsTakeFixedWidthsAndShareTheRestByWeight_data() {
        QTest::addColumn<std::vector<TableColumn>>("columns");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<std::vector<qreal>>("expected");
        QTest::newRow("fixed only") << std::vector<TableColumn>{{u"a"_s, 50}, {u"b"_s, 70}}
                                    << qreal(400) << std::vector<qreal>{50, 70};
        QTest::newRow("one weighted takes the rest")
            << std::vector<TableColumn>{{u"a"_s, 58}, {u"b"_s, 0, 1}, {u"c"_s, 72}, {u"d"_s, 82}}
            << qreal(532) << std::vector<qreal>{58, 320, 72, 82};
        QTest::newRow("weights share by weight")
            << std::vector<TableColumn>{{u"a"_s, 100}, {u"b"_s, 0, 1.8}, {u"c"_s, 0, 1.1}}
            << qreal(390) << std::vector<qreal>{100, 180, 110};
        QTest::newRow("fixed columns wider than the page leave nothing")
            << std::vector<TableColumn>{{u"a"_s, 300}, {u"b"_s, 0, 1}, {u"c"_s, 200}} << qreal(400)
            << std::vector<qreal>{300, 0, 200};
    }
    void columnsTakeFixedWidthsAndShareTheRestByWeight() {
        QFETCH(std::vector<TableColumn>, columns);
        QFETCH(qreal, width);
        QFETCH(std::vector<qreal>, expected);
        const std::vector<qreal> widths = columnWidths(columns, width);
        QCOMPARE(widths.size(), expected.size());
        for (std::size_t index = 0; index < widths.size(); ++index)
            QVERIFY2(qAbs(widths[index] - expected[index]) < 0.001,
                     qPrintable(u"column %1: %2"_s.arg(index).arg(widths[index])));
    }

    // Rows fill each page to the bottom of the body, in order, each exactly
    // once, under the header and above "Page i of n".
    void tableRowsBreakAcrossPages() {
        FlowDocument document = smallDocument();
        document.blocks.push_back(table(CellText::clipped, numberedRows(40)));
        const PageModel model = layOut(document);

        QVERIFY(model.pages.size() >= 3);
        QCOMPARE(model.columnWidths.at(0), (std::vector<qreal>{140, 70, 50}));
        const int pageCount = int(model.pages.size());
        int nextRow = 0;
        for (int index = 0; index < pageCount; ++index) {
            const LaidOutPage& page = model.pages[std::size_t(index)];
            const BodyArea area = bodyArea(page, pageCount, index + 1);
            QVERIFY(findText(page, u"Header right"_s));
            for (const PlacedPiece& piece : page.pieces) {
                QVERIFY(piece.rect.top() >= area.top - 0.001);
                QVERIFY(piece.rect.bottom() <= area.bottom + 0.001);
                // Nothing is cut: a clipped row is one line.
                QCOMPARE(piece.from, 0.0);
                QCOMPARE(piece.to, piece.rect.height());
            }
            for (int row : rowsOnPage(page, 0))
                QCOMPARE(row, nextRow++);
            // A page ends only where the next row would not fit.
            if (index + 1 < pageCount) {
                const qreal nextHeight =
                    model.pages[std::size_t(index + 1)].pieces.front().rect.height();
                QVERIFY(page.pieces.back().rect.bottom() + nextHeight > area.bottom);
            }
        }
        QCOMPARE(nextRow, 40);
        // The heading row is not repeated on later pages.
        QVERIFY(pageTexts(model.pages[0]).contains(u"Amount"_s));
        QVERIFY(!pageTexts(model.pages[1]).contains(u"Amount"_s));
    }

    // A wrapped row taller than a page continues on the next ones, cut
    // between lines: every word appears once, in order.
    void rowTallerThanAPageIsCutBetweenLines() {
        QStringList words;
        for (int word = 0; word < 400; ++word)
            words.append(u"word%1"_s.arg(word));
        FlowDocument document = smallDocument();
        document.blocks.push_back(table(CellText::wrapped, {{u"Short"_s, u"x"_s, u"$1.00"_s},
                                                            {words.join(u' '), u"y"_s, u"$2.00"_s},
                                                            {u"After"_s, u"z"_s, u"$3.00"_s}}));
        const PageModel model = layOut(document);

        QVERIFY(model.pages.size() >= 3);
        std::vector<PlacedPiece> longRow;
        for (const LaidOutPage& page : model.pages)
            for (const PlacedPiece& piece : page.pieces)
                if (piece.row == 1)
                    longRow.push_back(piece);
        QVERIFY(longRow.size() >= 3);
        QCOMPARE(longRow.front().from, 0.0);
        const qreal lineHeight = [&] {
            const PlacedText* shortText = findText(model.pages[0], u"Short"_s);
            return shortText->rect.height();
        }();
        for (std::size_t index = 1; index < longRow.size(); ++index) {
            QCOMPARE(longRow[index].from, longRow[index - 1].to);
            // Cut after the top padding and whole lines.
            const qreal lines = (longRow[index].from - 3) / lineHeight;
            QVERIFY2(qAbs(lines - qRound(lines)) < 0.001, qPrintable(QString::number(lines)));
        }
        QStringList placed;
        for (const LaidOutPage& page : model.pages)
            for (const QString& text : pageTexts(page))
                if (text.startsWith(u"word"_s))
                    placed += text.split(u' ');
        QCOMPARE(placed, words);
        QVERIFY(pageTexts(model.pages.back()).contains(u"After"_s));
    }

    // A heading stays with what it introduces rather than end a page alone;
    // space is dropped at the top of a continued page.
    void headingMovesWithTheTableAndSpaceDropsAtABreak() {
        FlowDocument document = smallDocument();
        document.blocks.push_back(SpacerBlock{200});
        document.blocks.push_back(
            TextBlock{{u"Section heading"_s, {10, true, Qt::black}}, Qt::AlignLeft, true});
        document.blocks.push_back(SpacerBlock{6});
        document.blocks.push_back(table(CellText::clipped, numberedRows(3)));
        const PageModel model = layOut(document);

        QCOMPARE(model.pages.size(), std::size_t(2));
        QVERIFY(!pageTexts(model.pages[0]).contains(u"Section heading"_s));
        const PlacedText* heading = findText(model.pages[1], u"Section heading"_s);
        const BodyArea area = bodyArea(model.pages[1], 2, 2);
        QCOMPARE(heading->rect.top(), area.top);
        QCOMPARE(rowsOnPage(model.pages[1], 3), (std::vector<int>{0, 1, 2}));
    }

    // A clipped cell keeps one line and is cut at the cell's inner edge; a
    // right-aligned column ends its text at the inner edge.
    void clippedCellsStayOnOneLineAndAmountsAlignRight() {
        const QString longName = QString(u"Verylongname "_s).repeated(20).trimmed();
        FlowDocument document = smallDocument();
        document.blocks.push_back(
            table(CellText::clipped, {{longName + u"\nsecond line"_s, u"n"_s, u"-$5.00"_s}}));
        const PageModel model = layOut(document);

        const PlacedText* name = findText(model.pages[0], longName + u" second line"_s);
        QVERIFY(name && name->clip);
        QCOMPARE(name->clip->left(), 20.0 + 4);
        QCOMPARE(name->clip->width(), 140.0 - 8);
        QVERIFY(name->rect.width() > name->clip->width());
        const PlacedText* amount = findText(model.pages[0], u"-$5.00"_s);
        QVERIFY(qAbs(amount->rect.right() - (280.0 - 4)) < 0.001);
    }

    // The same pages on a 600 dpi device keep their size in points and text.
    void pagesPaintAlikeOnAnyResolution() {
        FlowDocument document = smallDocument();
        document.blocks.push_back(table(CellText::clipped, numberedRows(40)));
        const PageModel model = layOut(document);

        QByteArray fine;
        {
            QBuffer buffer(&fine);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(600);
            QVERIFY(paintPages(model, writer));
        }
        const PdfContents atPoints = readPdf(*pdfBytes(model));
        const PdfContents atFine = readPdf(fine);
        QCOMPARE(atFine.pageSizes.size(), model.pages.size());
        QCOMPARE(atPoints.pageSizes, atFine.pageSizes);
        QCOMPARE(atPoints.pageSizes.front(), QSizeF(300, 300));
        QCOMPARE(atPoints.title, u"Small"_s);
        QCOMPARE(atPoints.pageTexts, atFine.pageTexts);
        QVERIFY(atFine.pageTexts.back().contains(u"Row 39"_s));
    }

    void progressRisesToTheEndAndCancelStops() {
        FlowDocument document = smallDocument();
        document.blocks.push_back(table(CellText::clipped, numberedRows(2000)));
        const PageModel model = layOut(document);

        std::vector<double> seen;
        QVERIFY(pdfBytes(model, [&](double done) {
            seen.push_back(done);
            return true;
        }));
        QCOMPARE(seen.size(), model.pages.size());
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.back(), 1.0);

        int calls = 0;
        QVERIFY(!layOutDocument(document, [&](double) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
        QVERIFY(!pdfBytes(model, [](double done) { return done < 0.5; }));
    }
};

TOLVANE_TEST_CLASS(FlowLayoutTest)
#include "flow_layout_test.moc"
