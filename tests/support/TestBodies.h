#pragma once

// The bodies of hand-built test functions that many tests share: one that passes, one that fails
// with a located failure of the calling test's choosing, one that stops the run.

#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"

namespace testsupport {

// A body that passes.
inline void Pass(quorunittesting::TestFunction&, quorunittesting::TestContext&) {}

// What a failing body reports: the arguments of its ThrowTestFailure.
struct FailureText {
    const char* expression;
    const char* file;
    long line;
    const char* function;
};

// A body that fails with inFailure, a constant of the calling test (its text is part of the
// trace the test expects): &FailWith<kFailure>.
template <const FailureText& inFailure>
void FailWith(quorunittesting::TestFunction&, quorunittesting::TestContext&) {
    quorunittesting::ThrowTestFailure(inFailure.expression, inFailure.file, inFailure.line,
                                      inFailure.function);
}

// A body that throws a TestError: it fails and stops the run.
inline void StopRun(quorunittesting::TestFunction&, quorunittesting::TestContext&) {
    throw quorunittesting::TestError();
}

} // namespace testsupport
