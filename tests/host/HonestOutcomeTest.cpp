// Every outcome of a quorun session is told honestly: lost output, an exit or a fatal signal in
// a test body, a test that never returns, unreadable input and interrupts each leave a line on
// standard error and a status that says what happened.
#include "ChildProcess.h"
#include "GoldenFile.h"
#include "HostFiles.h"
#include "TraceMask.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using host_files::kMathModule;
using host_files::kMisbehavingModule;
using host_files::Quorun;
using testsupport::JoinLines;
using testsupport::MaskTimes;

// A run of Math.Integers, its times masked: tests/golden/quorun/MathIntegersRun.txt.
const char* const kMathIntegersRun = "quorun/MathIntegersRun.txt";

::testing::AssertionResult MatchesGolden(const std::string& inName, const std::string& inTrace,
                                         int inRepeats = 1) {
    // Fixes the mask to times, the part of a trace that differs from run to run. With inRepeats
    // above 1 the trace must be the golden text that many times in a row.
    return testsupport::MatchesGolden(inName, inTrace, testsupport::GoldenMask::Times, inRepeats);
}

// The last inCount bytes of inText, or all of it when it is shorter: what a trace ends with.
std::string EndOf(const std::string& inText, std::size_t inCount) {
    // The size check comes first because the subtraction is unsigned: for "ab" and 5 it would wrap
    // to a huge position and substr would throw. "abcdef" and 2 give "ef"; a count of 0 gives an
    // empty string.
    return inText.size() <= inCount ? inText : inText.substr(inText.size() - inCount);
}

// Standard output is a small pipe set not to block, read by a relay that starts late and then
// copies to the test: a writer that does not wait for the pipe loses most of the text.
void SlowNonBlockingOutput() {
    int ends[2];
    if (pipe(ends) != 0) {
        // This runs in the forked child before quorun starts, so _exit ends just that child, and
        // the test sees 98 in place of quorun's status.
        _exit(98);
    }
    // The new process becomes the relay and the existing one goes on to become quorun, so the
    // process the test waits for is still quorun. The relay keeps the original descriptor 1, which
    // leads to the test; the test thus sees the end of the output only after the relay has
    // finished copying.
    if (fork() == 0) {
        // While the relay held a write end itself, its read would never return 0 and it would not
        // end.
        close(ends[1]);
        // With nobody reading for 300 ms, the writer has time to fill the pipe and meet a write
        // that cannot proceed.
        usleep(300 * 1000);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(ends[0], buffer, sizeof buffer)) > 0) {
            // A short write counts as failure as well. Nobody collects the relay's status, so such
            // a failure shows up as text missing from the test's output.
            if (write(1, buffer, static_cast<std::size_t>(count)) != count) {
                _exit(97);
            }
        }
        // The relay must not return from here, or it would go on to execute a second quorun.
        _exit(0);
    }
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
    // Linux lets a pipe be shrunk to one page; a short run of output is then enough to fill it.
    fcntl(1, F_SETPIPE_SZ, 4096);
    // The other flags are read first and kept. From here on a write to the full pipe fails with
    // EAGAIN instead of waiting.
    fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
}

