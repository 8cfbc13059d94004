#pragma once

#include "storage/instant.h"

#include <QString>

namespace tolvane {

// Reads a timestamp column. Rows are read by the hundred thousand and nearly
// every stored timestamp has the one form instantText writes, so that form is
// read directly; any other text goes through parseInstant (which throws
// FormatError for text that is no instant).
Instant storedInstant(const QString& text);

} // namespace tolvane
