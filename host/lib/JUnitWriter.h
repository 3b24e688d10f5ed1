#pragma once

#include <quorunittesting/RunObserver.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

class ReportFile;

// The writer behind JUnitReport (quorunittesting/host/JUnitReport.h), whose operations it has.
//
// The file is written as the run goes: each testcase when it ends, into a buffer of fixed size
// that goes to the file when it is full and at the end of every run; each testsuite's counts
// in a slot of fixed width when it closes. What a crash needs is prepared when a case starts,
// so Abort can finish the file from a signal handler, an exit handler or a timeout with nothing
// but write calls: the buffered testcases, the running one as an error, the closing text.
class JUnitWriter {
public:
    // Creates or truncates the file at inPath; throws std::runtime_error naming it when it
    // cannot.
    explicit JUnitWriter(const std::string& inPath);
    JUnitWriter(const JUnitWriter&) = delete;
    JUnitWriter& operator=(const JUnitWriter&) = delete;
    // Finishes the report when that has not happened yet.
    ~JUnitWriter();

    // A new run: its first case opens a testsuite of its own.
    void BeginRun() noexcept;
    // Closes the run's open testsuite.
    void EndRun() noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath);
    void TestCaseEnded(const TestCaseResult& inResult);
    // The next case that does not pass is an "error" of type inType (static text; null: as its
    // outcome says).
    void SetNextErrorType(const char* inType) noexcept { nextErrorType = inType; }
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
    const std::string& Path() const noexcept { return path; }

private:
    void OpenSuite(std::u16string_view inTopLevelSuite, bool inUnderRoot);
    void CloseSuite() noexcept;
    // Appends to the buffer (or, when it does not fit there, straight to the file).
    void Append(const char* inData, std::size_t inSize) noexcept;
    // Hands the buffer to the file.
    void Flush() noexcept;
    // Writes what Abort and Finish add behind everything else: straight to the file.
    void AppendToFile(std::uint64_t& ioOffset, const char* inData, std::size_t inSize) noexcept;
    // Where the file ends and how much of the buffer follows it, as one value, so that Abort
    // never sees the one without the other.
    std::uint64_t FileEnd() const noexcept;
    std::size_t BufferedSize() const noexcept;
    void Publish(std::uint64_t inFileEnd, std::size_t inBufferedSize) noexcept;
    void PatchSlot(std::uint64_t inTests, std::uint64_t inFailures, std::uint64_t inErrors,
                   std::uint64_t inSkipped, std::uint64_t inMicroseconds) noexcept;
    static std::int64_t NowMicroseconds() noexcept;

    std::string path;
    std::unique_ptr<ReportFile> file;
    std::string hostname; // escaped
    std::string record;   // reused for every testcase
    std::unique_ptr<char[]> abortBuffer;
    std::unique_ptr<char[]> buffer; // what follows the file's end
    // The file's end (high bits) and the bytes of the buffer that follow it (low bits).
    std::atomic<std::uint64_t> state{0};
    bool suiteOpen = false;
    bool newRun = true;
    const char* nextErrorType = nullptr; // static text; null: none
    std::u16string openSuite;            // the top-level suite of the open testsuite
    std::string suiteNotes;              // the escaped system-out of the open testsuite
    bool openSuiteUnderRoot = false;
    std::uint64_t nextSuiteId = 0;
    std::uint64_t slotOffset = 0;
    std::uint64_t suiteTests = 0;
    std::uint64_t suiteFailures = 0;
    std::uint64_t suiteErrors = 0;
    std::uint64_t suiteSkipped = 0;
    std::uint64_t suiteMicroseconds = 0;

    // The running case: the beginning of its testcase element and when it started.
    std::string runningHead;
    std::int64_t runningSince = 0;
    bool running = false;
    std::atomic<bool> finished{false};

    // What Abort reads, published whole after each step of the writer: the file's end and
    // buffered size, the open testsuite with counts matching exactly the testcases before that
    // end, and whether a case is running. Two copies, each guarded by a sequence number that is
    // odd while it is written: a handler interrupting the writer reads the copy last published,
    // which the writer does not touch; one on another thread reads again when a copy changed
    // under it. Only lock-free atomics, so the handler stays async-signal-safe.
    struct Snapshot {
        std::atomic<std::uint64_t> sequence{0};
        std::atomic<std::uint64_t> state{0};
        std::atomic<std::uint64_t> slotOffset{0};
        std::atomic<std::uint64_t> tests{0};
        std::atomic<std::uint64_t> failures{0};
        std::atomic<std::uint64_t> errors{0};
        std::atomic<std::uint64_t> skipped{0};
        std::atomic<std::uint64_t> microseconds{0};
        std::atomic<bool> suiteOpen{false};
        std::atomic<bool> running{false};
    };
    struct SnapshotValues {
        std::uint64_t state, slotOffset, tests, failures, errors, skipped, microseconds;
        bool suiteOpen, running;
    };
    void PublishSnapshot() noexcept;
    SnapshotValues ReadSnapshot() const noexcept;
    Snapshot snapshots[2];
    std::atomic<unsigned> publishedSnapshot{0};
};

} // namespace host
} // namespace quorunittesting
