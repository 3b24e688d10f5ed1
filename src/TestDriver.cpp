#include "quorunittesting/TestDriver.h"

#include "SiblingShuffle.h"
#include "TestLister.h"
#include "TestRunner.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace quorunittesting {

namespace {

std::atomic<TestDriver*> instance{nullptr};
std::atomic<std::uint64_t> lastGeneration{0};
std::once_flag driverLockOnce;

const UTF16String kInstalledTests(trace::kInstalledTestsHeading);
const UTF16String kRunningTests(trace::kRunningTestsHeading);

// The driver lock, built on first use; safe for concurrent first use.
std::recursive_mutex& DriverLock() {
    static std::recursive_mutex* lock = nullptr;
    std::call_once(driverLockOnce, [] {
        static std::recursive_mutex theLock;
        lock = &theLock;
    });
    return *lock;
}

// The heading line (inHeading, " (" inPath ")" when the path is not empty, ":") and below it a
// line of as many dashes as the heading has units.
void WriteHeading(const UTF16String& inHeading, const UTF16String& inPath,
                  UTF16OutputStream& inStream) {
    UTF16String line = inHeading;
    if (!inPath.empty()) {
        line += trace::kHeadingPathOpen;
        line += inPath;
        line += trace::kHeadingPathClose;
    }
    line += trace::kHeadingEnd;
    inStream << line << core::EndLine;
    const UTF16String dashes(line.size(), trace::kHeadingRule);
    inStream << dashes << core::EndLine;
}

} // namespace

TestDriver::TestDriver(const std::string& inRootName)
    : rootSuite(inRootName), generation(lastGeneration.fetch_add(1) + 1) {}

TestDriver::~TestDriver() = default;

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
    RefuseTerminationDuringTraversal();
    TestDriver* driver = instance.exchange(nullptr, std::memory_order_acq_rel);
    delete driver;
}

void TestDriver::RefuseTerminationDuringTraversal() {
    const TestDriver* driver = instance.load(std::memory_order_acquire);
    if (driver != nullptr && driver->runningStream != nullptr) {
        throw std::logic_error("the test driver cannot be terminated while a listing or run of "
                               "its tests is in progress");
    }
}

bool TestDriver::TraversalInProgress() noexcept {
    const TestDriver* driver = instance.load(std::memory_order_acquire);
    return driver != nullptr && driver->runningStream != nullptr;
}

void TestDriver::DetachUnloadedTests(const std::vector<Test*>& inTests) {
    TestDriver* driver = instance.load(std::memory_order_acquire);
    if (inTests.empty() || driver == nullptr) {
        return;
    }
    // Kept where a leak checker sees them reachable: they are abandoned on purpose, since
    // deleting them would run code of a module that is going away.
    static std::vector<Test*>* const detached = new std::vector<Test*>();
    detached->reserve(detached->size() + inTests.size());
    for (Test* test : inTests) {
        if (driver->rootSuite.RemoveChild(test)) {
            detached->push_back(test);
        }
    }
    driver->unloadedTestsDetached = true;
}

void TestDriver::RefuseAfterDetachedTests() const {
    if (unloadedTestsDetached) {
        throw std::logic_error("tests of a module that was unloaded while they were installed "
                               "have been detached from the test tree; terminate the library "
                               "(quorunittesting::Terminate) before unloading a module whose "
                               "tests are installed");
    }
}

std::uint64_t TestDriver::CurrentGeneration() noexcept {
    const TestDriver* driver = instance.load(std::memory_order_acquire);
    return driver != nullptr ? driver->generation : 0;
}

TestContext& TestDriver::Context() noexcept {
    return context;
}

void TestDriver::AddTest(Test* inTest) {
    rootSuite.AddTest(inTest);
}

RunOutcome TestDriver::LastRunOutcome() const noexcept {
    return lastRun;
}

void TestDriver::SetFilter(TestFilter* inFilter) noexcept {
    filter = inFilter;
}

TestFilter* TestDriver::Filter() const noexcept {
    return filter;
}

void TestDriver::SetExecutor(CaseExecutor* inExecutor) noexcept {
    executor = inExecutor;
}

CaseExecutor* TestDriver::Executor() const noexcept {
    return executor;
}

void TestDriver::SetShuffleSeed(std::uint64_t inSeed) noexcept {
    shuffled = true;
    shuffleSeed = inSeed;
}

void TestDriver::ClearShuffle() noexcept {
    shuffled = false;
}

class TestDriver::TraversalScope {
public:
    explicit TraversalScope(TestDriver& inDriver) : driver(inDriver) {
        if (driver.runningStream != nullptr) {
            driver.RefuseNestedTraversal();
        }
        driver.runningStream = &driver.context.TraceOut();
    }
    TraversalScope(const TraversalScope&) = delete;
    TraversalScope& operator=(const TraversalScope&) = delete;
    ~TraversalScope() { driver.runningStream = nullptr; }

private:
    TestDriver& driver;
};

void TestDriver::RefuseNestedTraversal() {
    context.SetTraceOut(*runningStream);
    throw std::logic_error("a listing or run of the tests was started while another one was in "
                           "progress");
}

void TestDriver::List(const UTF16String& inPath) {
    RefuseAfterDetachedTests();
    const TraversalScope scope(*this);
    BeginTraversal();
    WriteHeading(kInstalledTests, inPath, context.TraceOut());
    context.Specify(inPath);
    {
        SiblingShuffle shuffle(shuffleSeed);
        const SiblingShuffle::Scope shuffleScope(shuffled ? &shuffle : nullptr);
        TestLister lister(context, filter);
        rootSuite.Accept(lister);
    }
    context.TraceOut() << core::EndLine;
    context.TraceOut().flush();
    FinishTraversal();
}

void TestDriver::Run(const UTF16String& inPath) {
    RefuseAfterDetachedTests();
    const TraversalScope scope(*this);
    BeginTraversal();
    WriteHeading(kRunningTests, inPath, context.TraceOut());
    context.Specify(inPath);
    context.SetVerbose(true);
    {
        SiblingShuffle shuffle(shuffleSeed);
        const SiblingShuffle::Scope shuffleScope(shuffled ? &shuffle : nullptr);
        TestRunner runner(context, filter, executor);
        rootSuite.Accept(runner);
        context.TraceOut() << core::EndLine;
        context.Summary();
        context.TraceOut().flush();
        RecordOutcome();
        FinishTraversal();
    }
}

void TestDriver::BeginTraversal() noexcept {
    if (traversalUnfinished) {
        context.Reset();
    }
    traversalUnfinished = true;
}

void TestDriver::FinishTraversal() noexcept {
    context.Reset();
    traversalUnfinished = false;
}

void TestDriver::RecordOutcome() noexcept {
    const auto failedCount = static_cast<std::int64_t>(context.FailedTests().size());
    lastRun.runCount = static_cast<std::int64_t>(context.PassedTests().size()) + failedCount;
    lastRun.failedCount = failedCount;
    lastRun.completed = true;
}

} // namespace quorunittesting
