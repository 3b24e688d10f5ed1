/*
 * Checks the built-in / and % operators against a table of signed operands, all within one test
 * case.
 */
#include "DivisionTest.h"

namespace {

// Rows keep quotient * divisor + remainder == dividend, as in -3 * 2 - 1 == -7; the divisor must
// be nonzero.
struct DivisionCase {
    int dividend;
    int divisor;
    int quotient;
    int remainder;
};

// Integer division truncates toward zero; the remainder takes the dividend's sign.
const DivisionCase kCases[] = {
    {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0},
};

} // namespace

DivisionTest::DivisionTest() : TestCaseBase(u"Division") {}

void DivisionTest::Execute(quorunittesting::TestContext&) {
    for (const DivisionCase& division : kCases) {
        // A failed check ends the test, so later rows go unchecked.
        QUORUN_CHECK(division.dividend / division.divisor == division.quotient);
        QUORUN_CHECK(division.dividend % division.divisor == division.remainder);
    }
}
