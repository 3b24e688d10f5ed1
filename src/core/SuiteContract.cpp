#include "core/SuiteContract.h"

#include "quorunittesting/Test.h"

#include <vaziduze/Config.h>
#include <vaziduze/Debug.h>

namespace quorunittesting {
namespace core {

namespace {
// What a violation reports. These values are fixed rather than taken from __FILE__ and
// __LINE__, because hosts and their logs recognise a violated suite contract by exactly these
// texts and numbers, whatever the layout of the sources and wherever they were built.
constexpr long kEnterSuiteLine = 52;
constexpr long kLeaveSuiteLine = 63;
constexpr const char* kExpression = "vaziduze::debug::IsValidObject(inTestSuite)";
constexpr const char* kFile = "..\\..\\src\\TestQualifier.cpp";
constexpr const char* kKeyedMessage = "$$$/vaziduze/utility/Error/Contract/InputContractViolation="
                                      "An input contract violation has occurred!";
constexpr long kModule = 105;
constexpr long kCode = 25;
} // namespace

void CheckSuiteContract(const TestSuite& inSuite, SuiteCheck inCheck) {
    if (vaziduze::debug::IsValidAddressRange(&inSuite, sizeof(TestSuite), false)) {
        return;
    }
    const long line = inCheck == SuiteCheck::Enter ? kEnterSuiteLine : kLeaveSuiteLine;
    if (vaziduze::debug::BreakAfterContractDialog(kExpression, kFile, line) &&
        vaziduze::debug::IsDebuggerAttached()) {
        vaziduze::debug::BreakIntoDebugger();
    }
    const vaziduze::config::ReplacementValue none;
    vaziduze::config::ThrowError(0, kKeyedMessage, kModule, kCode, true, none, none, none, none);
}

} // namespace core
} // namespace quorunittesting
