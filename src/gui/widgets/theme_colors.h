#pragma once

#include <QColor>

namespace tolvane::theme {

// The colour scheme, derived from the seed colour: tones of the seed's hue for
// the primary roles, neutral tones tinted towards it for surfaces and outlines.
inline QColor seed() {
    return QColor(0x00, 0x00, 0xCD);
}
inline QColor primary() {
    return seed();
}
inline QColor onPrimary() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor primaryContainer() {
    return QColor(0xE0, 0xE0, 0xFF);
}
inline QColor onPrimaryContainer() {
    return QColor(0x00, 0x00, 0x6E);
}
inline QColor primaryTint() {
    return QColor(0xF0, 0xF1, 0xFF);
}
inline QColor secondaryContainer() {
    return QColor(0xDF, 0xE1, 0xF9);
}
inline QColor tertiaryContainer() {
    return QColor(0xDC, 0xF5, 0xE6);
}
inline QColor fieldLabel() {
    return QColor(0x00, 0x00, 0xA8);
}
inline QColor background() {
    return QColor(0xF7, 0xF7, 0xFA);
}
inline QColor surface() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor onSurface() {
    return QColor(0x1B, 0x1B, 0x21);
}
inline QColor onSurfaceVariant() {
    return QColor(0x46, 0x46, 0x4F);
}
inline QColor fieldOutline() {
    return QColor(0x1B, 0x1B, 0x21);
}
inline QColor outline() {
    return QColor(0x77, 0x76, 0x80);
}
inline QColor outlineVariant() {
    return QColor(0xDB, 0xDB, 0xE6);
}
inline QColor error() {
    return QColor(0xBA, 0x1A, 0x1A);
}
inline QColor errorContainer() {
    return QColor(0xFF, 0xDA, 0xD6);
}
inline QColor errorTint() {
    return QColor(0xFF, 0xED, 0xEA);
}
inline QColor inverseSurface() {
    return QColor(0x30, 0x30, 0x36);
}
inline QColor inverseOnSurface() {
    return QColor(0xF3, 0xF0, 0xF4);
}

// Content of a disabled control: the normal colour at 38 % opacity.
inline QColor disabled(QColor color) {
    color.setAlphaF(0.38f);
    return color;
}

} // namespace tolvane::theme
