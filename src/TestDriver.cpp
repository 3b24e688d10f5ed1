#include "quorunittesting/TestDriver.h"

#include "DriverState.h"
#include "SiblingShuffle.h"
#include "TestLister.h"
#include "TestRunner.h"
#include "TraceLines.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quorunittesting {

namespace {

std::atomic<TestDriver*> instance{nullptr};
std::atomic<std::uint64_t> lastGeneration{0};
std::once_flag driverLockOnce;

// The driver lock, built on first use; safe for concurrent first use.
std::recursive_mutex& DriverLock() {
    static std::recursive_mutex* lock = nullptr;
    std::call_once(driverLockOnce, [] {
        static std::recursive_mutex theLock;
        lock = &theLock;
    });
    return *lock;
}

// The driver's state beyond its root suite and context. There is one driver at a time, so it
// lives here, renewed by every driver's constructor; it is read only while that driver exists.
struct DriverState {
    TestSuite* rootSuite = nullptr; // the current driver's
    // Takes a child out of a suite without deleting it; set by the driver, which may do that.
    bool (*removeChild)(TestSuite& inSuite, const Test* inTest) noexcept = nullptr;
    RunOutcome lastRun;
    TestFilter* filter = nullptr;     // not owned
    CaseExecutor* executor = nullptr; // not owned
    bool shuffled = false;
    std::uint64_t shuffleSeed = 0;
    std::uint64_t generation = 0;
    // True from the start of a listing or run until it finishes without an exception.
    bool traversalUnfinished = false;
    // The trace stream of the listing or run in progress; null while none is.
    UTF16OutputStream* runningStream = nullptr;
    // True once tests of a module unloaded under this driver were detached from its tree.
    bool unloadedTestsDetached = false;
};

DriverState state;

// The state of the current driver, or null when there is none.
DriverState* CurrentState() noexcept {
    return instance.load(std::memory_order_acquire) != nullptr ? &state : nullptr;
}

// Starts a listing or run. When the previous one was left by an exception, the context still
// holds its selection and results; they are dropped here so that they cannot reach this
// listing or run.
void BeginTraversal(TestContext& ioContext) noexcept {
    if (state.traversalUnfinished) {
        ioContext.Reset();
    }
    state.traversalUnfinished = true;
}

// Ends a listing or run that got through: resets the context.
void FinishTraversal(TestContext& ioContext) noexcept {
    ioContext.Reset();
    state.traversalUnfinished = false;
}

void RecordOutcome(const TestContext& inContext) noexcept {
    const auto failedCount = static_cast<std::int64_t>(inContext.FailedTests().size());
    state.lastRun.runCount =
        static_cast<std::int64_t>(inContext.PassedTests().size()) + failedCount;
    state.lastRun.failedCount = failedCount;
    state.lastRun.completed = true;
}

// Throws std::logic_error when tests of an unloaded module were detached from the tree.
void RefuseAfterDetachedTests() {
    if (state.unloadedTestsDetached) {
        throw std::logic_error("tests of a module that was unloaded while they were installed "
                               "have been detached from the test tree; terminate the library "
                               "(quorunittesting::Terminate) before unloading a module whose "
                               "tests are installed");
    }
}

// Marks a listing or run as in progress while it lives. A listing or run started while another
// one is in progress (a test body executing a console command of the library) is refused: the
// trace stream of the one in progress, which the nested command has replaced, is put back, and
// std::logic_error thrown.
class TraversalScope {
public:
    explicit TraversalScope(TestContext& ioContext) {
        if (state.runningStream != nullptr) {
            ioContext.SetTraceOut(*state.runningStream);
            throw std::logic_error("a listing or run of the tests was started while another one "
                                   "was in progress");
        }
        state.runningStream = &ioContext.TraceOut();
    }
    TraversalScope(const TraversalScope&) = delete;
    TraversalScope& operator=(const TraversalScope&) = delete;
    ~TraversalScope() { state.runningStream = nullptr; }
};

// Writes the heading of a listing or run and flushes it.
void WriteHeading(std::u16string_view inHeading, const UTF16String& inPath,
                  UTF16OutputStream& inStream) {
    UTF16String text;
    AppendHeading(text, inHeading, inPath);
    WriteLines(inStream, text);
}

} // namespace

TestDriver::TestDriver(const std::string& inRootName) : rootSuite(inRootName) {
    state = DriverState();
    state.rootSuite = &rootSuite;
    state.removeChild = [](TestSuite& inSuite, const Test* inTest) noexcept {
        return inSuite.RemoveChild(inTest);
    };
    state.generation = lastGeneration.fetch_add(1) + 1;
}

