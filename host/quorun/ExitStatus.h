#pragma once

namespace quorun {

// The exit status of a host session. Of the statuses a session goes on after, the worst
// recorded wins, whatever the order in which they happened: a host error over an interrupted
// run over failed tests over a run that selected nothing over success. The statuses that end
// the process at once (kExitDuringTraversal, kTimedOut, a fatal signal) are never recorded.
class ExitStatus {
public:
    static constexpr int kSuccess = 0;
    // Some test of some run failed.
    static constexpr int kTestsFailed = 1;
    // A usage, host or I/O error: bad arguments, a module that did not load, an unknown command,
    // an error that escaped a command, unreadable input, lost output.
    static constexpr int kHostError = 2;
    // A "test.run" selected no test.
    static constexpr int kNothingSelected = 3;
    // The process exited while a listing or run was in progress, or from a module's code while
    // the host loaded modules, installed tests or executed a console line.
    static constexpr int kExitDuringTraversal = 4;
    // A test case ran past the timeout.
    static constexpr int kTimedOut = 124;
    // A run was stopped by an interrupt (Ctrl-C).
    static constexpr int kInterrupted = 130;

    void Record(int inStatus) noexcept {
        if (Rank(inStatus) > Rank(code)) {
            code = inStatus;
        }
    }
    int Code() const noexcept { return code; }

private:
    static int Rank(int inStatus) noexcept {
        switch (inStatus) {
        case kSuccess:
            return 0;
        case kNothingSelected:
            return 1;
        case kTestsFailed:
            return 2;
        case kInterrupted:
            return 3;
        default:
            return 4; // kHostError
        }
    }

    int code = kSuccess;
};

} // namespace quorun
