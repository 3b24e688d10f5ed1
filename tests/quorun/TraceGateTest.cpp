// The gate of a run taken in passes: what it passes, holds, and lets go at the end of a pass.
#include "TraceGate.h"

#include <gtest/gtest.h>

namespace {

using quorun::TraceGate;
using vaziduze::UTF16String;

TEST(TraceGateTest, PassesHoldsAndReleasesWithoutThePassEnd) {
    vaziduze::oUTF16StringStream trace;
    TraceGate gate(trace);
    gate << u"heading\r\n" << u"Running: A\r\n";
    gate.Hold();
    gate << u"log of A\r\n";
    EXPECT_EQ(trace.str(), u"heading\r\nRunning: A\r\n");
    gate.Pass();
    gate << u"Running: B\r\n";
    gate.Hold();
    gate << u"log of B\r\n" << u"\r\nsummary\r\n";
    EXPECT_TRUE(gate.ReleaseWithout(u"\r\nsummary\r\n"));
    EXPECT_EQ(trace.str(), u"heading\r\nRunning: A\r\nlog of A\r\nRunning: B\r\nlog of B\r\n");

    // A later pass: its heading stays off, the case's line goes on.
    gate << u"heading again\r\nRunning: C\r\n";
    gate.PassFrom(u"Running: C\r\n");
    gate.Hold();
    gate << u"log of C\r\nunexpected end\r\n";
    EXPECT_FALSE(gate.ReleaseWithout(u"\r\nsummary\r\n"));
    EXPECT_EQ(trace.str(), u"heading\r\nRunning: A\r\nlog of A\r\nRunning: B\r\nlog of B\r\n"
                           u"Running: C\r\nlog of C\r\nunexpected end\r\n");
}

TEST(TraceGateTest, FlushesOnlyWhatPasses) {
    vaziduze::oUTF16StringStream trace;
    TraceGate gate(trace);
    gate << u"a";
    gate.flush();
    const std::size_t passedFlushes = trace.FlushCount();
    EXPECT_GE(passedFlushes, 1u);
    gate.Hold();
    gate << u"b";
    gate.flush();
    EXPECT_EQ(trace.FlushCount(), passedFlushes);
    EXPECT_EQ(trace.str(), u"a");
    gate.Pass();
    EXPECT_EQ(trace.str(), u"ab");
    EXPECT_GT(trace.FlushCount(), passedFlushes);
}

} // namespace
