#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/CaseOutcome.h>

#include <memory>
#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

class JUnitWriter;

// A JUnit XML report of every test case a session runs, valid against the strict Ant JUnit
// schema and Jenkins' xUnit schema. Set it as the run observer of every run it reports and
// call BeginRun and EndRun around each run.
//
// Layout: a "testsuites" element without attributes (the strict schema allows none) holding one
// "testsuite" per top-level suite per run, with an id counted from 0, its name also as package,
// a timestamp in UTC without fraction or zone, the host name, the counts and the total time (3
// decimals), "properties", its "testcase" elements, "system-out" and "system-err". A case
// directly under the root suite belongs to the testsuite "root"; a suite whose name is empty or
// blank is named "(unnamed)". A testcase has the name after the last "." of its qualified path,
// as classname the path below the root up to that "." ("root" directly under the root), the
// time in seconds with microsecond digits, and for a TestFailure a "failure", for a TestError
// or any other exception an "error", with a type ("TestFailure", "TestError",
// "UnknownException") and the outcome text as element text and its first line, up to 1000
// UTF-16 units (then "..."), as message. Names and texts follow the rules of XML 1.0
// (characters it cannot hold become U+FFFD).
//
// The file is written as the run goes, and Abort can finish it from a signal handler, an exit
// handler or a timeout. A process killed with SIGKILL cannot be covered: its file ends where
// the last write left it.
class JUnitReport : public RunObserver {
public:
    // Creates or truncates the file at inPath; throws std::runtime_error naming it when it
    // cannot.
    explicit JUnitReport(const std::string& inPath);
    JUnitReport(const JUnitReport&) = delete;
    JUnitReport& operator=(const JUnitReport&) = delete;
    // Finishes the report when that has not happened yet.
    ~JUnitReport() override;

    // A new run: its first case opens a testsuite of its own.
    void BeginRun() noexcept;
    // Closes the run's open testsuite.
    void EndRun() noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const TestCaseResult& inResult) override;
    // The next case that does not pass is an "error" of the host's kind inKind (IsHostOutcome;
    // its type is CaseOutcomeName's "signal", "exit", "timeout" or "exception"), whatever
    // outcome the runner gives it: a host that ran the body elsewhere knows better how it
    // ended. A library kind takes back what an earlier call set.
    void SetNextOutcome(CaseOutcomeKind inKind) noexcept;
    // Instead of TestCaseEnded, for a host that runs a failed case again: the case that started
    // last failed a try and runs once more. No testcase is written for the try; inNote (one
    // line, such as "root.X try 1 of 3: TEXT") goes into the system-out of the case's testsuite
    // when it closes (not when the report is aborted).
    void TestCaseRetried(std::u16string_view inNote);

    // Closes the open testsuite and the document. Later calls and events change nothing.
    void Finish() noexcept;
    // Finishes the document after the process was ended under a running test: that test
    // becomes an error of type inType with the message inMessage (UTF-8, escaped here). Uses
    // only write calls and the buffers prepared beforehand: safe in a signal handler and from
    // another thread while the run's thread is inside a test body. Runs once; after Finish it
    // does nothing.
    void Abort(const char* inType, const char* inMessage) noexcept;

    // The errno of the first write to the file that failed; 0 when none did.
    int FirstError() const noexcept;
    const std::string& Path() const noexcept;

private:
    std::unique_ptr<JUnitWriter> writer; // owned
};

} // namespace host
} // namespace quorunittesting
