/*
 * Puts the way a test case ended into words, for outcome kinds and for signal numbers. Both
 * lookups are noexcept and allocate nothing themselves, and they differ on unknown input: a kind
 * gets a fallback text, a signal gets null.
 */
#include <quorunittesting/host/CaseOutcome.h>

#include <csignal>

namespace quorunittesting {
namespace host {

namespace {

struct NamedSignal {
    int number;
    const char* name;
};

// The first six signals are those of standard C, which Windows has too; the others are left out
// there because their macros would not compile.
const NamedSignal kNamedSignals[] = {
    {SIGSEGV, "SIGSEGV (segmentation fault)"},
    {SIGABRT, "SIGABRT (aborted)"},
    {SIGFPE, "SIGFPE (arithmetic exception)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    {SIGTERM, "SIGTERM (terminated)"},
    {SIGINT, "SIGINT (interrupt)"},
#if !defined(_WIN32)
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGKILL, "SIGKILL (killed)"},
    {SIGHUP, "SIGHUP (hangup)"},
    {SIGQUIT, "SIGQUIT (quit)"},
    {SIGPIPE, "SIGPIPE (broken pipe)"},
    {SIGALRM, "SIGALRM (alarm clock)"},
    {SIGTRAP, "SIGTRAP (trace trap)"},
    {SIGUSR1, "SIGUSR1 (user signal 1)"},
    {SIGUSR2, "SIGUSR2 (user signal 2)"},
    {SIGXCPU, "SIGXCPU (CPU time limit exceeded)"},
    {SIGXFSZ, "SIGXFSZ (file size limit exceeded)"},
    {SIGVTALRM, "SIGVTALRM (virtual timer expired)"},
    {SIGPROF, "SIGPROF (profiling timer expired)"},
    {SIGSYS, "SIGSYS (bad system call)"},
#endif
};

} // namespace

const char* CaseOutcomeName(CaseOutcomeKind inKind) noexcept {
    switch (inKind) {
    case CaseOutcomeKind::Passed:
    case CaseOutcomeKind::Failure:
    case CaseOutcomeKind::Error:
    case CaseOutcomeKind::UnknownException:
    case CaseOutcomeKind::Skipped:
        // The cast needs these five kinds to have the same numbers in both enumerations;
        // reordering one of them alone would give wrong names.
        return OutcomeKindName(static_cast<TestOutcomeKind>(static_cast<int>(inKind)));
    case CaseOutcomeKind::Signal:
        return "signal";
    case CaseOutcomeKind::Exit:
        return "exit";
    case CaseOutcomeKind::Timeout:
        return "timeout";
    case CaseOutcomeKind::Exception:
        return "exception";
    case CaseOutcomeKind::Interrupt:
        return "interrupt";
    }
    return "Unknown";
}

const char* SignalName(int inSignal) noexcept {
    for (const NamedSignal& named : kNamedSignals) {
        if (named.number == inSignal) {
            return named.name;
        }
    }
    // Callers must be ready for null, which stands for a number not in the table.
    return nullptr;
}

} // namespace host
} // namespace quorunittesting
