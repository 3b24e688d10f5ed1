#pragma once

#include "quorunittesting/Export.h"

namespace quorunittesting {

// How a test case ended: the one list of outcomes that the run observer, the reports and the
// trace share. A host that can tell more (a crash, an exit, a timeout) extends it in one place
// of its own (quorunittesting/host/CaseOutcome.h) and keeps these values.
enum class TestOutcomeKind {
    Passed,           // the body returned
    Failure,          // the body threw a TestFailure; the run went on
    Error,            // the body threw a TestError; the run stopped
    UnknownException, // the body threw something else; the run stopped
    Skipped,          // the body ended itself as skipped (QUORUN_SKIP); the run went on
};

// The name of a kind as reports show it: "Passed", "TestFailure", "TestError",
// "UnknownException", "Skipped"; "Unknown" for a value outside the list.
QUORUNITTESTING_API const char* OutcomeKindName(TestOutcomeKind inKind) noexcept;

} // namespace quorunittesting
