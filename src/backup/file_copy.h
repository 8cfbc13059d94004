#pragma once

#include <QtGlobal>

#include <functional>

class QFile;
class QFileDevice;

namespace tolvane {

// Copies what is left of source into target a megabyte at a time, telling
// copied the bytes copied so far after each piece. A failed read or write is
// a PlatformError naming its file.
void copyRemainingBytes(QFile& source, QFileDevice& target,
                        const std::function<void(qint64 copied)>& copied = {});

} // namespace tolvane
