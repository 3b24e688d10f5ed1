// Runs a whole host session (registration, Initialize, installation, listing, runs, Terminate,
// a second Initialize and run) once for every allocation it makes, failing that one allocation.
// Whatever fails, nothing may crash, the failure must come out of the call that allocated as
// std::bad_alloc (or, inside a test body, be reported as "Unknown Error!"), the states promised
// after each failure must hold, and in the end every block must be given back.

#include "FailingAllocator.h"
#include "GoldenFile.h"
#include "TraceText.h"
#include "Utf16.h"

#include "RegistryTable.h"
#include "TestRunner.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>
#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUORUN_WITH_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORUN_WITH_LSAN 1
#endif
#endif
#if defined(QUORUN_WITH_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace quorunittesting;
using failingallocator::Armed;
using failingallocator::Disarmed;
using testsupport::U;
using vaziduze::UTF16String;
using vaziduze::console::CommandRegistry::Execute;

// ---- The tests the scenario installs. Bodies and factories allocate, as real ones do. ----

void PassingBody(TestFunction&, TestContext&) {
    std::vector<std::string> scratch(3, std::string(40, 'x'));
    scratch.emplace_back("a little more than the small-string buffer holds");
}

void FailingBody(TestFunction&, TestContext&) {
    ThrowTestFailure("sum == 3", "math_test.cpp", 42, "Division");
}

void ErrorBody(TestFunction&, TestContext&) {
    throw TestError(U("the network is down for good"));
}

// Adds like a careful module: if AddTest throws, the suite has not taken the child and the
// unique_ptr deletes it (a suite that kept it anyway would delete it a second time).
void Add(TestSuite& inSuite, std::unique_ptr<Test> inChild) {
    inSuite.AddTest(inChild.get());
    inChild.release();
}

Test* MakeArithmetic() {
    auto suite = std::make_unique<TestSuite>("Arithmetic");
    Add(*suite, std::make_unique<TestFunction>(U("Addition"), &PassingBody));
    Add(*suite, std::make_unique<TestFunction>(U("Division"), &FailingBody));
    auto nested = std::make_unique<TestSuite>("Nested");
    Add(*nested, std::make_unique<TestFunction>(U("InnerCase"), &PassingBody));
    Add(*suite, std::move(nested));
    return suite.release();
}

Test* MakeNetwork() {
    return new TestFunction(U("NetworkError"), &ErrorBody);
}

Test* MakeTrailing() {
    return new TestFunction(U("AfterStop"), &PassingBody);
}

// Creates nothing: the entry stays uncreated, and an installation adds nothing for it.
Test* MakeNothing() {
    return nullptr;
}

// ---- Expected texts: tests/golden/reliability/allocation-*.txt, the times masked. ----

const char* const kListing = "allocation-listing.txt";
const char* const kFullRun = "allocation-full-run.txt";
const char* const kArithmeticRun = "allocation-arithmetic-run.txt";
// The listings an interrupted installation may leave: the first n installed tests.
const char* const kPartialListings[] = {
    "allocation-partial-listing-none.txt",
    "allocation-partial-listing-arithmetic.txt",
    "allocation-partial-listing-arithmetic-network.txt",
};

std::string GoldenName(const char* inName) {
    return std::string("reliability/") + inName;
}

// The expected texts by file name, read in one go on the first call: the test makes that call
// before its sweep, so that no pass allocates for them.
const std::string& Expected(const char* inName) {
    using Texts = std::map<std::string, std::string, std::less<>>;
    static const Texts texts = [] {
        Texts read;
        for (const char* name : {kListing, kFullRun, kArithmeticRun}) {
            read.emplace(name, testsupport::GoldenText(GoldenName(name)));
        }
        for (const char* name : kPartialListings) {
            read.emplace(name, testsupport::GoldenText(GoldenName(name)));
        }
        return read;
    }();
    return texts.find(inName)->second;
}