TEST(LostOutput, NothingIsDroppedOnANonBlockingPipe) {
    // Repeating the run 200 times makes the output far larger than the 4096-byte pipe, so the
    // writer meets a full pipe again and again.
    constexpr int kRounds = 200;
    std::vector<std::string> arguments{"--module", kMathModule};
    for (int round = 0; round < kRounds; ++round) {
        arguments.push_back("test.run Math.Integers");
    }
    const ProcessResult result =
        ChildProcess(Quorun(arguments)).Setup(&SlowNonBlockingOutput).Run();
    EXPECT_EQ(result.ExitCode(), 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Compared before the text itself, so that lost output shows as two numbers. The times are
    // masked first because their digits can vary in length.
    EXPECT_EQ(MaskTimes(result.out).size(),
              kRounds * testsupport::GoldenText(kMathIntegersRun).size());
    EXPECT_TRUE(MatchesGolden(kMathIntegersRun, result.out, kRounds));
}

struct BrokenOutputCase {
    const char* name;
    // Passed to Setup, so it runs in the child after its streams are in place and changes nothing
    // in the test process.
    void (*breakOutput)();
    const char* reason;
};

// Every write to a closed descriptor fails with EBADF.
void CloseOutput() {
    close(1);
}

void FullOutput() {
    // Linux's /dev/full opens normally but fails each write with ENOSPC, which stands in for a
    // full disk.
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    close(full);
}

void PipeWithoutReader() {
    int ends[2];
    if (pipe(ends) == 0) {
        // With the only read end closed, a write raises SIGPIPE, or fails with EPIPE when that
        // signal is ignored.
        close(ends[0]);
        dup2(ends[1], 1);
        close(ends[1]);
        // An ignored signal stays ignored across execv, so quorun gets the error from its write
        // instead of being ended.
        signal(SIGPIPE, SIG_IGN);
    }
}

TEST(LostOutput, AFailedWriteToStandardOutputIsReportedOnceWithStatus2) {
    const BrokenOutputCase outputs[] = {
        {"closed", &CloseOutput, "Bad file descriptor"},
        {"full", &FullOutput, "No space left on device"},
        {"pipe without a reader, SIGPIPE ignored", &PipeWithoutReader, "Broken pipe"},
    };
    // Each session ends differently: the usage text, a listing, a run and a console command.
    // Combined with the three outputs this gives twelve sessions.
    const std::vector<std::string> sessions[] = {
        {"--help"},
        {"--module", kMathModule, "test.list"},
        {"--module", kMathModule, "test.run Math"},
        {"--module", kMathModule, "help"},
    };
    for (const BrokenOutputCase& output : outputs) {
        for (const std::vector<std::string>& session : sessions) {
            SCOPED_TRACE(std::string(output.name) + ": " + session.back());
            const ProcessResult result =
                ChildProcess(Quorun(session)).Setup(output.breakOutput).Run();
            EXPECT_EQ(result.ExitCode(), 2);
            // Comparing the whole text is what proves "once": a session that writes many lines
            // must still report the failure in a single one.
            EXPECT_EQ(result.err,
                      std::string("quorun: standard output: ") + output.reason + "\r\n");
        }
    }
}

TEST(LostOutput, ADefaultSigpipeStillEndsTheProcess) {
    const ProcessResult result = ChildProcess(Quorun({"--module", kMathModule, "test.run"}))
                                     .Setup([] {
                                         int ends[2];
                                         if (pipe(ends) == 0) {
                                             close(ends[0]);
                                             dup2(ends[1], 1);
                                             close(ends[1]);
                                         }
                                         // Needed because ChildProcess::Run ignores SIGPIPE in the
                                         // test process and the child inherits that. Without this
                                         // line the case would equal the one with the signal
                                         // ignored.
                                         signal(SIGPIPE, SIG_DFL);
                                     })
                                     .Run();
    // WTERMSIG means something only for a process that a signal ended, so Signaled is checked
    // first.
    EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == SIGPIPE);
}

// What a body writes with printf or std::cout lands after its "Running: " line, before its log,
// and survives a crash of a later test.
// A check that fails on a thread its test left running, once no test runs, is one line on
// standard error; it ends nothing.
TEST(LateFailure, IsOneLineOnStandardError) {
    // The console line after "test.run" is executed when the run is over, which is when the check
    // has to fail for this message.
    const ProcessResult result = ChildProcess(Quorun({"--module", host_files::kLateFailureModule,
                                                      "test.run", "late.release"}))
                                     .Run();
    // The run's own summary stays at no failures, since the check fails too late to be counted
    // against its test.
    EXPECT_NE(result.out.find("    0 test(s) failed."), std::string::npos) << result.out;
    // The mask replaces the file and line, so the expectation survives edits to the module's
    // source.
    EXPECT_EQ(testsupport::MaskTrace(result.err),
              "quorun: a check failed on a thread while no test was running: false: after its "
              "test; file: <file>; line: <line>; function: LeavesAThread\r\n");
    EXPECT_EQ(result.ExitCode(), 0);
}

