// quorun's reports for tools beside JUnit: the JSON Lines event stream (each line accepted by
// the events' schema, whole lines after a crash), the TAP report (read by prove), the slowest
// cases and the compiler-style annotations on standard error, and the refusals of bad options.
#include "ChildProcess.h"
#include "FileText.h"
#include "HostFiles.h"
#include "TerminalProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using host_files::kFailingModule;
using host_files::kMathModule;

using testsupport::ReadFile;

// Runs quorun as a child process with chosen modules and options, then checks its report files,
// standard error and exit status. A typical test clears a file name with ScratchPath, runs the
// command to its end, and only then takes the report apart with ReadFile and Lines, after
// WithoutTimes has evened out the measured times. A schema validator and prove, both run through
// Shell, judge the same files from outside. The progress line needs a terminal, so its tests read
// the transcript of a TerminalProcess instead.
std::vector<std::string> Lines(const std::string& inText) {
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    // getline splits at LF only, so the CR of a CR LF line stays: "a\r\nb\n" gives "a\r" and "b".
    // The patterns for standard error below therefore end in \r. A final LF adds no empty line.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string ScratchPath(const std::string& inName) {
    const std::string path = host_files::kScratchFolder + "/output-" + inName;
    // A report left by an earlier run must not pass for this run's. The result is ignored because
    // the file may well not exist.
    unlink(path.c_str());
    return path;
}

