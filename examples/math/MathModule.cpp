// An example test module. It is a shared object (a CMake MODULE library linked against
// quorunittesting::quorunittesting) that a host loads, here the console host quorun:
//
//     quorun --module quorun_example_math.so "test.list" "test.run Math"
//
// When the module is loaded it registers two tests, which the host installs under the root
// suite in the order of their names:
//
//     Math            a suite
//       Integers      a nested suite of two test functions, Gcd and Power
//       Division      a test class (DivisionTest.h)
//     Primes          a single test function right under the root suite
#include "DivisionTest.h"

#include <quorunittesting/quorunittesting.h>

#include <memory>

using quorunittesting::Test;
using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;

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

long long Power(long long inBase, unsigned inExponent) {
    long long result = 1;
    for (; inExponent > 0; --inExponent) {
        result *= inBase;
    }
    return result;
}

bool IsPrime(int inNumber) {
    if (inNumber < 2) {
        return false;
    }
    for (int divisor = 2; divisor * divisor <= inNumber; ++divisor) {
        if (inNumber % divisor == 0) {
            return false;
        }
    }
    return true;
}

// Test functions: a plain function with this signature is the body of a TestFunction. It
// passes by returning; a QUORUN_CHECK that does not hold fails the test with a message that
// names the expression, the file, the line and the function.

void CheckGcd(TestFunction&, TestContext&) {
    QUORUN_CHECK(Gcd(12, 18) == 6);
    QUORUN_CHECK(Gcd(17, 5) == 1);
    QUORUN_CHECK(Gcd(0, 9) == 9);
    QUORUN_CHECK(Gcd(-12, 18) == 6);
}

void CheckPower(TestFunction&, TestContext&) {
    QUORUN_CHECK(Power(2, 10) == 1024);
    QUORUN_CHECK(Power(-3, 3) == -27);
    QUORUN_CHECK(Power(7, 0) == 1);
}

void CheckPrimes(TestFunction&, TestContext&) {
    QUORUN_CHECK(IsPrime(2));
    QUORUN_CHECK(IsPrime(97));
    QUORUN_CHECK(!IsPrime(1));
    QUORUN_CHECK(!IsPrime(91));
}

// Factories: each call builds a new test on the heap; the library owns what they return.
// A suite's name is narrow text, a test case's name is UTF-16.
// AddTest takes each test from its std::unique_ptr; the suite owns and deletes it from then on.

Test* MakeMathSuite() {
    auto integers = std::make_unique<TestSuite>("Integers");
    integers->AddTest(std::make_unique<TestFunction>(u"Gcd", &CheckGcd));
    integers->AddTest(std::make_unique<TestFunction>(u"Power", &CheckPower));

    auto math = std::make_unique<TestSuite>("Math");
    math->AddTest(std::move(integers));
    math->AddTest(std::make_unique<DivisionTest>());
    return math.release();
}

Test* MakePrimesTest() {
    return new TestFunction(u"Primes", &CheckPrimes);
}

} // namespace

// Registered when the module is loaded, under the names that the tree shows above the root.
QUORUN_REGISTER_TEST("Math", &MakeMathSuite);
QUORUN_REGISTER_TEST("Primes", &MakePrimesTest);