TEST(BodyOutput, AppearsInsideItsTestAndSurvivesALaterCrash) {
    // Output goes to a file because C stdio buffers a file fully by default: printed text still in
    // the buffer would be lost in the crash, whereas a terminal would show it line by line.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "test.run Print"}))
            .OutputToFile(host_files::kScratchFolder + "/body-output.out")
            .Run();
    EXPECT_TRUE(result.Signaled());
    EXPECT_TRUE(MatchesGolden("quorun/BodyOutputSurvivesALaterCrash.txt", result.out));
}

TEST(BodyOutput, ComesBeforeTheSummary) {
    // Selects only Print.Stdio, so nothing crashes and the run reaches its summary, this time
    // through a pipe.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "test.run Print.Stdio"})).Run();
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_TRUE(MatchesGolden("quorun/BodyOutputComesBeforeTheSummary.txt", result.out));
}

TEST(AbortedRun, AnExitFromABodyIsReportedWithStatus4) {
    // The failed run comes first and alone would give status 1; expecting 4 shows that the exit
    // outranks it.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "--module", host_files::kFailingModule,
                             "test.run Failing", "test.run Exit"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 4);
    EXPECT_EQ(result.err, "quorun: the process exited while root.Exit.A2 was running\r\n");
    const std::string out = MaskTimes(result.out);
    // Only the end of the output is compared, since the failed run's text comes before it. Ending
    // at the announcement of Exit.A2 means that nothing, not even a summary, follows the exit.
    const std::string tail = JoinLines(
        {"Running: Exit.A1", "Test: root.Exit.A1", "Elapsed Time: <time>", "", "Running: Exit.A2"});
    EXPECT_EQ(EndOf(out, tail.size()), tail);
}

TEST(AbortedRun, AnExitIsReportedAfterTheModuleWasReloaded) {
    // The first console line reloads the very module whose test then exits, so the report must
    // still work for tests registered after the reload.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "module.reload " + kMisbehavingModule,
                             "test.run Exit"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 4) << result.out;
    EXPECT_EQ(result.err, "quorun: the process exited while root.Exit.A2 was running\r\n");
}

// An exit from a module's own code outside a test body (a factory while the tests are
// installed, a command of the module, a module loaded by a command, a static destructor when
// the module is unloaded at the end) ends the session as
// dishonestly as one from a body: whatever the module's status, it is reported with status 4.
TEST(AbortedRun, AnExitFromAModuleOutsideATestBodyIsReportedWithStatus4) {
    // The message depends on what the session was doing. The same exiting factory is reported as
    // an installation when its module is given by --module, but as an executing console line when
    // "module.load" brings it in.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* err;
        // What standard output must end with. An empty string makes the check pass for any output.
        const char* outEnd;
    } cases[] = {
        {"factory at start",
         {"--module", host_files::kExitingFactoryModule, "test.run"},
         "quorun: the process exited while the registered tests were being installed\r\n",
         ""},
        {"command of the module",
         {"--module", host_files::kFailingModule, "--module", host_files::kExitingModule,
          "test.run Failing", "exit.now", "test.run Failing"},
         "quorun: the process exited while a console line was executing\r\n",
         "before the exit\r\n"},
        {"factory of a module loaded by a command",
         {"--module", kMathModule, "module.load " + host_files::kExitingFactoryModule},
         "quorun: the process exited while a console line was executing\r\n",
         ""},
        {"static destructor at the end of the session",
         {"--module", host_files::kFailingModule, "--module", host_files::kExitingModule,
          "test.run Failing", "exit.atunload"},
         "quorun: the process exited while the session was ending\r\n",
         "before the exit\r\n"},
    };
    // Two rows run failing tests first, so 4 must again win over 1. In the row with "exit.now" a
    // further run follows the command; output that ends with "before the exit" shows that this run
    // never started.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const ProcessResult result = ChildProcess(Quorun(entry.arguments)).Run();
        EXPECT_EQ(result.ExitCode(), 4) << result.out;
        EXPECT_EQ(result.err, entry.err);
        const std::string outEnd = entry.outEnd;
        EXPECT_EQ(EndOf(result.out, outEnd.size()), outEnd);
    }
}

struct SignalCase {
    // The part of the suite's name after "Signal."; the test in it is called Crash.
    const char* suite;
    int signal;
    const char* name;
};

