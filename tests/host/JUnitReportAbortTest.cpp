// The JUnit report finished by Abort from a signal that lands at any moment of the writer: the
// file must hold every testcase it counts and count every testcase it holds.
#include "HostFiles.h"

#include <quorunittesting/host/JUnitReport.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quorunittesting::TestCaseResult;
using quorunittesting::TestOutcomeKind;
using quorunittesting::host::JUnitReport;

// A forked child keeps writing cases into a report until a timer signal interrupts it after a
// random delay, and its handler has the report finish the file. The parent waits for the child,
// then compares each suite's counts with the elements in the file. A signal handler gets no
// argument but the signal number, so it finds the report through this global, which must be set
// before the timer is armed.
JUnitReport* gAbortedReport = nullptr;

void AbortOnAlarm(int) {
    gAbortedReport->Abort("Signal", "SIGALRM");
    // Ends the child without exit handlers, static destructors or stdio flushing, so the file
    // stays as Abort left it.
    _exit(0);
}

// Runs cases into a report at inPath, in suites of three and runs of forty, until the alarm
// set inMicroseconds from now aborts it. Never returns.
[[noreturn]] void WriteUntilAborted(const std::string& inPath, long inMicroseconds) {
    static JUnitReport* report = new JUnitReport(inPath);
    gAbortedReport = report;
    std::signal(SIGALRM, AbortOnAlarm);
    itimerval alarm{};
    // Must stay from 1 to 999999: zero would disarm the timer and the loop below would never end.
    // The interval stays zero, so the alarm comes once.
    alarm.it_value.tv_usec = inMicroseconds;
    setitimer(ITIMER_REAL, &alarm, nullptr);
    const std::u16string paths[] = {u"root.A.One", u"root.A.Two", u"root.A.Three",
                                    u"root.B.One", u"root.B.Two", u"root.Top"};
    const TestOutcomeKind kinds[] = {TestOutcomeKind::Passed, TestOutcomeKind::Failure,
                                     TestOutcomeKind::Error, TestOutcomeKind::UnknownException};
    for (unsigned long step = 0;; ++step) {
        // Forty is no multiple of six, so runs start at different paths: the first at root.A.One,
        // the second (step 40, 40 % 6 = 4) at root.B.Two.
        if (step % 40 == 0) {
            report->EndRun();
            report->BeginRun();
        }
        const std::u16string& path = paths[step % 6];
        report->TestCaseStarted(path);
        TestCaseResult result;
        result.qualifiedPath = path;
        result.kind = kinds[step % 4];
        result.elapsedMicroseconds = 1;
        result.text = result.kind == TestOutcomeKind::Passed ? u"" : u"went wrong";
        report->TestCaseEnded(result);
    }
}

unsigned long Attribute(const std::string& inSuite, const char* inName) {
    const std::string prefix = std::string(" ") + inName + "=\"";
    const std::size_t at = inSuite.find(prefix);
    // A missing attribute gives the largest value, which no real count equals, so it shows up as a
    // mismatch. The conversion stops at the closing quote.
    return at == std::string::npos ? ~0ul : std::stoul(inSuite.substr(at + prefix.size(), 20));
}

unsigned long Occurrences(const std::string& inText, const std::string& inPart) {
    unsigned long count = 0;
    for (std::size_t at = inText.find(inPart); at != std::string::npos;
         at = inText.find(inPart, at + 1)) {
        ++count;
    }
    return count;
}

// Empty when every testsuite of inReport is closed and its counts match its testcases.
std::string CountErrors(const std::string& inReport) {
    std::string errors;
    const std::string end = "</testsuites>\n";
    if (inReport.size() < end.size() ||
        inReport.compare(inReport.size() - end.size(), end.size(), end) != 0) {
        errors += "the report does not end with " + end;
    }
    const std::string open = "  <testsuite ";
    for (std::size_t at = inReport.find(open); at != std::string::npos;) {
        const std::size_t next = inReport.find(open, at + 1);
        // For the last suite next is npos and the length is cut to the rest of the text. The
        // closing testsuites tag is then included, but does not match "</testsuite>".
        const std::string suite = inReport.substr(at, next - at);
        const unsigned long failures = Occurrences(suite, "<failure ");
        const unsigned long errorElements = Occurrences(suite, "<error ");
        if (Occurrences(suite, "</testsuite>") != 1 ||
            Attribute(suite, "tests") != Occurrences(suite, "<testcase ") ||
            Attribute(suite, "failures") != failures ||
            Attribute(suite, "errors") != errorElements) {
            errors += "counts that do not match:\n" + suite;
        }
        at = next;
    }
    return errors;
}

TEST(JUnitReportAbort, CountsMatchTheTestcasesWhereverTheSignalLands) {
    const std::string path = host_files::kScratchFolder + "/report-abort-race.xml";
    std::mt19937 random(20261223);
    std::uniform_int_distribution<long> delay(1, 3000);
    for (int trial = 0; trial < 300; ++trial) {
        // Otherwise a child that wrote no file would be judged by the previous trial's report. A
        // missing file reads as empty text, which CountErrors rejects.
        unlink(path.c_str());
        const long microseconds = delay(random);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteUntilAborted(path, microseconds);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        const std::string errors = CountErrors(text.str());
        ASSERT_EQ(errors, "") << "alarm after " << microseconds << " us";
    }
}

} // namespace
