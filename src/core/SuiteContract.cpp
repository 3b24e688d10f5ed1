#include "core/SuiteContract.h"

#include "quorunittesting/Test.h"

#include <vaziduze/Config.h>
#include <vaziduze/Debug.h>

namespace quorunittesting {
namespace core {

namespace {
constexpr const char* kExpression = "vaziduze::debug::IsValidObject(inTestSuite)";
constexpr const char* kFile = "..\\..\\src\\TestQualifier.cpp";
constexpr const char* kKeyedMessage = "$$$/vaziduze/utility/Error/Contract/InputContractViolation="
                                      "An input contract violation has occurred!";
constexpr long kModule = 105;
constexpr long kCode = 25;
} // namespace

void CheckSuiteContract(const TestSuite& inSuite, long inLine) {
    if (vaziduze::debug::IsValidAddressRange(&inSuite, sizeof(TestSuite), false)) {
        return;
    }
    if (vaziduze::debug::BreakAfterContractDialog(kExpression, kFile, inLine) &&
        vaziduze::debug::IsDebuggerAttached()) {
        vaziduze::debug::BreakIntoDebugger();
    }
    const vaziduze::config::ReplacementValue none;
    vaziduze::config::ThrowError(0, kKeyedMessage, kModule, kCode, true, none, none, none, none);
}

} // namespace core
} // namespace quorunittesting
