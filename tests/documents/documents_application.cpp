#include "support/test_registry.h"

#include <QGuiApplication>

// Documents measure and paint text with fonts, which need a GUI application.
static const bool fonts = tolvane::test::useApplicationFactory([](int& argc, char** argv) {
    return std::unique_ptr<QCoreApplication>(std::make_unique<QGuiApplication>(argc, argv));
});
