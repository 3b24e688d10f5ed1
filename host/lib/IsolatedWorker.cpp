// The worker of an isolated run on POSIX systems: descriptors 3 (commands) and 4 (records).
#include <quorunittesting/host/IsolatedWorker.h>

#include "WorkerProcess.h"
#include "WorkerProtocol.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/RunObserver.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestFilter.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/Streams.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

// Writes whole records to the session; a session that is gone ends the worker.
void Send(const std::string& inRecord) {
    const char* data = inRecord.data();
    std::size_t left = inRecord.size();
    while (left > 0) {
        const ssize_t written = ::write(WorkerProcess::kRecordDescriptor, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ::_exit(2);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void SendText(RecordType inType, const std::string& inText) {
    std::string record;
    protocol::AppendRecord(record, inType, inText);
    Send(record);
}

// The next position the session names; false at the end of the command stream.
bool ReceivePosition(std::uint64_t& outPosition) {
    unsigned char bytes[8];
    std::size_t have = 0;
    while (have < sizeof bytes) {
        const ssize_t got =
            ::read(WorkerProcess::kCommandDescriptor, bytes + have, sizeof bytes - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        have += static_cast<std::size_t>(got);
    }
    outPosition = protocol::ParsePosition(bytes);
    return true;
}

// The worker's trace stream: what a body writes to it between its start and its end goes to the
// session as Trace records, at each flush and at the body's end; the runner's own lines are
// the session's business and go nowhere.
class WorkerTrace : public vaziduze::UTF16OutputStream {
public:
    void BeginBody() noexcept { inBody = true; }
    void EndBody() {
        SendPending();
        inBody = false;
    }

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override {
        if (inBody) {
            pending.append(inUnits, inCount);
        }
    }
    void FlushUnits() override { SendPending(); }

private:
    void SendPending() {
        if (inBody && !pending.empty()) {
            std::string record;
            protocol::AppendTrace(record, std::u16string_view(pending.data(), pending.size()));
            pending.clear();
            Send(record);
        }
    }

    bool inBody = false;
    vaziduze::UTF16String pending;
};

// Lets through exactly the cases at the positions the session names, reading the next one when
// the traversal needs it; at the end of the commands it stops the run.
class PositionFilter : public TestFilter {
public:
    explicit PositionFilter(TestContext& inContext) : context(inContext) {}
    bool Accepts(const vaziduze::UTF16String&) override {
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
            ::_exit(2);
        }
        haveWanted = false;
        running = position;
        return true;
    }
    std::uint64_t Running() const noexcept { return running; }

private:
    TestContext& context;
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
    default:
        return protocol::Outcome::UnknownException;
    }
}

// Sends one Ended record per case, after what the body wrote.
class WorkerObserver : public RunObserver {
public:
    WorkerObserver(WorkerTrace& inTrace, PositionFilter& inFilter, TestContext& inContext)
        : trace(inTrace), filter(inFilter), context(inContext) {}
    void TestCaseStarted(std::u16string_view) override { trace.BeginBody(); }
    void TestCaseEnded(const TestCaseResult& inResult) override {
        std::fflush(stdout);
        std::cout.flush();
        trace.EndBody();
        protocol::EndedRecord ended;
        ended.position = filter.Running();
        ended.outcome = OutcomeOf(inResult.kind);
        ended.stop = context.ShouldStop();
        ended.elapsedMicroseconds = inResult.elapsedMicroseconds;
        const off_t outputEnd = ::lseek(1, 0, SEEK_CUR);
        ended.outputEnd =
            outputEnd < 0 ? protocol::kNoOffset : static_cast<std::uint64_t>(outputEnd);
        ended.qualifiedPath.assign(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
        ended.text.assign(inResult.text.data(), inResult.text.size());
        record.clear();
        protocol::AppendEnded(record, ended);
        Send(record);
    }

private:
    WorkerTrace& trace;
    PositionFilter& filter;
    TestContext& context;
    std::string record;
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
    PositionFilter filter(context);
    WorkerObserver observer(trace, filter, context);
    context.SetTraceOut(trace);
    context.SetRunObserver(&observer);
    driver->SetFilter(&filter);
    if (inShuffled) {
        driver->SetShuffleSeed(inSeed);
    }
    driver->Run(inPath);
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
#if defined(__linux__)
    // A worker does not outlive its session, even one that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() == 1) {
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // A body's writes reach the session at once, so that a crash right after one loses nothing.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    vaziduze::UTF16String path;
    std::uint64_t seed = 0;
    const bool shuffled = inArgumentCount >= 4 && protocol::DecodeSeed(inArguments[3], seed);
    if (inArgumentCount < 4 || !protocol::DecodeArgument(inArguments[2], path) ||
        (!shuffled && std::strcmp(inArguments[3], "-") != 0)) {
        SendText(RecordType::LoadFailed, "the worker's arguments are malformed");
        return 2;
    }
    const std::vector<std::string> modules(inArguments + 4, inArguments + inArgumentCount);
    try {
        return RunCases(path, shuffled, seed, modules);
    } catch (...) {
        SendText(RecordType::LoadFailed, CurrentText());
        return 2;
    }
}

} // namespace host
} // namespace quorunittesting
