#include "gui/widgets/material_icons.h"

#include "platform/executable_folder.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStandardPaths>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

const QString iconFamily = u"Material Icons"_s;

QString& loadedFamily() {
    static QString family;
    return family;
}

QStringList fontFileCandidates() {
    const QString fileName = QString::fromUtf16(materialIconFontFileName);
    QStringList candidates{QDir(executableFolder()).filePath(fileName)};
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        candidates << QDir(folder).filePath(fileName)
                   << QDir(folder).filePath(u"truetype/material-design-icons-iconfont/"_s +
                                            fileName);
    }
    candidates << u"/usr/share/fonts/truetype/material-design-icons-iconfont/"_s + fileName;
    return candidates;
}

enum class GlyphStyle { filled, contour };

struct GlyphDrawing {
    char32_t code = 0;
    GlyphStyle style = GlyphStyle::filled;
    QColor color;
};

// Paints one glyph of the icon font centred in the requested square, so the
// same icon is sharp at every size and device pixel ratio.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(GlyphDrawing off, GlyphDrawing on)
        : m_off(off)
        , m_on(on) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QString family = materialIconFamily();
        if (family.isEmpty())
            return;
        const GlyphDrawing& drawing = state == QIcon::On ? m_on : m_off;
        QFont font(family);
        font.setPixelSize(std::min(rect.width(), rect.height()));
        const QFontMetricsF metrics(font);
        if (!metrics.inFontUcs4(drawing.code))
            return;

        QColor color = drawing.color.isValid()
                           ? drawing.color
                           : QGuiApplication::palette().color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        const QString text = QString::fromUcs4(&drawing.code, 1);
        const QPointF baseline(rect.x() + (rect.width() - metrics.horizontalAdvance(text)) / 2.0,
                               rect.y() + (rect.height() - metrics.height()) / 2.0 +
                                   metrics.ascent());
        QPainterPath path;
        path.addText(baseline, font, text);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (drawing.style == GlyphStyle::filled) {
            painter->fillPath(path, color);
        } else {
            painter->strokePath(path, QPen(color, std::max(1.0, font.pixelSize() / 14.0)));
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_off, m_on); }

private:
    GlyphDrawing m_off;
    GlyphDrawing m_on;
};

} // namespace

bool loadMaterialIconFont() {
    if (!loadedFamily().isEmpty())
        return true;
    for (const QString& path : fontFileCandidates()) {
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            loadedFamily() = families.first();
            return true;
        }
    }
    if (QFontDatabase::families().contains(iconFamily)) {
        loadedFamily() = iconFamily;
        return true;
    }
    return false;
}

QString materialIconFamily() {
    return loadedFamily();
}

QIcon materialIcon(char32_t code, QColor color) {
    const GlyphDrawing drawing{code, GlyphStyle::filled, color};
    return QIcon(new GlyphIconEngine(drawing, drawing));
}

QIcon toggleIcon(char32_t filled, char32_t outlined, QColor offColor, QColor onColor) {
    const GlyphDrawing off = outlined != 0 ? GlyphDrawing{outlined, GlyphStyle::filled, offColor}
                                           : GlyphDrawing{filled, GlyphStyle::contour, offColor};
    return QIcon(new GlyphIconEngine(off, GlyphDrawing{filled, GlyphStyle::filled, onColor}));
}

} // namespace tolvane
