#pragma once

#include "vaziduze/Export.h"

#include <cstddef>

namespace vaziduze {
namespace debug {

// True when the object at inAddress, inSize bytes long, may be used. Without a validator set by
// SetAddressValidator a range is valid when its address is not null.
VAZIDUZE_API bool IsValidAddressRange(const void* inAddress, std::size_t inSize, bool inWrite);

// Shows a failed contract (on this platform: one line on standard error) and returns true when
// the caller should break into an attached debugger.
VAZIDUZE_API bool BreakAfterContractDialog(const char* inExpression, const char* inFile,
                                           long inLine);

// True when a debugger is attached to the process.
VAZIDUZE_API bool IsDebuggerAttached();

// Stops at a debugger breakpoint.
VAZIDUZE_API void BreakIntoDebugger();

// Test seams. Each Set... returns the previous hook; null restores the default behaviour.
using AddressValidator = bool (*)(const void* inAddress, std::size_t inSize, bool inWrite);
VAZIDUZE_API AddressValidator SetAddressValidator(AddressValidator inValidator);

// Receives every contract dialog instead of standard error; its result is the dialog's result.
using ContractDialogHandler = bool (*)(const char* inExpression, const char* inFile, long inLine);
VAZIDUZE_API ContractDialogHandler SetContractDialogHandler(ContractDialogHandler inHandler);

} // namespace debug
} // namespace vaziduze
