/*
 * Supplies the debugging hooks: address checks, contract violation reports, debugger detection and
 * a breakpoint. The address check and the report each go to a replaceable handler if one is set
 * and otherwise to a built-in default.
 */
#include "vaziduze/Debug.h"

#include "vaziduze/Streams.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>

namespace vaziduze {
namespace debug {

namespace {
std::atomic<AddressValidator> addressValidator{nullptr};
std::atomic<ContractDialogHandler> contractDialogHandler{nullptr};
} // namespace

bool IsValidAddressRange(const void* inAddress, std::size_t inSize, bool inWrite) {
    // Loaded once, so that the null test and the call use the same pointer even if another thread
    // swaps the handler in between.
    const AddressValidator validator = addressValidator.load();
    if (validator != nullptr) {
        return validator(inAddress, inSize, inWrite);
    }
    return inAddress != nullptr;
}

bool BreakAfterContractDialog(const char* inExpression, const char* inFile, long inLine) {
    const ContractDialogHandler handler = contractDialogHandler.load();
    if (handler != nullptr) {
        return handler(inExpression, inFile, inLine);
    }
    UTF16OutputStream& err = utility::streams::UTF16Err();
    err << "Contract violation: " << (inExpression ? inExpression : "") << " (file "
        << (inFile ? inFile : "") << ", line " << inLine << ")\r\n";
    err.flush();
    return true;
}

bool IsDebuggerAttached() {
#if defined(_WIN32)
    return false;
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0) {
            // The kernel gives the tracing process's id here, 0 when there is none; stol skips the
            // tab before it.
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
#endif
}

void BreakIntoDebugger() {
#if defined(_WIN32)
    __debugbreak();
#else
    // Without a debugger or a handler for it, this signal ends the process.
    std::raise(SIGTRAP);
#endif
}

// Returns the previous validator so that the caller can restore it; null brings back the default
// check.
AddressValidator SetAddressValidator(AddressValidator inValidator) {
    return addressValidator.exchange(inValidator);
}

ContractDialogHandler SetContractDialogHandler(ContractDialogHandler inHandler) {
    return contractDialogHandler.exchange(inHandler);
}

} // namespace debug
} // namespace vaziduze
