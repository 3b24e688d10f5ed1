// quorun's module commands: the edit, rebuild, reload, run loop of a session, a module that
// the loader keeps mapped, and a module with a console command of its own.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TerminalProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "quorun> ";
// The build supplies these module paths as macros. Version 1 has one test, which passes; the one
// test of version 2 fails, which the exit statuses below depend on.
const std::string kVersion1 = QUORUN_LIVE_V1;
const std::string kVersion2 = QUORUN_LIVE_V2;
// This build has unique symbols, so the loader keeps it mapped even after module.unload.
const std::string kUniqueVersion1 = QUORUN_LIVE_UNIQUE_V1;
const std::string kCommandModule = QUORUN_LIVE_COMMAND;

// Puts a copy of inBuilt at inTarget as a build does: written beside it, renamed over it.
void Place(const std::string& inBuilt, const std::string& inTarget) {
    // The copy goes into the target's own folder because a rename replaces a file in one step only
    // within a file system. Copying straight over inTarget would change the bytes of a file that a
    // running session may have mapped; after the rename that session still has the old file.
    const std::string written = inTarget + ".new";
    fs::copy_file(inBuilt, written, fs::copy_options::overwrite_existing);
    fs::rename(written, inTarget);
}

// Empties the folder, so nothing of an earlier run is left, and returns a path at which no file
// exists yet: call Place before starting a session on it. Each test passes a folder name of its
// own, so they don't disturb each other. The file name stays that of version 1 whichever build is
// placed there.
std::string LiveFile(const char* inFolder) {
    const fs::path folder = fs::path(host_files::kScratchFolder) / inFolder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return (folder / fs::path(kVersion1).filename()).string();
}

// One session goes through the whole loop on a single path, while Place swaps the file beneath it.
// Each step is checked against the reply to its own line, so text from an earlier step can't
// satisfy a later check.
TEST(LiveModulesSession, RunRebuildReloadRunUnloadLoad) {
    const std::string live = LiveFile("live-session");
    Place(kVersion1, live);
    TerminalProcess quorun(host_files::Quorun({"--module", live}));
    // Marks how far the transcript has been read. ReadUntil searches from here and moves it past
    // the match, so an earlier prompt is not found twice.
    std::size_t position = 0;
    // Reads up to the next prompt after inLine was typed; returns what the line wrote.
    const auto type = [&](const std::string& inLine) {
        quorun.Send(inLine + "\r");
        const std::size_t start = position;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda returning
        // a string can't do.
        EXPECT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
        return quorun.Transcript().substr(start, position - start);
    };
    // The prompt shown at the start has to be consumed first; otherwise the first type would stop
    // at it and every reply would lag one line behind.
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    std::string reply = type("test.run");
    EXPECT_NE(reply.find("Running: Live.Version1"), std::string::npos) << reply;
    EXPECT_NE(reply.find("    0 test(s) failed."), std::string::npos) << reply;

    // Edit and rebuild while the session runs.
    Place(kVersion2, live);
    // Named without a file, the command reloads the loaded module from the same path, where
    // version 2 now lies.
    reply = type("module.reload");
    EXPECT_NE(reply.find("Reloaded module '" + live + "' (1 registered test, 1 case)."),
              std::string::npos)
        << reply;
    reply = type("test.run");
    EXPECT_NE(reply.find("Running: Live.Version2"), std::string::npos) << reply;
    EXPECT_NE(reply.find("    1 test(s) failed."), std::string::npos) << reply;

    reply = type("module.unload " + live);
    EXPECT_NE(reply.find("Unloaded module '" + live + "'."), std::string::npos) << reply;
    reply = type("test.list");
    EXPECT_NE(reply.find("Installed tests:"), std::string::npos) << reply;
    // The heading alone must remain: unloading takes the module's tests out of the registry.
    EXPECT_EQ(reply.find("Live."), std::string::npos) << reply;

    reply = type("module.load " + live);
    EXPECT_NE(reply.find("Loaded module '" + live + "' (1 registered test, 1 case)."),
              std::string::npos)
        << reply;
    reply = type("test.list");
    EXPECT_NE(reply.find("Live.Version2"), std::string::npos) << reply;
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    // The failed test of version 2 makes the status 1, although the commands after it succeeded.
    EXPECT_EQ(result.ExitCode(), 1) << quorun.Transcript();
}

