#include "platform/core_dumps.h"

namespace tolvane {

// Windows writes a crash dump only where an administrator has set up local
// dumps for programs; the program has nothing of its own to turn off.
void disableCoreDumps() {}

} // namespace tolvane