// The output of a shell command and its exit status.
std::string Shell(const std::string& inCommand, int& outStatus) {
    // Standard error joins the output, so a tool that cannot start or stops with an error still
    // leaves its reason in the text the tests print.
    FILE* pipe = popen((inCommand + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // pclose gives a wait status, not a plain exit code: on Linux an exit with 1 arrives here as
    // 256. Callers may compare it with 0 only. A pipe that never opened gives -1.
    outStatus = pipe != nullptr ? pclose(pipe) : -1;
    return output;
}

// The faults the events' schema finds in the stream at inPath: empty when every line is one
// event it accepts.
std::string SchemaFaults(const std::string& inPath) {
    int status = 0;
    const std::string faults =
        Shell("python3 '" QUORUN_EVENTS_VALIDATOR "' '" QUORUN_EVENTS_SCHEMA "' '" + inPath + "'",
              status);
    // The status is appended so that a validator that fails without printing a word still gives a
    // text that is not empty, and the test fails.
    return status == 0 ? std::string() : faults + "(status " + std::to_string(status) + ")";
}

// What prove says of the TAP file at inPath.
std::string Prove(const std::string& inPath) {
    int status = 0;
    // With --exec cat, prove takes the file's own text as the output of a test. Its status is
    // dropped, since a report with a failed case makes prove fail as well; callers search the text
    // instead.
    return Shell("prove --exec cat '" + inPath + "'", status);
}

// inText with the microseconds of every event replaced by 0.
std::string WithoutTimes(const std::string& inText) {
    static const std::regex microseconds(R"("microseconds":\d+)");
    // Durations differ from run to run, so "microseconds":1234 becomes "microseconds":0 and whole
    // lines can be compared exactly.
    return std::regex_replace(inText, microseconds, "\"microseconds\":0");
}

// The three running commands become runs 0, 1 and 2 in the order given. test.cases only lists, so
// its events carry the module and no run number. Failing.WrongSum alone makes the exit status 1;
// the skipped case does not count as failed.
TEST(EventStream, DescribesEverySessionEventInOrderAndFitsTheSchema) {
    const std::string events = ScratchPath("failing.json");
    const ProcessResult result =
        ChildProcess(
            host_files::Quorun({"--module", kFailingModule, "--module", kMathModule, "--json",
                                events, "test.run Math.Integers", "test.case Failing.WrongSum",
                                "test.case Failing.Skips", "test.cases Math.I"}))
            .Run();
    ASSERT_EQ(result.ExitCode(), 1) << result.err;
    EXPECT_EQ(SchemaFaults(events), "");

    const std::vector<std::string> lines = Lines(WithoutTimes(ReadFile(events)));
    // Neighbouring literals without a comma between them form one line of the stream, so the table
    // has 18 entries, one for each event.
    const std::vector<std::string> expected = {
        R"({"event":"session-started"})",
        R"({"event":"run-started","run":0,"path":"Math.Integers"})",
        R"({"event":"case-started","run":0,"casePath":"Math.Integers.Gcd",)"
        R"("qualifiedPath":"root.Math.Integers.Gcd"})",
        R"({"event":"case-ended","run":0,"casePath":"Math.Integers.Gcd",)"
        R"("qualifiedPath":"root.Math.Integers.Gcd","outcome":"passed","microseconds":0,)"
        R"("text":""})",
        R"({"event":"case-started","run":0,"casePath":"Math.Integers.Power",)"
        R"("qualifiedPath":"root.Math.Integers.Power"})",
        R"({"event":"case-ended","run":0,"casePath":"Math.Integers.Power",)"
        R"("qualifiedPath":"root.Math.Integers.Power","outcome":"passed","microseconds":0,)"
        R"("text":""})",
        R"({"event":"run-ended","run":0,"tests":2,"failed":0,"completed":true})",
        R"({"event":"run-started","run":1,"path":"Failing.WrongSum"})",
        R"({"event":"case-started","run":1,"casePath":"Failing.WrongSum",)"
        R"("qualifiedPath":"root.Failing.WrongSum"})",
        "", // the failure, below
        R"({"event":"run-ended","run":1,"tests":1,"failed":1,"completed":true})",
        R"({"event":"run-started","run":2,"path":"Failing.Skips"})",
        R"({"event":"case-started","run":2,"casePath":"Failing.Skips",)"
        R"("qualifiedPath":"root.Failing.Skips"})",
        R"({"event":"case-ended","run":2,"casePath":"Failing.Skips",)"
        R"("qualifiedPath":"root.Failing.Skips","outcome":"skipped","microseconds":0,)"
        R"("text":"Skipped: shows what a skipped test looks like"})",
        R"({"event":"run-ended","run":2,"tests":1,"failed":0,"completed":true})",
        R"({"event":"case-listed","casePath":"Math.Integers.Gcd",)"
        R"("qualifiedPath":"root.Math.Integers.Gcd","module":")" +
            kMathModule + R"("})",
        R"({"event":"case-listed","casePath":"Math.Integers.Power",)"
        R"("qualifiedPath":"root.Math.Integers.Power","module":")" +
            kMathModule + R"("})",
        R"({"event":"session-ended","status":1})",
    };
    // This must stop the test on a mismatch: the loop and lines[9] below index both lists by the
    // same positions.
    ASSERT_EQ(lines.size(), expected.size()) << ReadFile(events);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Entry 9 is the end of Failing.WrongSum. Its text names a source path and a line number,
        // which depend on the build and the module's source, so a pattern checks it below.
        if (index != 9) {
            EXPECT_EQ(lines[index], expected[index]) << "line " << index;
        }
    }
    EXPECT_TRUE(std::regex_match(
        lines[9], std::regex(R"(\{"event":"case-ended","run":1,"casePath":"Failing.WrongSum",)"
                             R"("qualifiedPath":"root.Failing.WrongSum","outcome":"failure",)"
                             R"("microseconds":0,"text":"Sum\(2, 2\) == 5; file: [^"]+; line: )"
                             R"(\d+; function: WrongSum"\})")))
        << lines[9];
}

TEST(EventStream, EndsWithTheCrashedCaseAndTheStatusWhenASignalEndsTheProcess) {
    const std::string events = ScratchPath("crash.json");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kEndingModule, "--json", events,
                                         "test.run End.Signal"}))
            .Run();
    // Here the signal ends quorun itself, so there is no exit code to compare, and the events read
    // below had to reach the file before the process was gone.
    ASSERT_TRUE(result.Signaled()) << result.err;
    EXPECT_EQ(SchemaFaults(events), "");
    const std::vector<std::string> lines = Lines(WithoutTimes(ReadFile(events)));
    // Sizes are unsigned: with fewer than three lines, size() - 3 would wrap round to a huge
    // index.
    ASSERT_GE(lines.size(), 3u);
    // The raw string's last piece has the delimiter j because its text holds )" after "fault",
    // which would end a plain R"( literal too early.
    EXPECT_EQ(lines[lines.size() - 3],
              R"({"event":"case-ended","run":0,"casePath":"End.Signal.Raises",)"
              R"("qualifiedPath":"root.End.Signal.Raises","outcome":"signal",)"
              R"j("microseconds":0,"text":"SIGSEGV (segmentation fault)"})j");
    // The interrupted run has "completed":false and no counts of tests or failures, unlike a run
    // that reached its end.
    EXPECT_EQ(lines[lines.size() - 2], R"({"event":"run-ended","run":0,"completed":false})");
    // 139 is 128 plus 11, the number of SIGSEGV on Linux: the status a shell shows for a process
    // ended by that signal.
    EXPECT_EQ(lines.back(), R"({"event":"session-ended","status":139})");
}

