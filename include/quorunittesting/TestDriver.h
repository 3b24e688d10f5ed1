#pragma once

#include "quorunittesting/CaseExecutor.h"
#include "quorunittesting/Export.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorunittesting {

// The counts of the last completed run of a driver.
struct RunOutcome {
    std::int64_t runCount = 0;
    std::int64_t failedCount = 0;
    bool completed = false; // false until a Run of this driver has written its summary
};

// The single driver of the process: owns the root suite "root" and the context, and lists and
// runs the tests at and below a path.
class TestDriver {
public:
    // The driver, created on the first call. Safe to call from many threads at once.
    QUORUNITTESTING_API static TestDriver* Instance();
    // Destroys the driver with its context and every installed test; harmless without one.
    // Refused with std::logic_error, the driver left as it is, while a listing or run of the
    // driver is in progress (a test body terminating the driver that runs it).
    QUORUNITTESTING_API static void Terminate();

    QUORUNITTESTING_API TestContext& Context() noexcept;
    // Writes the tests at and below inPath to the context's trace stream.
    QUORUNITTESTING_API void List(const UTF16String& inPath);
    // Runs the tests at and below inPath, writing their logs and a summary.
    QUORUNITTESTING_API void Run(const UTF16String& inPath);
    // The counts of the last Run that completed, read after its reset.
    QUORUNITTESTING_API RunOutcome LastRunOutcome() const noexcept;
    // Sets the host's filter, applied after the context's selection in every later listing and
    // run (null: none, the default). Not owned; it must outlive its use or be cleared first. A
    // Reset of the context keeps it.
    QUORUNITTESTING_API void SetFilter(TestFilter* inFilter) noexcept;
    QUORUNITTESTING_API TestFilter* Filter() const noexcept;
    // Sets the executor that runs the bodies of every later run's cases (null: the runner
    // executes them itself, the default). Not owned; it must outlive its use or be cleared
    // first. A Reset of the context keeps it.
    QUORUNITTESTING_API void SetExecutor(CaseExecutor* inExecutor) noexcept;
    QUORUNITTESTING_API CaseExecutor* Executor() const noexcept;
    // Every later listing and run visits the children of each suite in an order drawn from
    // inSeed instead of their own (the same order for the same seed and tree, on every
    // platform); ClearShuffle returns to their own order, the default.
    QUORUNITTESTING_API void SetShuffleSeed(std::uint64_t inSeed) noexcept;
    QUORUNITTESTING_API void ClearShuffle() noexcept;

    // The members below serve the library itself and are not exported.

    // Hands inTest to the root suite, which takes ownership of it.
    void AddTest(Test* inTest);
    // Distinguishes drivers: every driver of the process gets a new, larger number.
    std::uint64_t Generation() const noexcept { return generation; }
    // The generation of the current driver, or 0 when there is none.
    static std::uint64_t CurrentGeneration() noexcept;
    // Throws std::logic_error when a listing or run of the current driver is in progress.
    static void RefuseTerminationDuringTraversal();
    // Whether a listing or run of the current driver is in progress.
    static bool TraversalInProgress() noexcept;
    // Takes the top-level tests inTests, which the current driver's root suite holds, out of
    // the tree without deleting them: their module is about to be unloaded while they are
    // installed, so neither they nor their destructors may run again. They are kept, never
    // deleted, and every later listing or run of this driver throws std::logic_error.
    static void DetachUnloadedTests(const std::vector<Test*>& inTests);
    TestSuite& RootSuite() noexcept { return rootSuite; }

    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

private:
    explicit TestDriver(const std::string& inRootName);
    ~TestDriver();

    // Starts a listing or run. When the previous one was left by an exception, the context
    // still holds its selection and results; they are dropped here so that they cannot reach
    // this listing or run.
    void BeginTraversal() noexcept;
    // Ends a listing or run that got through: resets the context.
    void FinishTraversal() noexcept;
    void RecordOutcome() noexcept;
    // Marks a listing or run as in progress while it lives; refuses to start inside another.
    class TraversalScope;
    // Refuses a listing or run started while another one is in progress (a test body executing
    // a console command of the library): puts back the trace stream of the one in progress,
    // which the nested command has replaced, and throws std::logic_error.
    [[noreturn]] void RefuseNestedTraversal();
    // Throws std::logic_error when tests of an unloaded module were detached from the tree.
    void RefuseAfterDetachedTests() const;

    TestSuite rootSuite;
    TestContext context;
    RunOutcome lastRun;
    TestFilter* filter = nullptr;     // not owned
    CaseExecutor* executor = nullptr; // not owned
    bool shuffled = false;
    std::uint64_t shuffleSeed = 0;
    std::uint64_t generation;
    // True from the start of a listing or run until it finishes without an exception.
    bool traversalUnfinished = false;
    // The trace stream of the listing or run in progress; null while none is.
    UTF16OutputStream* runningStream = nullptr;
    // True once tests of a module unloaded under this driver were detached from its tree.
    bool unloadedTestsDetached = false;
};

} // namespace quorunittesting
