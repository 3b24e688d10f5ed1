// 10,000 passing test cases in 100 suites of 100, for the sharding tests.
#include "TestBodies.h"
#include <quorunittesting/quorunittesting.h>

#include <memory>
#include <string>

namespace {

// Builds a two-level tree of suites when the registered factory is called, filling each inner
// suite before handing it to the root.
quorunittesting::Test* MakeManySuite() {
    auto many = std::make_unique<quorunittesting::TestSuite>("Many");
    for (int suiteNumber = 0; suiteNumber < 100; ++suiteNumber) {
        auto suite =
            std::make_unique<quorunittesting::TestSuite>("S" + std::to_string(suiteNumber));
        for (int caseNumber = 0; caseNumber < 100; ++caseNumber) {
            // Case names repeat in every suite, so only the suite name tells S0's C7 from S99's
            // C7.
            const std::string name = "C" + std::to_string(caseNumber);
            suite->AddTest(new quorunittesting::TestFunction(
                vaziduze::utility::AsciiToUTF16(name.c_str()), &testsupport::Pass));
        }
        many->AddTest(suite.release());
    }
    return many.release();
}

} // namespace

QUORUN_REGISTER_TEST("Many", &MakeManySuite);
