#include "platform/windows_last_error.h"

namespace tolvane {

std::int32_t hresultFromWindowsError(std::uint32_t code) {
    const auto asSigned = static_cast<std::int32_t>(code);
    if (asSigned <= 0)
        return asSigned;
    return static_cast<std::int32_t>(0x80070000u | (code & 0xFFFFu));
}

} // namespace tolvane