// The text as UTF-8 with every measured time replaced by "<time>" (after checking its layout).
std::string WithoutTimes(const UTF16String& inText) {
    return testsupport::MaskTimes(testsupport::Narrow(inText));
}

// How a run may show an allocation failure that the runner absorbed: a test body (or the
// recording of its pass) that ran out of memory is reported as "Unknown Error!" and ends the
// run; a failure while the stopwatch ends under the test's own exception is dropped, so that
// test's log lacks its elapsed-time line and nothing else changes.
bool IsAbsorbedByTheRunner(const std::string& inRun, const std::string& inUndisturbed) {
    if (inRun.find("\r\nUnknown Error!\r\n\r\nTest sequence terminated!\r\n\r\n"
                   "Total Test Time: <time>\r\n\r\nTest Summary:\r\n") != std::string::npos) {
        return true;
    }
    const std::string elapsed = "Elapsed Time: <time>\r\n";
    for (std::size_t at = inUndisturbed.find(elapsed); at != std::string::npos;
         at = inUndisturbed.find(elapsed, at + 1)) {
        const bool outcomeFollows = inUndisturbed.compare(at + elapsed.size(), 2, "\r\n") != 0;
        if (outcomeFollows && inRun == std::string(inUndisturbed).erase(at, elapsed.size())) {
            return true;
        }
    }
    return false;
}

// ---- The scenario. ----

enum class Kind { Register, Initialize, Install, Console, Terminate };

struct Step {
    const char* name;
    Kind kind;
    const char* text;     // Register: the name; Console: the line
    TestFactory factory;  // Register only
    const char* expected; // Console only: the golden file of the reply after an undisturbed step
};

const Step kScenario[] = {
    {"register Trailing", Kind::Register, "Trailing", &MakeTrailing, nullptr},
    {"register Arithmetic", Kind::Register, "Arithmetic", &MakeArithmetic, nullptr},
    {"register Network", Kind::Register, "Network", &MakeNetwork, nullptr},
    {"Initialize", Kind::Initialize, nullptr, nullptr, nullptr},
    {"install", Kind::Install, nullptr, nullptr, nullptr},
    {"test.list", Kind::Console, "test.list", nullptr, kListing},
    {"test.run", Kind::Console, "test.run", nullptr, kFullRun},
    {"Terminate", Kind::Terminate, nullptr, nullptr, nullptr},
    {"Initialize again", Kind::Initialize, nullptr, nullptr, nullptr},
    {"install again", Kind::Install, nullptr, nullptr, nullptr},
    {"test.run arith", Kind::Console, "  test.run arith", nullptr, kArithmeticRun},
    {"test.run again", Kind::Console, "test.run", nullptr, kFullRun},
    {"Terminate again", Kind::Terminate, nullptr, nullptr, nullptr},
};

std::vector<std::string> RegisteredCommands() {
    std::vector<std::string> names;
    for (const auto& command : vaziduze::console::CommandRegistry::ListCommands()) {
        names.push_back(testsupport::Narrow(command.name));
    }
    return names;
}

std::string ListingOfTheDriver() {
    vaziduze::oUTF16StringStream out;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    driver->List(UTF16String());
    return testsupport::Narrow(out.str());
}

// What a pass found out about its one failure.
struct PassOutcome {
    const char* failedStep = nullptr; // the step that threw std::bad_alloc
    bool handledInBody = false;       // the runner reported it as "Unknown Error!"
};

