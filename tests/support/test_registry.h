#pragma once

#include <QCoreApplication>
#include <QObject>
#include <functional>
#include <memory>

namespace tolvane::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Registers a QtTest class with the area's test executable; returns true so it
// can initialise a static.
bool registerTestClass(TestFactory factory);

using ApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int&, char**)>;

// Lets an area's tests build a QApplication instead of a QCoreApplication;
// returns true so it can initialise a static.
bool useApplicationFactory(ApplicationFactory factory);

} // namespace tolvane::test

#define TOLVANE_TEST_CLASS(Class)                                                                  \
    namespace {                                                                                    \
    [[maybe_unused]] const bool registered##Class =                                                \
        ::tolvane::test::registerTestClass([] { return std::make_unique<Class>(); });              \
    }

