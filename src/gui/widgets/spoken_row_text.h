#pragma once

#include <QString>
#include <QStringList>

class QModelIndex;

namespace tolvane {

// What a screen reader reads for a row that a delegate paints: every part a
// sighted person sees on it, in reading order, empty parts left out.
QString spokenRowText(const QStringList& parts);

namespace list_row {
// A list row's title, subtitle lines, chips and figures, read from its model
// (for the model's Qt::AccessibleTextRole).
QString spokenText(const QModelIndex& index);
} // namespace list_row

} // namespace tolvane
