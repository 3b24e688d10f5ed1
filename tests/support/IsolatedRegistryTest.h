#pragma once

#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestRegistry.h"

#include <gtest/gtest.h>

namespace testsupport {

// A fixture for tests that register tests or console commands with the process-wide
// registries: everything a test registers belongs to a registration scope that the fixture
// opens before the test and drops after it (with the library terminated first), so that the
// tests of one binary see the registry as they found it, in whatever order they run.
class IsolatedRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { scope = quorunittesting::TestRegistry::OpenRegistrationScope(); }

    void TearDown() override {
        quorunittesting::TestDriver::Terminate();
        quorunittesting::TestRegistry::CloseRegistrationScope(scope);
        quorunittesting::TestRegistry::DropRegistrationScope(scope);
    }

private:
    quorunittesting::TestRegistry::RegistrationScope scope{};
};

} // namespace testsupport
