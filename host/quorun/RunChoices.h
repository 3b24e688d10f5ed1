#pragma once

namespace quorun {

// What the session's options choose for each "test.run" and "test.case" line: how often it
// runs, and what each of its runs does about failed cases.
struct RunChoices {
    // How many runs --until-fail makes at most without --repeat.
    static constexpr unsigned kUntilFailLimit = 10000;

    // --repeat: how many runs each line makes (0: not given, one run or kUntilFailLimit).
    unsigned repeat = 0;
    // --until-fail: the runs of a line stop after the first one that fails.
    bool untilFail = false;
    // --max-failures: stop a run after its N-th failed case (0: never).
    unsigned maxFailures = 0;
    // --retry: run a case that fails up to N more times, until a try passes (0: never).
    unsigned retries = 0;

    // How many runs a line makes at most.
    unsigned Repetitions() const noexcept {
        return repeat != 0 ? repeat : (untilFail ? kUntilFailLimit : 1);
    }
    // Whether a run does more than the library's run does.
    bool ChangesRuns() const noexcept { return maxFailures != 0 || retries != 0; }
};

} // namespace quorun
