#pragma once

#include <Qt>

namespace tolvane::amount_row {

// What a model gives an amount row beside its title (Qt::DisplayRole).
enum Role {
    // The line under the title.
    subtitle = Qt::UserRole + 1,
    // The amount at the row's end, in cents (qint64).
    amountCents,
};

} // namespace tolvane::amount_row