// A rebuild whose static initialiser throws is refused, by module.reload and by module.load,
// and the session goes on: the next rebuild loads.
TEST(LiveModulesSession, ABrokenRebuildIsRefusedAndTheSessionGoesOn) {
    const std::string live = LiveFile("broken-rebuild");
    Place(kVersion1, live);
    TerminalProcess quorun(host_files::Quorun({"--module", live}));
    std::size_t position = 0;
    const auto type = [&](const std::string& inLine) {
        quorun.Send(inLine + "\r");
        const std::size_t start = position;
        EXPECT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
        // The terminal ends each line with CR CR LF; only the text is compared.
        std::string reply = quorun.Transcript().substr(start, position - start);
        reply.erase(std::remove(reply.begin(), reply.end(), '\r'), reply.end());
        return reply;
    };
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    // Shared by both commands, whose messages differ only in the name before it. It ends in a bare
    // line feed because type strips the carriage returns.
    const std::string refusal = "cannot load module '" + live +
                                "': its initialisation threw: the initialiser failed on purpose"
                                "\n";
    Place(host_files::kThrowingInitialiserModule, live);
    std::string reply = type("module.reload");
    EXPECT_NE(reply.find("quorun: error in command 'module.reload': " + refusal), std::string::npos)
        << reply;
    reply = type("module.list");
    // A refused reload does not bring version 1 back: the old module is gone and none is loaded.
    // That is why the next attempts use module.load and not module.reload.
    EXPECT_NE(reply.find("Loaded modules:\n    none\n"), std::string::npos) << reply;
    reply = type("module.load " + live);
    EXPECT_NE(reply.find("quorun: error in command 'module.load': " + refusal), std::string::npos)
        << reply;

    Place(kVersion2, live);
    reply = type("module.load " + live);
    EXPECT_NE(reply.find("Loaded module '" + live + "' (1 registered test, 1 case)."),
              std::string::npos)
        << reply;
    reply = type("test.list");
    EXPECT_NE(reply.find("Live.Version2"), std::string::npos) << reply;
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    // No test ran here; the status 2 comes from the two refused commands, and the later successful
    // load doesn't clear it.
    EXPECT_EQ(result.ExitCode(), 2) << quorun.Transcript();
}

// The trial of a module that the loader still maps runs a private copy of the file; when its
// initialiser throws, the copy is removed all the same.
TEST(LiveModulesSession, ARefusedRebuildOfAModuleTheLoaderKeepsLeavesNoCopyBehind) {
    const std::string live = LiveFile("broken-unique-rebuild");
    Place(kUniqueVersion1, live);
    // A temporary folder for this session alone, emptied beforehand, so whatever is found in it at
    // the end was left by the session.
    const fs::path temporary = fs::path(host_files::kScratchFolder) / "broken-unique-temporary";
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    // env sets TMPDIR for the child only and then runs quorun in its place; the test's own
    // environment is untouched.
    TerminalProcess quorun(
        {"/usr/bin/env", "TMPDIR=" + temporary.string(), host_files::kQuorun, "--module", live});
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    // Unloading comes first because module.load refuses a module that is loaded already. The
    // loader still maps this one afterwards, which is the state that calls for a private copy.
    quorun.Send("module.unload " + live + "\r");
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    Place(host_files::kThrowingInitialiserModule, live);
    quorun.Send("module.load " + live + "\r");
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    EXPECT_NE(
        quorun.Transcript().find("its initialisation threw: the initialiser failed on purpose"),
        std::string::npos)
        << quorun.Transcript();
    quorun.Send("exit\r");
    EXPECT_EQ(quorun.Wait().ExitCode(), 2) << quorun.Transcript();
    // Gathers the paths instead of counting them, so a failure names what was left. The session
    // has ended by now, so this doesn't tell at which moment the copy was removed.
    std::string left;
    // The recursive walk also yields directories, so even an empty folder left behind fails the
    // test.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(temporary)) {
        left += entry.path().string() + "\n";
    }
    EXPECT_EQ(left, "");
}

// One run of quorun without a terminal. Each argument after the --module pair is one command line;
// out and err are compared whole, so any extra message fails the case.
struct ModuleSession {
    const char* name;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const ModuleSession& inSession, std::ostream* outStream) {
    *outStream << inSession.name;
}

