#pragma once

#include <QByteArray>

namespace tolvane {

// Bytes from the operating system's cryptographically secure random source.
QByteArray secureRandomBytes(int count);

} // namespace tolvane
