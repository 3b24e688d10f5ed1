// Checks that go on: non-fatal checks record their failures and the test goes on, failing when
// its body ends; contexts add their lines to every failure; a test can skip itself. As the
// trace, the summary and a run observer show them, for declared and hand-built tests alike.

#include "TraceText.h"
#include "Utf16.h"

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestMacros.h>
#include <quorunittesting/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The skip leaves the constructor before a fixture exists, so the body of a test that uses it is
// not entered.
struct FixtureSkip {
    FixtureSkip() { QUORUN_SKIP("no fixture today"); }
};

// A plain function, not a declared test, so its failure names HandBuiltBody while the path in the
// trace is HandBuilt.Function. The second check holds and adds no line.
void HandBuiltBody(quorunittesting::TestFunction&, quorunittesting::TestContext&) {
    QUORUN_EXPECT_EQ(1, 2) << "hand-built";
    QUORUN_EXPECT(true);
}

quorunittesting::Test* MakeHandBuilt() {
    auto suite = std::make_unique<quorunittesting::TestSuite>("HandBuilt");
    suite->AddTest(std::make_unique<quorunittesting::TestFunction>(u"Function", &HandBuiltBody));
    // The caller receives a raw pointer and with it the ownership of the suite; until here the
    // unique_ptr would free it if a step threw.
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("HandBuilt", &MakeHandBuilt);

// Three of the four checks fail: 2 is not 3, so the second one records nothing. The last fails
// because 1.0 and 2.0 lie 1 apart, more than the 0.5 allowed.
QUORUN_TEST(Recording, EveryFailureInOrder) {
    QUORUN_EXPECT_EQ(1 + 1, 3);
    QUORUN_EXPECT_NE(2, 3);
    QUORUN_EXPECT(false) << "second";
    QUORUN_EXPECT_NEAR(1.0, 2.0, 0.5);
}
QUORUN_TEST(Recording, ThenAFatalCheck) {
    QUORUN_EXPECT_EQ(1, 2);
    // Ends the body after the failure above was recorded, so the log holds both failures and not
    // the one below.
    QUORUN_CHECK_EQ(3, 4);
    QUORUN_FAIL("not reached");
}
QUORUN_TEST(Recording, ThenASkip) {
    QUORUN_EXPECT(false);
    // A skip does not undo a recorded failure: the outcome stays a failure and the trace has no
    // skipped line.
    QUORUN_SKIP("too late");
}
QUORUN_TEST(Recording, InContext) {
    const char* stage = "start";
    // The text is put together when a failure is recorded, not here. The first failure comes at
    // row 1, after stage was changed at the end of row 0, so the context reads "stage rows" and
    // not "stage start".
    QUORUN_CONTEXT("stage " << stage);
    for (int row = 0; row < 3; ++row) {
        // Lasts for one pass of the loop. Rows 1 and 2 fail and carry their own row line, while
        // the check after the loop carries just the stage.
        QUORUN_CONTEXT("row " << row << " of " << 3);
        QUORUN_EXPECT_LT(row, 1);
        stage = "rows";
    }
    QUORUN_CHECK(false);
}
QUORUN_TEST(Recording, Passes) {
    QUORUN_EXPECT_EQ(1, 1);
}
QUORUN_TEST(Skipping, WithAReason) {
    QUORUN_SKIP("needs a network");
    QUORUN_FAIL("not reached");
}
QUORUN_TEST(Skipping, WithoutOne) {
    QUORUN_SKIP("");
}
QUORUN_TEST_F(FixtureSkip, InTheConstructor) {
    QUORUN_FAIL("not reached");
}
// A thrown TestError has the kind Error, unlike a failed check, and stops the run, so the test
// declared after this one does not run when the whole suite is selected.
QUORUN_TEST(Stopping, AfterAnError) {
    QUORUN_EXPECT(false);
    throw quorunittesting::TestError();
}
QUORUN_TEST(Stopping, AfterRunningOutOfMemory) {
    QUORUN_EXPECT(false);
    // Although bad_alloc derives from std::exception, it is expected to end as an unknown error
    // that stops the run, not as a located failure that lets the run go on.
    throw std::bad_alloc();
}

// The preprocessor splits std::map<int, long> at its comma, yet the type must arrive as one case
// with its full name, which is why it is in the list.
QUORUN_TEST_TYPES(Typed, Empty, T, int, long, std::string, std::map<int, long>) {
    // T() is zero for the integers and empty for the string and the map. A map has no stream
    // output of its own, so the check also has to compile for a type it cannot stream.
    QUORUN_CHECK_EQ(T(), T());
    // False for int and long, true for the string and the map, so two of the four cases fail and
    // the trace shows which type each case was given.
    if constexpr (sizeof(T) > sizeof(long)) {
        QUORUN_FAIL("larger than a long");
    }
}

namespace {

// A fatal check on another thread records its failure and the statement after it runs; so does
// a non-fatal one; many threads at once.
std::atomic<int> statementsAfterFatalChecks{0};

// The thread a test leaves running, and when it may go on: after its test has ended.
std::thread leftBehind;
// Guards leftBehindMayFail, which the test's thread reads and the gtest thread sets.
std::mutex leftBehindMutex;
std::condition_variable leftBehindSignal;
// The condition the waiting thread tests again on waking, so that neither an early signal nor a
// spurious wake-up misleads it.
bool leftBehindMayFail = false;

} // namespace

QUORUN_TEST(Threads, EveryThreadRecords) {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // The number is captured by value, since the loop variable changes while the threads run.
        threads.emplace_back([thread] {
            for (int check = 0; check < 25; ++check) {
                // Fails on each pass, as thread runs from 0 to 3. Away from the test's own thread
                // it does not leave the lambda, so the count below is reached 4 times 25, or 100,
                // times.
                QUORUN_CHECK_EQ(thread, -1) << "fatal";
                ++statementsAfterFatalChecks;
                QUORUN_EXPECT(false) << "non-fatal " << thread;
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining keeps the failures inside the test that is still running; destroying a thread
        // that is still joinable would also end the program.
        thread.join();
    }
}
QUORUN_TEST(Threads, LeavesAThreadBehind) {
    // Kept outside the test so that it outlives the body. It must be joined before this test runs
    // again, because assigning to a joinable std::thread ends the program.
    leftBehind = std::thread([] {
        std::unique_lock<std::mutex> lock(leftBehindMutex);
        // Waiting gives up the mutex, so the other side can set the flag. If the flag is already
        // set, the predicate lets the thread pass without waiting.
        leftBehindSignal.wait(lock, [] { return leftBehindMayFail; });
        QUORUN_CHECK(false) << "too late";
    });
}

namespace {

using quorunittesting::RunObserver;
using quorunittesting::TestCaseResult;
using quorunittesting::TestDriver;
using quorunittesting::TestOutcomeKind;

// "KIND: TEXT" of every test case that ended.
class OutcomeRecorder : public RunObserver {
public:
    void TestCaseStarted(std::u16string_view) override {}
    void TestCaseEnded(const TestCaseResult& inResult) override {
        // Indexed by the numeric value of the kind, so the names must stay in the order of
        // TestOutcomeKind's values.
        const char* const kinds[] = {"Passed", "Failure", "Error", "UnknownException", "Skipped"};
        const std::string text =
            testsupport::Narrow(vaziduze::UTF16String(inResult.text.data(), inResult.text.size()));
        // One text may hold several failures. The pattern stops at the next semicolon, so each
        // location is masked by itself and the messages between them stay.
        outcomes.push_back(std::string(kinds[static_cast<int>(inResult.kind)]) + ": " +
                           std::regex_replace(text, std::regex("; file: [^;]*; line: [0-9]+;"),
                                              "; file: <file>; line: <line>;"));
    }
    // Runs on the thread whose check failed and takes no lock, so that thread must be joined
    // before late is read.
    void LateFailure(std::u16string_view inText) override {
        late.push_back(std::regex_replace(
            testsupport::Narrow(vaziduze::UTF16String(inText.data(), inText.size())),
            std::regex("; file: [^;]*; line: [0-9]+;"), "; file: <file>; line: <line>;"));
    }
    // Grows over the runs made by one gtest test; it starts empty for the next one, as gtest makes
    // a new fixture for each.
    std::vector<std::string> outcomes;
    std::vector<std::string> late;
};

class GoingOn : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorunittesting::TestRegistry::InstallRegisteredTests(); }
    static void TearDownTestSuite() { TestDriver::Terminate(); }

    // Captures one run in two ways: the masked trace is returned, and the outcomes gather in
    // observer.
    std::string Run(const char* inPath) {
        vaziduze::oUTF16StringStream out;
        TestDriver& driver = *TestDriver::Instance();
        driver.Context().SetTraceOut(out);
        driver.Context().SetRunObserver(&observer);
        driver.Run(testsupport::U(inPath));
        // Keeps the observer from later runs that do not ask for it. A late failure still reaches
        // the observer its run had, so this fixture must outlive a thread that a test left behind.
        driver.Context().SetRunObserver(nullptr);
        driver.Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
        return testsupport::MaskTrace(testsupport::Narrow(out.str()));
    }

    OutcomeRecorder observer;
};

// A test's log with its outcome lines.
std::string Log(const std::string& inPath, const std::vector<std::string>& inLines = {}) {
    // The log of a test that passed is just these three lines and a blank one; the outcome lines
    // go between them.
    std::string log = testsupport::JoinLines(
        {"Running: " + inPath, "Test: root." + inPath, "Elapsed Time: <time>"});
    for (const std::string& line : inLines) {
        log += line + "\r\n";
    }
    return log + "\r\n";
}

std::string At(const std::string& inFunction) {
    return "; file: <file>; line: <line>; function: " + inFunction;
}

std::string Heading(const std::string& inPath) {
    // The rule is as long as the line above it: 15 characters before the path and 2 after it make
    // 17, so Recording gives 17 + 9 = 26 dashes.
    return testsupport::JoinLines(
        {"Running tests (" + inPath + "):", std::string(17 + inPath.size(), '-')});
}

TEST_F(GoingOn, NonFatalChecksRecordEveryFailureAndTheTestGoesOn) {
    const std::string first = "1 + 1 == 3 (2 vs 3)" + At("EveryFailureInOrder");
    const std::string second = "false: second" + At("EveryFailureInOrder");
    const std::string third =
        "|1.0 - 2.0| <= 0.5 (1 vs 2, difference 1)" + At("EveryFailureInOrder");
    // Context lines follow their own failure, the outer context first. Four of the five tests
    // fail, and the one that ends in a skip is among them.
    const std::string expected =
        Heading("Recording") + Log("Recording.EveryFailureInOrder", {first, second, third}) +
        Log("Recording.ThenAFatalCheck", {"1 == 2 (1 vs 2)" + At("ThenAFatalCheck"),
                                          "3 == 4 (3 vs 4)" + At("ThenAFatalCheck")}) +
        Log("Recording.ThenASkip", {"false" + At("ThenASkip")}) +
        Log("Recording.InContext",
            {"row < 1 (1 vs 1)" + At("InContext"), "  context: stage rows", "  context: row 1 of 3",
             "row < 1 (2 vs 1)" + At("InContext"), "  context: stage rows", "  context: row 2 of 3",
             "false" + At("InContext"), "  context: stage rows"}) +
        Log("Recording.Passes") + "\r\n" +
        testsupport::JoinLines({"Total Test Time: <time>", "",
                                "Test Summary:", "    5 test(s) were run.", "    4 test(s) failed.",
                                "    Failed tests:", "        root.Recording.EveryFailureInOrder",
                                "        root.Recording.ThenAFatalCheck",
                                "        root.Recording.ThenASkip",
                                "        root.Recording.InContext"});
    EXPECT_EQ(Run("Recording"), expected);
    // The observer gets the failures of a test as one text, joined by a bare line feed, while the
    // context lines inside a failure begin with a carriage return and line feed. A passed test has
    // no text.
    const std::vector<std::string> outcomes = {
        "Failure: " + first + "\n" + second + "\n" + third,
        "Failure: 1 == 2 (1 vs 2)" + At("ThenAFatalCheck") + "\n3 == 4 (3 vs 4)" +
            At("ThenAFatalCheck"),
        "Failure: false" + At("ThenASkip"),
        "Failure: row < 1 (1 vs 1)" + At("InContext") +
            "\r\n  context: stage rows\r\n  context: row 1 of 3\nrow < 1 (2 vs 1)" +
            At("InContext") + "\r\n  context: stage rows\r\n  context: row 2 of 3\nfalse" +
            At("InContext") + "\r\n  context: stage rows",
        "Passed: ",
    };
    EXPECT_EQ(observer.outcomes, outcomes);
}

TEST_F(GoingOn, AHandBuiltTestFunctionRecordsToo) {
    EXPECT_EQ(Run("HandBuilt"),
              Heading("HandBuilt") +
                  Log("HandBuilt.Function", {"1 == 2 (1 vs 2): hand-built" + At("HandBuiltBody")}) +
                  "\r\n" +
                  testsupport::JoinLines({"Total Test Time: <time>", "", "Test Summary:",
                                          "    1 test(s) were run.", "    1 test(s) failed.",
                                          "    Failed tests:", "        root.HandBuilt.Function"}));
}

TEST_F(GoingOn, ASkippedTestIsRunAndNotFailed) {
    // A skipped test counts as run and not as failed, so both tests are in the first count and the
    // summary has no list of failures.
    const std::string expected =
        Heading("Skipping") + Log("Skipping.WithAReason", {"Skipped: needs a network"}) +
        Log("Skipping.WithoutOne", {"Skipped"}) + "\r\n" +
        testsupport::JoinLines({"Total Test Time: <time>", "", "Test Summary:",
                                "    2 test(s) were run.", "    0 test(s) failed."});
    EXPECT_EQ(Run("Skipping"), expected);
    EXPECT_EQ(Run("FixtureSkip"),
              Heading("FixtureSkip") +
                  Log("FixtureSkip.InTheConstructor", {"Skipped: no fixture today"}) + "\r\n" +
                  testsupport::JoinLines({"Total Test Time: <time>", "", "Test Summary:",
                                          "    1 test(s) were run.", "    0 test(s) failed."}));
    // Covers both runs above, as the observer keeps what it got. The first "Skipped" is the kind
    // added by the recorder, the second belongs to the text itself.
    EXPECT_EQ(observer.outcomes,
              (std::vector<std::string>{"Skipped: Skipped: needs a network", "Skipped: Skipped",
                                        "Skipped: Skipped: no fixture today"}));
}

// One case per type, named by the type as the list writes it, in the order of the list.
TEST_F(GoingOn, TypedTestsHaveOneCasePerType) {
    const std::string expected =
        Heading("Typed") + Log("Typed.Empty.int") + Log("Typed.Empty.long") +
        Log("Typed.Empty.std::string", {"larger than a long" + At("Empty")}) +
        Log("Typed.Empty.std::map<int, long>", {"larger than a long" + At("Empty")}) + "\r\n" +
        testsupport::JoinLines({"Total Test Time: <time>", "",
                                "Test Summary:", "    4 test(s) were run.", "    2 test(s) failed.",
                                "    Failed tests:", "        root.Typed.Empty.std::string",
                                "        root.Typed.Empty.std::map<int, long>"});
    EXPECT_EQ(Run("Typed"), expected);
}

// A check of either family on another thread records its failure against the running test and
// throws nothing: the statement after a fatal one runs. Clean under ThreadSanitizer.
TEST_F(GoingOn, ChecksOnOtherThreadsRecordAgainstTheRunningTest) {
    const std::string trace = Run("Threads.EveryThreadRecords");
    // The counter is not set back between runs, so 100 holds for a single run of this test in the
    // process.
    EXPECT_EQ(statementsAfterFatalChecks.load(), 100);
    // Must be fatal, since the first outcome is read right below and would not exist in an empty
    // list.
    ASSERT_EQ(observer.outcomes.size(), 1u);
    std::vector<std::string> lines;
    std::string text = observer.outcomes[0].substr(std::string("Failure: ").size());
    for (std::size_t start = 0; start <= text.size();) {
        // For the last line find gives npos, which min turns into the text's size; start then goes
        // past the size and ends the loop. With "a\nb" the pieces are 0 to 1 and 2 to 3, and start
        // ends at 4.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The threads interleave differently from run to run, so both lists are sorted. Comparing them
    // still counts duplicates: each of the 8 distinct lines must be there 25 times, 200 in all.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected;
    for (int thread = 0; thread < 4; ++thread) {
        for (int check = 0; check < 25; ++check) {
            expected.push_back("false: non-fatal " + std::to_string(thread) +
                               At("EveryThreadRecords"));
            expected.push_back("thread == -1 (" + std::to_string(thread) + " vs -1): fatal" +
                               At("EveryThreadRecords"));
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_NE(trace.find("    1 test(s) failed."), std::string::npos) << trace;
}

// A check that fails on a thread its test left running, once no test runs, goes to the
// observer of the last run, on that thread, and ends nothing.
TEST_F(GoingOn, AFailureAfterItsTestEndedGoesToTheObserver) {
    const std::string trace = Run("Threads.LeavesAThreadBehind");
    // The test passes because its thread is still waiting when the body ends.
    EXPECT_NE(trace.find("    0 test(s) failed."), std::string::npos) << trace;
    {
        // The flag changes under the mutex so that the thread cannot miss it between testing it
        // and starting to wait. The block ends before the signal, so the woken thread need not
        // wait for this lock.
        const std::lock_guard<std::mutex> lock(leftBehindMutex);
        leftBehindMayFail = true;
    }
    leftBehindSignal.notify_all();
    // Must come before late is read: it makes sure the failure was delivered and that the two
    // threads do not touch the list at once.
    leftBehind.join();
    EXPECT_EQ(observer.late,
              std::vector<std::string>{"false: too late" + At("LeavesAThreadBehind")});
}

// An error or running out of memory keeps its kind, its line and the stop, after the failures
// recorded before it.
TEST_F(GoingOn, AnErrorAfterRecordedFailuresStillStopsTheRun) {
    // The suite has two tests, but the summary counts one, because the error ended the run before
    // the second.
    const std::string expected =
        Heading("Stopping") +
        Log("Stopping.AfterAnError", {"false" + At("AfterAnError"), "class TestError!"}) +
        "Test sequence terminated!\r\n\r\n" +
        testsupport::JoinLines({"Total Test Time: <time>", "",
                                "Test Summary:", "    1 test(s) were run.", "    1 test(s) failed.",
                                "    Failed tests:", "        root.Stopping.AfterAnError"});
    EXPECT_EQ(Run("Stopping"), expected);
    // The path is the beginning of a test's name, not the whole of it, and still selects that
    // test; this gets past the one that would stop the run first. The heading repeats the path as
    // given.
    EXPECT_EQ(Run("Stopping.AfterRunning"),
              Heading("Stopping.AfterRunning") +
                  Log("Stopping.AfterRunningOutOfMemory",
                      {"false" + At("AfterRunningOutOfMemory"), "Unknown Error!"}) +
                  "Test sequence terminated!\r\n\r\n" +
                  testsupport::JoinLines(
                      {"Total Test Time: <time>", "", "Test Summary:", "    1 test(s) were run.",
                       "    1 test(s) failed.",
                       "    Failed tests:", "        root.Stopping.AfterRunningOutOfMemory"}));
    // The failure recorded first stays at the front of the text, but the kind comes from what was
    // thrown after it.
    EXPECT_EQ(observer.outcomes,
              (std::vector<std::string>{"Error: false" + At("AfterAnError") + "\nclass TestError!",
                                        "UnknownException: false" + At("AfterRunningOutOfMemory") +
                                            "\nUnknown Error!"}));
}

} // namespace
