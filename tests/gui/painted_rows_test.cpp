#include "gui/reports/amount_row.h"
#include "gui/reports/amount_row_delegate.h"
#include "gui/widgets/list_row_delegate.h"
#include "support/test_registry.h"

#include <QImage>
#include <QPaintEngine>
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

// Keeps the texts painted on it, as they were drawn.
class TextRecorder : public QPaintEngine {
public:
    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return User; }
};

class RecordingImage : public QImage {
public:
    RecordingImage(int width, int height)
        : QImage(width, height, QImage::Format_RGB32) {}
    QPaintEngine* paintEngine() const override { return &recorder; }

    mutable TextRecorder recorder;
};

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

    // A row given its full width paints every text whole, also where the
    // font's advances fall between pixels.
    void rowAtItsFullWidthPaintsItsTextsWhole_data() {
        QTest::addColumn<qreal>("pointSize");
        for (const qreal size : {9.0, 9.5, 10.0, 10.5, 11.25, 13.0})
            QTest::addRow("%g pt", size) << size;
    }
    void rowAtItsFullWidthPaintsItsTextsWhole() {
        QFETCH(qreal, pointSize);
        const QStringList lines{u"customer · 12/28/2024"_s,
                                u"Locked by issued invoice; use an adjustment."_s,
                                u"Reference: 1003243"_s};
        const QString title = u"Service Charge"_s;
        QStandardItemModel model;
        auto* item = new QStandardItem(title);
        item->setData(lines, list_row::subtitleLines);
        item->setData(static_cast<int>(lines.size()), list_row::subtitleLineCount);
        item->setData(QStringList{u"$89.00"_s}, list_row::figures);
        model.appendRow(item);
        const ListRowDelegate delegate(0);

        QStyleOptionViewItem option;
        option.font = QFont();
        option.font.setPointSizeF(pointSize);
        option.fontMetrics = QFontMetrics(option.font);
        option.state = QStyle::State_Enabled;
        const QModelIndex index = model.index(0, 0);
        option.rect = QRect(0, 0, 800, delegate.sizeHint(option, index).height());
        option.rect.setWidth(delegate.fullWidth(option, index));
        RecordingImage image(800, option.rect.height());
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, index);
        }
        for (const QString& text : QStringList{title} + lines)
            QVERIFY2(image.recorder.texts.contains(text),
                     qPrintable(image.recorder.texts.join(u" | "_s)));
    }
};

TOLVANE_TEST_CLASS(PaintedRowsTest)
#include "painted_rows_test.moc"
