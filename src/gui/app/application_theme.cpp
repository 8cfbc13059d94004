#include "gui/app/application_theme.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

// Fusion, with hidden passwords masked by bullets.
class ApplicationStyle final : public QProxyStyle {
public:
    ApplicationStyle()
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString rgba(QColor color, float alpha) {
    color.setAlphaF(alpha);
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

QPalette applicationPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, theme::background());
    palette.setColor(QPalette::WindowText, theme::onSurface());
    palette.setColor(QPalette::Base, theme::surface());
    palette.setColor(QPalette::AlternateBase, theme::background());
    palette.setColor(QPalette::Text, theme::onSurface());
    palette.setColor(QPalette::PlaceholderText, theme::onSurfaceVariant());
    palette.setColor(QPalette::Button, theme::surface());
    palette.setColor(QPalette::ButtonText, theme::onSurface());
    palette.setColor(QPalette::Highlight, theme::primary());
    palette.setColor(QPalette::HighlightedText, theme::onPrimary());
    palette.setColor(QPalette::Link, theme::primary());
    palette.setColor(QPalette::ToolTipBase, theme::inverseSurface());
    palette.setColor(QPalette::ToolTipText, theme::inverseOnSurface());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, theme::disabled(theme::onSurface()));
    }
    return palette;
}

QString applicationStyleSheet() {
    const QString primary = theme::primary().name();
    const QString onSurface = theme::onSurface().name();
    const QString outlineVariant = theme::outlineVariant().name();
    const QString disabledText = rgba(theme::onSurface(), 0.38f);
    const QString disabledFill = rgba(theme::onSurface(), 0.12f);
    return uR"(
QPushButton {
    min-height: 40px; padding: 0px 24px; border-radius: 20px; font-weight: 600;
    border: 1px solid %4; background: transparent; color: %1;
}
QPushButton:hover { background: %5; }
QPushButton:pressed { background: %6; }
QPushButton:focus { border: 2px solid %1; }
QPushButton:disabled { color: %7; border-color: %8; }
QPushButton[kind="filled"] { border: none; background: %1; color: %2; }
QPushButton[kind="filled"]:hover { background: %9; }
QPushButton[kind="filled"]:focus { border: 2px solid %10; }
QPushButton[kind="filled"]:disabled { background: %8; color: %7; }
QPushButton[kind="text"] { border: none; padding: 0px 12px; }
QPushButton[tone="error"]:enabled { color: %13; }
QPushButton[tone="error"][kind="outlined"]:enabled { border-color: %13; }
QPushButton[tone="error"][kind="filled"]:enabled { background: %13; color: %2; }
QLineEdit {
    background: %2; color: %3; border: 1px solid %3; border-radius: 4px; padding: 6px 8px;
    selection-background-color: %1;
}
QLineEdit:focus { border: 2px solid %1; }
QLineEdit:disabled { color: %7; border-color: %8; }
QToolTip { background: %11; color: %12; border: none; padding: 4px 8px; }
QMenu { background: %2; border: 1px solid %4; padding: 8px 0px; }
QMenu::item { padding: 10px 32px 10px 16px; color: %3; }
QMenu::item:selected { background: %5; }
QMenu::separator { height: 1px; background: %4; margin: 8px 0px; }
QToolButton { border: none; border-radius: 20px; padding: 6px; background: transparent; }
QToolButton:hover { background: %5; }
QToolButton:pressed { background: %6; }
QToolButton::menu-indicator { image: none; }
)"_s.arg(primary, theme::surface().name(), onSurface, outlineVariant, rgba(theme::primary(), 0.08f),
         rgba(theme::primary(), 0.14f), disabledText, disabledFill,
         theme::primary().lighter(125).name(), theme::onPrimaryContainer().name(),
         theme::inverseSurface().name(), theme::inverseOnSurface().name())
        .arg(theme::error().name());
}

} // namespace

void applyApplicationTheme(QApplication& application) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    application.setStyle(new ApplicationStyle);
    application.setPalette(applicationPalette());
    QFont font = application.font();
    font.setPointSizeF(10);
    application.setFont(font);
    application.setStyleSheet(applicationStyleSheet());
    loadMaterialIconFont();
}

} // namespace tolvane