TEST(EventStream, KeepsLoneSurrogatesAsTheCaseListingEscapesThem) {
    const std::string events = ScratchPath("odd.json");
    const ProcessResult result =
        ChildProcess(host_files::Quorun(
                         {"--module", host_files::kOddNamesModule, "--json", events, "test.run"}))
            .Run();
    EXPECT_EQ(SchemaFaults(events), "") << result.err;
    // The set searched for below leaves out LF (\x0a), which rightly ends each event line. Its
    // explicit length of 12 counts the characters listed.
    const std::string text = ReadFile(events);
    // Every control character of a name is escaped in the JSON text itself.
    EXPECT_EQ(
        text.find_first_of(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0d", 12)),
        std::string::npos);
}

TEST(TapReport, IsReadByProveWithEveryCaseAndThePlan) {
    const std::string tap = ScratchPath("failing.tap");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kFailingModule, "--module", kMathModule,
                                         "--tap", tap, "test.run Math.Integers",
                                         "test.case Failing.WrongSum", "test.case Failing.Skips"}))
            .Run();
    ASSERT_EQ(result.ExitCode(), 1) << result.err;
    const std::vector<std::string> lines = Lines(ReadFile(tap));
    // Ten lines: the version, four cases, the four lines of the failure's block from "---" to
    // "...", and the plan.
    ASSERT_EQ(lines.size(), 10u) << ReadFile(tap);
    EXPECT_EQ(lines[0], "TAP version 13");
    EXPECT_EQ(lines[1], "ok 1 - Math.Integers.Gcd");
    EXPECT_EQ(lines[2], "ok 2 - Math.Integers.Power");
    EXPECT_EQ(lines[3], "not ok 3 - Failing.WrongSum");
    EXPECT_EQ(lines[4], "  ---");
    EXPECT_EQ(lines[5], "  outcome: failure");
    EXPECT_TRUE(std::regex_match(
        lines[6],
        std::regex(R"(  message: "Sum\(2, 2\) == 5; file: .+; line: \d+; function: WrongSum")")))
        << lines[6];
    EXPECT_EQ(lines[7], "  ...");
    // A skipped case counts as ok with a SKIP directive. The reason stands without the "Skipped: "
    // that begins the same text in the event stream.
    EXPECT_EQ(lines[8], "ok 4 - Failing.Skips # SKIP shows what a skipped test looks like");
    EXPECT_EQ(lines[9], "1..4");
    const std::string verdict = Prove(tap);
    // The closing parenthesis is part of the search, so "Failed: 1" cannot match the start of a
    // larger count such as "Failed: 10)".
    EXPECT_NE(verdict.find("Tests: 4 Failed: 1)"), std::string::npos) << verdict;
    // prove reports parse errors when the text breaks the protocol, for instance when the plan and
    // the number of cases disagree.
    EXPECT_EQ(verdict.find("Parse errors"), std::string::npos) << verdict;
}

