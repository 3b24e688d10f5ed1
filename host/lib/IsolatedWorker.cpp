// The worker of an isolated run: it reads the positions of its cases from the session and
// writes one record per case back, through its channel (WorkerChannel.h).
#include <quorunittesting/host/IsolatedWorker.h>

#include "OutcomeLines.h"
#include "WorkerChannel.h"
#include "WorkerProtocol.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/RunObserver.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestFilter.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/Streams.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace quorunittesting {
namespace host {

namespace {

using protocol::RecordType;

void Send(const std::string& inRecord) {
    worker_channel::Send(inRecord);
}

void SendText(RecordType inType, const std::string& inText) {
    std::string record;
    protocol::AppendRecord(record, inType, inText);
    Send(record);
}

// The next position the session names; false at the end of the command stream. Reads what the
// session has sent so far in one go, so that a stretch of cases costs one read.
bool ReceivePosition(std::uint64_t& outPosition) {
    static unsigned char buffer[8 * 512];
    static std::size_t have = 0;
    static std::size_t used = 0;
    while (have - used < 8) {
        if (used > 0) {
            std::memmove(buffer, buffer + used, have - used);
            have -= used;
            used = 0;
        }
        const std::size_t got = worker_channel::Receive(buffer + have, sizeof buffer - have);
        if (got == 0) {
            return false;
        }
        have += got;
    }
    outPosition = protocol::ParsePosition(buffer + used);
    used += 8;
    return true;
}

// The worker's trace stream: what a body writes to it between its start and its end goes to the
// session as Trace records, at each flush and at the body's end. Of the runner's own lines it
// keeps only the log that follows a body's end, whose outcome lines go to the session verbatim
// with the case's Ended record.
class WorkerTrace : public vaziduze::UTF16OutputStream {
public:
    void BeginBody() noexcept { inBody = true; }
    // The body ended as inEnded says; its record waits for the case's log.
    void EndBody(const protocol::EndedRecord& inEnded, std::u16string_view inObserved) {
        SendPending();
        inBody = false;
        ended = inEnded;
        observed.assign(inObserved.data(), inObserved.size());
        log.clear();
        endPending = true;
    }
    // Sends the Ended record of the last case, from its log when the runner wrote one.
    void SendEnded() {
        if (!endPending) {
            return;
        }
        endPending = false;
        FillOutcome();
        record.clear();
        protocol::AppendEnded(record, ended);
        Send(record);
    }

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override {
        if (inBody) {
            pending.append(inUnits, inCount);
        } else if (endPending) {
            log.append(inUnits, inCount);
        }
    }
    void FlushUnits() override {
        SendPending();
        if (endPending && !log.empty()) {
            SendEnded();
        }
    }

private:
    void SendPending() {
        if (inBody && !pending.empty()) {
            std::string trace;
            protocol::AppendTrace(trace, std::u16string_view(pending.data(), pending.size()));
            pending.clear();
            Send(trace);
        }
    }

    // The outcome lines of the log ("Test: PATH", the elapsed-time line, the outcome lines,
    // an empty line), each with its CR LF; the observed text (the lines joined by LF) when
    // there is no such log.
    vaziduze::UTF16String LogOutcomeLines() const {
        const std::u16string_view text(log.data(), log.size());
        const std::u16string_view lineEnd = u"\r\n";
        const std::size_t header = 6 + ended.qualifiedPath.size() + lineEnd.size();
        const std::size_t elapsedEnd =
            text.size() >= header ? text.find(lineEnd, header) : text.npos;
        if (text.compare(0, 6, u"Test: ") != 0 || elapsedEnd == text.npos ||
            text.size() < elapsedEnd + 2 * lineEnd.size() ||
            text.substr(text.size() - lineEnd.size()) != lineEnd) {
            vaziduze::UTF16String lines = observed;
            if (!lines.empty()) {
                lines += u"\r\n";
            }
            return lines;
        }
        const std::size_t start = elapsedEnd + lineEnd.size();
        const std::u16string_view lines = text.substr(start, text.size() - lineEnd.size() - start);
        return vaziduze::UTF16String(lines.data(), lines.size());
    }

    // Splits the outcome lines into the recorded failures and the ending: a failure's texts are
    // all recorded ones; an error, an exception or a skip ends with the last one.
    void FillOutcome() {
        if (ended.outcome == protocol::Outcome::Passed) {
            return;
        }
        const vaziduze::UTF16String lines = LogOutcomeLines();
        ended.recorded = OutcomeLines::Split(
            std::u16string_view(lines.data(), lines.size() >= 2 ? lines.size() - 2 : 0),
            std::u16string_view(observed.data(), observed.size()));
        if (ended.outcome != protocol::Outcome::Failure) {
            ended.text = std::move(ended.recorded.back());
            ended.recorded.pop_back();
        }
    }

