// quorun's JUnit report: the exact text for the failing example module, and for every kind of
// session (failures, errors, hostile names, shards, nothing selected, a crash or an exit under a
// running test) a file that both public JUnit schemas accept, whose counts add up.
#include "ChildProcess.h"
#include "FileText.h"
#include "GoldenFile.h"
#include "HostFiles.h"
#include "TraceMask.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using host_files::kFailingModule;
using host_files::kMathModule;

using testsupport::ReadFile;

std::string ReportPath(const std::string& inName) {
    const std::string path = host_files::kScratchFolder + "/report-" + inName + ".xml";
    unlink(path.c_str());
    return path;
}

bool Exists(const std::string& inPath) {
    struct stat status = {};
    return stat(inPath.c_str(), &status) == 0;
}

// xmllint's verdict on inReport against each public schema: empty when both accept it.
std::string SchemaErrors(const std::string& inReport) {
    std::string errors;
    for (const char* schema : {"junit-ant.xsd", "junit-10.xsd"}) {
        const std::string command = "xmllint --noout --schema '" + host_files::kJUnitSchemaFolder +
                                    "/" + schema + "' '" + inReport + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        if (status != 0) {
            errors += std::string(schema) + ": " + output;
        }
    }
    return errors;
}

// Skips the calling test, saying so, when the schemas are not where CI keeps them.
#define QUORUN_REQUIRE_SCHEMAS()                                                                   \
    if (!Exists(host_files::kJUnitSchemaFolder + "/junit-ant.xsd") ||                              \
        !Exists(host_files::kJUnitSchemaFolder + "/junit-10.xsd")) {                               \
        GTEST_SKIP() << "the public JUnit schemas are not in " << host_files::kJUnitSchemaFolder   \
                     << ": the reports are not checked against them";                              \
    }                                                                                              \
    ASSERT_EQ(std::system("xmllint --version >/dev/null 2>&1"), 0)                                 \
        << "xmllint is missing (Debian package libxml2-utils, see scripts/bootstrap)"

