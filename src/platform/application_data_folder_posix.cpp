#include "platform/application_data_folder.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString applicationDataFolder() {
    for (const char* name : {"APPDATA", "XDG_DATA_HOME"}) {
        if (const QString value = qEnvironmentVariable(name); !value.isEmpty()) return value;
    }
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty())
        return home + u"/.local/share"_s;
    throw StateError(QString::fromUtf16(applicationDataUnavailableSentence));
}

} // namespace tolvane