TEST(AbortedRun, AFatalSignalIsNamedWithTheRunningTestAndEndsTheProcess) {
    const SignalCase cases[] = {
        {"Segv", SIGSEGV, "SIGSEGV (segmentation fault)"},
        {"Bus", SIGBUS, "SIGBUS (bus error)"},
        {"Fpe", SIGFPE, "SIGFPE (arithmetic exception)"},
        {"Ill", SIGILL, "SIGILL (illegal instruction)"},
        {"Abort", SIGABRT, "SIGABRT (aborted)"},
        {"Term", SIGTERM, "SIGTERM (terminated)"},
        // Every other signal that ends a process by default, while nobody else handles it.
        {"Hup", SIGHUP, "SIGHUP (hangup)"},
        {"Alarm", SIGALRM, "SIGALRM (alarm clock)"},
        {"Xcpu", SIGXCPU, "SIGXCPU (CPU time limit exceeded)"},
        {"Stack", SIGSEGV, "SIGSEGV (segmentation fault)"},
    };
    for (const SignalCase& entry : cases) {
        SCOPED_TRACE(entry.suite);
        // For "Segv" this gives Signal.Segv, so the diagnostic must name root.Signal.Segv.Crash
        // and the output must end with "Running: Signal.Segv.Crash".
        const std::string suite = std::string("Signal.") + entry.suite;
        const ProcessResult result =
            ChildProcess(Quorun({"--module", kMisbehavingModule, "test.run " + suite})).Run();
        // The process has to die of the signal itself, not exit with some status after reporting
        // it, so that a parent still learns the true cause.
        EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == entry.signal)
            << result.waitStatus;
        EXPECT_EQ(result.err, "quorun: " + std::string(entry.name) + " while root." + suite +
                                  ".Crash was running\r\n");
        const std::string announcement = JoinLines({"Running: " + suite + ".Crash"});
        EXPECT_EQ(EndOf(result.out, announcement.size()), announcement);
    }
}

TEST(AbortedRun, AFatalSignalOutsideATestBodyIsNamedWithWhatTheHostWasDoing) {
    // No test is running when this command aborts, so the message names the phase of the session
    // instead of a test.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", host_files::kExitingModule, "abort.now"})).Run();
    EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == SIGABRT) << result.waitStatus;
    EXPECT_EQ(result.err, "quorun: SIGABRT (aborted) while a console line was executing\r\n");
}

// The same signals while the modules load or their tests are installed: what the CTest test of
// a module that does not load shows is this line.
TEST(AbortedRun, AFatalSignalAtStartUpIsNamedWithWhatTheHostWasDoing) {
    const struct {
        // Refers to the path constants of host_files without copying them; they outlive this
        // table.
        const std::string& module;
        int signal;
        const char* err;
    } cases[] = {
#if !defined(__SANITIZE_ADDRESS__)
        // Under the sanitizers a bad memory access ends the process without a signal.
        {host_files::kInitialiserCrashModule, SIGSEGV,
         "quorun: SIGSEGV (segmentation fault) while the modules were loading\r\n"},
        {host_files::kFactoryCrashModule, SIGSEGV,
         "quorun: SIGSEGV (segmentation fault) while the registered tests were being "
         "installed\r\n"},
#endif
        {host_files::kInitialiserAbortModule, SIGABRT,
         "quorun: SIGABRT (aborted) while the modules were loading\r\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.module);
        // A sound module is loaded first and a listing is asked for, yet the output must stay
        // empty: the signal strikes before any console line is executed.
        const ProcessResult result =
            ChildProcess(Quorun({"--module", kMathModule, "--module", entry.module, "test.cases"}))
                .Run();
        EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == entry.signal)
            << result.waitStatus;
        EXPECT_EQ(result.err, entry.err);
        EXPECT_EQ(result.out, "");
    }
}

