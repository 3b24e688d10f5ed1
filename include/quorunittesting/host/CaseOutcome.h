#pragma once

#include <quorunittesting/TestOutcome.h>

namespace quorunittesting {
namespace host {

// How a test case ended as a host tells it: every outcome of the library's TestOutcomeKind,
// with the same values, then those only a host can see, because the case ended the process or
// was ended from outside its body. The one list the host's reports share.
enum class CaseOutcomeKind {
    Passed = static_cast<int>(TestOutcomeKind::Passed),
    Failure = static_cast<int>(TestOutcomeKind::Failure),
    Error = static_cast<int>(TestOutcomeKind::Error),
    UnknownException = static_cast<int>(TestOutcomeKind::UnknownException),
    Skipped = static_cast<int>(TestOutcomeKind::Skipped),
    Signal,    // a signal ended the process under the case
    Exit,      // the process exited under the case
    Timeout,   // the case ran longer than its time limit
    Exception, // an exception left the run under the case, past the runner
    Interrupt, // an interrupt ended the run under the case
};

// Whether the kind is one of those only a host sees (Signal, Exit, Timeout, Exception,
// Interrupt).
constexpr bool IsHostOutcome(CaseOutcomeKind inKind) noexcept {
    return inKind == CaseOutcomeKind::Signal || inKind == CaseOutcomeKind::Exit ||
           inKind == CaseOutcomeKind::Timeout || inKind == CaseOutcomeKind::Exception ||
           inKind == CaseOutcomeKind::Interrupt;
}

// The host's kind of a library outcome.
constexpr CaseOutcomeKind ToCaseOutcome(TestOutcomeKind inKind) noexcept {
    return static_cast<CaseOutcomeKind>(static_cast<int>(inKind));
}

// The name of a kind as the reports show it: the library's names (OutcomeKindName) for its
// kinds, then "signal", "exit", "timeout", "exception", "interrupt"; "Unknown" outside the list.
const char* CaseOutcomeName(CaseOutcomeKind inKind) noexcept;

// The name and meaning of signal inSignal as the text of a Signal outcome and the host's own
// crash messages show them, such as "SIGSEGV (segmentation fault)"; null for a signal without
// a name here. A lookup in a constant table: safe in a signal handler.
const char* SignalName(int inSignal) noexcept;

} // namespace host
} // namespace quorunittesting
