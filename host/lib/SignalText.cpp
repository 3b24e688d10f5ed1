/*
 * Turns a signal number into the text shown for it, falling back to the bare number.
 */
#include "SignalText.h"

#include <quorunittesting/host/CaseOutcome.h>

namespace quorunittesting {
namespace host {

std::string SignalText(int inSignal) {
    const char* const name = SignalName(inSignal);
    return name != nullptr ? std::string(name) : "signal " + std::to_string(inSignal);
}

} // namespace host
} // namespace quorunittesting
