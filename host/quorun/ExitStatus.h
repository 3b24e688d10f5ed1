#pragma once

namespace quorun {

// The exit status of a host session. The worst outcome recorded wins: a host error over failed
// tests over success, whatever the order in which they happened.
class ExitStatus {
public:
    static constexpr int kSuccess = 0;
    // Some test of some run failed.
    static constexpr int kTestsFailed = 1;
    // A usage error, a module that did not load, an unknown command or an error that escaped a
    // command.
    static constexpr int kHostError = 2;

    void Record(int inStatus) noexcept {
        if (inStatus > code) {
            code = inStatus;
        }
    }
    int Code() const noexcept { return code; }

private:
    int code = kSuccess;
};

} // namespace quorun