TEST(AbortedRun, ATestRunningPastTheTimeoutEndsTheProcessWithStatus124) {
    // The default values of the last two members serve the three rows that share the Hang suite;
    // only the row with blocked signals overrides them.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // The value for QUORUN_TIMEOUT, or null to leave the variable alone and rely on the
        // option.
        const char* environment;
        std::string suite = "Hang";
        std::string golden = "quorun/TimeoutEndsTheRunAtTheHangingTest.txt";
    } cases[] = {
        {"option", {"--timeout", "1", "--module", kMisbehavingModule, "test.run Hang"}, nullptr},
        {"option with an equals sign",
         {"--timeout=1", "--module", kMisbehavingModule, "test.run Hang"},
         nullptr},
        {"environment", {"--module", kMisbehavingModule, "test.run Hang"}, "1"},
        // The limit does not depend on signals the body can block.
        {"every signal blocked",
         {"--timeout", "1", "--module", kMisbehavingModule, "test.run Masked"},
         nullptr,
         "Masked",
         "quorun/TimeoutEndsTheRunWithEverySignalBlocked.txt"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The lambda copies just this pointer, which refers to a string literal or is null.
        const char* environment = entry.environment;
        const ProcessResult result = ChildProcess(Quorun(entry.arguments))
                                         .Setup([environment] {
                                             if (environment != nullptr) {
                                                 // Set in the child before execv, so quorun inherits
                                                 // it while the environment of the test process, and
                                                 // with it the other cases, stays unchanged.
                                                 setenv("QUORUN_TIMEOUT", environment, 1);
                                             }
                                         })
                                         .Run();
        // This is an ordinary exit, unlike a fatal signal. The timeout utility uses the same
        // status.
        EXPECT_EQ(result.ExitCode(), 124);
        EXPECT_EQ(result.err, "quorun: root." + entry.suite + ".Forever exceeded 1 s\r\n");
        EXPECT_TRUE(MatchesGolden(entry.golden, result.out));
    }
}

// The messages that name the running test from a signal handler or an exit handler escape its
// control characters, as every other diagnostic does.
TEST(AbortedRun, TheRunningTestsControlCharactersAreEscaped) {
    const struct {
        const char* suite;
        // The doubled backslash stands for the visible characters \x1B in the diagnostic. A raw
        // escape byte in its place would fail the comparison.
        const char* err;
    } cases[] = {
        {"Escaped.Exit", "quorun: the process exited while root.Escaped.Exit.Esc\\x1BExits was "
                         "running\r\n"},
        {"Escaped.Signal", "quorun: SIGSEGV (segmentation fault) while "
                           "root.Escaped.Signal.Esc\\x1BCrash was running\r\n"},
        {"Escaped.Hang", "quorun: root.Escaped.Hang.Esc\\x1BHangs exceeded 1 s\r\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.suite);
        // All three cases get the limit of one second, but only the hanging test lives long enough
        // to reach it. Just standard error is compared, as the statuses are covered by the tests
        // above.
        const ProcessResult result =
            ChildProcess(Quorun({"--timeout", "1", "--module", kMisbehavingModule,
                                 std::string("test.run ") + entry.suite}))
                .Run();
        EXPECT_EQ(result.err, entry.err);
    }
}

TEST(AbortedRun, ATimeoutLetsQuickTestsPass) {
    // The golden text is the one used for runs without a limit, so a timeout that is not reached
    // must leave no trace in the output.
    const ProcessResult result =
        ChildProcess(Quorun({"--timeout", "30", "--module", kMathModule, "test.run Math.Integers"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_TRUE(MatchesGolden(kMathIntegersRun, result.out));
}

TEST(UnreadableInput, IsReportedWithStatus2) {
    const struct {
        const char* name;
        // The lambdas below capture nothing and therefore convert to this plain function pointer;
        // they run in the child through Setup.
        void (*breakInput)();
        const char* reason;
    } cases[] = {
        {"closed", [] { close(0); }, "Bad file descriptor"},
        {"a directory",
         [] {
             // A directory can be opened for reading, but read then fails with EISDIR, so the
             // error comes from the first read and not from opening.
             const int folder = open("/", O_RDONLY);
             dup2(folder, 0);
             close(folder);
         },
         "Is a directory"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // No console line is given as an argument, so quorun takes its lines from standard input
        // and meets the broken descriptor.
        const ProcessResult result =
            ChildProcess(Quorun({"--module", kMathModule})).Setup(entry.breakInput).Run();
        EXPECT_EQ(result.ExitCode(), 2);
        EXPECT_EQ(result.err, std::string("quorun: standard input: ") + entry.reason + "\r\n");
        EXPECT_EQ(result.out, "");
    }
}

TEST(UnreadableInput, LinesReadBeforeAnErrorAreExecuted) {
    // The lines end without a line break: the last one is executed all the same.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMathModule})).Input("test.run Math.Integers \t\r").Run();
    // The blanks and the carriage return at the end must not become part of the test's name: a run
    // that selected nothing would end with 3.
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_TRUE(MatchesGolden(kMathIntegersRun, result.out));
}

TEST(TrailingBlanks, AreDroppedFromPipedLines) {
    // One line ends with a carriage return and a line feed after more blanks, the other with a
    // line feed alone; both must come down to the same command.
    const ProcessResult result = ChildProcess(Quorun({"--module", kMathModule}))
                                     .Input("test.run Math.Integers \t\r\r\n"
                                            "test.run Math.Integers\t \n")
                                     .Run();
    EXPECT_EQ(result.ExitCode(), 0);
    // Two copies of the golden text show that each line ran the same test exactly once.
    EXPECT_TRUE(MatchesGolden(kMathIntegersRun, result.out, 2));
}

TEST(Interrupt, TheFirstStopsTheRunAfterTheCurrentTestWithStatus130) {
    // The listing comes after the interrupted run, and the golden text covers the whole output, so
    // it also fixes what becomes of the console lines that are left.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "test.run Interrupt.Once",
                             "test.list Interrupt.Once"}))
            .Run();
    // This is 128 + 2, the status shells report for a program ended by SIGINT, although here the
    // process exits by itself.
    EXPECT_EQ(result.ExitCode(), 130);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(MatchesGolden("quorun/InterruptStopsTheRunAfterTheCurrentTest.txt", result.out));
}

TEST(Interrupt, TheSecondEndsTheProcess) {
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "test.run Interrupt.Twice"})).Run();
    // Here the status must show a death by SIGINT, where a single interrupt gives an ordinary exit
    // with 130.
    EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == SIGINT) << result.waitStatus;
}

