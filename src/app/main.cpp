#include "app/composition_root.h"
#include "app/database_root.h"
#include "gui/app/application_theme.h"
#include "platform/errors.h"
#include "platform/executable_folder.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tolvane::applyApplicationTheme(application);

    std::optional<QString> databaseRoot;
    try {
        databaseRoot = tolvane::databaseRootOverride(tolvane::executableFolder());
    } catch (const tolvane::StateError& error) {
        // Nothing has been touched yet; there is no window to show this in.
        std::fprintf(stderr, "%s\n", error.sentence().toLocal8Bit().constData());
        return 1;
    } catch (const tolvane::TolvaneError& error) {
        std::fprintf(stderr, "%s\n", error.displayText().toLocal8Bit().constData());
        return 1;
    }

    tolvane::CompositionRoot root(databaseRoot);
    root.start();
    return application.exec();
}
