#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tolvane {

// What a list shows in its place while it has no rows: its sentence, centred
// with room around it, alike in every list.
QLabel* makeEmptyState(const QString& text, const QString& objectName, QWidget* parent = nullptr);

} // namespace tolvane
