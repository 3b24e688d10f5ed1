// The library stopped around a change of the modules and started again, also when the change
// or the start fails: the error that tells the cause is the one that goes on.

#include "LibraryRestart.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/Test.h>
#include <quorunittesting/TestRegistry.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

namespace TestRegistry = quorunittesting::TestRegistry;

quorunittesting::Test* FailingFactory() {
    throw std::runtime_error("the factory failed");
}

// The error that leaves WithLibraryStopped, or "" when none does.
std::string ErrorOf(const std::function<void()>& inChange) {
    try {
        quorun::WithLibraryStopped(inChange);
    } catch (const std::exception& inError) {
        return inError.what();
    }
    return "";
}

TEST(LibraryRestart, TheFirstErrorGoesOn) {
    quorunittesting::Initialize();
    EXPECT_EQ(ErrorOf([] {}), "");
    EXPECT_EQ(ErrorOf([] { throw std::invalid_argument("the change failed"); }),
              "the change failed");
    // From now on starting the library throws as well.
    const TestRegistry::RegistrationScope scope = TestRegistry::OpenRegistrationScope();
    TestRegistry::RegisterTest(u"Failing", &FailingFactory);
    TestRegistry::CloseRegistrationScope(scope);
    EXPECT_EQ(ErrorOf([] {}), "the factory failed");
    EXPECT_EQ(ErrorOf([] { throw std::invalid_argument("the change failed"); }),
              "the change failed");
    TestRegistry::DropRegistrationScope(scope);
    quorunittesting::Terminate();
}

} // namespace
