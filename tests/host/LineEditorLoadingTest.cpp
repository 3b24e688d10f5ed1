// The line editor's library is loaded only by a session at a terminal: the others start
// without it.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TerminalProcess.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kProbe = {"--module", host_files::kLineEditorProbeModule};

TEST(LineEditorLoading, SessionsNotAtATerminalNeverLoadIt) {
    struct Session {
        const char* name;
        std::vector<std::string> lines; // arguments after the module
        std::string input;
    };
    const Session sessions[] = {
        {"lines as arguments", {"test.run LineEditor"}, ""},
        {"lines from a pipe", {}, "test.run LineEditor\nexit\n"},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        std::vector<std::string> arguments = host_files::Quorun(kProbe);
        arguments.insert(arguments.end(), session.lines.begin(), session.lines.end());
        const ProcessResult result = ChildProcess(arguments).Input(session.input).Run();
        EXPECT_EQ(result.ExitCode(), 0) << result.out << result.err;
        EXPECT_NE(result.out.find("    0 test(s) failed.\r\n"), std::string::npos) << result.out;
    }
}

TEST(LineEditorLoading, ASessionAtATerminalLoadsIt) {
    // The probe looks into the process that runs it: the session's own, not a worker's.
    std::vector<std::string> arguments = host_files::Quorun(kProbe);
    arguments.insert(arguments.begin() + 1, "--no-isolate");
    TerminalProcess quorun(arguments);
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil("quorun> ", position)) << quorun.Transcript();
    quorun.Send("test.run LineEditor\r");
    ASSERT_TRUE(quorun.ReadUntil("the line editor is loaded", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil("quorun> ", position)) << quorun.Transcript();
    quorun.Send("exit\r");
    EXPECT_EQ(quorun.Wait().ExitCode(), 1);
}

} // namespace
