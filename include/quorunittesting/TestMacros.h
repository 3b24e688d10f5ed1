#pragma once

// Light sugar for test modules: a check macro and a registrar that runs when the module loads.
// Includes only what a test module needs, so module sources compile fast.

#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Conversions.h>

// Fails the running test with a located message when the expression is false.
#define QUORUN_CHECK(expression)                                                                   \
    do {                                                                                           \
        if (!(expression)) {                                                                       \
            ::quorunittesting::ThrowTestFailure(#expression, __FILE__, __LINE__, __func__);        \
        }                                                                                          \
    } while (false)

#define QUORUN_CONCAT_INNER(a, b) a##b
#define QUORUN_CONCAT(a, b) QUORUN_CONCAT_INNER(a, b)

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
