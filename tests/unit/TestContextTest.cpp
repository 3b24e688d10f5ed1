/*
 * Checks the state a TestContext carries from setting through reset, copy and assignment: selected
 * paths, results, total duration, the stop and verbose flags and the trace stream. Fill moves the
 * fields away from their initial values and ExpectInitialButForTheStream checks that they are
 * back. The stream is handled apart, as a context only refers to it: Reset leaves it set and a
 * copy writes to the same one.
 */
#include "Utf16.h"

#include "quorunittesting/TestContext.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <string>
#include <vector>

namespace {

using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
using quorunittesting::TestContext;
using testsupport::U;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16String;
using Paths = std::vector<UTF16String>;

// A context with something in every field.
void Fill(TestContext& ioContext, vaziduze::UTF16OutputStream& inStream) {
    // The context keeps referring to this stream, so the caller must keep it alive while the
    // context may write. Each value set here differs from the initial one; a field left alone
    // would pass the reset checks even if Reset ignored it.
    ioContext.SetTraceOut(inStream);
    ioContext.Specify(U("Math"));
    ioContext.AddPassedTest(U("root.Math.Add"));
    ioContext.AddFailedTest(U("root.Math.Div"));
    ioContext.AddDuration(seconds(2));
    ioContext.SetVerbose(true);
    ioContext.Stop();
}

// Leaves out the trace stream because Reset does not restore it; callers check it by address where
// it matters.
void ExpectInitialButForTheStream(const TestContext& inContext) {
    EXPECT_TRUE(inContext.SpecifiedPaths().empty());
    EXPECT_TRUE(inContext.PassedTests().empty());
    EXPECT_TRUE(inContext.FailedTests().empty());
    EXPECT_EQ(inContext.TotalDuration(), time_duration());
    EXPECT_FALSE(inContext.ShouldStop());
    EXPECT_FALSE(inContext.IsVerbose());
}

TEST(TestContext, StartsWithEveryFieldAtItsInitialValue) {
    const TestContext context;
    ExpectInitialButForTheStream(context);
    EXPECT_EQ(context.TotalDuration().ticks(), 0);
}

TEST(TestContext, RecordsPassedAndFailedTestsInOrderKeepingDuplicates) {
    TestContext context;
    UTF16String path = U("root.a");
    context.AddPassedTest(path);
    context.AddFailedTest(U("root.b"));
    context.AddPassedTest(U("root.c"));
    context.AddPassedTest(path);
    context.AddFailedTest(U("root.b"));
    // Changing the string after it was recorded must not alter the stored results, which are
    // copies.
    path.assign(u"changed");
    // Passed and failed tests are separate lists, each in the order of the calls. "root.a" stays
    // both before and after "root.c".
    EXPECT_EQ(context.PassedTests(), (Paths{U("root.a"), U("root.c"), U("root.a")}));
    EXPECT_EQ(context.FailedTests(), (Paths{U("root.b"), U("root.b")}));
}

TEST(TestContext, AddsDurationsTheWayBoostAddsThem) {
    using boost::date_time::neg_infin;
    using boost::date_time::not_a_date_time;
    using boost::date_time::pos_infin;
    struct Case {
        std::vector<time_duration> added;
        time_duration total;
    };
    // A negative duration is subtracted: 1000000 - 250 = 999750 microseconds. Thirty hours stay
    // thirty hours rather than wrapping at a day, and an infinite duration stays infinite
    // whichever side the finite one is on.
    const std::vector<Case> cases = {
        {{}, time_duration()},
        {{microseconds(1), microseconds(1), microseconds(1)}, microseconds(3)},
        {{seconds(1), microseconds(-250)}, microseconds(999750)},
        {{hours(30), seconds(-7)}, hours(30) - seconds(7)},
        {{seconds(1), time_duration(pos_infin)}, time_duration(pos_infin)},
        {{time_duration(neg_infin), seconds(1)}, time_duration(neg_infin)},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        TestContext context;
        for (const time_duration& duration : cases[index].added) {
            context.AddDuration(duration);
        }
        EXPECT_EQ(context.TotalDuration(), cases[index].total) << "case " << index;
    }
    // Adding both infinities gives no defined duration, and a finite duration added later does not
    // bring the total back. A total that has become undefined stays so until the context is reset
    // or assigned.
    TestContext undefined;
    undefined.AddDuration(time_duration(pos_infin));
    undefined.AddDuration(time_duration(neg_infin));
    EXPECT_TRUE(undefined.TotalDuration().is_not_a_date_time());
    undefined.AddDuration(seconds(1));
    EXPECT_TRUE(undefined.TotalDuration().is_not_a_date_time());
    TestContext fromUndefined;
    fromUndefined.AddDuration(time_duration(not_a_date_time));
    EXPECT_TRUE(fromUndefined.TotalDuration().is_not_a_date_time());
}

TEST(TestContext, StopStaysUntilReset) {
    TestContext context;
    context.Stop();
    // A second call must not switch the request off again, and neither setting the verbose flag
    // nor recording a result may clear it.
    context.Stop();
    context.SetVerbose(false);
    context.AddPassedTest(U("root.a"));
    EXPECT_TRUE(context.ShouldStop());
    context.Reset();
    EXPECT_FALSE(context.ShouldStop());
}

TEST(TestContext, VerboseKeepsItsValueUntilSetOrReset) {
    TestContext context;
    context.SetVerbose(true);
    // Set in between to show that the stop and verbose flags do not affect each other.
    context.Stop();
    EXPECT_TRUE(context.IsVerbose());
    context.SetVerbose(false);
    EXPECT_FALSE(context.IsVerbose());
    context.SetVerbose(true);
    context.Reset();
    EXPECT_FALSE(context.IsVerbose());
}

TEST(TestContext, ResetReturnsEveryFieldButTheStreamToItsInitialValue) {
    oUTF16StringStream stream;
    TestContext context;
    Fill(context, stream);
    context.Reset();
    ExpectInitialButForTheStream(context);
    // Compares addresses, as the point is that it is the same stream object, not one with equal
    // content.
    EXPECT_EQ(&context.TraceOut(), &stream);
}

TEST(TestContext, TraceOutIsTheStandardOutputStreamUntilAStreamIsSet) {
    TestContext context;
    // A context that was given no stream still has a usable one, so TraceOut can return a
    // reference at any time.
    EXPECT_EQ(&context.TraceOut(), &vaziduze::utility::streams::UTF16Out());
    oUTF16StringStream first;
    oUTF16StringStream second;
    context.SetTraceOut(first);
    EXPECT_EQ(&context.TraceOut(), &first);
    context.SetTraceOut(second);
    EXPECT_EQ(&context.TraceOut(), &second);
    // Writing after the second SetTraceOut shows that the later stream replaces the earlier one:
    // first must stay empty.
    context.TraceOut() << "text";
    EXPECT_EQ(second.str(), U("text"));
    EXPECT_TRUE(first.str().empty());
}

TEST(TestContextCopy, ACopySharesTheStreamAndNothingElse) {
    oUTF16StringStream stream;
    TestContext source;
    Fill(source, stream);
    // Taken from a filled context, so a field the copy left out would show up as an initial value.
    TestContext copy(source);
    EXPECT_EQ(&copy.TraceOut(), &stream);
    EXPECT_EQ(copy.SpecifiedPaths(), source.SpecifiedPaths());
    EXPECT_EQ(copy.PassedTests(), source.PassedTests());
    EXPECT_EQ(copy.FailedTests(), source.FailedTests());
    EXPECT_EQ(copy.TotalDuration(), seconds(2));
    EXPECT_TRUE(copy.ShouldStop());
    EXPECT_TRUE(copy.IsVerbose());

    // Both sides are changed, each in different fields: the copy gains a passed test and a path,
    // the source a failure and a second. Shared storage would therefore show in either direction.
    copy.AddPassedTest(U("root.copy"));
    copy.Specify(U("Copy"));
    source.AddFailedTest(U("root.source"));
    source.AddDuration(seconds(1));
    EXPECT_EQ(source.PassedTests(), (Paths{U("root.Math.Add")}));
    EXPECT_EQ(source.SpecifiedPaths().size(), 1U);
    EXPECT_EQ(copy.FailedTests(), (Paths{U("root.Math.Div")}));
    EXPECT_EQ(copy.TotalDuration(), seconds(2));

    // Resetting the copy must leave the source's flag and results alone.
    copy.Reset();
    EXPECT_TRUE(source.ShouldStop());
    EXPECT_EQ(source.PassedTests().size(), 1U);
}

TEST(TestContextCopy, AssignmentReplacesEveryField) {
    oUTF16StringStream sourceStream;
    oUTF16StringStream targetStream;
    TestContext source;
    Fill(source, sourceStream);
    TestContext target;
    target.SetTraceOut(targetStream);
    // Gives the target values of its own, which must be replaced, not merged: "root.old" may not
    // remain beside "root.Math.Add".
    target.AddPassedTest(U("root.old"));
    target.Specify(U("Old"));
    target = source;
    EXPECT_EQ(&target.TraceOut(), &sourceStream);
    EXPECT_EQ(target.SpecifiedPaths(), source.SpecifiedPaths());
    EXPECT_EQ(target.PassedTests(), (Paths{U("root.Math.Add")}));
    EXPECT_TRUE(target.ShouldStop());

    // Assigning from a context where the flags are clear clears them.
    TestContext clear;
    // The target now writes to sourceStream, so giving clear the other stream shows that
    // assignment moves the stream even when the remaining fields are at their initial values.
    clear.SetTraceOut(targetStream);
    target = clear;
    ExpectInitialButForTheStream(target);
    EXPECT_EQ(&target.TraceOut(), &targetStream);
}

TEST(TestContextCopy, SelfAssignmentChangesNothing) {
    oUTF16StringStream stream;
    TestContext context;
    Fill(context, stream);
    const TestContext& alias = context;
    // Source and target are the same object here. An assignment that emptied the target's lists
    // before copying would lose the paths and results checked below.
    context = alias;
    EXPECT_EQ(context.PassedTests(), (Paths{U("root.Math.Add")}));
    EXPECT_EQ(context.FailedTests(), (Paths{U("root.Math.Div")}));
    EXPECT_EQ(context.SpecifiedPaths().size(), 1U);
    EXPECT_EQ(context.TotalDuration(), seconds(2));
    EXPECT_EQ(&context.TraceOut(), &stream);
}

} // namespace
