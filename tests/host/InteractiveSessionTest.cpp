// quorun at a terminal: a prompt, line editing with history, and the same commands.
#include "HostFiles.h"
#include "TerminalProcess.h"

#include <gtest/gtest.h>

namespace {

const std::string kPrompt = "quorun> ";

TEST(InteractiveSession, RunsTypedCommandsUntilExit) {
    TerminalProcess quorun(host_files::Quorun({"--module", host_files::kMathModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run Math.Division.exact\r");
    ASSERT_TRUE(quorun.ReadUntil("Running: Math.Division.exact", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil("    1 test(s) were run.", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 0) << result.out;
}

TEST(InteractiveSession, HistoryRecallsTheLastLineAndEndOfInputEndsTheSession) {
    TerminalProcess quorun(host_files::Quorun({"--module", host_files::kFailingModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run Failing.WrongSumShowsValues\r");
    ASSERT_TRUE(quorun.ReadUntil("    1 test(s) failed.", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    // The up arrow brings the line back; Enter runs it again.
    quorun.Send("\x1b[A\r");
    ASSERT_TRUE(quorun.ReadUntil("Running tests (Failing.WrongSumShowsValues):", position))
        << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    // Ctrl-D on an empty line.
    quorun.Send("\x04");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 1) << result.out;
}

} // namespace