// The measured and machine-dependent parts replaced by fixed text, their layouts checked:
// microsecond digits on testcase, three decimals on testsuite, the slot's padding dropped.
std::string Masked(const std::string& inReport) {
    static const std::regex timestamp(R"(timestamp="\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d")");
    static const std::regex hostname(R"(hostname="[^"]+")");
    static const std::regex caseTime(R"(time="\d+\.\d{6}")");
    static const std::regex suiteTime(R"(time="\d+\.\d{3}" *>)");
    std::string text = std::regex_replace(inReport, timestamp, "timestamp=\"<timestamp>\"");
    text = std::regex_replace(text, hostname, "hostname=\"<host>\"");
    text = std::regex_replace(text, caseTime, "time=\"<time>\"");
    text = std::regex_replace(text, suiteTime, "time=\"<total>\">");
    return testsupport::MaskTrace(text);
}

std::size_t Occurrences(const std::string& inText, const std::string& inPart) {
    std::size_t count = 0;
    for (std::size_t at = inText.find(inPart); at != std::string::npos;
         at = inText.find(inPart, at + 1)) {
        ++count;
    }
    return count;
}

struct Totals {
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t skipped = 0;
};

// Checks that each testsuite's counts are those of its elements; returns the sums.
Totals CheckedTotals(const std::string& inReport) {
    static const std::regex counts(
        R"re(tests="(\d+)" failures="(\d+)" errors="(\d+)" skipped="(\d+)")re");
    Totals totals;
    for (std::size_t start = inReport.find("<testsuite "); start != std::string::npos;
         start = inReport.find("<testsuite ", start + 1)) {
        const std::string suite =
            inReport.substr(start, inReport.find("</testsuite>", start) - start);
        std::smatch match;
        EXPECT_TRUE(std::regex_search(suite, match, counts)) << suite;
        const std::size_t tests = Occurrences(suite, "<testcase ");
        const std::size_t failures = Occurrences(suite, "<failure ");
        const std::size_t errors = Occurrences(suite, "<error ");
        const std::size_t skipped = Occurrences(suite, "<skipped ");
        EXPECT_EQ(match[1].str(), std::to_string(tests)) << suite;
        EXPECT_EQ(match[2].str(), std::to_string(failures)) << suite;
        EXPECT_EQ(match[3].str(), std::to_string(errors)) << suite;
        EXPECT_EQ(match[4].str(), std::to_string(skipped)) << suite;
        totals.tests += tests;
        totals.failures += failures;
        totals.errors += errors;
        totals.skipped += skipped;
    }
    return totals;
}

// The report of a run of the failing example module, written afresh under the name inName.
std::string FailingExampleReport(const std::string& inName) {
    const std::string report = ReportPath(inName);
    const ProcessResult result = ChildProcess(host_files::Quorun({"--module", kFailingModule,
                                                                  "--junit", report, "test.run"}))
                                     .Run();
    EXPECT_EQ(result.ExitCode(), 1);
    EXPECT_EQ(result.err, "");
    return report;
}

// The golden comparison needs no schema: it runs wherever the tests do.
TEST(JUnitReport, OfTheFailingExampleModuleIsExactlyThisText) {
    const std::string report = FailingExampleReport("failing-example");
    // The report of every check's failure and of an escaping exception:
    // tests/golden/junit/failing-example.xml.
    EXPECT_TRUE(testsupport::MatchesGolden("junit/failing-example.xml", Masked(ReadFile(report))));
}

TEST(JUnitReport, OfTheFailingExampleModuleIsValid) {
    QUORUN_REQUIRE_SCHEMAS();
    EXPECT_EQ(SchemaErrors(FailingExampleReport("failing-example-valid")), "");
}

struct ReportCase {
    const char* name;
    std::vector<std::string> arguments; // the report option is added
    std::vector<std::pair<std::string, std::string>> environment;
    int exitCode;     // -1: ended by expectedSignal
    int endingSignal; // 0: exited
    Totals totals;
    std::vector<std::string> parts; // texts the report holds
};

void PrintTo(const ReportCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class JUnitReports : public testing::TestWithParam<ReportCase> {};

TEST_P(JUnitReports, AreValidAndAddUp) {
    QUORUN_REQUIRE_SCHEMAS();
    const ReportCase& test = GetParam();
    const std::string report = ReportPath(test.name);
    std::vector<std::string> arguments = test.arguments;
    bool fromEnvironment = false;
    for (const auto& setting : test.environment) {
        fromEnvironment = fromEnvironment || setting.first == "XML_OUTPUT_FILE";
    }
    if (!fromEnvironment) {
        arguments.insert(arguments.begin(), {"--junit", report});
    }
    ChildProcess child(host_files::Quorun(arguments));
    for (const auto& setting : test.environment) {
        child.Environment(setting.first,
                          setting.first == "XML_OUTPUT_FILE" ? report : setting.second);
    }
    const ProcessResult result = child.Run();
    if (test.endingSignal != 0) {
        ASSERT_TRUE(result.Signaled()) << result.err;
        EXPECT_EQ(WTERMSIG(result.waitStatus), test.endingSignal);
    } else {
        EXPECT_EQ(result.ExitCode(), test.exitCode) << result.err;
    }
    const std::string text = ReadFile(report);
    EXPECT_EQ(SchemaErrors(report), "");
    const Totals totals = CheckedTotals(text);
    EXPECT_EQ(totals.tests, test.totals.tests);
    EXPECT_EQ(totals.failures, test.totals.failures);
    EXPECT_EQ(totals.errors, test.totals.errors);
    EXPECT_EQ(totals.skipped, test.totals.skipped);
    for (const std::string& part : test.parts) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

const char kReplacement[] = "\xEF\xBF\xBD";

const ReportCase kReportCases[] = {
    {"TwoModulesTwoRuns",
     {"--module", kMathModule, "--module", kFailingModule, "test.run", "test.run Math.Integers"},
     {},
     1,
     0,
     {35, 15, 0, 1},
     {"<testsuite name=\"Failing\" package=\"Failing\" id=\"0\"",
      "<testsuite name=\"Math\" package=\"Math\" id=\"1\"",
      "<testsuite name=\"Primes\" package=\"Primes\" id=\"2\"",
      "<testsuite name=\"Statistics\" package=\"Statistics\" id=\"3\"",
      "<testsuite name=\"Math\" package=\"Math\" id=\"4\"",
      "<testcase name=\"Small\" classname=\"Primes\"",
      "<testcase name=\"Gcd\" classname=\"Math.Integers\""}},
    {"HostileNames",
     {"--module", host_files::kOddNamesModule, "test.run"},
     {},
     1,
     0,
     {15, 1, 0},
     {"name=\"semi;colon\"", "name=\"back\\slash\"", "name=\" edge blanks \"",
      "name=\"line&#13;&#10;break\"", "name=\"tab&#9;here\"",
      std::string("name=\"Bel") + kReplacement + "Esc" + kReplacement + "Del\x7F\"",
      std::string("name=\"Lone") + kReplacement + "!\"",
      "name=\"Gr\xC3\xB6\xC3\x9F"
      "e \xCF\x80 \xF0\x9F\x98\x80 &lt;&amp;&quot;&apos;&gt;\"",
      "<testcase name=\"C\" classname=\"Odd.a.b\""}},
    {"TestErrorStopsTheRun",
     {"--module", host_files::kErroringModule, "test.run"},
     {},
     1,
     0,
     {2, 0, 1},
     {"<error type=\"TestError\" message=\"class TestError!\">class TestError!</error>"}},
    {"UnknownException",
     {"--module", host_files::kUnknownExceptionModule, "test.run"},
     {},
     1,
     0,
     {1, 0, 1},
     {"<error type=\"UnknownException\" message=\"Unknown Error!\">Unknown Error!</error>"}},
    // A case that passes on a later try is that try's testcase; the failed tries are told in the
    // testsuite's output, and a case that fails every try is its last one.
    {"RetriedCases",
     {"--module", host_files::kFlakyModule, "--retry", "2", "test.run Flaky"},
     {},
     1,
     0,
     {5, 1, 0},
     {"    <testcase name=\"SecondPasses\" classname=\"Flaky\" time=\"",
      "    <testcase name=\"ThirdPasses\" classname=\"Flaky\" time=\"",
      "    <system-out>root.Flaky.SecondPasses try 1 of 3: secondPassesTries % 2 == 0; file: "
      "tests/host/modules/FlakyModule.cpp; line: 28; function: SecondPasses\nroot.Flaky."
      "AlwaysFails try 1 of 3: never passes; file: tests/host/modules/FlakyModule.cpp; line: 32; "
      "function: AlwaysFails\nroot.Flaky.AlwaysFails try 2 of 3: never passes; file: "
      "tests/host/modules/FlakyModule.cpp; line: 32; function: AlwaysFails\nroot.Flaky."
      "ThirdPasses try 1 of 3: thirdPassesTries &gt;= 3; file: tests/host/modules/FlakyModule.cpp; "
      "line: 38; function: ThirdPasses\nroot.Flaky.ThirdPasses try 2 of 3: thirdPassesTries &gt;= "
      "3; file: tests/host/modules/FlakyModule.cpp; line: 38; function: "
      "ThirdPasses</system-out>\n    <system-err/>\n  </testsuite>\n</testsuites>\n"}},
    // Each repetition is a run of its own, with testsuites of its own.
    {"RepeatedRuns",
     {"--module", host_files::kFlakyModule, "--repeat", "3", "test.case Flaky.Passes"},
     {},
     0,
     0,
     {3, 0, 0},
     {"<testsuite name=\"Flaky\" package=\"Flaky\" id=\"2\""}},
    {"NothingSelected",
     {"--module", kMathModule, "test.run Nope"},
     {},
     3,
     0,
     {0, 0, 0},
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n</testsuites>\n"}},
    {"SegmentationFault",
     {"--module", kMathModule, "--module", host_files::kEndingModule, "test.run Math",
      "test.run End.Signal", "test.run Math"},
     {},
     -1,
     SIGSEGV,
     {12, 0, 1},
     {"<testcase name=\"Raises\" classname=\"End.Signal\" time=\"",
      "<error type=\"signal\" message=\"SIGSEGV (segmentation fault)\">SIGSEGV (segmentation "
      "fault)</error>",
      "</testsuite>\n</testsuites>\n"}},
#if !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a bad memory access ends the process without a signal.
    {"NullDereference",
     {"--module", host_files::kCrashingModule, "test.run Crash.NullDereference"},
     {},
     -1,
     SIGSEGV,
     {2, 0, 1},
     {"<testcase name=\"Crashes\" classname=\"Crash.NullDereference\" time=\""}},
    // Ended before any test ran, while the modules loaded or their tests were installed.
    {"CrashInAStaticInitialiser",
     {"--module", kMathModule, "--module", host_files::kInitialiserCrashModule, "test.run"},
     {},
     -1,
     SIGSEGV,
     {0, 0, 0},
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n</testsuites>\n"}},
    {"CrashInAFactory",
     {"--module", host_files::kFactoryCrashModule, "test.run"},
     {},
     -1,
     SIGSEGV,
     {0, 0, 0},
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n</testsuites>\n"}},
#endif
    {"AbortInAStaticInitialiser",
     {"--module", host_files::kInitialiserAbortModule, "test.run"},
     {},
     -1,
     SIGABRT,
     {0, 0, 0},
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n</testsuites>\n"}},
    {"Abort",
     {"--module", host_files::kCrashingModule, "test.run Crash.Abort"},
     {},
     -1,
     SIGABRT,
     {2, 0, 1},
     {"<error type=\"signal\" message=\"SIGABRT (aborted)\">"}},
    // A stop from outside (a CI system's timeout, a second Ctrl-C) leaves a whole report too.
    {"Terminated",
     {"--module", host_files::kMisbehavingModule, "test.run Signal.Term"},
     {},
     -1,
     SIGTERM,
     {2, 0, 1},
     {"<error type=\"signal\" message=\"SIGTERM (terminated)\">"}},
    {"SecondInterrupt",
     {"--module", host_files::kMisbehavingModule, "test.run Interrupt.Twice"},
     {},
     -1,
     SIGINT,
     {1, 0, 1},
     {"<testcase name=\"Ends\" classname=\"Interrupt.Twice\" time=\"",
      "<error type=\"signal\" message=\"SIGINT (interrupt)\">"}},
    // In an isolated run the second interrupt ends the run, not the process: the session
    // finishes the report as at any end.
    {"SecondInterruptOfAnIsolatedRun",
     {"--isolate", "--module", host_files::kInterruptModule, "test.run SecondInterrupt.Serial"},
     {},
     130,
     0,
     {1, 0, 1},
     {"<testcase name=\"Twice\" classname=\"SecondInterrupt.Serial\" time=\"",
      "<error type=\"interrupt\" message=\"the test&apos;s process was ended: the run was "
      "interrupted\">the test&apos;s process was ended: the run was interrupted</error>"}},
    {"ExitInATestBody",
     {"--module", host_files::kEndingModule, "test.run End.Exit"},
     {},
     4,
     0,
     {2, 0, 1},
     {"<testcase name=\"Exits\" classname=\"End.Exit\" time=\"",
      "<error type=\"exit\" message=\"the process exited while the test was running\">"}},
    {"Timeout",
     {"--timeout", "1", "--module", host_files::kMisbehavingModule, "test.run Hang"},
     {},
     124,
     0,
     {2, 0, 1},
     {"<testcase name=\"Forever\" classname=\"Hang\" time=\"1.",
      "<error type=\"timeout\" message=\"the test exceeded the timeout of 1 s\">"}},
    {"TimeoutWithEverySignalBlocked",
     {"--timeout", "1", "--module", host_files::kMisbehavingModule, "test.run Masked"},
     {},
     124,
     0,
     {2, 0, 1},
     {"<testcase name=\"Forever\" classname=\"Masked\" time=\"1.",
      "<error type=\"timeout\" message=\"the test exceeded the timeout of 1 s\">"}},
    // Reloading terminates the library: the report goes on with the driver that follows.
    {"AfterAModuleReload",
     {"--module", kMathModule, "module.reload", "test.run Primes"},
     {},
     0,
     0,
     {2, 0, 0},
     {"<testcase name=\"Small\" classname=\"Primes\""}},
    {"OneShardOfThree",
     {"--module", kMathModule, "test.run"},
     {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "0"}},
     0,
     0,
     {5, 0, 0},
     {"<testcase name=\"Gcd\"", "<testcase name=\"truncated\"", "<testcase name=\"bothNegative\"",
      "<testcase name=\"Mean\""}},
    // The message keeps the text's first 1000 characters, the element the whole text.
    {"LongFailureText",
     {"--module", host_files::kLongFailureModule, "test.run"},
     {},
     1,
     0,
     {1, 1, 0},
     {"<failure type=\"TestFailure\" message=\"a long text: " + std::string(987, 'x') +
      "...\">a long text: " + std::string(5000, 'x') + "; file: "}},
    {"FileFromTheEnvironment",
     {"--module", kMathModule, "test.run Primes"},
     {{"XML_OUTPUT_FILE", ""}},
     0,
     0,
     {2, 0, 0},
     {"<testcase name=\"Small\" classname=\"Primes\""}},
};

INSTANTIATE_TEST_SUITE_P(Sessions, JUnitReports, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

TEST(JUnitReport, ThatCannotBeWrittenIsAnError) {
    const std::string traceFile = host_files::kScratchFolder + "/trace-and-report.txt";
    const std::string inputFile = host_files::kScratchFolder + "/lines-and-report.txt";
    std::ofstream(inputFile, std::ios::binary | std::ios::trunc) << "test.run Primes\n";
    // A named pipe that nobody reads: opening it to write would wait for a reader.
    const std::string unreadPipe = host_files::kScratchFolder + "/report-unread-pipe";
    unlink(unreadPipe.c_str());
    ASSERT_EQ(mkfifo(unreadPipe.c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string error;
        const char* output;               // what the session still writes
        bool traceToReportFile;           // standard output goes to the report's file
        bool linesFromReportFile = false; // standard input comes from the report's file
    } cases[] = {
        // Standard output is a pipe here: a report is patched in place, so the session is
        // refused before anything runs instead of failing at its end.
        {"/dev/stdout",
         "quorun: cannot write the report '/dev/stdout': it cannot be written at any offset (a "
         "pipe or a terminal)\r\n",
         "", false},
        {unreadPipe,
         "quorun: cannot write the report '" + unreadPipe +
             "': it cannot be written at any offset (a pipe or a terminal)\r\n",
         "", false},
        // The report would overwrite the trace, and the trace the report.
        {traceFile,
         "quorun: cannot write the report '" + traceFile +
             "': it is the same file as standard output\r\n",
         "", true},
        // Cutting the file would cut the session's input.
        {inputFile,
         "quorun: cannot write the report '" + inputFile +
             "': it is the same file as standard input\r\n",
         "", false, true},
        {"/nonexistent-folder/report.xml",
         "quorun: cannot write the report '/nonexistent-folder/report.xml': No such file or "
         "directory\r\n",
         "", false},
        {"/dev/full", "quorun: cannot write the report '/dev/full': No space left on device\r\n",
         "    2 test(s) were run.\r\n", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        ChildProcess child(
            host_files::Quorun({"--module", kMathModule, "--junit", test.file, "test.run Primes"}));
        if (test.traceToReportFile) {
            child.OutputToFile(test.file);
        }
        if (test.linesFromReportFile) {
            const std::string file = test.file;
            child.Setup([file] {
                const int lines = open(file.c_str(), O_RDONLY);
                dup2(lines, STDIN_FILENO);
                close(lines);
            });
        }
        const ProcessResult result = child.Run();
        EXPECT_EQ(result.err, test.error);
        EXPECT_EQ(result.ExitCode(), 2);
        if (*test.output == '\0') {
            EXPECT_EQ(result.out, "");
        } else {
            EXPECT_NE(result.out.find(test.output), std::string::npos) << result.out;
        }
    }
}

// A file system that fills up under the report: the file ends where the bytes that reached it
// end, without a hole of zeros up to where the report would have ended. Needs a mount namespace
// for a small file system of its own (unshare -rm).
TEST(JUnitReport, OnAFullFileSystemEndsWhereWritingStopped) {
    const std::string folder = host_files::kScratchFolder + "/full-file-system";
    mkdir(folder.c_str(), 0700);
    const std::string report = folder + "/report.xml";
    // 16 pages, 15 of them filled: the report's first 64 KiB write stops after one page.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs '" + folder +
        "' || exit 77; head -c 61440 /dev/zero > '" + folder + "/filler'; '" + host_files::kQuorun +
        "' --module '" + host_files::kManyCasesModule + "' --junit '" + report +
        "' test.run > /dev/null; status=$?; cat '" + report + "'; exit $status";
    const std::string unshare = "/usr/bin/unshare";
    if (!Exists(unshare)) {
        GTEST_SKIP() << unshare << " is missing (Debian package util-linux)";
    }
    const ProcessResult result = ChildProcess({unshare, "-rm", "sh", "-c", script}).Run();
    if (result.ExitCode() == 77 || result.err.rfind("unshare: ", 0) == 0) {
        GTEST_SKIP() << "no mount namespace for a small file system: " << result.err;
    }
    EXPECT_EQ(result.ExitCode(), 2);
    EXPECT_EQ(result.err,
              "quorun: cannot write the report '" + report + "': No space left on device\r\n");
    EXPECT_EQ(result.out.size(), 4096u);
    EXPECT_EQ(result.out.find('\0'), std::string::npos);
    EXPECT_EQ(result.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n", 0),
              0u);
}

// A default SIGPIPE (the reader of standard output left) ends the process with the report
// finished, as the other signals that end a process do.
TEST(JUnitReport, IsFinishedWhenTheReaderOfStandardOutputLeaves) {
    QUORUN_REQUIRE_SCHEMAS();
    const std::string report = ReportPath("reader-left");
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "--junit", report, "test.run"}))
            .Setup([] {
                int ends[2];
                if (pipe(ends) == 0) {
                    close(ends[0]);
                    dup2(ends[1], 1);
                    close(ends[1]);
                }
                signal(SIGPIPE, SIG_DFL);
            })
            .Run();
    EXPECT_TRUE(result.Signaled() && WTERMSIG(result.waitStatus) == SIGPIPE);
    EXPECT_EQ(result.err.rfind("quorun: SIGPIPE (broken pipe)", 0), 0u) << result.err;
    EXPECT_EQ(SchemaErrors(report), "");
}

// The null device takes a report as any file would (it has no size to cut).
TEST(JUnitReport, ToTheNullDeviceIsDiscardedWithoutAnError) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun(
                         {"--module", kMathModule, "--junit", "/dev/null", "test.run Primes"}))
            .Run();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
}

} // namespace
