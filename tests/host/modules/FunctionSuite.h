/*
 * Turns pairs of name and function into a suite with one TestFunction for each pair.
 */
#pragma once

#include <quorunittesting/quorunittesting.h>

#include <initializer_list>
#include <memory>

namespace quorun_test_modules {

struct FunctionEntry {
    const char16_t* name;
    quorunittesting::TestFunction::TestBody body;
};

// A suite of test functions, in the order given.
inline std::unique_ptr<quorunittesting::TestSuite>
FunctionSuite(const char* inName, std::initializer_list<FunctionEntry> inEntries) {
    // Returned as a unique_ptr, so a caller can nest it in another suite with AddTest or release()
    // it from a factory.
    auto suite = std::make_unique<quorunittesting::TestSuite>(inName);
    for (const FunctionEntry& entry : inEntries) {
        suite->AddTest(std::make_unique<quorunittesting::TestFunction>(entry.name, entry.body));
    }
    return suite;
}

} // namespace quorun_test_modules
