#include "SignalText.h"

#include <csignal>

namespace quorunittesting {
namespace host {

namespace {

struct NamedSignal {
    int number;
    const char* text;
};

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
    {SIGPIPE, "SIGPIPE (broken pipe)"},
    {SIGHUP, "SIGHUP (hangup)"},
    {SIGQUIT, "SIGQUIT (quit)"},
    {SIGTRAP, "SIGTRAP (trace trap)"},
    {SIGALRM, "SIGALRM (alarm clock)"},
    {SIGXCPU, "SIGXCPU (CPU time limit exceeded)"},
    {SIGXFSZ, "SIGXFSZ (file size limit exceeded)"},
    {SIGSYS, "SIGSYS (bad system call)"},
    {SIGUSR1, "SIGUSR1 (user signal 1)"},
    {SIGUSR2, "SIGUSR2 (user signal 2)"},
#endif
};

} // namespace

std::string SignalText(int inSignal) {
    for (const NamedSignal& named : kNamedSignals) {
        if (named.number == inSignal) {
            return named.text;
        }
    }
    return "signal " + std::to_string(inSignal);
}

} // namespace host
} // namespace quorunittesting