TEST(TapReport, EndsWithTheCrashedCaseAndThePlanWhenASignalEndsTheProcess) {
    const std::string tap = ScratchPath("crash.tap");
    ChildProcess(
        host_files::Quorun({"--module", kMathModule, "--module", host_files::kEndingModule, "--tap",
                            tap, "test.run Math.Integers", "test.run End.Signal"}))
        .Run();
    // Case numbers run on across both commands: the second run starts at 3. The crashed case still
    // gets its number, its block and a place in the plan 1..4, so the file is complete TAP
    // although the process died.
    EXPECT_EQ(ReadFile(tap), "TAP version 13\n"
                             "ok 1 - Math.Integers.Gcd\n"
                             "ok 2 - Math.Integers.Power\n"
                             "ok 3 - End.Signal.Before\n"
                             "not ok 4 - End.Signal.Raises\n"
                             "  ---\n"
                             "  outcome: signal\n"
                             "  message: \"SIGSEGV (segmentation fault)\"\n"
                             "  ...\n"
                             "1..4\n");
    const std::string verdict = Prove(tap);
    EXPECT_EQ(verdict.find("Parse errors"), std::string::npos) << verdict;
}

// A report that fills the space it may take (a file size limit stands for a full disk): the
// session ends with status 2 and names the report, which keeps only whole lines.
TEST(LineReports, KeepOnlyWholeLinesWhenTheDiskIsFull) {
    const std::string events = ScratchPath("full.jsonl");
    const std::string tap = ScratchPath("full.tap");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kManyCasesModule, "--json", events,
                                         "--tap", tap, "--repeat", "100", "test.run Many.S0.C1"}))
            .Setup([] {
                // By default SIGXFSZ ends a process that writes past its file size limit. Ignored,
                // it lets the write fail with EFBIG, the "File too large" expected below. An
                // ignored signal stays ignored across exec.
                std::signal(SIGXFSZ, SIG_IGN);
                // Soft and hard limit are both 4000 bytes. The limit holds for each file by itself
                // and not for pipes, so quorun's captured output is not cut.
                const struct rlimit limit = {4000, 4000};
                setrlimit(RLIMIT_FSIZE, &limit);
            })
            .Run();
    EXPECT_EQ(result.ExitCode(), 2);
    // Standard error is compared whole: exactly one line, which names the JSON report and not the
    // TAP one.
    EXPECT_EQ(result.err, "quorun: cannot write the report '" + events + "': File too large\r\n");
    for (const std::string& path : {events, tap}) {
        const std::string text = ReadFile(path);
        // More than 3000 of the 4000 bytes shows that the report was filled close to the limit and
        // not given up early. It also keeps back() and size() - 100 below within the text.
        ASSERT_GT(text.size(), 3000u) << path;
        EXPECT_EQ(text.back(), '\n') << path << ": " << text.substr(text.size() - 100);
    }
    EXPECT_EQ(SchemaFaults(events), "");
}

// The line of the source file at inNumber (1-based), empty past its end.
std::string SourceLine(const std::string& inFile, int inNumber) {
    const std::vector<std::string> lines = Lines(ReadFile(inFile));
    return inNumber >= 1 && static_cast<std::size_t>(inNumber) <= lines.size()
               ? lines[static_cast<std::size_t>(inNumber) - 1]
               : std::string();
}

TEST(Annotations, NameTheFileAndLineOfEachFailedCaseLikeACompiler) {
    const ProcessResult result =
        ChildProcess(
            host_files::Quorun({"--module", kFailingModule, "--module", host_files::kErroringModule,
                                "--annotate", "test.case Failing.WrongSum",
                                "test.case Failing.Ordering", "test.run Erroring"}))
            .Run();
    ASSERT_EQ(result.ExitCode(), 1);
    // The groups are the file, the line, the qualified path and the message. The \r at the end
    // matches the CR that Lines leaves in place.
    const std::regex annotation(R"(([^:]+):(\d+): error: (root\.\w+\.\w+): (.*)\r)");
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), 3u) << result.err;
    const char* expected[][2] = {{"root.Failing.WrongSum", "Sum(2, 2) == 5"},
                                 {"root.Failing.Ordering", "Sum(2, 2) < 4 (4 vs 4)"},
                                 {"root.Erroring.Stops", "class TestError!"}};
    // Only the first two lines name a place in a source file; the third has a different form and
    // is compared on its own after the loop.
    for (std::size_t index = 0; index < 2; ++index) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[index], parts, annotation)) << lines[index];
        EXPECT_EQ(parts[3], expected[index][0]);
        // The file named needs only to be a part of the configured path, so a path relative to the
        // source folder matches too.
        EXPECT_EQ(parts[4], expected[index][1]);
        // The place is where the check stands in the module's source.
        EXPECT_NE(host_files::kFailingModuleSource.find(parts[1].str()), std::string::npos);
        EXPECT_NE(
            SourceLine(host_files::kFailingModuleSource, std::stoi(parts[2])).find("Sum(2, 2)"),
            std::string::npos);
    }
    // An outcome that names no place: the module's file, line 1.
    EXPECT_EQ(lines[2],
              host_files::kErroringModule + ":1: error: root.Erroring.Stops: class TestError!\r");
    // A message over several lines: its place is still the check's, its text one line.
    const ProcessResult broken =
        ChildProcess(host_files::Quorun({"--module", host_files::kLineBreakFailureModule,
                                         "--annotate", "test.run"}))
            .Run();
    // The line break inside the message is shown as "  # ". Comparing all of standard error also
    // proves that no second line follows.
    EXPECT_EQ(broken.err, "tests/host/modules/LineBreakFailureModule.cpp:8: error: "
                          "root.Break.TwoLines: first line  # second line\r\n");
}

