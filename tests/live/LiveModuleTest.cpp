/*
 * Puts real module files through load, reload and unload and checks after the steps what the
 * process still knows of them: the listing of installed tests, the counts of a run, the console
 * commands and the set's own records. Loading a file only registers its tests;
 * InstallRegisteredTests then builds the tree that the listing and RunAll work on. Installed tests
 * run code inside the module, so the library is terminated before that module is unloaded or
 * reloaded, and initialised again after. The registry, the tree and the commands belong to the
 * whole process, so leftovers of one test would show in the next.
 */
#include "TestDoubles.h"
#include "Utf16.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/Console.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports its sanitizers through __has_feature, GCC through the macros below. The question
// is nested because a preprocessor without __has_feature could not parse the call in a joint
// condition.
#define QUORUN_LIVE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORUN_LIVE_SANITIZED 1
#endif

using quorunittesting::TestDriver;
using quorunittesting::host::ModuleError;
using quorunittesting::host::ModuleInfo;
using quorunittesting::host::ModuleSet;
using testsupport::ListingOfInstalledTests;
using testsupport::Narrow;
using testsupport::U;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16String;
namespace fs = std::filesystem;
namespace TestRegistry = quorunittesting::TestRegistry;

namespace {

const std::string kVersion1 = QUORUN_LIVE_V1;
const std::string kVersion2 = QUORUN_LIVE_V2;
const std::string kUniqueVersion1 = QUORUN_LIVE_UNIQUE_V1;
const std::string kUniqueVersion2 = QUORUN_LIVE_UNIQUE_V2;
const std::string kCommandModule = QUORUN_LIVE_COMMAND;

// Listings are compared whole, so a test left over from another module fails the comparison just
// as a missing one does.
const char kNoTests[] = "Installed tests:\r\n----------------\r\n\r\n";
const char kVersion1Listing[] = "Installed tests:\r\n----------------\r\nLive.Version1\r\n\r\n";
const char kVersion2Listing[] = "Installed tests:\r\n----------------\r\nLive.Version2\r\n\r\n";

// A folder of the running test's own, emptied first.
fs::path ScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& unit : name) {
        // A parameterised test has slashes in both names, which would make nested folders:
        // "Modules/LiveRebuild" becomes "Modules.LiveRebuild".
        if (unit == '/') {
            unit = '.';
        }
    }
    const fs::path folder = fs::path(QUORUN_LIVE_SCRATCH) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Puts a copy of inBuilt at inTarget the way a build does: written beside it, then renamed
// over it, so that a process that has the old file mapped keeps its pages.
void Place(const std::string& inBuilt, const fs::path& inTarget) {
    // The copy lies in the target's own folder because a rename works only within one file system.
    const fs::path written = inTarget.string() + ".new";
    fs::copy_file(inBuilt, written, fs::copy_options::overwrite_existing);
    fs::rename(written, inTarget);
}

// Runs every test; returns how many ran and how many failed.
std::pair<std::int64_t, std::int64_t> RunAll() {
    oUTF16StringStream out;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    driver->Run(UTF16String());
    const quorunittesting::RunOutcome outcome = driver->LastRunOutcome();
    // Version 1 of the versioned module gives {1, 0}, version 2 gives {1, 1}, so the counts alone
    // tell which code ran.
    return {outcome.runCount, outcome.failedCount};
}

// What a host does around a change of its modules: terminate the library, change the
// modules, initialise again and install what is registered then.
void WithLibraryStopped(const std::function<void()>& inChange) {
    // Installing comes last because it takes what is registered at that moment: before the change
    // it would build tests from the old image.
    quorunittesting::Terminate();
    inChange();
    quorunittesting::Initialize();
    TestRegistry::InstallRegisteredTests();
}

