// Micro-benchmarks of the per-test hot path of a run, on an in-memory stream: selection,
// the duration text, the stopwatch with its log line, and whole trivial test cases run by the
// runner (announcement, fresh log, stopwatch, record, printed log).

#include "DurationText.h"
#include "TestLog.h"
#include "TestRunner.h"
#include "TestStopwatch.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"

#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

#include <benchmark/benchmark.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using vaziduze::UTF16String;

// Keeps what is written since the last flush in a fixed buffer, the way a console or file
// stream holds a line, and counts flushes.
class MemoryStream : public vaziduze::UTF16OutputStream {
public:
    std::size_t flushes = 0;

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override {
        if (inCount > kCapacity - used) {
            used = 0;
            inCount = inCount < kCapacity ? inCount : kCapacity;
        }
        std::memcpy(buffer + used, inUnits, inCount * sizeof(char16_t));
        used += inCount;
    }
    void FlushUnits() override {
        benchmark::DoNotOptimize(buffer);
        used = 0;
        ++flushes;
    }

private:
    static constexpr std::size_t kCapacity = 4096;
    std::size_t used = 0;
    char16_t buffer[kCapacity] = {};
};

void PassingBody(TestFunction&, TestContext&) {}

UTF16String Wide(const char* inText) {
    return vaziduze::utility::AsciiToUTF16(inText);
}

void IncludesTest(benchmark::State& state) {
    TestContext context;
    context.Specify(Wide(state.range(0) == 0 ? "" : "Suite0001"));
    const UTF16String path = Wide("root.Suite0001.Test000001");
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.IncludesTest(path));
    }
}
BENCHMARK(IncludesTest)->ArgName("selectSuite")->Arg(0)->Arg(1);

void SpecifyAndReset(benchmark::State& state) {
    TestContext context;
    const UTF16String path = Wide(state.range(0) == 0 ? "Suite0001" : "root.Suite0001");
    for (auto _ : state) {
        context.Specify(path);
        context.Reset();
    }
}
BENCHMARK(SpecifyAndReset)->ArgName("rooted")->Arg(0)->Arg(1);

boost::posix_time::time_duration Micros(long inMicroseconds) {
    return boost::posix_time::microseconds(inMicroseconds);
}

const long kDurations[] = {0, 15, 1234567, 93784000005};

void DurationText(benchmark::State& state) {
    const auto duration = Micros(kDurations[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorunittesting::DurationText(duration));
    }
}
BENCHMARK(DurationText)->ArgName("case")->DenseRange(0, 3);

// The text made the way Boost's own stream output makes it, for reference.
void DurationTextByLexicalCast(benchmark::State& state) {
    const auto duration = Micros(kDurations[state.range(0)]);
    for (auto _ : state) {
        const std::string narrow = boost::lexical_cast<std::string>(duration);
        benchmark::DoNotOptimize(vaziduze::utility::UTF8to16(narrow.data(), narrow.size()));
    }
}
BENCHMARK(DurationTextByLexicalCast)->ArgName("case")->DenseRange(0, 3);

void ClockRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorunittesting::TestStopwatch::Now());
    }
}
BENCHMARK(ClockRead);

void StopwatchOnFreshLog(benchmark::State& state) {
    quorunittesting::TestLogTable logs;
    const UTF16String path = Wide("root.Suite0001.Test000001");
    for (auto _ : state) {
        quorunittesting::TestLog& log = logs.LogFor(path);
        quorunittesting::TestStopwatch stopwatch(log);
        stopwatch.Stop();
        benchmark::DoNotOptimize(&log);
    }
}
BENCHMARK(StopwatchOnFreshLog);

// One trivial test case, again and again: selection, announcement, fresh log, stopwatch,
// record, printed log. The context is reset every 1,024 tests so that its lists stay small;
// the reset is part of the figure.
void RunOneTrivialTest(benchmark::State& state) {
    MemoryStream out;
    TestContext context;
    context.SetTraceOut(out);
    TestSuite root("root");
    auto* suite = new TestSuite("Suite0001");
    auto* test = new TestFunction(Wide("Test000001"), &PassingBody);
    suite->AddTest(test);
    root.AddTest(suite);
    quorunittesting::TestRunner runner(context);
    runner.EnterSuite(root);
    runner.EnterSuite(*suite);
    std::size_t count = 0;
    for (auto _ : state) {
        if ((count++ & 1023) == 0) {
            context.Reset();
            context.Specify(UTF16String());
            context.SetVerbose(true);
        }
        runner.VisitTestCase(*test);
    }
    runner.LeaveSuite(*suite);
    runner.LeaveSuite(root);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["flushesPerTest"] =
        static_cast<double>(out.flushes) / static_cast<double>(state.iterations());
}
BENCHMARK(RunOneTrivialTest);

// A fresh runner over 10 suites of 100 trivial tests with distinct paths, as in a real run:
// the table of logs and the context's lists grow to 1,000 entries.
void RunThousandTrivialTests(benchmark::State& state) {
    MemoryStream out;
    TestContext context;
    context.SetTraceOut(out);
    TestSuite root("root");
    char name[32];
    for (int suiteIndex = 1; suiteIndex <= 10; ++suiteIndex) {
        std::snprintf(name, sizeof name, "Suite%04d", suiteIndex);
        auto* suite = new TestSuite(name);
        for (int testIndex = 1; testIndex <= 100; ++testIndex) {
            std::snprintf(name, sizeof name, "Test%06d", (suiteIndex - 1) * 100 + testIndex);
            suite->AddTest(new TestFunction(Wide(name), &PassingBody));
        }
        root.AddTest(suite);
    }
    for (auto _ : state) {
        context.Specify(UTF16String());
        context.SetVerbose(true);
        {
            quorunittesting::TestRunner runner(context);
            root.Accept(runner);
        }
        context.Reset();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(RunThousandTrivialTests)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