TEST(Durations, ListTheSlowestCasesOfEachRunAfterItsSummary) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "--durations", "2",
                                         "test.run Math.Integers", "test.run Primes"}))
            .Run();
    ASSERT_EQ(result.ExitCode(), 0) << result.err;
    const std::regex heading(R"(quorun: slowest test cases:\r)");
    const std::regex entry(R"(  \d+\.\d{6} s  root\.(Math\.Integers|Primes)\.\w+\r)");
    const std::vector<std::string> lines = Lines(result.err);
    // Two runs, each with a heading and the two entries that --durations 2 asks for, make six
    // lines.
    ASSERT_EQ(lines.size(), 6u) << result.err;
    for (std::size_t index : {0u, 3u}) {
        EXPECT_TRUE(std::regex_match(lines[index], heading)) << lines[index];
        for (std::size_t row = index + 1; row < index + 3; ++row) {
            EXPECT_TRUE(std::regex_match(lines[row], entry)) << lines[row];
        }
        // Slowest first.
        EXPECT_GE(std::stod(lines[index + 1].substr(2)), std::stod(lines[index + 2].substr(2)));
    }
}

struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only.
    const char* name;
    std::vector<std::string> options;
    // Only the text between "quorun: " and the CR LF, both of which the test adds.
    const char* message; // the whole line on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const RefusalCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

// Has no state of its own; it gives TEST_P its GetParam, and each row of kRefusals becomes one
// test.
class OutputOptionRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(OutputOptionRefusal, IsAUsageErrorAndNothingRuns) {
    std::vector<std::string> arguments = {"--module", kMathModule};
    for (const std::string& option : GetParam().options) {
        arguments.push_back(option);
    }
    // A command that would run cases if the options were accepted: the empty standard output below
    // therefore shows that quorun refused before running it.
    arguments.push_back("test.run");
    const ProcessResult result = ChildProcess(host_files::Quorun(arguments)).Run();
    EXPECT_EQ(result.ExitCode(), 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("quorun: ") + GetParam().message + "\r\n");
}

// Must stand above kRefusals, whose last row copies it: variables in one source file that are
// initialised at run time are set in the order of their definitions. That row's message spells the
// same path through a macro, since it is a plain literal, so the two must agree.
const std::string kShared = host_files::kScratchFolder + "/output-shared";