// These are the names given at registration, not the paths of cases: the versioned module yields
// "Live", not "Live.Version1".
std::vector<std::string> TestsOf(const ModuleInfo& inModule) {
    std::vector<std::string> names;
    for (const UTF16String& name : inModule.tests) {
        names.push_back(Narrow(name));
    }
    return names;
}

// The resident memory of the process in bytes; 0 where it cannot be read.
long long ResidentBytes() {
#if defined(__linux__)
    // The first two fields of statm are the total and the resident size, both in pages, so the
    // first is read only to get past it. With pages of 4096 bytes, 2500 resident pages give
    // 10240000.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    if (statm >> pages >> resident) {
        return resident * sysconf(_SC_PAGESIZE);
    }
#endif
    return 0;
}

// Whether this toolchain gives the unique variant's static a unique symbol, which the loader
// never unmaps.
constexpr bool kUniqueSymbolsStayMapped =
#if defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
    true;
#else
    false;
#endif

// Windows does not let the file of a loaded module be overwritten, so there the set is expected to
// load a copy each time and leave the named file free for a rebuild.
constexpr bool kAlwaysPrivateCopy =
#if defined(_WIN32)
    true;
#else
    false;
#endif

// A sanitizer's quarantine holds freed memory on purpose; its build checks for leaks instead.
constexpr bool kResidentMemoryIsMeaningful =
#if defined(QUORUN_LIVE_SANITIZED)
    false;
#else
    true;
#endif

// TearDown also runs after tests that have called Terminate themselves, so a second Terminate in a
// row has to be harmless. A ModuleSet local to a test body is destroyed before TearDown.
class LiveModule : public ::testing::Test {
protected:
    void SetUp() override { quorunittesting::Initialize(); }
    void TearDown() override { quorunittesting::Terminate(); }
};

// The strings are held by reference, so they must outlive the parameters; the constants at the top
// of the namespace do.
struct Rebuild {
    const char* name;
    const std::string& first;
    const std::string& second;
    // Whether the first image stays mapped after it is unloaded.
    bool staysMapped;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the message
// would show the raw bytes of the struct.
void PrintTo(const Rebuild& inRebuild, std::ostream* outStream) {
    *outStream << inRebuild.name;
}

class LiveRebuild : public LiveModule, public ::testing::WithParamInterface<Rebuild> {};

TEST_P(LiveRebuild, ReloadRunsTheRebuiltFileUnloadRemovesItsTestsAndLoadBringsThemBack) {
    const Rebuild& rebuild = GetParam();
    const std::string live = (ScratchFolder() / fs::path(rebuild.first).filename()).string();
    ModuleSet modules;
    Place(rebuild.first, live);
    modules.Load(live);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(), kVersion1Listing);
    // The pair is spelled with std::int64_t because plain ints would make a pair of another type
    // than RunAll returns.
    EXPECT_EQ(RunAll(), std::make_pair(std::int64_t{1}, std::int64_t{0}));

