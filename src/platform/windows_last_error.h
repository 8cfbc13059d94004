#pragma once

#include <cstdint>

namespace tolvane {

// A Windows error code as an HRESULT, converted the standard way
// (HRESULT_FROM_WIN32): codes that already are HRESULTs stay as they are.
std::int32_t hresultFromWindowsError(std::uint32_t code);

// The calling thread's last Windows error as an HRESULT. Read it as the very
// next step after the call that failed: building a message or any other
// allocation may overwrite it. For the Windows implementations only.
std::int32_t lastErrorAsHResult();

} // namespace tolvane