// Runs one step with the allocator armed. Returns true when it threw std::bad_alloc.
bool FailsWithBadAlloc(const std::function<void()>& inStep) {
    try {
        Armed armed;
        inStep();
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

// One pass of the scenario, in which the allocation numbered inFailAt fails (0: none). After a
// failed step the pass checks what the library promises for it, repairs what a host would
// repair (Initialize and installation are simply called again) and goes on, so every later
// step must behave exactly as in an undisturbed pass.
PassOutcome RunPass(std::uint64_t inFailAt) {
    PassOutcome outcome;
    failingallocator::BeginPass(inFailAt);
    for (const Step& step : kScenario) {
        SCOPED_TRACE(step.name);
        const bool firedBefore = failingallocator::Fired();
        bool threw = false;
        bool found = true;
        vaziduze::oUTF16StringStream reply;
        switch (step.kind) {
        case Kind::Register: {
            const UTF16String name = U(step.text);
            const std::size_t entries = RegistryTable::Get().Size();
            threw = FailsWithBadAlloc([&] { TestRegistry::RegisterTest(name, step.factory); });
            if (threw) {
                EXPECT_EQ(RegistryTable::Get().Size(), entries);
            }
            break;
        }
        case Kind::Initialize:
            threw = FailsWithBadAlloc([] { Initialize(); });
            if (threw) {
                // "test.run" is registered first; a failure leaves a prefix of the two.
                const auto commands = RegisteredCommands();
                EXPECT_TRUE(commands.empty() || commands == std::vector<std::string>{"test.run"});
                Initialize();
            }
            EXPECT_EQ(RegisteredCommands(), (std::vector<std::string>{"test.list", "test.run"}));
            break;
        case Kind::Install:
            threw = FailsWithBadAlloc([] { TestRegistry::InstallRegisteredTests(); });
            if (threw) {
                // The entries before the failing one are installed, the rest are not.
                const std::string partial = ListingOfTheDriver();
                bool isPrefix = false;
                for (const char* listing : kPartialListings) {
                    isPrefix = isPrefix || partial == Expected(listing);
                }
                EXPECT_TRUE(isPrefix) << partial;
                // A later installation goes on where this one stopped (the next listing shows
                // every test exactly once).
                TestRegistry::InstallRegisteredTests();
            }
            break;
        case Kind::Console: {
            const UTF16String line = U(step.text);
            threw = FailsWithBadAlloc([&] { found = Execute(line, reply); });
            if (threw) {
                break;
            }
            EXPECT_TRUE(found);
            const std::string text = WithoutTimes(reply.str());
            if (failingallocator::Fired() && !firedBefore) {
                // Only the runner's outcome handler may absorb the failure.
                EXPECT_TRUE(IsAbsorbedByTheRunner(text, Expected(step.expected))) << text;
                outcome.handledInBody = true;
            } else if (inFailAt == 0) {
                // The undisturbed reply is the golden file (QUORUN_UPDATE_GOLDEN=1 rewrites it).
                EXPECT_TRUE(testsupport::MatchesGolden(GoldenName(step.expected),
                                                       testsupport::Narrow(reply.str()),
                                                       testsupport::GoldenMask::Times));
            } else {
                EXPECT_EQ(testsupport::FirstDifference(Expected(step.expected), text), "");
            }
            break;
        }
        case Kind::Terminate:
            threw = FailsWithBadAlloc([] { Terminate(); });
            break;
        }
        const bool firedNow = failingallocator::Fired() && !firedBefore;
        if (threw) {
            // The exception is the injected failure, out of the call that made it.
            EXPECT_TRUE(firedNow) << "std::bad_alloc without an injected failure";
            outcome.failedStep = step.name;
        } else if (firedNow) {
            // Swallowing an allocation failure is allowed only where a test body ran.
            EXPECT_EQ(step.kind, Kind::Console);
            EXPECT_TRUE(outcome.handledInBody) << "the allocation failure was swallowed";
        }
    }
    Terminate();
    return outcome;
}

// Sweeps inPass over k = 1, 2, ... until a pass makes no failure (inPass returns where the
// failure surfaced, for messages); a warm-up pass first builds
// what lives for the whole process (the registry's entries, first-use texts). Every pass must
// give back every block. Returns the number of allocation points swept.
std::uint64_t Sweep(const std::function<const char*(std::uint64_t)>& inPass) {
    inPass(0); // builds the first-use objects
    inPass(0);
    const std::uint64_t undisturbed = failingallocator::Numbered();
    const std::int64_t baseline = failingallocator::LiveBlocks();
    std::uint64_t failAt = 1;
    for (;; ++failAt) {
        const char* where = inPass(failAt);
        const bool fired = failingallocator::Fired();
        EXPECT_EQ(failingallocator::LiveBlocks(), baseline)
            << "after failing allocation " << failAt << " (in " << where << ")";
        if (!fired || ::testing::Test::HasFailure()) {
            break;
        }
    }
    // The pass that made no failure is the undisturbed one again.
    EXPECT_EQ(failingallocator::Numbered(), undisturbed);
#if defined(QUORUN_WITH_LSAN)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    return failAt - 1;
}

TEST(AllocationFailure, EveryAllocationOfAHostSessionMayFail) {
    if (!failingallocator::IsInEffect()) {
        GTEST_SKIP() << "another global operator new is in effect (a memory checker's?)";
    }
    {
        // Strings take their blocks from operator new (no pool in between), so that their
        // allocations are swept too.
        const std::int64_t before = failingallocator::LiveBlocks();
        const UTF16String text(100, u'x');
        EXPECT_EQ(failingallocator::LiveBlocks(), before + 1);
    }
    // The test's own records live in storage made before the sweep, so that they do not count
    // as blocks left behind.
    std::vector<const char*> failedSteps;
    failedSteps.reserve(1 << 14);
    Expected(kListing); // reads the expected texts
    std::uint64_t handledInBodies = 0;
    const std::uint64_t points = Sweep([&](std::uint64_t inFailAt) {
        const PassOutcome outcome = RunPass(inFailAt);
        if (outcome.failedStep != nullptr && failedSteps.size() < failedSteps.capacity()) {
            failedSteps.push_back(outcome.failedStep);
        }
        handledInBodies += outcome.handledInBody ? 1 : 0;
        return outcome.handledInBody ? "a test body"
               : outcome.failedStep  ? outcome.failedStep
                                     : "no step";
    });
    std::printf("allocation points swept: %llu (%llu absorbed by test bodies)\n",
                static_cast<unsigned long long>(points),
                static_cast<unsigned long long>(handledInBodies));
    // Every kind of step met a failure at least once.
    for (const char* step : {"register Trailing", "Initialize", "install", "test.list", "test.run",
                             "install again", "test.run arith"}) {
        EXPECT_NE(std::find_if(failedSteps.begin(), failedSteps.end(),
                               [&](const char* inFailed) { return std::string(inFailed) == step; }),
                  failedSteps.end())
            << step;
    }
    EXPECT_GT(handledInBodies, 0u);
}

// A host that gives up after a failed installation and terminates must not lose the tests that
// the installation had already created.
TEST(AllocationFailure, AnInstallationGivenUpLosesNothing) {
    if (!failingallocator::IsInEffect()) {
        GTEST_SKIP() << "another global operator new is in effect (a memory checker's?)";
    }
    TestRegistry::RegisterTest(U("Arithmetic"), &MakeArithmetic);
    TestRegistry::RegisterTest(U("Network"), &MakeNetwork);
    const std::uint64_t points = Sweep([](std::uint64_t inFailAt) {
        failingallocator::BeginPass(inFailAt);
        Initialize();
        const bool threw = FailsWithBadAlloc([] { TestRegistry::InstallRegisteredTests(); });
        Terminate();
        return threw ? "the installation" : "no step";
    });
    std::printf("allocation points swept: %llu\n", static_cast<unsigned long long>(points));
    // A complete installation afterwards still holds every test once.
    Initialize();
    TestRegistry::InstallRegisteredTests();
    const std::string listing = ListingOfTheDriver();
    for (const char* line :
         {"\nArithmetic.Addition\r", "\nArithmetic.Nested.InnerCase\r", "\nNetworkError\r"}) {
        const std::size_t first = listing.find(line);
        EXPECT_NE(first, std::string::npos) << line;
        EXPECT_EQ(listing.find(line, first + 1), std::string::npos) << line;
    }
    Terminate();
}

// A registration that fails leaves the table exactly as it was: no entry, no block kept.
TEST(AllocationFailure, AFailedRegistrationLeavesTheTableAsItWas) {
    if (!failingallocator::IsInEffect()) {
        GTEST_SKIP() << "another global operator new is in effect (a memory checker's?)";
    }
    std::uint64_t failAt = 1;
    for (;; ++failAt) {
        const UTF16String name = U("a name longer than any small-string buffer");
        const std::size_t entries = RegistryTable::Get().Size();
        const std::int64_t blocks = failingallocator::LiveBlocks();
        failingallocator::BeginPass(failAt);
        try {
            Armed armed;
            TestRegistry::RegisterTest(name, &MakeNothing);
        } catch (const std::bad_alloc&) {
            EXPECT_EQ(RegistryTable::Get().Size(), entries);
            EXPECT_EQ(failingallocator::LiveBlocks(), blocks);
            continue;
        }
        EXPECT_FALSE(failingallocator::Fired());
        EXPECT_EQ(RegistryTable::Get().Size(), entries + 1);
        break;
    }
    EXPECT_GT(failAt, 1u);
}

// A suite whose AddTest fails has not taken the test: the caller still owns it, may delete it,
// and may add it again.
TEST(AllocationFailure, AFailedAddTestLeavesTheCallerOwningTheTest) {
    if (!failingallocator::IsInEffect()) {
        GTEST_SKIP() << "another global operator new is in effect (a memory checker's?)";
    }
    for (const bool owning : {false, true}) {
        for (const int children : {0, 1, 2, 4, 8}) {
            SCOPED_TRACE(std::string(owning ? "unique_ptr" : "raw pointer") + ", " +
                         std::to_string(children) + " children");
            TestSuite suite("Suite");
            for (int index = 0; index < children; ++index) {
                suite.AddTest(new TestFunction(U("Child"), &PassingBody));
            }
            auto test = std::make_unique<TestFunction>(U("Added"), &PassingBody);
            TestFunction* const added = test.get();
            const auto add = [&] {
                if (owning) {
                    EXPECT_TRUE(suite.AddTest(std::move(test)));
                } else {
                    suite.AddTest(test.get());
                    test.release();
                }
            };
            failingallocator::BeginPass(1);
            try {
                Armed armed;
                add();
            } catch (const std::bad_alloc&) {
                EXPECT_EQ(suite.TestCount(), static_cast<std::size_t>(children));
                EXPECT_EQ(test.get(), added);
                add();
            }
            EXPECT_EQ(suite.TestCount(), static_cast<std::size_t>(children + 1));
            EXPECT_EQ(test, nullptr);
        }
    }
}

} // namespace

namespace {

// Every allocation of one test's run fails once in turn: whatever fails, the test is recorded at
// most once (a failure while its stopwatch stops must not leave it both passed and failed).
TEST(AllocationFailure, ATestIsRecordedOnceWhateverFailsAroundIt) {
    if (!failingallocator::IsInEffect()) {
        GTEST_SKIP() << "another global operator new is in effect (a memory checker's?)";
    }
    TestSuite root("root");
    root.AddTest(new TestFunction(U("Case"), [](TestFunction&, TestContext&) {}));
    vaziduze::oUTF16StringStream out;
    for (std::uint64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        TestContext context;
        context.SetTraceOut(out);
        context.Specify(UTF16String());
        context.SetVerbose(true);
        failingallocator::BeginPass(failAt);
        try {
            Armed armed;
            TestRunner runner(context);
            root.Accept(runner);
        } catch (const std::bad_alloc&) {
        }
        EXPECT_LE(context.PassedTests().size() + context.FailedTests().size(), 1u);
        if (!failingallocator::Fired()) {
            EXPECT_EQ(context.PassedTests().size(), 1u);
            break;
        }
    }
}

} // namespace
