// A host of its own runs its tests isolated through the host library on Windows, with quorun.exe
// as the worker program: the workers load the session's private copies, whatever the module's
// file holds by now, and a worker that cannot start is an error before any case runs.
#include <quorunittesting/Module.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/ModuleSet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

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

class WindowsIsolatedHost : public ::testing::Test {
protected:
    void SetUp() override { quorunittesting::Initialize(); }
    void TearDown() override { quorunittesting::Terminate(); }
};

TEST_F(WindowsIsolatedHost, AModuleRebuiltSinceItLoadedIsNotSeenUntilItIsReloaded) {
    const fs::path live = fs::path(QUORUN_SCRATCH_FOLDER) / "isolated-live.dll";
    Place(QUORUN_LIVE_V1, live);
    ModuleSet modules;
    modules.Load(live.string());
    quorunittesting::TestRegistry::InstallRegisteredTests();
    // The passing version is loaded (from its private copy); the failing one is built over it.
    Place(QUORUN_LIVE_V2, live);
    IsolationSettings settings;
    settings.workerProgram = QUORUN_HOST_FILE;
    IsolatedRun run(settings, modules);
    EXPECT_EQ(RunIsolated(run), std::make_pair(std::int64_t{1}, std::int64_t{0}));
    settings.jobs = 2;
    IsolatedRun spread(settings, modules);
    EXPECT_EQ(RunIsolated(spread), std::make_pair(std::int64_t{1}, std::int64_t{0}));

    quorunittesting::Terminate();
    modules.Reload(live.string());
    quorunittesting::Initialize();
    quorunittesting::TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(RunIsolated(run), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    quorunittesting::Terminate();
    modules.UnloadAll();
    quorunittesting::Initialize();
}

TEST_F(WindowsIsolatedHost, AWorkerThatCannotStartIsAnErrorBeforeAnyCaseRuns) {
    ModuleSet modules;
    modules.Load(QUORUN_LIVE_V1);
    quorunittesting::TestRegistry::InstallRegisteredTests();
    IsolationSettings settings;
    settings.workerProgram = std::string(QUORUN_SCRATCH_FOLDER) + "/no-such-worker.exe";
    IsolatedRun run(settings, modules);
    vaziduze::oUTF16StringStream out;
    TestDriver::Instance()->Context().SetTraceOut(out);
    try {
        run.Run(vaziduze::UTF16String());
        ADD_FAILURE() << "the run went on without a worker";
    } catch (const std::runtime_error& inError) {
        const std::string message = inError.what();
        const std::string start = "cannot start the test worker '" + settings.workerProgram + "': ";
        EXPECT_EQ(message.rfind(start, 0), 0u) << message;
        EXPECT_NE(message.find(" (error 2)"), std::string::npos) << message;
    }
    TestDriver::Instance()->Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
    EXPECT_TRUE(out.str().empty());
    quorunittesting::Terminate();
    modules.UnloadAll();
    quorunittesting::Initialize();
}

} // namespace
