#include "gui/reports/amount_row.h"
#include "gui/reports/amount_row_delegate.h"
#include "gui/widgets/list_row_delegate.h"
#include "support/test_registry.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

const QColor untouched(255, 0, 255);
const QString severalLines = u"Leaks at night\nthen stops\r\nthen starts\nagain\nand again"_s;

// Paints one row in the middle of an image and tells whether any pixel
// outside the row was painted.
bool paintsOutsideItsRow(const QStyledItemDelegate& delegate, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.font = QFont();
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    const QSize size = delegate.sizeHint(option, index);
    option.rect = QRect(0, 200, 600, size.height());
    QImage image(600, 400 + size.height(), QImage::Format_RGB32);
    image.fill(untouched);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
    }
    for (int y = 0; y < image.height(); ++y) {
        if (y >= option.rect.top() && y <= option.rect.bottom())
            continue;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != untouched)
                return true;
    }
    return false;
}

} // namespace

class PaintedRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Stored text of several lines (a reported problem, a name) is painted on
    // its row's one line.
    void textWithLineBreaksStaysInItsRow_data() {
        QTest::addColumn<bool>("amountRow");
        QTest::addColumn<bool>("inTitle");
        QTest::newRow("list row subtitle") << false << false;
        QTest::newRow("list row title") << false << true;
        QTest::newRow("amount row subtitle") << true << false;
        QTest::newRow("amount row title") << true << true;
    }
    void textWithLineBreaksStaysInItsRow() {
        QFETCH(bool, amountRow);
        QFETCH(bool, inTitle);
        QStandardItemModel model;
        auto* item = new QStandardItem(inTitle ? severalLines : u"Job 1000017"_s);
        const QString subtitle = inTitle ? u"Ada Lovelace"_s : severalLines;
        if (amountRow) {
            item->setData(subtitle, amount_row::subtitle);
            item->setData(qint64(12345), amount_row::amountCents);
        } else {
            item->setData(QStringList{subtitle}, list_row::subtitleLines);
            item->setData(1, list_row::subtitleLineCount);
        }
        model.appendRow(item);
        std::unique_ptr<QStyledItemDelegate> delegate;
        if (amountRow)
            delegate = std::make_unique<AmountRowDelegate>();
        else
            delegate = std::make_unique<ListRowDelegate>(0);
        QVERIFY(!paintsOutsideItsRow(*delegate, model.index(0, 0)));
    }
};

TOLVANE_TEST_CLASS(PaintedRowsTest)
#include "painted_rows_test.moc"
