#include "app/composition_root.h"
#include "app/database_root.h"
#include "app/startup_failure_report.h"
#include "gui/app/application_theme.h"
#include "platform/core_dumps.h"
#include "platform/errors.h"
#include "platform/executable_folder.h"

#include <QApplication>

int main(int argc, char** argv) {
    tolvane::disableCoreDumps();
    QApplication application(argc, argv);
    tolvane::applyApplicationTheme(application);

    std::optional<QString> databaseRoot;
    try {
        databaseRoot = tolvane::databaseRootOverride(tolvane::executableFolder());
    } catch (const tolvane::StateError& error) {
        // Nothing has been touched yet.
        return tolvane::reportStartupFailure(application, error.sentence());
    } catch (const tolvane::TolvaneError& error) {
        return tolvane::reportStartupFailure(application, error.displayText());
    }

    tolvane::CompositionRoot root(databaseRoot);
    root.start();
    return application.exec();
}
