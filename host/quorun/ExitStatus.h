#pragma once

namespace quorun {

// The exit status of a host session. The worst outcome recorded wins: a host error over failed
// tests over a run that selected nothing over success, whatever the order in which they
// happened.
class ExitStatus {
public:
    static constexpr int kSuccess = 0;
    // Some test of some run failed.
    static constexpr int kTestsFailed = 1;
    // A usage error, a module that did not load, an unknown command or an error that escaped a
    // command.
    static constexpr int kHostError = 2;
    // A run that selected no test case (judged before sharding).
    static constexpr int kNothingSelected = 3;

    void Record(int inStatus) noexcept {
        if (Severity(inStatus) > Severity(code)) {
            code = inStatus;
        }
    }
    int Code() const noexcept { return code; }

private:
    static int Severity(int inStatus) noexcept {
        switch (inStatus) {
        case kSuccess:
            return 0;
        case kNothingSelected:
            return 1;
        case kTestsFailed:
            return 2;
        default:
            return 3;
        }
    }

    int code = kSuccess;
};

} // namespace quorun
