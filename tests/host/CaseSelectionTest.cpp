// quorun's own selection: "test.cases" lists case paths one a line whatever the names hold,
// "test.case" runs exactly the cases of one such path, and TEST_TOTAL_SHARDS/TEST_SHARD_INDEX
// split every run into disjoint shards whose union is the unsharded run.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using host_files::kFailingModule;
using host_files::kManyCasesModule;
using host_files::kMathModule;
using host_files::kOddNamesModule;

// Every case path of the odd-names module, as "test.cases" writes them (UTF-8, CR LF).
const std::vector<std::string> kOddCasePaths = {
    "Odd.Add",
    "Odd.AddMore",
    "Odd.semi;colon",
    "Odd.[brackets]",
    "Odd.back\\\\slash",
    "Odd.two words",
    "Odd. edge blanks\\x20",
    "Odd.line\\x0D\\x0Abreak",
    "Odd.tab\\x09here",
    "Odd.Bel\\x07Esc\\x1BDel\\x7F",
    "Odd.Lone\\uD800!",
    "Odd.Gr\xC3\xB6\xC3\x9F"
    "e \xCF\x80 \xF0\x9F\x98\x80 <&\"'>",
    "Odd.Fails",
    "Odd.a.b.C",
    "Odd.a.b.C",
};

// Text after the last CR LF is kept but marked, so a missing line end fails the comparison:
// "a\r\nb" gives "a" and "<no line end>b". Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& inText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < inText.size()) {
        const std::size_t end = inText.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<no line end>" + inText.substr(start));
            break;
        }
        lines.push_back(inText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The paths of the "Running: " lines of a run's trace, in order.
std::vector<std::string> RanPaths(const std::string& inTrace) {
    std::vector<std::string> paths;
    const std::string marker = "Running: ";
    // The CR LF in front ties the marker to the start of a line, so the same words inside a line
    // do not count.
    for (std::size_t at = inTrace.find("\r\n" + marker); at != std::string::npos;
         at = inTrace.find("\r\n" + marker, at + 2)) {
        // Skips the CR LF and the nine characters of the marker: a match at 10 puts the path at
        // 21.
        const std::size_t start = at + 2 + marker.size();
        // The path reaches to the "Test: " line and not to the next line end, so a name with a
        // line break inside stays whole. If no such line follows, the rest of the trace is taken.
        paths.push_back(inTrace.substr(start, inTrace.find("\r\nTest: ", start) - start));
    }
    return paths;
}

// The four spaces in front matter to callers that search for this text: the line for 1 is not
// found inside a line that counts 11.
std::string RunCount(std::size_t inCount) {
    return "    " + std::to_string(inCount) + " test(s) were run.\r\n";
}

// Indexes count from 0, so the shards of a total of 3 are 0, 1 and 2.
ProcessResult Shard(const std::vector<std::string>& inArguments, int inTotal, int inIndex) {
    return ChildProcess(host_files::Quorun(inArguments))
        .Environment("TEST_TOTAL_SHARDS", std::to_string(inTotal))
        .Environment("TEST_SHARD_INDEX", std::to_string(inIndex))
        .Run();
}

TEST(CaseSelection, ListsEveryCasePathOnALineOfItsOwn) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kOddNamesModule, "test.cases"})).Run();
    // The comparison covers order and repeats too, so the two cases that share the path Odd.a.b.C
    // must both be listed. The line break inside a name arrives as \x0D\x0A and cannot split its
    // line.
    EXPECT_EQ(SplitLines(result.out), kOddCasePaths);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
}

TEST(CaseSelection, ListsOnlyWhatThePathSelectsAndIsNotSharded) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "test.cases math.int"}))
            .Environment("TEST_TOTAL_SHARDS", "2")
            .Environment("TEST_SHARD_INDEX", "1")
            .Run();
    // The path matches without regard to letter case and may end inside a name. Both cases appear
    // although the settings ask for the second of two shards, which would hold back part of a
    // sharded list.
    EXPECT_EQ(result.out, "Math.Integers.Gcd\r\nMath.Integers.Power\r\n");
    EXPECT_EQ(result.ExitCode(), 0);
}

// Binary mode keeps each CR LF as written. A file that cannot be opened reads as empty text.
std::string FileText(const std::string& inPath) {
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// With --cases-file the case paths go to the file, where nothing a module prints can join them:
// the first listing of a session replaces the file's text, later ones add to it.
TEST(CaseSelection, ListsToTheCasesFileApartFromWhatModulesPrint) {
    // The file starts with a path that no module has, so text left from before the session would
    // show up in the comparison.
    const std::string file = host_files::kScratchFolder + "/listed.cases";
    {
        std::ofstream stale(file, std::ios::binary);
        stale << "Stale.Case\r\n";
    }
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "--cases-file", file,
                                         "test.cases Math.Integers", "test.cases Math.Integers.G"}))
            .Run();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
    // The first command lists Gcd and Power, the second, with the prefix "G", adds Gcd again.
    // Three lines therefore prove both the replacing and the adding.
    EXPECT_EQ(FileText(file), "Math.Integers.Gcd\r\nMath.Integers.Power\r\nMath.Integers.Gcd\r\n");
    // A new process is a new session, so its listing must replace those three lines. It also
    // covers the spelling of the option with an equals sign.
    EXPECT_EQ(ChildProcess(host_files::Quorun(
                               {"--module", kOddNamesModule, "--cases-file=" + file, "test.cases"}))
                  .Run()
                  .ExitCode(),
              0);
    std::string expected;
    for (const std::string& path : kOddCasePaths) {
        expected += path + "\r\n";
    }
    EXPECT_EQ(FileText(file), expected);
}

