// Isolated runs: the session's plan, its workers' dispatch and the merging of their records into
// the run, on every platform (the processes, their pipes and output files: WorkerProcess and
// WorkerOutput, one file per platform).
#include <quorunittesting/host/IsolatedRun.h>

#include "WorkerOutput.h"
#include "WorkerProcess.h"
#include "WorkerProtocol.h"

#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestFailure.h>
#include <quorunittesting/TestFilter.h>
#include <quorunittesting/host/CaseOutcome.h>
#include <quorunittesting/host/IsolatedWorker.h>
#include <quorunittesting/host/JUnitReport.h>
#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/Conversions.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorunittesting {
namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using vaziduze::UTF16String;

// A stream that drops what it is given: the trace of the planning pass.
class DiscardingStream : public vaziduze::UTF16OutputStream {
protected:
    void WriteUnits(const char16_t*, std::size_t) override {}
    void FlushUnits() override {}
};

// Asks the host's filter once about every case the context includes and keeps the answers;
// lets none through, so that the listing it serves writes nothing per case.
class PlanningFilter : public TestFilter {
public:
    explicit PlanningFilter(TestFilter* inInner) : inner(inInner) {}
    bool Accepts(const UTF16String& inQualifiedPath) override {
        if (inner == nullptr || inner->Accepts(inQualifiedPath)) {
            positions.push_back(calls);
        }
        ++calls;
        return false;
    }
    std::vector<std::uint64_t> positions; // of the accepted cases, in order
    std::uint64_t calls = 0;

private:
    TestFilter* inner;
};

// Gives the answers of the planning pass again, so that the host's filter is asked once.
class ReplayFilter : public TestFilter {
public:
    explicit ReplayFilter(const std::vector<std::uint64_t>& inPositions) : positions(inPositions) {}
    bool Accepts(const UTF16String&) override {
        const std::uint64_t position = calls++;
        if (next < positions.size() && positions[next] == position) {
            ++next;
            return true;
        }
        return false;
    }

private:
    const std::vector<std::uint64_t>& positions;
    std::uint64_t calls = 0;
    std::size_t next = 0;
};

// Shuffles the driver's listings and runs while it lives, when the settings ask for it.
class ShuffleScope {
public:
    ShuffleScope(TestDriver& inDriver, const IsolationSettings& inSettings)
        : driver(inSettings.shuffle ? &inDriver : nullptr) {
        if (driver != nullptr) {
            driver->SetShuffleSeed(inSettings.shuffleSeed);
        }
    }
    ShuffleScope(const ShuffleScope&) = delete;
    ShuffleScope& operator=(const ShuffleScope&) = delete;
    ~ShuffleScope() {
        if (driver != nullptr) {
            driver->ClearShuffle();
        }
    }

private:
    TestDriver* driver;
};

// How a case ended in its worker, as the worker's record says.
CaseOutcomeKind KindOf(protocol::Outcome inOutcome) {
    switch (inOutcome) {
    case protocol::Outcome::Passed:
        return CaseOutcomeKind::Passed;
    case protocol::Outcome::Error:
        return CaseOutcomeKind::Error;
    case protocol::Outcome::UnknownException:
        return CaseOutcomeKind::UnknownException;
    case protocol::Outcome::Skipped:
        return CaseOutcomeKind::Skipped;
    case protocol::Outcome::Failure:
        break;
    }
    return CaseOutcomeKind::Failure;
}

// The library's kind the runner ends a case with: a case whose worker ended under it fails.
TestOutcomeKind LibraryKindOf(CaseOutcomeKind inKind) {
    switch (inKind) {
    case CaseOutcomeKind::Passed:
        return TestOutcomeKind::Passed;
    case CaseOutcomeKind::Error:
        return TestOutcomeKind::Error;
    case CaseOutcomeKind::UnknownException:
        return TestOutcomeKind::UnknownException;
    case CaseOutcomeKind::Skipped:
        return TestOutcomeKind::Skipped;
    default:
        return TestOutcomeKind::Failure;
    }
}

// How long a timed-out worker has to end once it was asked to (SIGTERM on POSIX), before it is
// killed; and how often the session looks whether it did meanwhile.
constexpr auto kEndingGrace = std::chrono::milliseconds(1000);
constexpr auto kEndingLook = std::chrono::milliseconds(10);
// The outcome line of a case whose worker broke its record stream (wrote on it, or closed it
// and lived on): the worker is ended.
const char16_t* const kBrokenStreamText = u"the test's process broke its record stream";
// How often the session looks whether a busy worker is gone without its record stream ending.
constexpr auto kGoneLook = std::chrono::milliseconds(200);

// What a case that did more than return quietly left behind, apart so that the common case
// costs the session no allocation.
struct CaseDetails {
    std::vector<UTF16String> recorded; // the failures the body recorded
    UTF16String text;                  // the outcome line of what ended the body early
    std::vector<UTF16String> trace;
    std::string output;
};

