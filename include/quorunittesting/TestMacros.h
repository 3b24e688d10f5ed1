#pragma once

// Sugar for test modules: the checks and declared tests of Testing.h, and a registrar of
// hand-built tests that runs when the module loads. Includes no Boost.

#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestRegistry.h"
#include "quorunittesting/Testing.h"

#include <vaziduze/Conversions.h>

// Registers factory under the UTF-8 name when the module is loaded.
#define QUORUN_REGISTER_TEST(name, factory)                                                        \
    static const ::quorunittesting::TestRegistrar QUORUN_CONCAT(quorunRegistrar,                   \
                                                                __LINE__)(name, factory)

namespace quorunittesting {

// Registers a test factory from a static object's constructor.
class TestRegistrar {
public:
    TestRegistrar(const char* inUTF8Name, TestFactory inFactory) {
        TestRegistry::RegisterTest(vaziduze::utility::UTF8to16(inUTF8Name), inFactory);
    }
};

// A factory for a test class with a default constructor: QUORUN_REGISTER_TEST("x", &Make<T>).
template <typename T> Test* Make() {
    return new T();
}

} // namespace quorunittesting
