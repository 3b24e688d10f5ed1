#pragma once

#include "quorunittesting/Export.h"
#include "quorunittesting/RunObserver.h"

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <set>
#include <vector>

namespace quorunittesting {

using vaziduze::UTF16OutputStream;
using vaziduze::UTF16String;

// The state of one listing or run: the selected paths, the passed and failed tests, the total
// time, the verbose and stop flags and the trace stream. A plain, copyable value; a copy refers
// to the same trace stream.
class QUORUNITTESTING_API TestContext {
public:
    TestContext();
    TestContext(const TestContext& inOther);
    TestContext& operator=(const TestContext& inOther);
    ~TestContext();

    // Selects every test whose qualified path begins with inPath, ignoring the case of A to Z.
    // A path that does not begin with "root" (case-sensitive) gets "root." put in front.
    void Specify(const UTF16String& inPath);
    // True when some selected path is a case-folded prefix of the non-empty inTestPath.
    // Allocates nothing.
    bool IncludesTest(const UTF16String& inTestPath);

    void AddPassedTest(const UTF16String& inTestPath);
    void AddFailedTest(const UTF16String& inTestPath);
    void AddDuration(const boost::posix_time::time_duration& inDuration);

    void Stop() noexcept;
    bool ShouldStop() const noexcept;
    void SetVerbose(bool inVerbose) noexcept;
    bool IsVerbose() const noexcept;

    // Keeps a reference to inStream (not owned). Until a stream is set, TraceOut is the core
    // library's standard output stream.
    void SetTraceOut(UTF16OutputStream& inStream) noexcept;
    UTF16OutputStream& TraceOut() const noexcept;

    // Keeps inObserver (not owned; null: none), which must outlive every run it observes, and
    // tells it of every test case a run executes. None by default.
    void SetRunObserver(RunObserver* inObserver) noexcept;
    RunObserver* Observer() const noexcept { return observer; }

    // Returns every field but the trace stream and the observer to its initial value.
    void Reset() noexcept;

    // Writes the end-of-run report (total time, counts, failed paths) on the trace stream.
    void Summary() const;

    const std::set<UTF16String>& SpecifiedPaths() const noexcept { return specifiedPaths; }
    const std::vector<UTF16String>& PassedTests() const noexcept { return passedTests; }
    const std::vector<UTF16String>& FailedTests() const noexcept { return failedTests; }
    const boost::posix_time::time_duration& TotalDuration() const noexcept { return totalDuration; }

private:
    std::set<UTF16String> specifiedPaths;
    UTF16OutputStream* traceOut = nullptr; // not owned
    RunObserver* observer = nullptr;       // not owned
    bool stopRequested = false;
    bool verbose = false;
    std::vector<UTF16String> passedTests;
    std::vector<UTF16String> failedTests;
    boost::posix_time::time_duration totalDuration;
};

} // namespace quorunittesting
