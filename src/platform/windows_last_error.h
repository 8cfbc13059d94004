#pragma once

#include <cstdint>

namespace tolvane {

// The calling thread's last Windows error as an HRESULT, converted the
// standard way. For the Windows implementations only.
std::int32_t lastErrorAsHResult();

} // namespace tolvane
