#pragma once

#include <QString>

namespace tolvane {

// A new random UUID version 4 in lowercase 8-4-4-4-12 form, drawn from the
// secure random source.
QString newIdentifier();

} // namespace tolvane
