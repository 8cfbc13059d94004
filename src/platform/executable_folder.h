#pragma once

#include <QString>

namespace tolvane {

// The folder of the running executable's resolved path. Needs a QCoreApplication.
QString executableFolder();

// Whether the path is absolute by the rules of the platform the program runs on.
bool isAbsolutePath(const QString& path);

} // namespace tolvane
