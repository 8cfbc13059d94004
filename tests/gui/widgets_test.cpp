#include "gui/widgets/brief_notice.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/narrow_stacking.h"
#include "gui/widgets/password_text_field.h"
#include "support/test_registry.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

int paintedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return count;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void passwordFieldHidesTextUntilToggled() {
        PasswordTextField field(u"password"_s, u"Tolvane password"_s);
        QSignalSpy submitted(&field, &PasswordTextField::submitted);
        QToolButton* toggle = field.visibilityToggle();
        QTest::keyClicks(field.input(), u"secret1"_s);

        // No suggestions and nothing remembered by an input method, whether
        // the text is hidden or shown.
        const Qt::InputMethodHints privateInput =
            Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        QCOMPARE(field.input()->displayText(), QString(7, QChar(0x2022)));
        QCOMPARE(field.input()->inputMethodHints(), privateInput | Qt::ImhHiddenText);
        QCOMPARE(toggle->toolTip(), u"Show password"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(field.input()->displayText(), u"secret1"_s);
        QCOMPARE(field.input()->inputMethodHints(), privateInput);
        QCOMPARE(toggle->toolTip(), u"Hide password"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(field.input()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.input()->inputMethodHints(), privateInput | Qt::ImhHiddenText);
        QCOMPARE(field.text(), u"secret1"_s);

        QTest::keyClick(field.input(), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);

        field.setEnabled(false);
        QVERIFY(!toggle->isEnabled());
    }

    void iconFontHasEveryGlyphTheScreensUse() {
        QVERIFY(loadMaterialIconFont());
        const QFontMetricsF metrics{QFont(materialIconFamily())};
        for (const char32_t code :
             {glyph::home, glyph::repairKit, glyph::calendar, glyph::chart, glyph::chartOutlined,
              glyph::people, glyph::peopleOutlined, glyph::person, glyph::storage, glyph::lock,
              glyph::refresh, glyph::logout, glyph::visibility, glyph::visibilityOff, glyph::error,
              glyph::info, glyph::accountCircle}) {
            QVERIFY2(metrics.inFontUcs4(code), qPrintable(QString::number(code, 16)));
        }
    }

    // Unselected rail icons are outlines, selected ones filled: also for
    // glyphs that the font only has in their filled form.
    void toggleIconIsOutlinedWhenOffAndFilledWhenOn() {
        for (const char32_t code : {glyph::home, glyph::repairKit}) {
            const QIcon icon = toggleIcon(code, 0, Qt::black, Qt::black);
            const QImage off = icon.pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off).toImage();
            const QImage on = icon.pixmap(QSize(48, 48), QIcon::Normal, QIcon::On).toImage();
            QVERIFY(paintedPixels(off) > 0);
            QVERIFY(paintedPixels(on) > paintedPixels(off));
        }
    }

    void briefNoticeShowsAtTheBottomAndLeavesByItself() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        BriefNotice::post(&window, u"First"_s, 60000);
        BriefNotice* notice = BriefNotice::post(&window, u"Invoice saved."_s, 50);

        QTRY_COMPARE(window.findChildren<BriefNotice*>().size(), 1);
        QCOMPARE(notice->text(), u"Invoice saved."_s);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->geometry().bottom() > window.height() / 2);
        QTRY_VERIFY(window.findChildren<BriefNotice*>().isEmpty());
    }

    // The arrangement follows the width both ways, and is told once per change.
    void narrowBoxesStackAndWideOnesSitSideBySide() {
        QWidget host;
        auto* box = new QBoxLayout(QBoxLayout::LeftToRight, &host);
        QList<bool> arrangements;
        stackWhenNarrow(&host, box, 500, [&](bool sideBySide) { arrangements << sideBySide; });
        host.show();
        for (const int width : {400, 450, 500, 700, 499}) {
            host.resize(width, 300);
            QCoreApplication::processEvents();
            QCOMPARE(box->direction(),
                     width >= 500 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        }
        QCOMPARE(arrangements, (QList<bool>{false, true, false}));
    }
};

TOLVANE_TEST_CLASS(WidgetsTest)
#include "widgets_test.moc"
