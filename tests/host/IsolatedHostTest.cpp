// A host of its own runs its tests isolated through the host library, with quorun as the worker
// program: the workers load what the session loaded, whatever the file holds by now.
#include "HostFiles.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/RunObserver.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/ModuleSet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorunittesting::TestDriver;
using quorunittesting::host::IsolatedRun;
using quorunittesting::host::IsolationSettings;
using quorunittesting::host::ModuleSet;

// Puts inBuilt at inTarget as a build does: a new file under the old name.
void Place(const std::string& inBuilt, const fs::path& inTarget) {
    const fs::path written = inTarget.string() + ".new";
    fs::copy_file(inBuilt, written, fs::copy_options::overwrite_existing);
    fs::rename(written, inTarget);
}

std::pair<std::int64_t, std::int64_t> RunIsolated(IsolatedRun& inRun) {
    vaziduze::oUTF16StringStream out;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    inRun.Run(vaziduze::UTF16String());
    driver->Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
    const quorunittesting::RunOutcome outcome = driver->LastRunOutcome();
    return {outcome.runCount, outcome.failedCount};
}

class IsolatedHost : public ::testing::Test {
protected:
    void SetUp() override { quorunittesting::Initialize(); }
    void TearDown() override { quorunittesting::Terminate(); }
};

TEST_F(IsolatedHost, AModuleRebuiltSinceItLoadedIsNotSeenUntilItIsReloaded) {
    const fs::path live = fs::path(QUORUN_SCRATCH_FOLDER) / "isolated-live.so";
    Place(QUORUN_LIVE_V1, live);
    ModuleSet modules;
    modules.Load(live.string());
    quorunittesting::TestRegistry::InstallRegisteredTests();
    // The passing version is loaded; the failing one is built over it.
    Place(QUORUN_LIVE_V2, live);
    IsolationSettings settings;
    settings.workerProgram = host_files::kQuorun;
    IsolatedRun run(settings, modules);
    EXPECT_EQ(RunIsolated(run), std::make_pair(std::int64_t{1}, std::int64_t{0}));

    quorunittesting::Terminate();
    modules.Reload(live.string());
    quorunittesting::Initialize();
    quorunittesting::TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(RunIsolated(run), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    quorunittesting::Terminate();
    modules.UnloadAll();
    quorunittesting::Initialize();
}

TEST_F(IsolatedHost, AWorkerThatCannotStartIsAnErrorBeforeAnyCaseRuns) {
    ModuleSet modules;
    modules.Load(QUORUN_LIVE_V1);
    quorunittesting::TestRegistry::InstallRegisteredTests();
    IsolationSettings settings;
    settings.workerProgram = "/nonexistent/worker";
    IsolatedRun run(settings, modules);
    vaziduze::oUTF16StringStream out;
    TestDriver::Instance()->Context().SetTraceOut(out);
    try {
        run.Run(vaziduze::UTF16String());
        ADD_FAILURE() << "the run went on without a worker";
    } catch (const std::runtime_error& inError) {
        EXPECT_STREQ(inError.what(), "cannot start the test worker '/nonexistent/worker': No such "
                                     "file or directory");
    }
    TestDriver::Instance()->Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
    EXPECT_TRUE(out.str().empty());
    quorunittesting::Terminate();
    modules.UnloadAll();
    quorunittesting::Initialize();
}

// Asks the run at each case's end how many workers hold cases.
class BusyProbe : public quorunittesting::RunObserver {
public:
    explicit BusyProbe(const IsolatedRun& inRun) : run(inRun) {}
    void TestCaseStarted(std::u16string_view) override {}
    void TestCaseEnded(const quorunittesting::TestCaseResult&) override {
        seen.push_back(run.BusyWorkers());
    }
    std::vector<unsigned> seen;

private:
    const IsolatedRun& run;
};

// While the run's first cases end, the other workers still run theirs; none is busy after it.
TEST_F(IsolatedHost, TellsHowManyWorkersHoldCases) {
    ModuleSet modules;
    modules.Load(host_files::kIsolationModule);
    quorunittesting::TestRegistry::InstallRegisteredTests();
    IsolationSettings settings;
    settings.workerProgram = host_files::kQuorun;
    settings.jobs = 2;
    IsolatedRun run(settings, modules);
    EXPECT_EQ(run.BusyWorkers(), 0u);
    BusyProbe probe(run);
    vaziduze::oUTF16StringStream out;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    driver->Context().SetRunObserver(&probe);
    run.Run(u"Isolation.Slow");
    driver->Context().SetRunObserver(nullptr);
    driver->Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
    // One worker was given the first two cases, the other the third and then the fourth.
    ASSERT_EQ(probe.seen.size(), 4u);
    EXPECT_EQ(probe.seen.front(), 2u) << testing::PrintToString(probe.seen);
    EXPECT_EQ(probe.seen.back(), 0u) << testing::PrintToString(probe.seen);
    EXPECT_EQ(run.BusyWorkers(), 0u);
    quorunittesting::Terminate();
    modules.UnloadAll();
    quorunittesting::Initialize();
}

} // namespace
