/*
 * Appends the fixed parts of the text that shows lists, keyed elements, missing values, durations
 * and bytes in a check's message. The functions keep no state: each adds to the outcome it is
 * given, so the caller's order of calls decides the result. Open, Separator and Close frame a list
 * whose elements the caller writes in between.
 */
#include "quorunittesting/Testing.h"

#include <cstdio>

namespace quorunittesting {
namespace detail {

namespace {

// The unit of a duration's period: "ns", "us", "ms", "s", "min", "h", else "[N]s" or "[N/D]s".
void AppendDurationUnit(CheckOutcome& ioOutcome, long long inNumerator, long long inDenominator) {
    const struct {
        long long numerator;
        long long denominator;
        const char* unit;
    } kUnits[] = {{1, 1000000000, "ns"}, {1, 1000000, "us"}, {1, 1000, "ms"},
                  {1, 1, "s"},           {60, 1, "min"},     {3600, 1, "h"}};
    // Both numbers must match exactly, with no reduction of the fraction: 60 and 1 give "min",
    // while 120 and 2 would give "[120/2]s".
    for (const auto& unit : kUnits) {
        if (unit.numerator == inNumerator && unit.denominator == inDenominator) {
            ioOutcome.CText(unit.unit);
            return;
        }
    }
    // Two 64-bit numbers take at most 20 characters each with their sign, so with the four fixed
    // characters and the terminator 45 of the 64 are used.
    char text[64];
    if (inDenominator == 1) {
        std::snprintf(text, sizeof text, "[%lld]s", inNumerator);
    } else {
        std::snprintf(text, sizeof text, "[%lld/%lld]s", inNumerator, inDenominator);
    }
    ioOutcome.CText(text);
}

} // namespace

void ShapeText::Open(CheckOutcome& ioOutcome) {
    ioOutcome.Text("{", 1);
}

void ShapeText::Separator(CheckOutcome& ioOutcome) {
    ioOutcome.Text(", ", 2);
}

void ShapeText::Close(CheckOutcome& ioOutcome, std::size_t inCount, bool inCut) {
    if (!inCut) {
        ioOutcome.Text("}", 1);
        return;
    }
    // The text brings its own comma, so no Separator goes before it: after the elements 1 and 2 of
    // 100, the list reads "{1, 2, ...} (100 elements)". inCount is the full size and matters only
    // for a cut list.
    ioOutcome.CText(", ...} (");
    ioOutcome.Unsigned(inCount);
    ioOutcome.CText(" elements)");
}

void ShapeText::KeySeparator(CheckOutcome& ioOutcome) {
    ioOutcome.Text(": ", 2);
}

void ShapeText::NoValue(CheckOutcome& ioOutcome) {
    ioOutcome.CText("nullopt");
}

void ShapeText::Duration(CheckOutcome& ioOutcome, long long inCount, long long inNumerator,
                         long long inDenominator) {
    ioOutcome.Signed(inCount);
    AppendDurationUnit(ioOutcome, inNumerator, inDenominator);
}

void ShapeText::Duration(CheckOutcome& ioOutcome, double inCount, long long inNumerator,
                         long long inDenominator) {
    ioOutcome.Floating(inCount);
    AppendDurationUnit(ioOutcome, inNumerator, inDenominator);
}

void ShapeText::Byte(CheckOutcome& ioOutcome, unsigned inValue) {
    char text[8];
    // The mask keeps the result at two digits, which the small buffer relies on: 5 gives "0x05"
    // and 0x1ff gives "0xff".
    std::snprintf(text, sizeof text, "0x%02x", inValue & 0xFFu);
    ioOutcome.CText(text);
}

void ShapeText::DifferenceAt(CheckOutcome& ioOutcome, std::size_t inIndex) {
    ioOutcome.CText(", first difference at [");
    ioOutcome.Unsigned(inIndex);
    ioOutcome.Text("]", 1);
}

void ShapeText::Sizes(CheckOutcome& ioOutcome, std::size_t inLeft, std::size_t inRight) {
    ioOutcome.CText(", sizes ");
    ioOutcome.Unsigned(inLeft);
    ioOutcome.CText(" and ");
    ioOutcome.Unsigned(inRight);
}

} // namespace detail
} // namespace quorunittesting
