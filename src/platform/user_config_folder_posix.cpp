#include "platform/user_config_folder.h"

#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString userConfigFolder(std::int32_t failureCode) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            throw PlatformError(failureCode, u"No per-user configuration folder is available."_s);
        base = home + u"/.config"_s;
    }
    return base + u"/tolvane-services"_s;
}

} // namespace tolvane