    bool inBody = false;
    bool endPending = false;
    vaziduze::UTF16String pending;
    vaziduze::UTF16String log;
    vaziduze::UTF16String observed;
    protocol::EndedRecord ended;
    std::string record;
};

// Lets through exactly the cases at the positions the session names, reading the next one when
// the traversal needs it; at the end of the commands it stops the run.
class PositionFilter : public TestFilter {
public:
    PositionFilter(TestContext& inContext, WorkerTrace& inTrace)
        : context(inContext), trace(inTrace) {}
    bool Accepts(const vaziduze::UTF16String&) override {
        // The last case's record goes before the worker waits for the next one.
        trace.SendEnded();
        const std::uint64_t position = nextPosition++;
        if (!haveWanted && !finished) {
            finished = !ReceivePosition(wanted);
            haveWanted = !finished;
        }
        if (finished) {
            context.Stop();
            return false;
        }
        if (position < wanted) {
            return false;
        }
        if (position > wanted) {
            SendText(RecordType::LoadFailed, "the session named the cases out of order");
            worker_channel::Quit(2);
        }
        haveWanted = false;
        running = position;
        return true;
    }
    std::uint64_t Running() const noexcept { return running; }

private:
    TestContext& context;
    WorkerTrace& trace;
    std::uint64_t nextPosition = 0;
    std::uint64_t wanted = 0;
    std::uint64_t running = 0;
    bool haveWanted = false;
    bool finished = false;
};

protocol::Outcome OutcomeOf(TestOutcomeKind inKind) {
    switch (inKind) {
    case TestOutcomeKind::Passed:
        return protocol::Outcome::Passed;
    case TestOutcomeKind::Failure:
        return protocol::Outcome::Failure;
    case TestOutcomeKind::Error:
        return protocol::Outcome::Error;
    case TestOutcomeKind::Skipped:
        return protocol::Outcome::Skipped;
    default:
        return protocol::Outcome::UnknownException;
    }
}

// Hands each case's end to the trace, which sends its record after the case's log.
class WorkerObserver : public RunObserver {
public:
    WorkerObserver(WorkerTrace& inTrace, PositionFilter& inFilter, TestContext& inContext)
        : trace(inTrace), filter(inFilter), context(inContext) {}
    void TestCaseStarted(std::u16string_view) override { trace.BeginBody(); }
    void TestCaseEnded(const TestCaseResult& inResult) override {
        std::fflush(stdout);
        std::cout.flush();
        protocol::EndedRecord ended;
        ended.position = filter.Running();
        ended.outcome = OutcomeOf(inResult.kind);
        ended.stop = context.ShouldStop();
        ended.elapsedMicroseconds = inResult.elapsedMicroseconds;
        ended.outputEnd = worker_channel::OutputEnd();
        ended.qualifiedPath.assign(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
        trace.EndBody(ended, inResult.text);
    }

private:
    WorkerTrace& trace;
    PositionFilter& filter;
    TestContext& context;
};

std::string CurrentText() {
    try {
        throw;
    } catch (const std::exception& inError) {
        return inError.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

int RunCases(const vaziduze::UTF16String& inPath, bool inShuffled, std::uint64_t inSeed,
             const std::vector<std::string>& inModules) {
    ModuleSet modules;
    Initialize();
    try {
        // The files named are the session's own loaded content (on Windows its private copies,
        // unchanged while the session has them loaded): loaded as they are.
        modules.SetPrivateCopies(false);
        for (const std::string& module : inModules) {
            modules.Load(module);
        }
        TestRegistry::InstallRegisteredTests();
    } catch (...) {
        SendText(RecordType::LoadFailed, CurrentText());
        Terminate();
        return 2;
    }
    SendText(RecordType::Ready, std::string());
    TestDriver* driver = TestDriver::Instance();
    TestContext& context = driver->Context();
    WorkerTrace trace;
    PositionFilter filter(context, trace);
    WorkerObserver observer(trace, filter, context);
    context.SetTraceOut(trace);
    context.SetRunObserver(&observer);
    driver->SetFilter(&filter);
    if (inShuffled) {
        driver->SetShuffleSeed(inSeed);
    }
    driver->Run(inPath);
    trace.SendEnded();
    driver->SetFilter(nullptr);
    context.SetRunObserver(nullptr);
    context.SetTraceOut(vaziduze::utility::streams::UTF16Out());
    Terminate();
    return 0;
}

} // namespace

bool IsWorkerInvocation(int inArgumentCount, const char* const* inArguments) noexcept {
    return inArgumentCount >= 2 && std::strcmp(inArguments[1], kWorkerOption) == 0;
}

int RunIsolatedWorker(int inArgumentCount, const char* const* inArguments) {
    if (inArgumentCount < 3 || !worker_channel::Open(inArguments[2])) {
        return 2;
    }
    // A body's writes reach the session at once, so that a crash right after one loses nothing.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    vaziduze::UTF16String path;
    std::uint64_t seed = 0;
    const bool shuffled = inArgumentCount >= 5 && protocol::DecodeSeed(inArguments[4], seed);
    if (inArgumentCount < 5 || !protocol::DecodeArgument(inArguments[3], path) ||
        (!shuffled && std::strcmp(inArguments[4], "-") != 0)) {
        SendText(RecordType::LoadFailed, "the worker's arguments are malformed");
        return 2;
    }
    std::vector<std::string> modules;
    for (int index = 5; index < inArgumentCount; ++index) {
        modules.emplace_back();
        if (!worker_channel::ModuleFile(inArguments[index], modules.back())) {
            SendText(RecordType::LoadFailed, "the worker's arguments are malformed");
            return 2;
        }
    }
    try {
        return RunCases(path, shuffled, seed, modules);
    } catch (...) {
        SendText(RecordType::LoadFailed, CurrentText());
        return 2;
    }
}

} // namespace host
} // namespace quorunittesting