class ModuleCommandSession : public ::testing::TestWithParam<ModuleSession> {};

TEST_P(ModuleCommandSession, WritesExactlyTheExpectedText) {
    const ModuleSession& session = GetParam();
    const ProcessResult result = ChildProcess(host_files::Quorun(session.arguments)).Run();
    // A session that crashes, for instance by running code of an unloaded module, has no exit code
    // to compare. This stops there and shows the wait status instead.
    ASSERT_TRUE(result.Exited()) << "wait status " << result.waitStatus << "\n" << result.err;
    EXPECT_EQ(result.out, session.out);
    EXPECT_EQ(result.err, session.err);
    EXPECT_EQ(result.ExitCode(), session.status);
}

// The lines of a case run in order, and a failed one doesn't stop the rest: in
// MisusedModuleCommands four lines fail and test.list still prints its listing. One failed or
// unknown command is enough for status 2. The notice that a module stays mapped also goes to
// standard error but is no failure, so that case ends with 0.
const ModuleSession kModuleSessions[] = {
    // The module's own command works, and nothing of the module runs after it is unloaded at
    // the end of the session.
    {"ACommandOfTheModuleAndTheExit",
     {"--module", kCommandModule, "live.greet world", "module.list"},
     "Hello, world!\r\nLoaded modules:\r\n    " + kCommandModule +
         " (0 registered tests, 0 cases)\r\n",
     "",
     0},
    {"ACommandOfAnUnloadedModuleIsGone",
     {"--module", kCommandModule, "module.unload " + kCommandModule, "live.greet world",
      "module.list"},
     "Unloaded module '" + kCommandModule + "'.\r\nLoaded modules:\r\n    none\r\n",
     "quorun: unknown command 'live.greet' (type 'help' for the list of commands)\r\n",
     2},
    // Unloading from inside the module's own command would return into code that is gone.
    {"UnloadFromInsideTheModulesOwnCommandIsRefused",
     {"--module", kCommandModule, "live.execute module.unload " + kCommandModule,
      "live.execute module.reload", "live.greet world"},
     "Hello, world!\r\n",
     "quorun: error in command 'live.execute': module.unload cannot run inside another command, "
     "whose code may belong to the module\r\n"
     "quorun: error in command 'live.execute': module.reload cannot run inside another command, "
     "whose code may belong to the module\r\n",
     2},
    {"AModuleTheLoaderKeepsMappedIsReported",
     {"--module", kUniqueVersion1, "module.unload " + kUniqueVersion1, "test.list"},
     "Unloaded module '" + kUniqueVersion1 + "'.\r\nInstalled tests:\r\n----------------\r\n\r\n",
     "quorun: module '" + kUniqueVersion1 +
         "' stays mapped after unloading (it has unique symbols; build it with "
         "-fno-gnu-unique); its registrations are gone, and loading it again runs a fresh "
         "copy\r\n",
     0},
    {"AModuleWhoseInitialiserThrowsIsRefused",
     {"--module", kVersion1, "module.load " + host_files::kThrowingInitialiserModule,
      "module.list"},
     "Loaded modules:\r\n    " + kVersion1 + " (1 registered test, 1 case)\r\n        Live\r\n",
     "quorun: error in command 'module.load': cannot load module '" +
         host_files::kThrowingInitialiserModule +
         "': its initialisation threw: the initialiser failed on purpose\r\n",
     2},
    {"MisusedModuleCommands",
     {"--module", kVersion1, "module.load", "module.load " + kVersion1, "module.unload nope",
      "module.reload nope", "test.list"},
     "Installed tests:\r\n----------------\r\nLive.Version1\r\n\r\n",
     "quorun: error in command 'module.load': module.load needs a module FILE\r\n"
     "quorun: error in command 'module.load': cannot load module '" +
         kVersion1 +
         "': it is loaded already\r\n"
         "quorun: error in command 'module.unload': cannot unload module 'nope': it is not "
         "loaded\r\n"
         "quorun: error in command 'module.reload': cannot reload module 'nope': it is not "
         "loaded\r\n",
     2},
};

// The names become parts of test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Sessions, ModuleCommandSession, ::testing::ValuesIn(kModuleSessions),
                         [](const ::testing::TestParamInfo<ModuleSession>& inSession) {
                             return std::string(inSession.param.name);
                         });

} // namespace
