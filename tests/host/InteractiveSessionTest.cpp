// quorun at a terminal: a prompt, line editing with history, and the same commands.
#include "HostFiles.h"
#include "TerminalProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

TEST(InteractiveSession, CtrlCAtThePromptCancelsTheLineBeingTyped) {
    TerminalProcess quorun(host_files::Quorun({"--module", host_files::kMathModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run Nope");
    ASSERT_TRUE(quorun.ReadUntil("Nope", position)) << quorun.Transcript();
    quorun.Send("\x03");
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run Math.Division.exact\r");
    ASSERT_TRUE(quorun.ReadUntil("    1 test(s) were run.", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 0) << result.out;
    EXPECT_EQ(quorun.Transcript().find("Running tests (Nope"), std::string::npos)
        << quorun.Transcript();
}

// An interrupt may come while quorun is busy between two keys (echoing one) rather than waiting
// for the next: it cancels the line all the same. The interrupt follows the keys after a delay
// that sweeps that cycle, so that some land in each part of it.
TEST(InteractiveSession, CtrlCWhileKeysAreBeingHandledCancelsTheLine) {
    TerminalProcess quorun(host_files::Quorun({"--module", host_files::kMathModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        quorun.Send("test.run Nope");
        std::this_thread::sleep_for(std::chrono::microseconds(round % 50 * 20));
        quorun.Send("\x03");
        ASSERT_TRUE(quorun.ReadUntil("^C\r\n" + kPrompt, position))
            << quorun.Transcript().substr(position);
    }
    quorun.Send("test.run Math.Division.exact\r");
    ASSERT_TRUE(quorun.ReadUntil("Running tests (Math.Division.exact):", position))
        << quorun.Transcript().substr(position);
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript().substr(position);
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 0) << result.out;
    EXPECT_EQ(quorun.Transcript().find("Running tests (Nope"), std::string::npos);
}

// Typed lines are UTF-8 whatever the locale: a valid character is kept under "C", a malformed
// byte becomes U+FFFD under a UTF-8 locale.
TEST(InteractiveSession, TypedLinesAreUTF8UnderAnyLocale) {
    const struct {
        const char* locale;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"C", "Math.Div\xC3\xA9", "Running tests (Math.Div\xC3\xA9):"},
        {"C.UTF-8", "Math.Div\xFF", "Running tests (Math.Div\xEF\xBF\xBD):"},
        {"C.UTF-8", "Math.Div\xC3", "Running tests (Math.Div\xEF\xBF\xBD):"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.locale);
        setenv("LC_ALL", entry.locale, 1);
        TerminalProcess quorun(host_files::Quorun({"--module", host_files::kMathModule}));
        unsetenv("LC_ALL");
        std::size_t position = 0;
        ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
        quorun.Send(std::string("test.run ") + entry.typed + "\r");
        ASSERT_TRUE(quorun.ReadUntil(entry.shown, position)) << quorun.Transcript();
        ASSERT_TRUE(quorun.ReadUntil("    0 test(s) were run.", position)) << quorun.Transcript();
        quorun.Send("exit\r");
        EXPECT_EQ(quorun.Wait().ExitCode(), 3);
    }
}

} // namespace