// A 64-bit digest of a qualified path, four units a step: how the session checks that a worker
// ran the case it was given without keeping every path it reported.
std::uint64_t PathDigest(std::u16string_view inPath) noexcept {
    std::uint64_t digest = 0x9e3779b97f4a7c15ull ^ inPath.size();
    const auto mix = [&digest](std::uint64_t inWord) {
        digest = (digest ^ inWord) * 0xff51afd7ed558ccdull;
        digest ^= digest >> 32;
    };
    std::size_t at = 0;
    for (; at + 4 <= inPath.size(); at += 4) {
        mix(std::uint64_t{inPath[at]} | std::uint64_t{inPath[at + 1]} << 16 |
            std::uint64_t{inPath[at + 2]} << 32 | std::uint64_t{inPath[at + 3]} << 48);
    }
    std::uint64_t last = 0;
    for (; at < inPath.size(); ++at) {
        last = last << 16 | inPath[at];
    }
    mix(last);
    return digest;
}

struct CaseResult {
    bool done = false;
    // The worker's outcome, or how its worker ended under it (Signal, Exit, Timeout).
    CaseOutcomeKind ending = CaseOutcomeKind::Passed;
    bool stop = false;
    bool brokenStream = false;      // its worker was ended for breaking its record stream (Signal)
    std::uint32_t processValue = 0; // the signal, exception or exit status that ended the worker
    std::int64_t elapsedMicroseconds = 0;
    std::uint64_t pathDigest = 0;         // of the path the worker ran (none: it ended the worker)
    std::unique_ptr<CaseDetails> details; // none while there is nothing in them
    CaseDetails& Details() {
        if (!details) {
            details = std::make_unique<CaseDetails>();
        }
        return *details;
    }
};

// How a worker ended, for the line about a worker that ended after its cases: "SIGABRT
// (aborted)", "exited with status 3".
std::string EndText(const ProcessEnd& inEnd) {
    return inEnd.crashed ? CrashText(inEnd.value)
                         : "exited with status " + std::to_string(inEnd.value);
}

// Why a worker that ended before it was ready could not run.
std::string EndedBeforeReady(bool inCrashed, std::uint32_t inValue) {
    return "the test worker ended before it was ready: " +
           (inCrashed ? CrashText(inValue) : "it exited with status " + std::to_string(inValue));
}

// Thrown out of the handling of a worker's records when they cannot be records: a body wrote
// on the stream, or closed it and its worker lives on. Not a std::exception: only the reading
// of the records takes it.
struct BrokenStream {};

// Thrown out of the session's waits when Abandon asked the run to end; caught by the run and
// by the case that waits. Not a std::exception, so that no handler of worker errors takes it.
struct Abandoned {};

// How long the session waits at most before it looks at an Abandon again: an interrupt on the
// session's thread cuts a wait short at once, one on another thread (or a console's handler)
// is seen at the latest after this.
constexpr int kAbandonPollMilliseconds = 100;

// The next record of a worker's stream, as RecordReader::Next gives it; a stream that holds no
// record there is broken.
bool NextRecord(protocol::RecordReader& ioReader, protocol::RecordType& outType,
                std::string_view& outPayload) {
    try {
        return ioReader.Next(outType, outPayload);
    } catch (const std::runtime_error&) {
        throw BrokenStream{};
    }
}

// ASCII or UTF-8 text as UTF-16.
UTF16String Widen(const std::string& inText) {
    return vaziduze::utility::UTF8to16(inText.data(), inText.size());
}

} // namespace

// One worker: its process, its standard output file and the cases it was given.
struct WorkerSlot {
    std::unique_ptr<WorkerOutput> output; // what the worker's standard output writes to
    std::unique_ptr<WorkerProcess> process;
    protocol::RecordReader reader;
    std::deque<std::size_t> assigned; // ordinals of the cases sent and not yet ended
    // One past the last ordinal sent: a worker goes through the tree once, so it can take only
    // cases after the ones it was given, also once it has run them all.
    std::size_t sentEnd = 0;
    Clock::time_point headSince; // when the first of them began (or was sent)
    bool ready = false;
    // Its first case ran past the timeout and the worker was asked to end: it is killed at
    // killAt unless it ended by then. Its records are no longer read.
    bool ending = false;
    Clock::time_point killAt;
    bool recordsEnded = false; // its record stream was read to its end while the run ended

    WorkerSlot() = default;
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;
    ~WorkerSlot() {
        process.reset(); // before its output file goes
    }
};

class IsolatedRun::Session {
public:
    Session(const IsolationSettings& inSettings, const ModuleSet& inModules)
        : settings(inSettings), modules(inModules) {
        if (settings.jobs == 0) {
            settings.jobs = 1;
        }
    }

    void Run(IsolatedRun& inExecutor, const UTF16String& inPath);
    void Execute(TestContext& inContext, std::u16string_view inQualifiedPath,
                 CaseExecution& ioExecution);

