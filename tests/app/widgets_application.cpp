#include "support/test_registry.h"

#include <QApplication>

namespace {
[[maybe_unused]] const bool widgets = tolvane::test::useApplicationFactory(
    [](int& argc, char** argv) { return std::unique_ptr<QCoreApplication>(new QApplication(argc, argv)); });
}
