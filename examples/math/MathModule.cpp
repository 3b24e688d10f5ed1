// An example test module. It is a shared object (a CMake MODULE library linked against
// quorunittesting::quorunittesting) that a host loads, here the console host quorun:
//
//     quorun --module quorun_example_math.so "test.list" "test.run Math"
//
// Its sources declare tests with the macros of <quorunittesting/Testing.h>. Each declared test
// registers itself when the module is loaded; the cases of one suite name form one suite,
// which the host installs under the root suite with the other registered tests, in the order
// of their names:
//
//     Math
//       Integers        Gcd, Power                   declared tests (QUORUN_TEST)
//       Division        exact, truncated, ...        one case per row of a table
//     Primes            Small, Sieve                 a suite built by hand (PrimesSuite.cpp)
//     Statistics        Mean, Deviation, Append      a fixture made fresh for every case
//     Math.Absolute     int, long, long long         one case per type (QUORUN_TEST_TYPES)
#include <quorunittesting/Testing.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The code under test.

int Gcd(int inLeft, int inRight) {
    while (inRight != 0) {
        const int remainder = inLeft % inRight;
        inLeft = inRight;
        inRight = remainder;
    }
    return inLeft < 0 ? -inLeft : inLeft;
}

long long Power(long long inBase, int inExponent) {
    if (inExponent < 0) {
        throw std::domain_error("negative exponent");
    }
    long long result = 1;
    for (; inExponent > 0; --inExponent) {
        result *= inBase;
    }
    return result;
}

double Mean(const std::vector<double>& inValues) {
    double sum = 0;
    for (double value : inValues) {
        sum += value;
    }
    return sum / static_cast<double>(inValues.size());
}

double Deviation(const std::vector<double>& inValues) {
    const double mean = Mean(inValues);
    double squares = 0;
    for (double value : inValues) {
        squares += (value - mean) * (value - mean);
    }
    return std::sqrt(squares / static_cast<double>(inValues.size()));
}

// A table of cases: each row becomes one test case, named by its member `name`.
struct DivisionCase {
    const char* name;
    int dividend;
    int divisor;
    int quotient;
    int remainder;
};

// Integer division truncates toward zero; the remainder takes the dividend's sign.
const DivisionCase kDivisions[] = {
    {"exact", 8, 2, 4, 0},
    {"truncated", 7, 2, 3, 1},
    {"negativeDividend", -7, 2, -3, -1},
    {"negativeDivisor", 7, -2, -3, 1},
    {"bothNegative", -7, -2, 3, -1},
};

// A fixture: every case of the suite Statistics runs on a fresh object. Its constructor sets
// up and its destructor tears down; the body of each case is a member of a class derived from
// it, so it reaches `samples` directly.
class Statistics {
protected:
    Statistics() : samples{2, 4, 4, 4, 5, 5, 7, 9} {}

    std::vector<double> samples;
};

} // namespace

// A declared test: a suite path (names joined by dots make nested suites), a case name, a body.
// Each check that does not hold ends the test with a message that shows the expression, both
// values, the file, the line and the test.

QUORUN_TEST(Math.Integers, Gcd) {
    QUORUN_CHECK_EQ(Gcd(12, 18), 6);
    QUORUN_CHECK_EQ(Gcd(17, 5), 1);
    QUORUN_CHECK_EQ(Gcd(0, 9), 9);
    QUORUN_CHECK_EQ(Gcd(-12, 18), 6);
    // Non-fatal checks go on after a failure, so one run shows every pair that is wrong; the
    // context names the pair in each failure.
    for (int left = 1; left <= 12; ++left) {
        QUORUN_CONTEXT("Gcd(" << left << ", 12)");
        QUORUN_EXPECT_EQ(left % Gcd(left, 12), 0);
        QUORUN_EXPECT_EQ(12 % Gcd(left, 12), 0);
    }
}

QUORUN_TEST(Math.Integers, Power) {
    QUORUN_CHECK_EQ(Power(2, 10), 1024);
    QUORUN_CHECK_EQ(Power(-3, 3), -27);
    QUORUN_CHECK_EQ(Power(7, 0), 1);
    QUORUN_CHECK_GT(Power(10, 18), Power(10, 17));
    QUORUN_CHECK_THROWS(Power(2, -1), std::domain_error);
}

QUORUN_TEST_CASES(Math, Division, kDivisions, row) {
    QUORUN_CHECK_EQ(row.dividend / row.divisor, row.quotient) << "quotient of " << row.name;
    QUORUN_CHECK_EQ(row.dividend % row.divisor, row.remainder) << "remainder of " << row.name;
}

QUORUN_TEST_F(Statistics, Mean) {
    QUORUN_CHECK_NEAR(::Mean(samples), 5.0, 1e-12);
}

QUORUN_TEST_F(Statistics, Deviation) {
    QUORUN_CHECK_NEAR(::Deviation(samples), 2.0, 1e-12);
}

QUORUN_TEST_F(Statistics, Append) {
    // Changes the fixture: the next case (and the next run of this one) still starts from the
    // eight samples.
    QUORUN_CHECK_EQ(samples.size(), 8u);
    samples.push_back(5);
    QUORUN_CHECK_NEAR(::Mean(samples), 5.0, 1e-12);
    QUORUN_CHECK_NOTHROW(samples.at(8));
}

// A typed test: the body runs once for each type, a case named after it.
QUORUN_TEST_TYPES(Math, Absolute, T, int, long, long long) {
    QUORUN_CHECK_EQ(Gcd(static_cast<int>(T(-4)), 6), 2);
    QUORUN_CHECK_LT(T(-1), T(0));
}
