#pragma once

#include "storage/database_connection.h"

#include <QString>

namespace tolvane {

// This installation's origin node identifier, stamped on audit rows; created
// on first use. Not cached: it is read inside the caller's transaction, so a
// rolled-back first write takes the new value with it.
QString originNodeId(DatabaseConnection& connection);

} // namespace tolvane