// The rows mix both spellings, "--option value" and "--option=value". Errors in the options' form
// end with the hint at --help; the two about a file that cannot be written do not.
const RefusalCase kRefusals[] = {
    {"DurationsNegative",
     {"--durations", "-1"},
     "--durations needs a whole number N (0 or more), not '-1' (try 'quorun --help')"},
    {"DurationsNotANumber",
     {"--durations=many"},
     "--durations needs a whole number N (0 or more), not 'many' (try 'quorun --help')"},
    {"DurationsTwice",
     {"--durations", "1", "--durations", "2"},
     "--durations may be given only once (try 'quorun --help')"},
    {"ColourOfUnknownMode",
     {"--color", "sometimes"},
     "--color needs auto, always or never, not 'sometimes' (try 'quorun --help')"},
    {"JsonWithoutFile", {"--json="}, "--json needs a FILE (try 'quorun --help')"},
    {"TapTwice",
     {"--tap", "a.tap", "--tap", "b.tap"},
     "--tap may be given only once (try 'quorun --help')"},
    {"JsonIntoAFolder", {"--json", "/"}, "cannot write the report '/': Is a directory"},
    {"TapAndJsonInOneFile",
     {"--json", kShared, "--tap", kShared},
     "cannot write the report '" QUORUN_SCRATCH_FOLDER
     "/output-shared': --tap names the same file as --json"},
};

INSTANTIATE_TEST_SUITE_P(BadOptions, OutputOptionRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

} // namespace

namespace {

// The progress line on a terminal: drawn in place once the run has lasted a second, with the
// cases done of the run's total and the failures so far, and cleared before the summary and at
// the end, so that nothing of it is left among the lines quorun writes.
TEST(ProgressLine, IsDrawnInPlaceOnATerminalAndClearedBeforeTheSummary) {
    TerminalProcess terminal(host_files::Quorun(
        {"--module", host_files::kSlowModule, "--brief", "test.run Slow", "exit"}));
    const ProcessResult result = terminal.Wait();
    EXPECT_EQ(result.ExitCode(), 1);
    const std::string& transcript = terminal.Transcript();
    // A drawing is a CR back to the line's start, ESC [K to erase up to its end, and then the
    // text, such as "[5/20] 1 failed, 1.2 s".
    const std::regex drawn("\r\x1b\\[K\\[(\\d+)/20\\] 1 failed, \\d+\\.\\d s");
    std::smatch line;
    ASSERT_TRUE(std::regex_search(transcript, line, drawn)) << transcript;
    // regex_search finds the first match, so this is the earliest drawing that counts the failure.
    EXPECT_GE(std::stoi(line[1]), 3);
    // Cleared before the summary, which follows on a line of its own.
    const std::size_t summary = transcript.find("Total Test Time");
    ASSERT_NE(summary, std::string::npos);
    // The last erase before the summary starts with a CR: with the CR at 500, ESC is at 501, and
    // 500 equals 501 - 1. If there were no erase at all, both searches would give npos and the
    // comparison would fail.
    EXPECT_EQ(transcript.rfind("\r\x1b[K", summary), transcript.rfind("\x1b[K", summary) - 1);
    // The last drawing lies before the last clear, so nothing was drawn between that clear and the
    // summary.
    EXPECT_LT(transcript.rfind("] 1 failed", summary), transcript.rfind("\r\x1b[K", summary));
    EXPECT_EQ(transcript.find("\x1b[K", summary), std::string::npos);
}

// A run spread over workers also shows how many of them hold cases.
TEST(ProgressLine, CountsTheBusyWorkersOfARunSpreadOverWorkers) {
    // With --jobs 1 there is one worker, so the line can only ever show "1 busy" while a case is
    // running.
    TerminalProcess terminal(host_files::Quorun(
        {"--module", host_files::kSlowModule, "--brief", "--jobs", "1", "test.run Slow", "exit"}));
    const ProcessResult result = terminal.Wait();
    EXPECT_EQ(result.ExitCode(), 1);
    const std::string& transcript = terminal.Transcript();
    EXPECT_TRUE(std::regex_search(
        transcript, std::regex("\r\x1b\\[K\\[\\d+/20\\] 1 failed, 1 busy, \\d+\\.\\d s")))
        << transcript;
}

// A line quorun writes during the run, a flaky case's, comes after the progress line is
// cleared, never behind it.
TEST(ProgressLine, IsClearedBeforeAFlakyCaseIsNamed) {
    TerminalProcess terminal(host_files::Quorun(
        {"--module", host_files::kSlowFlakyModule, "--brief", "--retry", "1", "test.run", "exit"}));
    const ProcessResult result = terminal.Wait();
    EXPECT_EQ(result.ExitCode(), 0);
    const std::string& transcript = terminal.Transcript();
    const std::string flaky = "quorun: root.SlowFlaky.SecondPasses passed on try 2 of 2 (flaky)";
    const std::size_t at = transcript.find(flaky);
    ASSERT_NE(at, std::string::npos) << transcript;
    // The line still says 0 failed before the flaky case is named, so its failed first try was not
    // counted. Finding it also guarantees that at - 4 below stays inside the text.
    ASSERT_NE(transcript.rfind("] 0 failed", at), std::string::npos) << transcript;
    // These four characters are CR, ESC, "[" and "K": the clear stands directly before the
    // message.
    EXPECT_EQ(transcript.substr(at - 4, 4), "\r\x1b[K") << transcript;
}

// Never in a file or a pipe.
TEST(ProgressLine, IsNotWrittenWhenStandardErrorIsNoTerminal) {
    const ProcessResult result =
        ChildProcess(
            host_files::Quorun({"--module", host_files::kSlowModule, "--brief", "test.run Slow"}))
            .Run();
    // Status 1 shows that the slow cases did run, among them the failing one, so the empty
    // standard error is not that of a run that never started.
    EXPECT_EQ(result.ExitCode(), 1);
    EXPECT_EQ(result.err, "");
}

} // namespace

