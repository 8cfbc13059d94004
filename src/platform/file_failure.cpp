#include "platform/file_failure.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileDevice>

using namespace Qt::StringLiterals;

namespace tolvane {

void failFileAccess(const QString& action, const QString& path, const QFileDevice& file) {
    throw PlatformError(
        file.error(),
        u"Unable to %1 %2: %3"_s.arg(action, QDir::toNativeSeparators(path), file.errorString()));
}

void failSystemFileAccess(const QString& action, const QString& path, int error) {
    throw PlatformError(error, u"Unable to %1 %2: %3"_s.arg(action, QDir::toNativeSeparators(path),
                                                            qt_error_string(error)));
}

} // namespace tolvane
