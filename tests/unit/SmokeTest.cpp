/*
 * Checks that the driver lists a tree without cases as a heading, a rule and a blank line.
 */
#include "Utf16.h"

#include "quorunittesting/TestDriver.h"

#include <gtest/gtest.h>

TEST(Smoke, DriverListsAnEmptyRoot) {
    vaziduze::oUTF16StringStream out;
    auto* driver = quorunittesting::TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    driver->List(vaziduze::UTF16String());
    EXPECT_EQ(out.str(), testsupport::U("Installed tests:\r\n----------------\r\n\r\n"));
    // The driver's context refers to the local stream, so the driver is ended before that stream
    // goes away.
    quorunittesting::TestDriver::Terminate();
}
