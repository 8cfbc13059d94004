#pragma once

#include <QApplication>
#include <QString>

namespace tolvane {

// Tells the user why the program stops before it has a window: on the console,
// or in a message box on Windows, where the program has no console. Returns
// the exit code.
int reportStartupFailure(QApplication& application, const QString& sentence);

} // namespace tolvane
