// The one trace mask: what it replaces, and that text which lost its layout stays visible.

#include "TraceMask.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One input and the exact result expected for it. Where both texts are equal, the row demands that
// the mask leaves the input alone.
struct MaskCase {
    const char* name;
    const char* trace;
    const char* masked;
};

// GoogleTest finds this overload through the argument's type and prints the row's name in its
// messages; without it, the struct would appear as raw bytes.
void PrintTo(const MaskCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class TraceMask : public testing::TestWithParam<MaskCase> {};

TEST_P(TraceMask, ReplacesOnlyWellFormedMeasuresAndLocations) {
    EXPECT_EQ(testsupport::MaskTrace(GetParam().trace), GetParam().masked);
}

// The rows that stay each break one element of a layout that is otherwise masked. Six fraction
// digits are accepted, as in 00:00:00.000123, and so is no fraction at all, but the two digits of
// 00:00:00.12 are not. Likewise three spaces before the bracket match and two do not. In a
// location, the file and the line number are replaced while the function name stays.
const MaskCase kMaskCases[] = {
    // Measured times, with and without the fraction, hours of more than two digits.
    {"TimeWithFraction", "Elapsed Time: 00:00:00.000123 clock ticks.   (0 ms)\r\n",
     "Elapsed Time: <time>\r\n"},
    {"TimeWithoutFraction", "Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n",
     "Total Test Time: <time>\r\n"},
    {"HoursOfThreeDigitsWithoutLineEnd",
     "Elapsed Time: 123:59:59.999999 clock ticks.   (445199999 ms)", "Elapsed Time: <time>"},
    // Times that lost their layout stay as written.
    {"OneDigitHoursStay", "Elapsed Time: 0:00:00 clock ticks.   (0 ms)\r\n",
     "Elapsed Time: 0:00:00 clock ticks.   (0 ms)\r\n"},
    {"ShortFractionStays", "Elapsed Time: 00:00:00.12 clock ticks.   (0 ms)\r\n",
     "Elapsed Time: 00:00:00.12 clock ticks.   (0 ms)\r\n"},
    {"TwoSpacesBeforeMillisecondsStay", "Elapsed Time: 00:00:00 clock ticks.  (0 ms)\r\n",
     "Elapsed Time: 00:00:00 clock ticks.  (0 ms)\r\n"},
    {"MissingMillisecondsStay", "Elapsed Time: 00:00:00 clock ticks.   ( ms)\r\n",
     "Elapsed Time: 00:00:00 clock ticks.   ( ms)\r\n"},
    // Locations of failed checks.
    {"CheckLocation", "1 == 2; file: /build/x/Math.cpp; line: 12; function: Div\r\n",
     "1 == 2; file: <file>; line: <line>; function: Div\r\n"},
    {"EmptyFileStays", "1 == 2; file: ; line: 12; function: Div\r\n",
     "1 == 2; file: ; line: 12; function: Div\r\n"},
    {"LineThatIsNoNumberStays", "1 == 2; file: a.cpp; line: twelve; function: Div\r\n",
     "1 == 2; file: a.cpp; line: twelve; function: Div\r\n"},
    // The system's reason for a module that did not load.
    {"ModuleLoadReason",
     "quorun: cannot load module 'gone.so': gone.so: cannot open shared object file\n",
     "quorun: cannot load module 'gone.so': <reason>\n"},
    {"EmptyReasonStays", "quorun: cannot load module 'gone.so': \n",
     "quorun: cannot load module 'gone.so': \n"},
    // Everything else, line ends included.
    {"OtherTextAndLineEndsStay", "Running: Math.Add\r\nTest: root.Math.Add\n\r",
     "Running: Math.Add\r\nTest: root.Math.Add\n\r"},
    {"EmptyText", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, TraceMask, testing::ValuesIn(kMaskCases),
                         [](const testing::TestParamInfo<MaskCase>& inCase) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and free of spaces and punctuation.
                             return std::string(inCase.param.name);
                         });

// The location here is well formed, so MaskTrace would replace its file and line; MaskTimes has to
// change the time and nothing else.
TEST(TraceMaskTimes, KeepsLocationsAndReasons) {
    const std::string trace = "Elapsed Time: 00:00:01 clock ticks.   (1000 ms)\r\n"
                              "x; file: a.cpp; line: 1; function: F\r\n";
    EXPECT_EQ(testsupport::MaskTimes(trace),
              "Elapsed Time: <time>\r\nx; file: a.cpp; line: 1; function: F\r\n");
}

} // namespace