    // Rebuilt while it is loaded.
    Place(rebuild.second, live);
    bool unmapped = false;
    WithLibraryStopped([&] { unmapped = modules.Reload(live); });
    // Reload returns whether the old image really left the process. With a unique symbol it stays
    // mapped, and the reload must still bring in the new code.
    EXPECT_EQ(unmapped, !rebuild.staysMapped);
    EXPECT_EQ(ListingOfInstalledTests(), kVersion2Listing);
    // The one failure is wanted: version 2 fails its check, so a stale image of version 1 would
    // show here as {1, 0}.
    EXPECT_EQ(RunAll(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    ASSERT_EQ(modules.Modules().size(), 1u);
    EXPECT_EQ(modules.Modules()[0].file, live);
    EXPECT_EQ(TestsOf(modules.Modules()[0]), std::vector<std::string>{"Live"});
    // While the old image is mapped, the loader can answer a request for the same path with that
    // image. The new file is therefore loaded from a copy under another name, though the module's
    // file remains the path the caller gave.
    EXPECT_EQ(modules.Modules()[0].privateCopy, rebuild.staysMapped || kAlwaysPrivateCopy);

    WithLibraryStopped([&] { modules.Unload(live); });
    EXPECT_EQ(ListingOfInstalledTests(), kNoTests);
    EXPECT_TRUE(modules.Modules().empty());

    // The file on disk has been version 2 since the second Place, so a plain load brings back
    // version 2, not the first build.
    WithLibraryStopped([&] { modules.Load(live); });
    EXPECT_EQ(ListingOfInstalledTests(), kVersion2Listing);
    EXPECT_EQ(RunAll(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
}

const Rebuild kRebuilds[] = {
    {"WithoutUniqueSymbols", kVersion1, kVersion2, false},
    {"WithUniqueSymbols", kUniqueVersion1, kUniqueVersion2, kUniqueSymbolsStayMapped},
};

INSTANTIATE_TEST_SUITE_P(Modules, LiveRebuild, ::testing::ValuesIn(kRebuilds),
                         [](const ::testing::TestParamInfo<Rebuild>& inRebuild) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(inRebuild.param.name);
                         });

TEST_F(LiveModule, AThousandCyclesLeaveNothingBehind) {
    ModuleSet modules;
    long long afterTenth = 0;
    for (int cycle = 1; cycle <= 1000; ++cycle) {
        modules.Load(kVersion1);
        TestRegistry::InstallRegisteredTests();
        ASSERT_EQ(RunAll(), std::make_pair(std::int64_t{1}, std::int64_t{0})) << cycle;
        // Written out instead of using WithLibraryStopped: a fatal assertion inside a lambda would
        // leave only the lambda, not the loop. Nothing is installed here either, since the next
        // cycle does that after its load.
        quorunittesting::Terminate();
        ASSERT_TRUE(modules.Unload(kVersion1)) << cycle;
        quorunittesting::Initialize();
        // The first cycles also pay for caches and heap growth that happen once, so the baseline
        // is taken after the tenth.
        if (cycle == 10) {
            afterTenth = ResidentBytes();
        }
    }
    const long long afterLast = ResidentBytes();
    RecordProperty("ResidentBytesAfterCycle10", std::to_string(afterTenth));
    RecordProperty("ResidentBytesAfterCycle1000", std::to_string(afterLast));
    EXPECT_EQ(ListingOfInstalledTests(), kNoTests);
    // A baseline of 0 means the memory could not be read, and the check is skipped. Otherwise a
    // tenth is allowed: from 50 MB the limit is 55 MB, about 5 KB for each of the 990 cycles
    // between.
    if (kResidentMemoryIsMeaningful && afterTenth > 0) {
        EXPECT_LE(afterLast, afterTenth + afterTenth / 10)
            << "resident bytes after the 10th cycle: " << afterTenth;
    }
}

TEST_F(LiveModule, ACommandTheModuleRegisteredGoesWithIt) {
    ModuleSet modules;
    modules.Load(kCommandModule);
    // This module registers commands but no tests, so nothing of it can be in the installed tree
    // and it may be unloaded without stopping the library.
    EXPECT_TRUE(modules.Modules()[0].tests.empty());
    oUTF16StringStream reply;
    ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(U("live.greet you"), reply));
    EXPECT_EQ(Narrow(reply.str()), "Hello, you!\r\n");

    EXPECT_TRUE(modules.Unload(kCommandModule));
    // Execute returns false for a name it does not know. Had the command stayed registered, this
    // call would run code that is no longer mapped.
    EXPECT_FALSE(vaziduze::console::CommandRegistry::Execute(U("live.greet you"), reply));
    // And again, from a set that unloads it when it goes.
    {
        ModuleSet more;
        more.Load(kCommandModule);
    }
    EXPECT_FALSE(vaziduze::console::CommandRegistry::Execute(U("live.greet you"), reply));
}

TEST_F(LiveModule, EveryFailureNamesTheFile) {
    const fs::path folder = ScratchFolder();
    const std::string missing = (folder / "missing.module").string();
    ModuleSet modules;
    modules.Load(kVersion1);
    struct Case {
        std::string file;
        std::function<void(ModuleSet&)> action;
        std::string message; // the start of what()
    };
    // For a missing file only the start is given, as the rest is the system loader's own text. The
    // name with the NUL begins with kVersion2, which is not loaded: if the name were cut at the
    // NUL, the load would succeed and be reported as a missing error.
    const std::vector<Case> cases = {
        {missing, [&](ModuleSet& inSet) { inSet.Load(missing); },
         "cannot load module '" + missing + "': "},
        {kVersion1, [](ModuleSet& inSet) { inSet.Load(kVersion1); },
         "cannot load module '" + kVersion1 + "': it is loaded already"},
        {missing, [&](ModuleSet& inSet) { inSet.Unload(missing); },
         "cannot unload module '" + missing + "': it is not loaded"},
        {missing, [&](ModuleSet& inSet) { inSet.Reload(missing); },
         "cannot reload module '" + missing + "': it is not loaded"},
        {"", [](ModuleSet& inSet) { inSet.Load(""); },
         "cannot load module '': the file name is empty"},
        // The name up to the NUL is a module that loads.
        {kVersion2 + '\0' + "more", [](ModuleSet& inSet) { inSet.Load(kVersion2 + '\0' + "more"); },
         "cannot load module '" + kVersion2 + "\\x00more': the file name holds a NUL character"},
    };
    for (const Case& failure : cases) {
        try {
            failure.action(modules);
            ADD_FAILURE() << "no error for: " << failure.message;
        } catch (const ModuleError& inError) {
            EXPECT_EQ(inError.File(), failure.file);
            EXPECT_EQ(std::string(inError.what()).substr(0, failure.message.size()),
                      failure.message);
        }
    }
    // Nothing that failed is in the set, and what was loaded still is.
    ASSERT_EQ(modules.Modules().size(), 1u);
    EXPECT_EQ(modules.Modules()[0].file, kVersion1);
}

TEST_F(LiveModule, AFileNameWithoutAFolderIsTheFileInTheCurrentFolder) {
    const fs::path folder = ScratchFolder();
    const std::string name = fs::path(kVersion1).filename().string();
    Place(kVersion1, folder / name);
    const fs::path previous = fs::current_path();
    // The system loader may search its library folders for a name without a slash, so the set has
    // to resolve it against the current folder. That folder belongs to the whole process and is
    // put back below, but only after the unload, whose "./" path depends on it as well.
    fs::current_path(folder);
    ModuleSet modules;
    modules.Load(name);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(), kVersion1Listing);
    // The same module by another spelling of its path.
    EXPECT_TRUE(modules.Contains("./" + name));
    quorunittesting::Terminate();
    modules.Unload("./" + name);
    fs::current_path(previous);
    EXPECT_TRUE(modules.Modules().empty());
}

TEST_F(LiveModule, AHostThatUnloadsInstalledTestsGetsAnErrorNotACrash) {
    ModuleSet modules;
    modules.Load(kVersion1);
    TestRegistry::InstallRegisteredTests();
    // Wrong: the library was not terminated first.
    modules.Unload(kVersion1);
    try {
        // The unload itself goes through; it is the next run that must refuse with a logic_error
        // before it reaches a test whose code is gone.
        RunAll();
        ADD_FAILURE() << "a run reached the tests of an unloaded module";
    } catch (const std::logic_error& inError) {
        EXPECT_NE(std::string(inError.what()).find("before unloading a module"), std::string::npos)
            << inError.what();
    }
    // Terminating and installing again gives a sound, empty tree.
    WithLibraryStopped([] {});
    EXPECT_EQ(ListingOfInstalledTests(), kNoTests);
}

} // namespace