    JUnitReport* report = nullptr;
    IsolatedRunStatistics last;
    // Set by Abandon, from any thread or a signal handler; taken by the run it ends.
    std::atomic<bool> abandonRequested{false};
    unsigned BusyWorkers() const noexcept {
        unsigned busy = 0;
        for (const auto& slot : workers) {
            busy += slot && !slot->assigned.empty() ? 1u : 0u;
        }
        return busy;
    }

private:
    void Plan(TestDriver& inDriver, const UTF16String& inPath);
    // Starts a worker; WaitUntilReady then waits until it has loaded the modules (several
    // workers load at once when all are started first).
    void StartWorker(std::unique_ptr<WorkerSlot>& outSlot);
    void WaitUntilReady(WorkerSlot& inSlot);
    void BecameReady(WorkerSlot& inSlot);
    void Dispatch(WorkerSlot& inSlot);
    // Waits for records, a worker's end or a timeout, and handles them.
    void Pump();
    // Handles what the worker wrote; true when its stream ended or it broke the stream, and
    // with it the worker (the slot is empty then).
    bool ReadRecords(std::unique_ptr<WorkerSlot>& ioSlot);
    // inDispatch: the worker is given more cases after a case's end.
    void HandleRecord(WorkerSlot& inSlot, protocol::RecordType inType, std::string_view inPayload,
                      bool inDispatch = true);
    // Asks the workers whose case ran past the timeout to end, and ends those that were asked
    // and have ended or had their time.
    void EndTimedOut();
    // Ends the slots of busy workers that are gone although their record stream is still open
    // (a process the body started holds its end), after what they wrote; now and then.
    void NoticeGone();
    // The worker ended (or was ended): its running case gets inEnding, the others go back.
    // Starts a worker in each place a worker ended while cases are left.
    void ReplaceEnded();
    void WorkerEnded(std::unique_ptr<WorkerSlot>& ioSlot, CaseOutcomeKind inEnding,
                     std::uint32_t inValue);
    bool WorkLeft() const noexcept { return !requeued.empty() || nextToSend < positions.size(); }
    void Fail(const std::string& inMessage);
    void StopWorkers() noexcept;
    void ReportEnded(const CaseResult& inResult, std::u16string_view inQualifiedPath);
    // Throws Abandoned when Abandon was called; the run is then abandoned.
    void CheckAbandon();
    // The case at inOrdinal was cut short by Abandon (its workers killed): how it ends. What
    // its worker wrote before it was killed is kept: a record of its end too, which then
    // stands.
    void EndAbandoned(std::size_t inOrdinal);
    void TakeLastRecords(WorkerSlot& inSlot);
    // The worker's record stream ended: once the worker has ended, as it ended; a worker that
    // lives on although its stream ended broke the stream.
    void RecordsEnded(std::unique_ptr<WorkerSlot>& ioSlot);
    // Waits a moment for a worker whose record stream ended to end; false when it lives on.
    bool AwaitEnd(WorkerProcess& inProcess);
    // Ends a worker that broke its record stream: its running case fails for it.
    void BreakWorker(std::unique_ptr<WorkerSlot>& ioSlot);
    // A worker ended by itself after its cases had ended, as inEnding says.
    void EndedAfterCases(const std::string& inEnding);
    // The one line about the workers that ended after their cases, if any did.
    void ReportEndedAfterCases();

    IsolationSettings settings;
    const ModuleSet& modules;
    UTF16String path;
    std::vector<std::uint64_t> positions;
    // The results of the cases from resultBase on that were sent and not yet handed to the
    // runner, by ordinal.
    std::deque<CaseResult> results;
    std::size_t resultBase = 0;
    CaseResult& ResultOf(std::size_t inOrdinal) {
        while (resultBase + results.size() <= inOrdinal) {
            results.emplace_back();
        }
        return results[inOrdinal - resultBase];
    }
    std::vector<std::unique_ptr<WorkerSlot>> workers;
    std::set<std::size_t> requeued; // cases of ended workers to send again, lowest first
    std::size_t nextToSend = 0;
    Clock::time_point lastGoneLook; // see NoticeGone
    std::size_t nextToExecute = 0;
    std::string failure;          // why the run cannot go on; empty while it can
    bool abandoned = false;       // Abandon ended this run
    protocol::EndedRecord parsed; // the last Ended record read, kept for its buffers
    // The cases the workers reported ended in this run, and the time they took together.
    std::uint64_t endedCount = 0;
    std::uint64_t endedMicroseconds = 0;
    Clock::time_point batchTime; // when the records being handled were read
    // How many workers ended badly after their cases in this run, and how the first did.
    unsigned endedAfterCases = 0;
    std::string firstEndAfterCases;
};

void IsolatedRun::Session::CheckAbandon() {
    if (abandoned || abandonRequested.exchange(false)) {
        abandoned = true;
        throw Abandoned{};
    }
}

void IsolatedRun::Session::Plan(TestDriver& inDriver, const UTF16String& inPath) {
    TestContext& context = inDriver.Context();
    TestFilter* const inner = inDriver.Filter();
    UTF16OutputStream& trace = context.TraceOut();
    DiscardingStream discarded;
    PlanningFilter planning(inner);
    context.SetTraceOut(discarded);
    inDriver.SetFilter(&planning);
    try {
        inDriver.List(inPath);
    } catch (...) {
        inDriver.SetFilter(inner);
        context.SetTraceOut(trace);
        throw;
    }
    inDriver.SetFilter(inner);
    context.SetTraceOut(trace);
    positions = std::move(planning.positions);
}

void IsolatedRun::Session::StartWorker(std::unique_ptr<WorkerSlot>& outSlot) {
    auto slot = std::make_unique<WorkerSlot>();
    slot->output = std::make_unique<WorkerOutput>();
    const std::vector<std::string> arguments{
        protocol::EncodeArgument(path),
        settings.shuffle ? protocol::EncodeSeed(settings.shuffleSeed) : std::string("-")};
    slot->process = std::make_unique<WorkerProcess>(settings.workerProgram, arguments,
                                                    *slot->output, modules.Modules());
    outSlot = std::move(slot);
}

