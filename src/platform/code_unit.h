#pragma once

#include <QChar>

namespace tolvane {

// A character of UTF-16 text, or a byte of Latin-1 text, as its UTF-16 code
// unit, so one reading serves text as Qt holds it and as a row stores it.
inline char16_t codeUnit(QChar c) {
    return c.unicode();
}

inline char16_t codeUnit(char c) {
    return static_cast<unsigned char>(c);
}

} // namespace tolvane
