#include "platform/windows_last_error.h"

#include <windows.h>

namespace tolvane {

std::int32_t lastErrorAsHResult() {
    return hresultFromWindowsError(GetLastError());
}

} // namespace tolvane