void IsolatedRun::Session::WaitUntilReady(WorkerSlot& inSlot) {
    const std::vector<WorkerProcess*> watched{inSlot.process.get()};
    std::vector<bool> ready;
    while (!inSlot.ready) {
        CheckAbandon();
        char buffer[4096];
        const long got = inSlot.process->ReadRecords(buffer, sizeof buffer);
        if (got == 0) {
            WorkerProcess::WaitForRecords(watched, kAbandonPollMilliseconds, ready);
            continue;
        }
        if (got < 0) {
            if (!AwaitEnd(*inSlot.process)) {
                inSlot.process->Kill();
                throw std::runtime_error("the test worker closed its record stream before it "
                                         "was ready");
            }
            const ProcessEnd end = inSlot.process->Wait();
            throw std::runtime_error(EndedBeforeReady(end.crashed, end.value));
        }
        inSlot.reader.Add(buffer, static_cast<std::size_t>(got));
        protocol::RecordType type{};
        std::string_view payload;
        while (!inSlot.ready && inSlot.reader.Next(type, payload)) {
            if (type == protocol::RecordType::LoadFailed) {
                throw std::runtime_error("the test worker cannot run: " + std::string(payload));
            }
            if (type != protocol::RecordType::Ready) {
                throw std::runtime_error("the test worker wrote a record before it was ready");
            }
            inSlot.ready = true;
        }
    }
    BecameReady(inSlot);
}

void IsolatedRun::Session::BecameReady(WorkerSlot& inSlot) {
    inSlot.ready = true;
    // What the modules wrote while they loaded was shown when the session loaded them.
    inSlot.output->Take();
    inSlot.headSince = Clock::now();
}

void IsolatedRun::Session::Dispatch(WorkerSlot& inSlot) {
    // One worker takes a long stretch.
    // Several take stretches that shrink with the cases left (a quarter of each worker's share),
    // so that the workers stay busy between the session's turns, and at the end one case at a
    // time, so that none idles while another holds cases it has not begun; but never shorter
    // than the cases of about 2 ms, as far as the cases ended so far tell, so that quick cases
    // cost few writes to the workers and the others wait little for such a stretch.
    const std::size_t unsent = requeued.size() + (positions.size() - nextToSend);
    constexpr std::size_t kLongest = 1024;
    std::size_t window = kLongest;
    if (settings.jobs > 1) {
        window = unsent > workers.size()
                     ? std::max<std::size_t>(
                           2, std::min<std::size_t>(kLongest, unsent / (workers.size() * 4)))
                     : 1;
        if (endedCount >= 64) {
            const std::uint64_t quick =
                2000 * endedCount / std::max<std::uint64_t>(endedMicroseconds, endedCount);
            window = std::max<std::size_t>(
                window, static_cast<std::size_t>(std::min<std::uint64_t>(kLongest, quick)));
        }
    }
    if (window > 2 && inSlot.assigned.size() > window / 2) {
        return; // topped up in stretches: one write for many cases
    }
    std::string commands;
    const bool wasIdle = inSlot.assigned.empty();
    while (inSlot.assigned.size() < window && WorkLeft()) {
        std::size_t ordinal = 0;
        if (!requeued.empty() && *requeued.begin() >= inSlot.sentEnd) {
            ordinal = *requeued.begin();
            requeued.erase(requeued.begin());
        } else if (nextToSend < positions.size() && requeued.empty()) {
            ordinal = nextToSend++;
        } else {
            break;
        }
        inSlot.assigned.push_back(ordinal);
        inSlot.sentEnd = ordinal + 1;
        protocol::AppendPosition(commands, positions[ordinal]);
    }
    if (wasIdle) {
        inSlot.headSince = Clock::now();
    }
    if (!inSlot.process->SendCommands(commands)) {
        return; // the worker is gone; its end is seen on its record stream
    }
    if (!WorkLeft()) {
        inSlot.process->CloseCommands();
    }
}

void IsolatedRun::Session::Pump() {
    CheckAbandon();
    ReplaceEnded();
    if (!failure.empty()) {
        return;
    }
    std::vector<WorkerProcess*> watched;
    int timeout = kAbandonPollMilliseconds;
    const Clock::time_point now = Clock::now();
    for (const auto& slot : workers) {
        if (slot && slot->ending) {
            // Looked at again soon: its end shows once it has reaped, whoever holds its pipe.
            watched.push_back(nullptr);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(slot->killAt - now).count();
            const int wait = static_cast<int>(
                std::max<long long>(0, std::min<long long>(left + 1, kEndingLook.count())));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
            continue;
        }
        watched.push_back(slot ? slot->process.get() : nullptr);
        if (slot && settings.timeoutSeconds != 0 && !slot->assigned.empty()) {
            const auto deadline = slot->headSince + std::chrono::seconds(settings.timeoutSeconds);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            const int wait =
                left < 0 ? 0
                         : static_cast<int>(std::min<long long>(left, kAbandonPollMilliseconds));
            timeout = std::min(timeout, wait);
        }
    }
    std::vector<bool> ready;
    WorkerProcess::WaitForRecords(watched, timeout, ready);
    CheckAbandon();
    for (std::size_t index = 0; index < workers.size(); ++index) {
        if (workers[index] && ready[index]) {
            ReadRecords(workers[index]);
        }
    }
    NoticeGone();
    if (settings.timeoutSeconds != 0) {
        EndTimedOut();
    }
}