namespace {

// In an isolated run a case whose worker a signal ended is a "signal" outcome in the event
// stream and the TAP report, and the run goes on to its end.
TEST(EventStream, NamesTheSignalThatEndedAnIsolatedCase) {
    const std::string events = ScratchPath("isolated.json");
    const std::string tap = ScratchPath("isolated.tap");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--isolate", "--module", host_files::kCrashingModule,
                                         "--json", events, "--tap", tap, "test.run Crash.Abort"}))
            .Run();
    // The signal ended only the worker; quorun itself exits normally with 1, as for any failed
    // case, and not with a signal's status.
    EXPECT_EQ(result.ExitCode(), 1) << result.err;
    EXPECT_EQ(SchemaFaults(events), "");
    const std::vector<std::string> lines = Lines(WithoutTimes(ReadFile(events)));
    ASSERT_EQ(lines.size(), 8u) << ReadFile(events);
    EXPECT_EQ(lines[5],
              R"({"event":"case-ended","run":0,"casePath":"Crash.Abort.Crashes",)"
              R"("qualifiedPath":"root.Crash.Abort.Crashes","outcome":"signal",)"
              R"j("microseconds":0,"text":"the test's process ended: SIGABRT (aborted)"})j");
    EXPECT_EQ(lines[6], R"({"event":"run-ended","run":0,"tests":2,"failed":1,"completed":true})");
    EXPECT_EQ(ReadFile(tap), "TAP version 13\n"
                             "ok 1 - Crash.Abort.BeforeCrash\n"
                             "not ok 2 - Crash.Abort.Crashes\n"
                             "  ---\n"
                             "  outcome: signal\n"
                             "  message: \"the test's process ended: SIGABRT (aborted)\"\n"
                             "  ...\n"
                             "1..2\n");
}

} // namespace

namespace {

// Under --retry each try the event stream saw start also ends there, with its own outcome; the
// run's counts go by each case's last try.
TEST(EventStream, EndsEveryTryOfARetriedCase) {
    const std::string events = ScratchPath("retried.json");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kFlakyModule, "--retry", "1",
                                         "--json", events, "test.run Flaky.SecondPasses"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 0) << result.err;
    EXPECT_EQ(SchemaFaults(events), "");
    std::vector<std::string> outcomes;
    // The delimiter r is needed because the pattern itself holds )" after the group.
    const std::regex ended(R"r("event":"case-ended".*"outcome":"(\w+)")r");
    for (const std::string& line : Lines(ReadFile(events))) {
        std::smatch parts;
        if (std::regex_search(line, parts, ended)) {
            outcomes.push_back(parts[1]);
        }
    }
    // The file's order is the order of the tries: the first fails, the second passes.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"failure", "passed"}));
    // Two tries ended, yet the run counts one test and no failure.
    EXPECT_NE(ReadFile(events).find(R"("event":"run-ended","run":0,"tests":1,"failed":0,)"),
              std::string::npos)
        << ReadFile(events);
}

} // namespace
