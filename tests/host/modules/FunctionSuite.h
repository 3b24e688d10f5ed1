#pragma once

#include <quorunittesting/quorunittesting.h>

#include <initializer_list>
#include <memory>

namespace quorun_test_modules {

struct FunctionEntry {
    const char16_t* name;
    quorunittesting::TestFunction::TestBody body;
};

// Hands inTest to inSuite, which owns it from then on.
inline void Adopt(quorunittesting::TestSuite& inSuite,
                  std::unique_ptr<quorunittesting::Test> inTest) {
    inSuite.AddTest(inTest.get());
    inTest.release();
}

// A suite of test functions, in the order given.
inline std::unique_ptr<quorunittesting::TestSuite>
FunctionSuite(const char* inName, std::initializer_list<FunctionEntry> inEntries) {
    auto suite = std::make_unique<quorunittesting::TestSuite>(inName);
    for (const FunctionEntry& entry : inEntries) {
        Adopt(*suite, std::make_unique<quorunittesting::TestFunction>(entry.name, entry.body));
    }
    return suite;
}

} // namespace quorun_test_modules