void IsolatedRun::Session::NoticeGone() {
    const Clock::time_point now = Clock::now();
    if (now - lastGoneLook < kGoneLook) {
        return;
    }
    lastGoneLook = now;
    for (auto& slot : workers) {
        if (!slot || slot->ending || slot->assigned.empty() || !slot->process->Ended()) {
            continue;
        }
        if (!ReadRecords(slot)) {
            const ProcessEnd end = slot->process->Wait();
            WorkerEnded(slot, end.crashed ? CaseOutcomeKind::Signal : CaseOutcomeKind::Exit,
                        end.value);
        }
    }
}

void IsolatedRun::Session::EndTimedOut() {
    const Clock::time_point now = Clock::now();
    for (auto& slot : workers) {
        if (!slot) {
            continue;
        }
        if (slot->ending) {
            if (slot->process->Ended() || now >= slot->killAt) {
                slot->process->Kill();
                slot->process->Wait();
                WorkerEnded(slot, CaseOutcomeKind::Timeout, 0);
            }
        } else if (!slot->assigned.empty() &&
                   now - slot->headSince >= std::chrono::seconds(settings.timeoutSeconds)) {
            slot->process->Terminate();
            slot->ending = true;
            slot->killAt = now + kEndingGrace;
        }
    }
}

bool IsolatedRun::Session::ReadRecords(std::unique_ptr<WorkerSlot>& ioSlot) {
    char buffer[65536];
    for (;;) {
        const long got = ioSlot->process->ReadRecords(buffer, sizeof buffer);
        if (got == 0) {
            return false;
        }
        if (got < 0) {
            RecordsEnded(ioSlot);
            return true;
        }
        ioSlot->reader.Add(buffer, static_cast<std::size_t>(got));
        batchTime = Clock::now();
        protocol::RecordType type{};
        std::string_view payload;
        try {
            while (NextRecord(ioSlot->reader, type, payload)) {
                HandleRecord(*ioSlot, type, payload);
            }
        } catch (const BrokenStream&) {
            BreakWorker(ioSlot);
            return true;
        }
        if (static_cast<std::size_t>(got) < sizeof buffer) {
            return false;
        }
    }
}

void IsolatedRun::Session::HandleRecord(WorkerSlot& inSlot, protocol::RecordType inType,
                                        std::string_view inPayload, bool inDispatch) {
    using protocol::RecordType;
    if (inType == RecordType::LoadFailed) {
        throw std::runtime_error("the test worker cannot run: " + std::string(inPayload));
    }
    if (!inSlot.ready) {
        // One of the run's first workers, started together: it takes cases from now on.
        if (inType != RecordType::Ready) {
            throw std::runtime_error("the test worker wrote a record before it was ready");
        }
        BecameReady(inSlot);
        if (inDispatch) {
            Dispatch(inSlot);
        }
        return;
    }
    if (inSlot.assigned.empty() || inType == RecordType::Ready) {
        throw BrokenStream{}; // a record out of turn
    }
    CaseResult& result = ResultOf(inSlot.assigned.front());
    if (inType == RecordType::Trace) {
        UTF16String text;
        if (!protocol::ParseUnits(inPayload, text)) {
            throw BrokenStream{};
        }
        result.Details().trace.push_back(std::move(text));
        return;
    }
    protocol::EndedRecord& ended = parsed;
    if (!protocol::ParseEnded(inPayload, ended) ||
        ended.position != positions[inSlot.assigned.front()]) {
        throw BrokenStream{};
    }
    std::string output = inSlot.output->Take(ended.outputEnd); // no call when nothing moved
    if (!output.empty()) {
        result.Details().output += output;
    }
    result.ending = KindOf(ended.outcome);
    result.stop = ended.stop;
    result.elapsedMicroseconds = ended.elapsedMicroseconds;
    endedMicroseconds +=
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, ended.elapsedMicroseconds));
    ++endedCount;
    result.pathDigest = PathDigest(ended.qualifiedPath);
    if (!ended.recorded.empty() || !ended.text.empty()) {
        CaseDetails& details = result.Details();
        details.recorded = ended.recorded;
        details.text = ended.text;
    }
    result.done = true;
    inSlot.assigned.pop_front();
    inSlot.headSince = batchTime;
    if (result.stop || result.ending == CaseOutcomeKind::Error ||
        result.ending == CaseOutcomeKind::UnknownException) {
        // The worker's run stops here too; whatever else it was given goes to another.
        for (const std::size_t ordinal : inSlot.assigned) {
            requeued.insert(ordinal);
        }
        inSlot.assigned.clear();
        return;
    }
    if (inDispatch) {
        Dispatch(inSlot);
    }
}

void IsolatedRun::Session::WorkerEnded(std::unique_ptr<WorkerSlot>& ioSlot,
                                       CaseOutcomeKind inEnding, std::uint32_t inValue) {
    if (!ioSlot->ready) {
        // It was given no case; what keeps it from loading would keep a fresh one from it too.
        ioSlot.reset();
        Fail(EndedBeforeReady(inEnding == CaseOutcomeKind::Signal, inValue));
        return;
    }
    if (!ioSlot->assigned.empty()) {
        CaseResult& result = ResultOf(ioSlot->assigned.front());
        std::string output = ioSlot->output->Take();
        if (!output.empty()) {
            result.Details().output += output;
        }
        result.ending = inEnding;
        result.processValue = inValue;
        result.elapsedMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - ioSlot->headSince)
                .count();
        result.done = true;
        ioSlot->assigned.pop_front();
        for (const std::size_t ordinal : ioSlot->assigned) {
            requeued.insert(ordinal);
        }
    }
    // Its replacement starts at the session's next wait, after the session has said how this
    // one ended: what the next body writes to standard error comes after that line.
    ioSlot.reset();
}

