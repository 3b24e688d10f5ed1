/*
 * Checks that an integer put into a string stream comes back as UTF-16 digits.
 */
#include "Utf16.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

TEST(VaziduzeSmoke, StringStreamCollectsIntegers) {
    vaziduze::oUTF16StringStream out;
    out << 42;
    EXPECT_EQ(out.str(), testsupport::U("42"));
}
