#include "gui/app/application_theme.h"
#include "support/test_registry.h"

#include <QApplication>

// GUI tests run real widgets with the program's own look.
static const bool widgets = tolvane::test::useApplicationFactory([](int& argc, char** argv) {
    auto application = std::make_unique<QApplication>(argc, argv);
    tolvane::applyApplicationTheme(*application);
    return std::unique_ptr<QCoreApplication>(std::move(application));
});
