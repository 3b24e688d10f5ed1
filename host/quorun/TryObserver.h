#pragma once

#include <quorunittesting/RunObserver.h>

#include <string_view>

namespace quorun {

// An observer of runs whose failed cases may be tried again: besides how each case ended, it
// is told of a try that failed and is made again.
class TryObserver : public quorunittesting::RunObserver {
public:
    // Instead of TestCaseEnded, for the case that started last: the try inResult failed and
    // the case runs again, so it has not ended. inNote ("root.X try 1 of 3: TEXT") says so.
    virtual void TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                                 std::u16string_view inNote) = 0;
    // Whether the observer is about to stop the run after the case that is ending (an
    // interrupt came): its try is then the last.
    virtual bool StopsAfterThisCase() const noexcept = 0;
};

} // namespace quorun