TEST(Interrupt, AnInterruptedRunIsWorseThanAFailedOne) {
    // The failed run before the interrupt would give 1, and another failing run is queued after
    // it; the interrupt decides the status whatever surrounds it.
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kMisbehavingModule, "--module", host_files::kFailingModule,
                             "test.run Failing", "test.run Interrupt.Once", "test.run Failing"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 130);
}

struct ModuleNameCase {
    const char* name;
    std::string folder; // the current folder of quorun
    // The argument of --module: a bare name without a slash, which dlopen by itself would look up
    // on the library search path and not in the current folder.
    std::string module;
    int status;
};

TEST(ModuleArgument, IsAFilePathNotALibraryName) {
    // Splits at the last slash: "/a/b/m.so" gives "/a/b" and "m.so". The path must contain a slash
    // for this to work.
    const std::string mathFolder = kMathModule.substr(0, kMathModule.rfind('/'));
    const std::string mathName = kMathModule.substr(kMathModule.rfind('/') + 1);
    const ModuleNameCase cases[] = {
        {"a bare name in the current folder", mathFolder, mathName, 0},
        // Both are on the library search path (and loaded) but not in the current folder.
        {"a library quorun has loaded", mathFolder, "libvaziduze.so.0.3", 2},
        {"a system library", mathFolder, "libm.so.6", 2},
    };
    for (const ModuleNameCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The setup function keeps its own copy of the folder.
        const std::string folder = entry.folder;
        const ProcessResult result =
            ChildProcess(Quorun({"--module", entry.module, "test.run Math.Integers"}))
                .Setup([folder] {
                    // Changes the folder of the child alone. It happens before execv, so quorun's
                    // own path must still be valid from the new folder.
                    if (chdir(folder.c_str()) != 0) {
                        // Differs from both expected statuses, so a failed chdir cannot pass for a
                        // result of quorun.
                        _exit(99);
                    }
                })
                .Run();
        EXPECT_EQ(result.ExitCode(), entry.status) << result.err;
        if (entry.status == 2) {
            // Checks only the start of the message, with the name as it was given; the reason
            // after the colon is left open.
            EXPECT_EQ(result.err.rfind("quorun: cannot load module '" + entry.module + "': ", 0),
                      0u)
                << result.err;
        }
    }
}

} // namespace
