#pragma once

#include <QString>

namespace tolvane {

// One of the system's texts, kept as a constant, as a QString.
inline QString text(const char16_t* constant) {
    return QString::fromUtf16(constant);
}

} // namespace tolvane
