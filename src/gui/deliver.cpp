#include "gui/deliver.h"

#include "platform/errors.h"

namespace tolvane {

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace tolvane
