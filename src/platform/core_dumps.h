#pragma once

namespace tolvane {

// Keeps a crash from writing the process's memory to disk: it holds
// decrypted pages and the database key. Called first thing at start.
void disableCoreDumps();

} // namespace tolvane
