// The host's list of outcomes: the library's kinds with their values and names, then the host's.

#include <quorunittesting/host/CaseOutcome.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using quorunittesting::TestOutcomeKind;
using quorunittesting::host::CaseOutcomeKind;
using quorunittesting::host::CaseOutcomeName;
using quorunittesting::host::SignalName;
using quorunittesting::host::ToCaseOutcome;

struct NameCase {
    CaseOutcomeKind kind;
    const char* name;
};

TEST(CaseOutcome, ExtendsTheLibraryKindsWithTheHostOnes) {
    const TestOutcomeKind library[] = {TestOutcomeKind::Passed, TestOutcomeKind::Failure,
                                       TestOutcomeKind::Error, TestOutcomeKind::UnknownException,
                                       TestOutcomeKind::Skipped};
    for (const TestOutcomeKind kind : library) {
        EXPECT_STREQ(CaseOutcomeName(ToCaseOutcome(kind)), quorunittesting::OutcomeKindName(kind));
    }
    const NameCase cases[] = {
        {CaseOutcomeKind::Passed, "Passed"},
        {CaseOutcomeKind::Failure, "TestFailure"},
        {CaseOutcomeKind::Error, "TestError"},
        {CaseOutcomeKind::UnknownException, "UnknownException"},
        {CaseOutcomeKind::Skipped, "Skipped"},
        {CaseOutcomeKind::Signal, "signal"},
        {CaseOutcomeKind::Exit, "exit"},
        {CaseOutcomeKind::Timeout, "timeout"},
        {CaseOutcomeKind::Exception, "exception"},
        {CaseOutcomeKind::Interrupt, "interrupt"},
        {static_cast<CaseOutcomeKind>(99), "Unknown"},
    };
    for (const NameCase& entry : cases) {
        EXPECT_STREQ(CaseOutcomeName(entry.kind), entry.name);
    }
}

// One table names the signals for the outcome of a case a signal ended and for the host's own
// crash messages; a number it does not know has no name.
TEST(CaseOutcome, NamesSignalsWithTheirMeaning) {
    EXPECT_STREQ(SignalName(SIGSEGV), "SIGSEGV (segmentation fault)");
    EXPECT_STREQ(SignalName(SIGABRT), "SIGABRT (aborted)");
    EXPECT_STREQ(SignalName(SIGINT), "SIGINT (interrupt)");
#if !defined(_WIN32)
    EXPECT_STREQ(SignalName(SIGKILL), "SIGKILL (killed)");
    EXPECT_STREQ(SignalName(SIGPROF), "SIGPROF (profiling timer expired)");
#endif
    EXPECT_EQ(SignalName(0), nullptr);
    EXPECT_EQ(SignalName(1000), nullptr);
}

} // namespace
