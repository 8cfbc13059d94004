#include "gui/widgets/spoken_row_text.h"

#include "gui/widgets/list_row_delegate.h"

#include <QModelIndex>

namespace tolvane {

using namespace Qt::StringLiterals;

QString spokenRowText(const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            shown << part;
    }
    return shown.join(u", "_s);
}

QString list_row::spokenText(const QModelIndex& index) {
    return spokenRowText(QStringList{index.data(Qt::DisplayRole).toString()} +
                         index.data(subtitleLines).toStringList() +
                         index.data(chips).toStringList() + index.data(figures).toStringList());
}

} // namespace tolvane
