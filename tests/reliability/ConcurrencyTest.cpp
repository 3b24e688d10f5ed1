// What the library allows from several threads at once: creating the driver (Instance) from
// many threads, creating it while another thread destroys it (Terminate), raising failures,
// walking separate trees with separate contexts, writing to the standard output stream, and
// checks failing on many threads, in one test or in tests of separate runs. Built and
// run under ThreadSanitizer by scripts/reliability/tsan; in ordinary builds it still checks the
// results.

#include "GoldenFile.h"
#include "TestBodies.h"
#include "Utf16.h"

#include "TestLister.h"
#include "TestRunner.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/Testing.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using namespace quorunittesting;
using testsupport::U;

constexpr std::size_t kThreads = 12;

// Starts inThreads threads running inBody(index) at the same moment and waits for them.
template <typename Body> void RunTogether(std::size_t inThreads, Body inBody) {
    std::atomic<std::size_t> waiting{inThreads};
    std::vector<std::thread> threads;
    threads.reserve(inThreads);
    for (std::size_t index = 0; index < inThreads; ++index) {
        threads.emplace_back([&, index] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            inBody(index);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// The first Instance calls of a process race each other (and the first use of the driver lock);
// all of them get the one driver. Repeated after a Terminate each round.
TEST(Concurrency, ThreadsCreatingTheDriverAtOnceGetTheSameOne) {
    for (int round = 0; round < 50; ++round) {
        std::vector<TestDriver*> seen(kThreads, nullptr);
        RunTogether(kThreads, [&](std::size_t inIndex) { seen[inIndex] = TestDriver::Instance(); });
        TestDriver* const driver = TestDriver::Instance();
        ASSERT_NE(driver, nullptr);
        for (TestDriver* pointer : seen) {
            EXPECT_EQ(pointer, driver) << "round " << round;
        }
        TestDriver::Terminate();
    }
}

// Creation against destruction: threads keep asking for the driver (and compare what they get,
// never using it) while one thread keeps terminating it. Instance never returns null, and once
// the terminating thread is done every thread sees the same driver.
TEST(Concurrency, CreatingTheDriverRacesTerminatingIt) {
    std::atomic<bool> terminating{true};
    std::atomic<long> nullSeen{0};
    std::atomic<long> changesSeen{0};
    std::vector<TestDriver*> last(kThreads, nullptr);
    RunTogether(kThreads + 1, [&](std::size_t inIndex) {
        if (inIndex == kThreads) {
            for (int round = 0; round < 2000; ++round) {
                TestDriver::Terminate();
            }
            terminating.store(false);
            return;
        }
        TestDriver* previous = nullptr;
        while (terminating.load()) {
            TestDriver* const driver = TestDriver::Instance();
            nullSeen += driver == nullptr ? 1 : 0;
            changesSeen += (previous != nullptr && driver != previous) ? 1 : 0;
            previous = driver;
        }
        last[inIndex] = TestDriver::Instance();
    });
    EXPECT_EQ(nullSeen.load(), 0);
    TestDriver* const driver = TestDriver::Instance();
    for (TestDriver* pointer : last) {
        EXPECT_EQ(pointer, driver);
    }
    TestDriver::Terminate();
    RecordProperty("driverChangesSeen", static_cast<int>(changesSeen.load()));
}

// ThrowTestFailure and TestError may be used on any thread; each failure carries its own text.
TEST(Concurrency, FailuresAreRaisedOnManyThreadsAtOnce) {
    std::vector<std::string> failures(kThreads);
    std::vector<std::string> errors(kThreads);
    RunTogether(kThreads, [&](std::size_t inIndex) {
        const std::string check = "check " + std::to_string(inIndex);
        for (int repeat = 0; repeat < 200; ++repeat) {
            try {
                ThrowTestFailure(check.c_str(), "file.cpp", static_cast<long>(inIndex), "Body");
            } catch (const TestFailure& failure) {
                failures[inIndex] = testsupport::Narrow(UTF16String(failure.Message()));
            }
            try {
                throw TestError();
            } catch (const TestError& error) {
                errors[inIndex] = testsupport::Narrow(UTF16String(error.Message()));
            }
        }
    });
    for (std::size_t index = 0; index < kThreads; ++index) {
        EXPECT_EQ(failures[index], "check " + std::to_string(index) + "; file: file.cpp; line: " +
                                       std::to_string(index) + "; function: Body");
        EXPECT_EQ(errors[index], "class TestError!");
    }
}

// The occurrences of inPart in inText.
std::size_t Count(const std::string& inText, const std::string& inPart) {
    std::size_t count = 0;
    for (std::size_t at = inText.find(inPart); at != std::string::npos;
         at = inText.find(inPart, at + 1)) {
        ++count;
    }
    return count;
}

// The trace of a run of one test function under a fresh root, with its own context.
std::string RunAlone(TestFunction::TestBody inBody) {
    TestSuite root("root");
    root.AddTest(new TestFunction(U("Checks"), inBody));
    vaziduze::oUTF16StringStream trace;
    TestContext context;
    context.SetTraceOut(trace);
    context.SetVerbose(true);
    context.Specify(UTF16String());
    TestRunner runner(context);
    root.Accept(runner);
    context.Summary();
    return testsupport::Narrow(trace.str());
}

// One test whose body starts threads that fail checks of both families at once: every failure
// is recorded against it, none throws, the statement after a fatal check runs.
TEST(Concurrency, ChecksFailingOnManyThreadsOfOneTestAreAllRecorded) {
    static std::atomic<int> after{0};
    after = 0;
    const std::string trace = RunAlone([](TestFunction&, TestContext&) {
        RunTogether(kThreads, [](std::size_t inIndex) {
            for (int repeat = 0; repeat < 50; ++repeat) {
                QUORUN_CHECK_EQ(inIndex, kThreads) << "fatal";
                ++after;
                QUORUN_EXPECT(inIndex == kThreads) << "non-fatal";
            }
        });
    });
    EXPECT_EQ(after.load(), static_cast<int>(kThreads) * 50);
    EXPECT_EQ(Count(trace, ": fatal; file: "), kThreads * 50);
    EXPECT_EQ(Count(trace, ": non-fatal; file: "), kThreads * 50);
    EXPECT_EQ(Count(trace, "    1 test(s) failed."), 1u) << trace;
}

// Runs on many threads at once, each of its own tree: the failures of each test's non-fatal
// checks stay with that test.
TEST(Concurrency, NonFatalChecksOfRunsOnManyThreadsStayWithTheirTests) {
    std::vector<std::string> traces(kThreads);
    RunTogether(kThreads, [&](std::size_t inIndex) {
        thread_local std::size_t index = 0;
        index = inIndex;
        traces[inIndex] = RunAlone([](TestFunction&, TestContext&) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                QUORUN_EXPECT_EQ(index, kThreads);
            }
        });
    });
    for (std::size_t index = 0; index < kThreads; ++index) {
        EXPECT_EQ(Count(traces[index], "index == kThreads (" + std::to_string(index) + " vs "), 20u)
            << traces[index];
        EXPECT_EQ(Count(traces[index], "index == kThreads ("), 20u) << traces[index];
    }
}

constexpr testsupport::FailureText kFailsText{"x", "f", 1, "g"};

// Separate trees with separate contexts and streams share nothing: threads list and run their
// own trees at the same time and each gets exactly its own text.
TEST(Concurrency, SeparateTreesAreListedAndRunOnManyThreadsAtOnce) {
    std::vector<std::string> listings(kThreads);
    std::vector<std::string> summaries(kThreads);
    RunTogether(kThreads, [&](std::size_t inIndex) {
        TestSuite root("root");
        auto* suite = new TestSuite("Suite" + std::to_string(inIndex));
        suite->AddTest(new TestFunction(U("Pass"), &testsupport::Pass));
        suite->AddTest(new TestFunction(U("Fail"), &testsupport::FailWith<kFailsText>));
        root.AddTest(suite);
        for (int repeat = 0; repeat < 50; ++repeat) {
            vaziduze::oUTF16StringStream listing;
            TestContext context;
            context.SetTraceOut(listing);
            context.Specify(UTF16String());
            TestLister lister(context);
            root.Accept(lister);
            listings[inIndex] = testsupport::Narrow(listing.str());

            vaziduze::oUTF16StringStream run;
            context.Reset();
            context.SetTraceOut(run);
            context.Specify(U("suite"));
            TestRunner runner(context);
            root.Accept(runner);
            vaziduze::oUTF16StringStream summary;
            context.SetTraceOut(summary);
            context.Summary();
            const std::string text = testsupport::Narrow(summary.str());
            summaries[inIndex] = text.substr(text.find("Test Summary:"));
        }
    });
    // Each thread's listing and summary, in the order of the threads.
    std::string texts;
    for (std::size_t index = 0; index < kThreads; ++index) {
        texts += listings[index] + summaries[index];
    }
    EXPECT_TRUE(testsupport::MatchesGolden("reliability/separate-trees-on-many-threads.txt", texts,
                                           testsupport::GoldenMask::None));
}

#if !defined(_WIN32)
// Threads of one test writing lines to the standard output stream: the text of every call and
// of every flush arrives whole, a line longer than the stream's buffer included.
TEST(Concurrency, LinesWrittenToStandardOutputByManyThreadsArriveWhole) {
    constexpr std::size_t kWriters = 4;
    constexpr int kLines = 2000;
    std::fflush(nullptr);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int saved = ::dup(1);
    ::dup2(::fileno(file), 1);
    vaziduze::UTF16OutputStream& out = vaziduze::utility::streams::UTF16Out();
    const auto lineOf = [](std::size_t inWriter, int inLine) {
        std::string text = "writer " + std::to_string(inWriter) + " line " + std::to_string(inLine);
        if (inLine == kLines / 2) {
            text += std::string(20000, static_cast<char>('a' + inWriter));
        }
        return text;
    };
    RunTogether(kWriters, [&](std::size_t inIndex) {
        for (int line = 0; line < kLines; ++line) {
            out << U((lineOf(inIndex, line) + "\r\n").c_str());
            if (line % 50 == 0) {
                out.flush();
            }
        }
    });
    out.flush();
    ::dup2(saved, 1);
    ::close(saved);

    std::string written;
    std::rewind(file);
    char chunk[4096];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        written.append(chunk, count);
    }
    std::fclose(file);
    std::map<std::string, int> seen;
    std::size_t start = 0;
    while (start < written.size()) {
        const std::size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        ++seen[written.substr(start, end - start)];
        start = end + 2;
    }
    int torn = 0;
    for (std::size_t writer = 0; writer < kWriters; ++writer) {
        for (int line = 0; line < kLines; ++line) {
            torn += seen[lineOf(writer, line)] == 1 ? 0 : 1;
        }
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(seen.size(), kWriters * static_cast<std::size_t>(kLines));
}
#endif

} // namespace