TestDriver::~TestDriver() {
    state = DriverState();
}

TestDriver* TestDriver::Instance() {
    TestDriver* driver = instance.load(std::memory_order_acquire);
    if (driver != nullptr) {
        return driver;
    }
    std::lock_guard<std::recursive_mutex> guard(DriverLock());
    driver = instance.load(std::memory_order_relaxed);
    if (driver == nullptr) {
        driver = new TestDriver("root");
        instance.store(driver, std::memory_order_release);
    }
    return driver;
}

void TestDriver::Terminate() {
    std::lock_guard<std::recursive_mutex> guard(DriverLock());
    driver::RefuseTerminationDuringTraversal();
    TestDriver* driver = instance.exchange(nullptr, std::memory_order_acq_rel);
    delete driver;
}

TestContext& TestDriver::Context() noexcept {
    return context;
}

void TestDriver::AddTest(Test* inTest) {
    rootSuite.AddTest(inTest);
}

RunOutcome TestDriver::LastRunOutcome() const noexcept {
    return state.lastRun;
}

void TestDriver::SetFilter(TestFilter* inFilter) noexcept {
    state.filter = inFilter;
}

TestFilter* TestDriver::Filter() const noexcept {
    return state.filter;
}

void TestDriver::SetExecutor(CaseExecutor* inExecutor) noexcept {
    state.executor = inExecutor;
}

CaseExecutor* TestDriver::Executor() const noexcept {
    return state.executor;
}

void TestDriver::SetShuffleSeed(std::uint64_t inSeed) noexcept {
    state.shuffled = true;
    state.shuffleSeed = inSeed;
}

void TestDriver::ClearShuffle() noexcept {
    state.shuffled = false;
}

void TestDriver::List(const UTF16String& inPath) {
    RefuseAfterDetachedTests();
    const TraversalScope scope(context);
    BeginTraversal(context);
    WriteHeading(trace::kInstalledTestsHeading, inPath, context.TraceOut());
    context.Specify(inPath);
    {
        SiblingShuffle shuffle(state.shuffleSeed);
        const SiblingShuffle::Scope shuffleScope(state.shuffled ? &shuffle : nullptr);
        TestLister lister(context, state.filter);
        rootSuite.Accept(lister);
    }
    context.TraceOut() << core::EndLine;
    context.TraceOut().flush();
    FinishTraversal(context);
}

void TestDriver::Run(const UTF16String& inPath) {
    RefuseAfterDetachedTests();
    const TraversalScope scope(context);
    BeginTraversal(context);
    WriteHeading(trace::kRunningTestsHeading, inPath, context.TraceOut());
    context.Specify(inPath);
    context.SetVerbose(true);
    {
        SiblingShuffle shuffle(state.shuffleSeed);
        const SiblingShuffle::Scope shuffleScope(state.shuffled ? &shuffle : nullptr);
        TestRunner runner(context, state.filter, state.executor);
        rootSuite.Accept(runner);
        context.TraceOut() << core::EndLine;
        context.Summary();
        context.TraceOut().flush();
        RecordOutcome(context);
        FinishTraversal(context);
    }
}

namespace driver {

std::uint64_t CurrentGeneration() noexcept {
    const DriverState* current = CurrentState();
    return current != nullptr ? current->generation : 0;
}

void RefuseTerminationDuringTraversal() {
    const DriverState* current = CurrentState();
    if (current != nullptr && current->runningStream != nullptr) {
        throw std::logic_error("the test driver cannot be terminated while a listing or run of "
                               "its tests is in progress");
    }
}

bool TraversalInProgress() noexcept {
    const DriverState* current = CurrentState();
    return current != nullptr && current->runningStream != nullptr;
}

void DetachUnloadedTests(const std::vector<Test*>& inTests) {
    DriverState* current = CurrentState();
    if (inTests.empty() || current == nullptr) {
        return;
    }
    // Kept where a leak checker sees them reachable: they are abandoned on purpose, since
    // deleting them would run code of a module that is going away.
    static std::vector<Test*>* const detached = new std::vector<Test*>();
    detached->reserve(detached->size() + inTests.size());
    for (Test* test : inTests) {
        if (current->removeChild(*current->rootSuite, test)) {
            detached->push_back(test);
        }
    }
    current->unloadedTestsDetached = true;
}

TestSuite& RootSuite() {
    TestDriver::Instance();
    return *state.rootSuite;
}

} // namespace driver

} // namespace quorunittesting
