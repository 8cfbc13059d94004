#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace tolvane {

// Code points of the Material Icons font used by the screens.
namespace glyph {
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t repairKit = 0xF100;
inline constexpr char32_t calendar = 0xEBCC;
inline constexpr char32_t chart = 0xE24B;
inline constexpr char32_t chartOutlined = 0xE26A;
inline constexpr char32_t people = 0xE7FB;
inline constexpr char32_t peopleOutlined = 0xE7FC;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t storage = 0xE1DB;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t logout = 0xE9BA;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t accountCircle = 0xE853;
inline constexpr char32_t personAdd = 0xE7FE;
inline constexpr char32_t moreVertical = 0xE5D4;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t sunny = 0xE430;
inline constexpr char32_t twilight = 0xE1C6;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t arrowDropDown = 0xE5C5;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t calendarCheck = 0xE614;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t print = 0xE8AD;
inline constexpr char32_t receipt = 0xE8B0;
inline constexpr char32_t payment = 0xE8A1;
inline constexpr char32_t wallet = 0xE850;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t trendingDown = 0xE8E3;
inline constexpr char32_t assessment = 0xE85C;
inline constexpr char32_t deleteOutline = 0xE92B;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t fileDownload = 0xE2C4;
} // namespace glyph

inline constexpr auto materialIconFontFileName = u"MaterialIcons-Regular.ttf";

// Makes the icon font available: the copy beside the executable first, then
// the system font folders, then a font the system already provides. Returns
// whether it is.
bool loadMaterialIconFont();

// The loaded icon font's family; empty when no icon font could be loaded.
QString materialIconFamily();

// A glyph as an icon of any size. Without a colour it takes the text colour
// of the widget's palette. Where the font is missing the icon stays empty, so
// no placeholder boxes appear.
QIcon materialIcon(char32_t code, QColor color = {});

// An icon that is drawn outlined when off and filled when on (checked). Glyphs
// without an outlined form in the font are drawn as their contour.
QIcon toggleIcon(char32_t filled, char32_t outlined, QColor offColor, QColor onColor);

} // namespace tolvane