// A file that cannot hold the list is refused at once (a named pipe without a reader would
// block), and so is an option without a file or given twice.
TEST(CaseSelection, RefusesACasesFileItCannotWrite) {
    const std::string pipe = host_files::kScratchFolder + "/cases.fifo";
    // mkfifo fails if the name exists, so a pipe left by an interrupted run is removed first.
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The first three rows fail when the command opens its file, so the message names the command.
    // The other three fail on the command line itself and point to the help instead.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--cases-file", pipe, "test.cases"},
         "quorun: error in command 'test.cases': cannot write the case paths to '" + pipe +
             "': it is not a regular file\r\n"},
        {{"--cases-file", host_files::kScratchFolder, "test.cases"},
         "quorun: error in command 'test.cases': cannot write the case paths to '" +
             host_files::kScratchFolder + "': it is not a regular file\r\n"},
        {{"--cases-file", host_files::kScratchFolder + "/no/such/folder", "test.cases"},
         "quorun: error in command 'test.cases': cannot write the case paths to '" +
             host_files::kScratchFolder + "/no/such/folder': No such file or directory\r\n"},
        {{"test.cases", "--cases-file"},
         "quorun: --cases-file needs a FILE (try 'quorun --help')\r\n"},
        {{"--cases-file="}, "quorun: --cases-file needs a FILE (try 'quorun --help')\r\n"},
        {{"--cases-file", "a", "--cases-file=b"},
         "quorun: --cases-file may be given only once (try 'quorun --help')\r\n"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"--module", kMathModule};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult result = ChildProcess(host_files::Quorun(arguments)).Run();
        EXPECT_EQ(result.err, test.error);
        // A refused file must not make the list fall back to standard output.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.ExitCode(), 2);
    }
    unlink(pipe.c_str());
}

TEST(CaseSelection, EachListedPathRunsExactlyItsCases) {
    // Each path is passed on in the escaped form in which it was listed, so test.case has to undo
    // exactly what test.cases writes.
    for (const std::string& path : kOddCasePaths) {
        const ProcessResult result =
            ChildProcess(host_files::Quorun({"--module", kOddNamesModule, "test.case " + path}))
                .Run();
        // Two cases have the path Odd.a.b.C and nothing in it tells them apart, so both run, once
        // for each of its two entries in the list.
        const std::size_t expected = path == "Odd.a.b.C" ? 2 : 1;
        EXPECT_EQ(RanPaths(result.out).size(), expected) << path;
        // The summary has to agree with the number of cases seen in the trace.
        EXPECT_NE(result.out.find(RunCount(expected)), std::string::npos) << path;
        EXPECT_EQ(result.ExitCode(), path == "Odd.Fails" ? 1 : 0) << path;
        EXPECT_EQ(result.err, "") << path;
    }
}

// Odd.AddMore begins with Odd.Add and would run too if the path were taken as a prefix, as the
// listing above takes "math.int".
TEST(CaseSelection, RunsNothingThatOnlySharesThePrefix) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kOddNamesModule, "test.case Odd.Add"})).Run();
    EXPECT_EQ(RanPaths(result.out), std::vector<std::string>{"Odd.Add"});
    EXPECT_EQ(result.ExitCode(), 0);
}

TEST(CaseSelection, RejectsABackslashThatStartsNoEscape) {
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"Odd.back\\slash", "a backslash in a case path starts no escape (write \\\\ for a "
                            "backslash)"},
        {"Odd.Add\\x2", "a \\x or \\u escape of a case path is cut short"},
        {"Odd.Add\\uZZZZ", "a \\x or \\u escape of a case path has a character that is not a "
                           "hex digit"},
    };
    for (const auto& test : cases) {
        const ProcessResult result =
            ChildProcess(host_files::Quorun(
                             {"--module", kOddNamesModule, std::string("test.case ") + test.path}))
                .Run();
        EXPECT_EQ(result.err,
                  std::string("quorun: error in command 'test.case': ") + test.error + "\r\n");
        // The path is refused before a case runs, so there is no trace, and exit code 2 keeps this
        // apart from the 1 of a failed case.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.ExitCode(), 2);
    }
}

