#pragma once

#include <quorunittesting/CaseExecutor.h>
#include <quorunittesting/host/CaseOutcome.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorunittesting {
namespace host {

class JUnitReport;
class ModuleSet;

// How an isolated run spreads its cases.
struct IsolationSettings {
    // The program started as a worker, with kWorkerOption first (see IsolatedWorker.h); the
    // host's own program file, as a rule.
    std::string workerProgram;
    // How many workers run cases at once (at least 1).
    unsigned jobs = 1;
    // How long one case may run before its worker is ended; 0 for no limit.
    unsigned timeoutSeconds = 0;
    // Whether the run visits the children of each suite in an order drawn from shuffleSeed
    // (see TestDriver::SetShuffleSeed), the session and its workers alike.
    bool shuffle = false;
    std::uint64_t shuffleSeed = 0;
    // Shows one diagnostic line (without a line end) to the user, such as "SIGSEGV
    // (segmentation fault) while root.X was running; the run goes on"; none when empty.
    std::function<void(const vaziduze::UTF16String&)> diagnose;
    // Told how a case whose worker ended under it ended (CaseOutcomeKind's Signal, Exit or
    // Timeout), just before the runner ends the case, for reports of the host's own; none when
    // empty.
    std::function<void(CaseOutcomeKind)> processEnded;
};

// What the last isolated run took.
struct IsolatedRunStatistics {
    std::uint64_t cases = 0;       // the cases its trace shows
    std::int64_t microseconds = 0; // wall time from the first worker's start to the summary
    unsigned workers = 0;          // how many ran cases at once
    bool abandoned = false;        // Abandon ended it
    // How many workers ended badly after their last case had ended (by a signal, with a
    // status other than 0, or killed for not ending within a second of being told to): the
    // tests' process failed although the trace may show every case passed. The run names the
    // first on the error stream.
    unsigned workersEndedAfterCases = 0;
};

// How many processors this process may use: its affinity, capped by its cgroup's quota (on
// Windows its affinity mask); at least 1.
unsigned UsableProcessors() noexcept;

// Whether this platform runs isolated runs (where it does not, Run throws).
bool IsolationAvailable() noexcept;

// The file of this process's program as IsolationSettings::workerProgram wants it:
// "/proc/self/exe" on Linux (the program this process runs, whatever has become of its file
// since), the program's path in UTF-8 on Windows (where a running program's file cannot be
// replaced). Throws std::runtime_error when it cannot be named.
std::string ThisProgram();

// Runs a run's test bodies in worker processes while the run itself (its trace, counts,
// summary, observers and report) stays in the calling process. Each worker is started afresh
// and loads the module contents the session has loaded, in their order (on Linux through a
// descriptor the module set keeps open on each loaded file, on Windows from the module's
// private copy, so that a file rebuilt since is not seen); the session names each case to a
// worker by its position among the cases the run includes, in tree order. On Windows a body
// that raises an exception nothing handles ends its worker as a crash does ("the test's process
// ended: EXCEPTION_ACCESS_VIOLATION (access violation)").
//
// A body that crashes, exits or runs past the timeout ends only its worker: its case fails with
// one outcome line ("the test's process ended: SIGSEGV (segmentation fault)", "the test's
// process exited with status 3", "the test exceeded the timeout of 2 s", or "the test's process
// broke its record stream" when the body wrote on the worker's record stream or closed it), one
// line on the error stream names it, the report (when set) records it as an error of the host's
// kind (type "signal", "exit" or "timeout"; "signal" for a broken stream, whose worker the
// session kills), and the run goes on in a fresh worker. A worker that ends badly after its last
// case (a static destructor that crashes, an exit handler that exits with a status) is named on
// the error stream once per run and counted in LastRun(). Everything else ends
// as it would without isolation: a TestError, another exception or a body's Stop() stops the run.
// What a body writes to its context's trace stream appears at its place in the trace, its standard
// output on this process's standard output before its log; its standard error is this
// process's.
//
// With more than one job the workers take cases as they become free; the trace still follows
// tree order, and after a stop the cases that other workers ran beyond it are discarded.
class IsolatedRun : public CaseExecutor {
public:
    // inModules is not owned and must outlive the object.
    IsolatedRun(const IsolationSettings& inSettings, const ModuleSet& inModules);
    ~IsolatedRun() override;
    IsolatedRun(const IsolatedRun&) = delete;
    IsolatedRun& operator=(const IsolatedRun&) = delete;

    // The report that records crashed cases with their types (not owned; null: none). It must
    // also be the run's observer (directly or through one), as for any run.
    void SetReport(JUnitReport* inReport) noexcept;

    // Runs the tests at and below inPath as TestDriver::Run does, with the driver's filter (asked
    // once per case the context includes, before the first body runs). Throws
    // std::runtime_error, after the trace is complete, when a worker could not be started or
    // could not load the modules; before any case ran when the workers could not be started or
    // the first of them could not load (the run begins once that one is ready).
    void Run(const vaziduze::UTF16String& inPath);

    IsolatedRunStatistics LastRun() const noexcept;
    // How many workers hold cases now (running one, or given some to run): during a run, for a
    // host's display of it (a run observer's calls come in tree order, whatever the workers
    // do); 0 outside a run.
    unsigned BusyWorkers() const noexcept;

    // Ends the run in progress at once, or the next one before it runs a case when none is:
    // every worker is killed, the case the trace waits for (if it had not ended) ends with the
    // outcome line "the test's process was ended: the run was interrupted" and stops the run,
    // and the report records it as an error of type "interrupt"; the cases that other workers
    // ran beyond it are discarded, as after any stop. The run then returns normally, with
    // LastRun().abandoned set. Only an atomic store: safe in a signal handler and on any
    // thread (a console's control handler); the run sees it within a tenth of a second.
    void Abandon() noexcept;
    // Forgets an Abandon that no run has taken yet.
    void ClearAbandon() noexcept;

    // The runner's call for each case (see CaseExecutor).
    void Execute(TestCaseBase& inCase, TestContext& inContext, std::u16string_view inQualifiedPath,
                 CaseExecution& ioExecution) override;

private:
    class Session;
    std::unique_ptr<Session> session;
};

} // namespace host
} // namespace quorunittesting
