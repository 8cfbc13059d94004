#include "platform/application_data_folder.h"
#include "platform/errors.h"

namespace tolvane {

QString applicationDataFolder() {
    if (const QString value = qEnvironmentVariable("APPDATA"); !value.isEmpty())
        return value;
    throw StateError(QString::fromUtf16(applicationDataUnavailableSentence));
}

} // namespace tolvane