void IsolatedRun::Session::ReplaceEnded() {
    for (auto& slot : workers) {
        if (slot || !WorkLeft() || !failure.empty()) {
            continue;
        }
        try {
            StartWorker(slot);
            WaitUntilReady(*slot);
            Dispatch(*slot);
        } catch (const std::exception& inError) {
            slot.reset();
            failure = inError.what();
        }
    }
}

void IsolatedRun::Session::StopWorkers() noexcept {
    // A worker with nothing left to run ends by itself once it has seen the end of its
    // commands; they are all told at once and given a moment to, so that their own endings are
    // not cut short. The others, and any that takes longer, are ended.
    // Those told have their ends looked at: one that ends badly, or not within the grace,
    // ended after its cases.
    std::vector<bool> told(workers.size(), false);
    for (std::size_t index = 0; index < workers.size(); ++index) {
        const auto& slot = workers[index];
        if (!slot) {
            continue;
        }
        if (!slot->assigned.empty() || !failure.empty() || abandoned) {
            slot->process->Kill();
        } else {
            slot->process->CloseCommands();
            told[index] = true;
        }
    }
    // A worker's record stream ends as it ends; what the stream still holds is not wanted.
    const Clock::time_point deadline = Clock::now() + kEndingGrace;
    std::vector<WorkerProcess*> watched;
    std::vector<WorkerSlot*> watchedSlots;
    std::vector<bool> ready;
    try {
        for (;;) {
            watched.clear();
            watchedSlots.clear();
            bool waiting = false;
            for (std::size_t index = 0; index < workers.size(); ++index) {
                const auto& slot = workers[index];
                if (slot && !slot->process->Ended()) {
                    waiting = true;
                    if (abandonRequested.load()) {
                        slot->process->Kill();
                        told[index] = false;
                    } else if (!slot->recordsEnded) {
                        watched.push_back(slot->process.get());
                        watchedSlots.push_back(slot.get());
                    }
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (!waiting || left <= 0 || abandonRequested.load()) {
                break;
            }
            if (watched.empty()) {
                // Its stream has ended: the process is looked at again every millisecond.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            WorkerProcess::WaitForRecords(
                watched, static_cast<int>(std::min<long long>(left + 1, kAbandonPollMilliseconds)),
                ready);
            char buffer[4096];
            for (std::size_t index = 0; index < watched.size(); ++index) {
                if (ready[index] && watched[index]->ReadRecords(buffer, sizeof buffer) < 0) {
                    watchedSlots[index]->recordsEnded = true;
                }
            }
        }
    } catch (const std::exception&) {
        // The workers that cannot be waited for are ended below.
    }
    for (std::size_t index = 0; index < workers.size(); ++index) {
        const auto& slot = workers[index];
        if (!slot || !told[index]) {
            continue;
        }
        if (!slot->process->Ended()) {
            slot->process->Kill();
            EndedAfterCases("killed, as it had not ended " +
                            std::to_string(kEndingGrace.count() / 1000) + " s after them");
            continue;
        }
        try {
            const ProcessEnd end = slot->process->Wait();
            if (end.crashed || end.value != 0) {
                EndedAfterCases(EndText(end));
            }
        } catch (const std::exception&) {
            // Reaped already: Ended saw it end.
        }
    }
    workers.clear();
}

void IsolatedRun::Session::TakeLastRecords(WorkerSlot& inSlot) {
    // The worker is gone: what it wrote is all in the pipe (a process it started may still
    // write, hence the bound).
    char buffer[65536];
    for (int reads = 0; reads < 64 && !inSlot.assigned.empty(); ++reads) {
        const long got = inSlot.process->ReadRecords(buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        inSlot.reader.Add(buffer, static_cast<std::size_t>(got));
        protocol::RecordType type{};
        std::string_view payload;
        try {
            while (!inSlot.assigned.empty() && NextRecord(inSlot.reader, type, payload)) {
                HandleRecord(inSlot, type, payload, false);
            }
        } catch (const BrokenStream&) {
            return; // what follows cannot be read
        }
    }
}

bool IsolatedRun::Session::AwaitEnd(WorkerProcess& inProcess) {
    // A worker's descriptors close as it ends, a moment before it can be reaped.
    const Clock::time_point until = Clock::now() + kEndingGrace;
    while (!inProcess.Ended()) {
        if (Clock::now() >= until) {
            return false;
        }
        CheckAbandon();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void IsolatedRun::Session::RecordsEnded(std::unique_ptr<WorkerSlot>& ioSlot) {
    if (!AwaitEnd(*ioSlot->process)) {
        BreakWorker(ioSlot);
        return;
    }
    const ProcessEnd end = ioSlot->process->Wait();
    if (ioSlot->ready && ioSlot->assigned.empty() && (end.crashed || end.value != 0)) {
        EndedAfterCases(EndText(end));
    }
    WorkerEnded(ioSlot, end.crashed ? CaseOutcomeKind::Signal : CaseOutcomeKind::Exit, end.value);
}

void IsolatedRun::Session::BreakWorker(std::unique_ptr<WorkerSlot>& ioSlot) {
    ioSlot->process->Kill();
    ioSlot->process->Wait();
    if (!ioSlot->ready) {
        ioSlot.reset();
        Fail("the test worker wrote a malformed record before it was ready");
        return;
    }
    const bool running = !ioSlot->assigned.empty();
    const std::size_t ordinal = running ? ioSlot->assigned.front() : 0;
    WorkerEnded(ioSlot, CaseOutcomeKind::Signal, 0);
    if (running) {
        ResultOf(ordinal).brokenStream = true;
    }
}

void IsolatedRun::Session::EndedAfterCases(const std::string& inEnding) {
    if (endedAfterCases++ == 0) {
        firstEndAfterCases = inEnding;
    }
}

void IsolatedRun::Session::ReportEndedAfterCases() {
    if (endedAfterCases == 0 || !settings.diagnose) {
        return;
    }
    settings.diagnose(endedAfterCases == 1
                          ? u"the test worker ended after its cases: " + Widen(firstEndAfterCases)
                          : Widen(std::to_string(endedAfterCases)) +
                                u" test workers ended after their cases; the first: " +
                                Widen(firstEndAfterCases));
}

void IsolatedRun::Session::EndAbandoned(std::size_t inOrdinal) {
    Clock::time_point since = Clock::now();
    bool sent = false;
    for (const auto& slot : workers) {
        if (slot && !slot->assigned.empty() && slot->assigned.front() == inOrdinal) {
            sent = true;
            since = slot->headSince;
            try {
                slot->process->Wait();
                TakeLastRecords(*slot);
            } catch (const std::exception&) {
                // What could not be read is lost with the worker.
            }
            if (!ResultOf(inOrdinal).done) {
                // What the body wrote until now, as for a case that ended its worker.
                std::string output = slot->output->Take();
                if (!output.empty()) {
                    ResultOf(inOrdinal).Details().output += output;
                }
            }
        }
    }
    CaseResult& result = ResultOf(inOrdinal);
    if (result.done) {
        return;
    }
    result.ending = CaseOutcomeKind::Interrupt;
    // A case not sent yet has the runner's own measure of the wait.
    result.elapsedMicroseconds =
        sent ? std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count()
             : -1;
    result.done = true;
}

void IsolatedRun::Session::Fail(const std::string& inMessage) {
    if (failure.empty()) {
        failure = inMessage;
    }
}

void IsolatedRun::Session::ReportEnded(const CaseResult& inResult,
                                       std::u16string_view inQualifiedPath) {
    if (!settings.diagnose) {
        return;
    }
    const UTF16String shown(inQualifiedPath.data(), inQualifiedPath.size());
    if (inResult.ending == CaseOutcomeKind::Timeout) {
        settings.diagnose(shown + u" exceeded " + Widen(std::to_string(settings.timeoutSeconds)) +
                          u" s; the run goes on");
        return;
    }
    if (inResult.brokenStream) {
        settings.diagnose(UTF16String(kBrokenStreamText) + u" while " + shown +
                          u" was running; the run goes on");
        return;
    }
    const std::string ending =
        inResult.ending == CaseOutcomeKind::Signal
            ? CrashText(inResult.processValue)
            : "the test's process exited with status " + std::to_string(inResult.processValue);
    settings.diagnose(Widen(ending) + u" while " + shown + u" was running; the run goes on");
}

void IsolatedRun::Session::Run(IsolatedRun& inExecutor, const UTF16String& inPath) {
    TestDriver* const driver = TestDriver::Instance();
    const Clock::time_point start = Clock::now();
    path = inPath;
    positions.clear();
    results.clear();
    resultBase = 0;
    requeued.clear();
    failure.clear();
    nextToSend = 0;
    nextToExecute = 0;
    endedCount = 0;
    endedMicroseconds = 0;
    endedAfterCases = 0;
    firstEndAfterCases.clear();
    last = IsolatedRunStatistics{};
    // The plan, the run and every worker's traversal see the children in the same order.
    const ShuffleScope shuffle(*driver, settings);
    Plan(*driver, inPath);
    const std::size_t count =
        std::min<std::size_t>(settings.jobs, std::max<std::size_t>(positions.size(), 1));
    workers.clear();
    workers.resize(count);
    abandoned = false;
    try {
        if (!positions.empty()) {
            CheckAbandon();
            // Started together, so that they load the modules at the same time; the run begins
            // once the first is ready, and each other takes cases as soon as it is.
            for (auto& slot : workers) {
                StartWorker(slot);
            }
            WaitUntilReady(*workers.front());
            Dispatch(*workers.front());
        }
    } catch (const Abandoned&) {
        // Before any case ran: the run ends without a trace.
        StopWorkers();
        last.abandoned = true;
        return;
    } catch (...) {
        StopWorkers();
        throw;
    }
    TestFilter* const inner = driver->Filter();
    ReplayFilter replay(positions);
    driver->SetFilter(&replay);
    driver->SetExecutor(&inExecutor);
    try {
        driver->Run(inPath);
    } catch (...) {
        driver->SetExecutor(nullptr);
        driver->SetFilter(inner);
        StopWorkers();
        throw;
    }
    driver->SetExecutor(nullptr);
    driver->SetFilter(inner);
    // One that came after the last case ended this run too.
    abandoned = abandonRequested.exchange(false) || abandoned;
    StopWorkers();
    ReportEndedAfterCases();
    last.workersEndedAfterCases = endedAfterCases;
    last.abandoned = abandoned;
    last.cases = nextToExecute;
    last.workers = static_cast<unsigned>(positions.empty() ? 0 : count);
    last.microseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

void IsolatedRun::Session::Execute(TestContext& inContext, std::u16string_view inQualifiedPath,
                                   CaseExecution& ioExecution) {
    if (nextToExecute >= positions.size()) {
        Fail("the run executed more cases than it planned");
    }
    if (!failure.empty()) {
        inContext.Stop();
        throw TestFailure(u"the test was not run: " + Widen(failure));
    }
    const std::size_t ordinal = nextToExecute++;
    // Handed over and dropped, so that the session keeps only the results still to come.
    CaseResult result;
    const auto taken = [&] {
        if (ordinal < resultBase || ordinal >= resultBase + results.size() ||
            !results[ordinal - resultBase].done) {
            return false;
        }
        result = std::move(results[ordinal - resultBase]);
        while (!results.empty() && resultBase <= ordinal) {
            results.pop_front();
            ++resultBase;
        }
        return true;
    };
    try {
        while (!taken() && failure.empty()) {
            Pump();
        }
    } catch (const Abandoned&) {
        // A case that ended meanwhile keeps its ending; the run stops after it in any case.
        for (const auto& slot : workers) {
            if (slot) {
                slot->process->Kill();
            }
        }
        if (!taken()) {
            EndAbandoned(ordinal);
            taken();
        }
        StopWorkers();
        inContext.Stop();
    } catch (const std::exception& inError) {
        Fail(inError.what());
    }
    if (!result.done) {
        inContext.Stop();
        throw TestFailure(u"the test was not run: " + Widen(failure));
    }
    // The body's standard output first, as a run in this process shows it when the body did
    // not flush the trace stream itself.
    CaseDetails none;
    CaseDetails& details = result.details ? *result.details : none;
    UTF16OutputStream& trace = inContext.TraceOut();
    if (!details.output.empty()) {
        trace.flush();
        std::fflush(stdout);
        std::cout.flush();
        WorkerOutput::Show(details.output);
    }
    for (const UTF16String& text : details.trace) {
        trace << text;
        trace.flush();
    }
    ioExecution.elapsedMicroseconds = result.elapsedMicroseconds;
    const bool crashed = IsHostOutcome(result.ending);
    if (!crashed && result.pathDigest != PathDigest(inQualifiedPath)) {
        Fail("the test worker ran another case than the session's (its tests differ)");
        inContext.Stop();
        throw TestFailure(u"the test was not run: " + Widen(failure));
    }
    if (result.stop) {
        inContext.Stop();
    }
    // The case ends here as it ended in the worker: its recorded failures, then its ending.
    ioExecution.recordedFailures = std::move(details.recorded);
    ioExecution.endingKind = LibraryKindOf(result.ending);
    if (!crashed) {
        if (ioExecution.endingKind == TestOutcomeKind::Failure) {
            ioExecution.endingKind = TestOutcomeKind::Passed; // its lines are all recorded
        }
        ioExecution.endingText = std::move(details.text);
        return;
    }
    if (result.ending == CaseOutcomeKind::Interrupt) {
        ioExecution.endingText = u"the test's process was ended: the run was interrupted";
    } else if (result.brokenStream) {
        ioExecution.endingText = kBrokenStreamText;
    } else if (result.ending == CaseOutcomeKind::Signal) {
        ioExecution.endingText =
            u"the test's process ended: " + Widen(CrashText(result.processValue));
    } else if (result.ending == CaseOutcomeKind::Exit) {
        ioExecution.endingText =
            u"the test's process exited with status " + Widen(std::to_string(result.processValue));
    } else {
        ioExecution.endingText = u"the test exceeded the timeout of " +
                                 Widen(std::to_string(settings.timeoutSeconds)) + u" s";
    }
    if (result.ending != CaseOutcomeKind::Interrupt) {
        ReportEnded(result, inQualifiedPath);
    }
    if (report != nullptr) {
        report->SetNextOutcome(result.ending);
    }
    if (settings.processEnded) {
        settings.processEnded(result.ending);
    }
}

IsolatedRun::IsolatedRun(const IsolationSettings& inSettings, const ModuleSet& inModules)
    : session(std::make_unique<Session>(inSettings, inModules)) {}

IsolatedRun::~IsolatedRun() = default;

void IsolatedRun::SetReport(JUnitReport* inReport) noexcept {
    session->report = inReport;
}

void IsolatedRun::Run(const vaziduze::UTF16String& inPath) {
    session->Run(*this, inPath);
}

unsigned IsolatedRun::BusyWorkers() const noexcept {
    return session->BusyWorkers();
}

IsolatedRunStatistics IsolatedRun::LastRun() const noexcept {
    return session->last;
}

void IsolatedRun::Abandon() noexcept {
    session->abandonRequested.store(true);
}

void IsolatedRun::ClearAbandon() noexcept {
    session->abandonRequested.store(false);
}

void IsolatedRun::Execute(TestCaseBase&, TestContext& inContext,
                          std::u16string_view inQualifiedPath, CaseExecution& ioExecution) {
    session->Execute(inContext, inQualifiedPath, ioExecution);
}

} // namespace host
} // namespace quorunittesting
