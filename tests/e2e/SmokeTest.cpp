/*
 * Starts the shared library, lists its tests while none are installed, expects a heading, an
 * underline and a blank line, then shuts down.
 */
#include <quorunittesting/quorunittesting.h>

#include <gtest/gtest.h>

TEST(SharedLibrarySmoke, InitializeAndTerminate) {
    quorunittesting::Initialize();
    vaziduze::oUTF16StringStream out;
    ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(
        vaziduze::utility::AsciiToUTF16("test.list"), out));
    EXPECT_EQ(out.str(),
              vaziduze::utility::AsciiToUTF16("Installed tests:\r\n----------------\r\n\r\n"));
    quorunittesting::Terminate();
}
