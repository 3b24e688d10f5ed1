// The model underneath the declared tests: a suite built by hand from a test function and a
// test class, and a factory registered under the suite's name. Declared tests build the same
// kind of tree; writing it by hand suits tests that are made at run time.
#include "PrimeSieveTest.h"

#include <quorunittesting/TestMacros.h>

#include <memory>

using quorunittesting::Test;
using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;

namespace {

// A test function: a plain function with this signature is the body of a TestFunction.
void CheckSmallPrimes(TestFunction&, TestContext&) {
    QUORUN_CHECK(examples::IsPrime(2));
    QUORUN_CHECK(examples::IsPrime(97));
    QUORUN_CHECK(!examples::IsPrime(1));
    QUORUN_CHECK(!examples::IsPrime(91));
}

// A factory builds a new suite each time it is asked; the suite owns the tests it is given,
// the library owns what the factory returns. A suite's name is narrow (UTF-8) text, a test
// case's name UTF-16.
Test* MakePrimesSuite() {
    auto suite = std::make_unique<TestSuite>("Primes");
    suite->AddTest(std::make_unique<TestFunction>(u"Small", &CheckSmallPrimes));
    suite->AddTest(std::make_unique<examples::PrimeSieveTest>());
    return suite.release();
}

} // namespace

// Registered when the module is loaded, under the name that the tree shows below the root.
QUORUN_REGISTER_TEST("Primes", &MakePrimesSuite);
