#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvane {

// The calling thread's last Windows error as an HRESULT, the standard conversion.
inline std::int32_t lastErrorAsHResult() {
    const DWORD code = GetLastError();
    const auto asSigned = static_cast<std::int32_t>(code);
    if (asSigned <= 0)
        return asSigned;
    return static_cast<std::int32_t>(0x80070000u | (code & 0xFFFFu));
}

} // namespace tolvane
