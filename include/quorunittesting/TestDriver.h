#pragma once

#include "quorunittesting/CaseExecutor.h"
#include "quorunittesting/Export.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

#include <cstdint>
#include <string>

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

    // Hands inTest to the root suite, which takes ownership of it. Used by the registry's
    // installation; not exported.
    void AddTest(Test* inTest);

    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

private:
    explicit TestDriver(const std::string& inRootName);
    ~TestDriver();

    TestSuite rootSuite;
    TestContext context;
};

} // namespace quorunittesting