// Three shards over both example modules and over 10,000 cases: disjoint, their union is the
// unsharded run, and each shard's summary counts its own cases.
TEST(Sharding, ThreeShardsSplitTheRunIntoDisjointParts) {
    // The first session loads two modules, so the split has to work across the cases of both.
    const std::vector<std::vector<std::string>> sessions = {
        {"--module", kMathModule, "--module", kFailingModule, "test.run"},
        {"--module", kManyCasesModule, "test.run"},
    };
    for (const std::vector<std::string>& arguments : sessions) {
        const ProcessResult whole = ChildProcess(host_files::Quorun(arguments)).Run();
        const std::vector<std::string> unsharded = RanPaths(whole.out);
        // Without cases the comparisons below would hold for a run that did nothing.
        ASSERT_FALSE(unsharded.empty());
        // A multiset keeps repeats, so a case that ran in two shards makes the union larger than
        // the unsharded run.
        std::multiset<std::string> union_;
        for (int index = 0; index < 3; ++index) {
            const ProcessResult shard = Shard(arguments, 3, index);
            const std::vector<std::string> ran = RanPaths(shard.out);
            EXPECT_NE(shard.out.find(RunCount(ran.size())), std::string::npos);
            // Of the failing example's cases only these two pass and one skips.
            const bool failed = std::any_of(ran.begin(), ran.end(), [](const std::string& inPath) {
                // Searching backwards from position 0 can match at the start alone, which makes
                // this a prefix test. Paths from other modules therefore do not count as failing.
                return inPath.rfind("Failing.", 0) == 0 && inPath != "Failing.RightSum" &&
                       inPath != "Failing.AfterFailure" && inPath != "Failing.Skips";
            });
            // The exit code follows the shard's own cases: a shard that drew no failing case ends
            // with 0 even where the whole run fails.
            EXPECT_EQ(shard.ExitCode(), failed ? 1 : 0) << shard.err;
            // The same shard twice is the same subset.
            EXPECT_EQ(RanPaths(Shard(arguments, 3, index).out), ran);
            union_.insert(ran.begin(), ran.end());
        }
        // Both sides are sorted, so the order in which the shards took the cases plays no part.
        EXPECT_EQ(union_, std::multiset<std::string>(unsharded.begin(), unsharded.end()));
        // Shows that no path repeats in these modules. Otherwise two cases of the same path could
        // hide one that ran twice while the other was left out.
        EXPECT_EQ(std::set<std::string>(union_.begin(), union_.end()).size(), union_.size());
    }
}

TEST(Sharding, AnEmptyShardOfASelectionIsGreenAndAnEmptySelectionIsNot) {
    // The selection has too few cases to reach the last of three shards. That is a normal result
    // of splitting, so the exit code is 0.
    const ProcessResult empty = Shard({"--module", kMathModule, "test.run Primes"}, 3, 2);
    EXPECT_EQ(RanPaths(empty.out), std::vector<std::string>());
    EXPECT_EQ(empty.ExitCode(), 0);
    const ProcessResult nothing = Shard({"--module", kMathModule, "test.run Nope"}, 3, 0);
    // Here the path itself matches nothing, which a mistyped name would also cause, so sharding
    // must not turn it into a success: the exit code is 3.
    EXPECT_EQ(nothing.ExitCode(), 3);
}

TEST(Sharding, TouchesTheStatusFile) {
    const std::string statusFile = host_files::kScratchFolder + "/shard-status";
    // A file left by an earlier run would satisfy the check at the end, so it has to go first.
    unlink(statusFile.c_str());
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "test.run"}))
            .Environment("TEST_TOTAL_SHARDS", "2")
            .Environment("TEST_SHARD_INDEX", "0")
            .Environment("TEST_SHARD_STATUS_FILE", statusFile)
            .Run();
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_EQ(access(statusFile.c_str(), F_OK), 0);
}

TEST(Sharding, RefusesSettingsItCannotFollow) {
    // An index must lie below the total, so 3 of 3 is too high and a total of 0 leaves no valid
    // index. A sign makes a value no number, and 99999999999 is above the limit of 2147483647. In
    // the last two rows the empty variable counts as not set.
    const struct {
        const char* total;
        const char* index;
        const char* error;
    } cases[] = {
        {"3", "3", "TEST_SHARD_INDEX 3 is not below TEST_TOTAL_SHARDS 3"},
        {"0", "0", "TEST_SHARD_INDEX 0 is not below TEST_TOTAL_SHARDS 0"},
        {"x", "0", "TEST_TOTAL_SHARDS is not a number below 2^31: 'x'"},
        {"3", "-1", "TEST_SHARD_INDEX is not a number below 2^31: '-1'"},
        {"99999999999", "0", "TEST_TOTAL_SHARDS is not a number below 2^31: '99999999999'"},
        {"3", "", "TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX"},
        {"", "1", "TEST_SHARD_INDEX is set without TEST_TOTAL_SHARDS"},
    };
    for (const auto& test : cases) {
        const ProcessResult result =
            ChildProcess(host_files::Quorun({"--module", kMathModule, "test.run"}))
                .Environment("TEST_TOTAL_SHARDS", test.total)
                .Environment("TEST_SHARD_INDEX", test.index)
                .Run();
        EXPECT_EQ(result.err, std::string("quorun: ") + test.error + "\r\n");
        // Bad settings stop the session before its first case; running everything instead would
        // repeat the cases in each shard.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.ExitCode(), 2);
    }
}

} // namespace
