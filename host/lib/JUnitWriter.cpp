/*
 * Writes a JUnit XML report while tests run. Text goes through Append into a memory buffer, or
 * straight to the file when too large, and Flush moves the buffer to the file's end; one atomic
 * value holds that end and the buffered size. OpenSuite leaves a slot in the testsuite's opening
 * tag, which CloseSuite fills with the counts gathered by TestCaseEnded. Events end with
 * PublishSnapshot, so that Abort can finish the file from a consistent state. Finish and Abort
 * share one flag, and the first to set it completes the document.
 */
#include "JUnitWriter.h"

#include "FixedText.h"
#include "ReportFile.h"
#include "ReportSystem.h"
#include "XmlText.h"

#include <quorunittesting/host/CaseOutcome.h>

#include <vaziduze/Unicode.h>

#include <cstring>
#include <ctime>

namespace quorunittesting {
namespace host {

namespace {

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
const char kSuiteEnd[] = "    <system-out/>\n    <system-err/>\n  </testsuite>\n";
const char kDocumentEnd[] = "</testsuites>\n";
const char kUnnamed[] = "(unnamed)";
const char kRoot[] = "root";
// The counts and time of a testsuite, padded with blanks to this width so that the final
// values fit where the first ones were written.
constexpr std::size_t kSlotWidth = 120;
// Abort allocates nothing, so what it adds behind runningHead is built in a buffer of this size,
// made by the constructor.
constexpr std::size_t kAbortBufferSize = 8192;
// The UTF-16 units of an outcome text kept in the "message" attribute: XML parsers refuse an
// attribute value of millions of characters by default. The element's text holds it whole.
constexpr std::size_t kMessageLength = 1000;
// The buffer of testcases; its size must fit in kSizeBits.
constexpr std::size_t kBufferSize = 64 * 1024;
// The low 20 bits can hold 1,048,575, well above the buffer's 65,536 bytes, and leave 44 bits for
// the file's end.
constexpr unsigned kSizeBits = 20;

std::string HostName() {
    const std::string text = report_system::MachineName();
    // Host names are ASCII; any other byte is not taken for a character.
    std::u16string wide;
    for (const char byte : text) {
        // Converted first because a plain char may be signed: a byte such as 0xE9 would be
        // negative and pass the test for ASCII.
        const auto unit = static_cast<unsigned char>(byte);
        wide.push_back(unit < 0x80 ? unit : 0xFFFD);
    }
    std::string escaped;
    XmlText::Append(escaped, wide);
    return escaped.empty() ? "localhost" : escaped;
}

std::string Timestamp() {
    const std::tm parts = report_system::UniversalTime(std::time(nullptr));
    char text[32];
    // strftime returns 0 when the text does not fit and leaves the array's contents unspecified,
    // so a fixed time is used instead.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts) == 0) {
        return "1970-01-01T00:00:00";
    }
    return text;
}

// An empty text counts as blank too, so AppendName gives it the placeholder.
bool IsBlank(std::u16string_view inText) {
    for (const char16_t unit : inText) {
        if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n') {
            return false;
        }
    }
    return true;
}

void AppendName(std::string& outText, std::u16string_view inName) {
    if (IsBlank(inName)) {
        outText += kUnnamed;
    } else {
        XmlText::Append(outText, inName);
    }
}

// The qualified path without its first component (the root suite) and the "." behind it.
std::u16string_view BelowRoot(std::u16string_view inQualifiedPath) {
    const std::size_t separator = inQualifiedPath.find(u'.');
    // "root.Math.Add" gives "Math.Add"; a path without a "." has nothing below the root and gives
    // an empty view.
    return separator == std::u16string_view::npos ? std::u16string_view()
                                                  : inQualifiedPath.substr(separator + 1);
}

const char* OutcomeElement(TestOutcomeKind inKind) {
    return inKind == TestOutcomeKind::Failure ? "failure" : "error";
}

// The type of a failure or error: the name of its kind in the one list of outcomes; a kind
// this report does not know is an error of unknown kind.
const char* OutcomeType(TestOutcomeKind inKind) {
    const CaseOutcomeKind kind = ToCaseOutcome(inKind);
    return kind == CaseOutcomeKind::Failure || kind == CaseOutcomeKind::Error
               ? CaseOutcomeName(kind)
               : CaseOutcomeName(CaseOutcomeKind::UnknownException);
}

// A text as a "message": its first kMessageLength units, never half a surrogate pair,
// then "..." when it is longer.
void AppendMessage(std::string& outText, std::u16string_view inText) {
    if (inText.size() <= kMessageLength) {
        XmlText::Append(outText, inText);
        return;
    }
    std::size_t length = kMessageLength;
    // If the 1000th unit is a high surrogate, its partner would be cut off, so 999 units are kept.
    if (vaziduze::unicode::IsHighSurrogate(inText[length - 1])) {
        --length;
    }
    XmlText::Append(outText, inText.substr(0, length));
    outText += "...";
}

// The counts and time of a testsuite as attributes, padded to kSlotWidth.
void FormatSlot(FixedText& outText, std::uint64_t inTests, std::uint64_t inFailures,
                std::uint64_t inErrors, std::uint64_t inSkipped,
                std::uint64_t inMicroseconds) noexcept {
    // The fixed text takes 50 of the 120 characters, which leaves 70 for the five values.
    outText.Append(" tests=\"")
        .AppendNumber(inTests)
        .Append("\" failures=\"")
        .AppendNumber(inFailures)
        .Append("\" errors=\"")
        .AppendNumber(inErrors)
        .Append("\" skipped=\"")
        .AppendNumber(inSkipped)
        .Append("\" time=\"")
        .AppendSeconds(inMicroseconds, 3)
        .Append("\"");
    // XML allows blanks before the closing ">", and the full width lets a later slot cover an
    // earlier one exactly.
    for (std::size_t blank = outText.Size(); blank < kSlotWidth; ++blank) {
        outText.Append(" ", 1);
    }
}

} // namespace

// The buffers are allocated here because Abort may run where allocation is not allowed. Publishing
// right after the header lets an Abort before the first case still leave a complete document
// without testsuites.
JUnitWriter::JUnitWriter(const std::string& inPath)
    : path(inPath), file(std::make_unique<ReportFile>(inPath)), hostname(HostName()),
      abortBuffer(new char[kAbortBufferSize]), buffer(new char[kBufferSize]) {
    Append(kHeader, sizeof kHeader - 1);
    PublishSnapshot();
}

JUnitWriter::~JUnitWriter() {
    Finish();
}

int JUnitWriter::FirstError() const noexcept {
    return file->FirstError();
}

void JUnitWriter::BeginRun() noexcept {
    // The open testsuite stays open here; the next TestCaseStarted sees the flag and closes it.
    newRun = true;
}

void JUnitWriter::EndRun() noexcept {
    if (!finished.load()) {
        CloseSuite();
        Flush();
        // Until this snapshot is out, an Abort still sees the suite as open and writes its closing
        // text again from the last published end.
        PublishSnapshot();
    }
    newRun = true;
}

// For "root.Math.Add.Zero" the testsuite is "Math", the classname "Math.Add" and the name "Zero".
// For "root.Zero" no separator is left below the root, so testsuite and classname are both "root".
void JUnitWriter::TestCaseStarted(std::u16string_view inQualifiedPath) {
    if (finished.load()) {
        return;
    }
    const std::u16string_view below = BelowRoot(inQualifiedPath);
    const std::size_t firstSeparator = below.find(u'.');
    const bool underRoot = firstSeparator == std::u16string_view::npos;
    const std::u16string_view topLevel =
        underRoot ? std::u16string_view() : below.substr(0, firstSeparator);
    // underRoot is compared as well as the name, because a case directly under the root and one in
    // a suite with an empty name both give an empty topLevel.
    if (!suiteOpen || newRun || underRoot != openSuiteUnderRoot || topLevel != openSuite) {
        CloseSuite();
        OpenSuite(topLevel, underRoot);
    }
    const std::size_t lastSeparator = below.rfind(u'.');
    // The element stops inside its time attribute: TestCaseEnded continues it with the measured
    // time, Abort with the time elapsed so far.
    runningHead.assign("    <testcase name=\"");
    XmlText::Append(runningHead, underRoot ? below : below.substr(lastSeparator + 1));
    runningHead += "\" classname=\"";
    if (underRoot) {
        runningHead += kRoot;
    } else {
        AppendName(runningHead, below.substr(0, lastSeparator));
    }
    runningHead += "\" time=\"";
    // The head and the start time must be set before the snapshot shows a running case, since
    // Abort reads both from the members and not from the snapshot.
    runningSince = NowMicroseconds();
    running = true;
    PublishSnapshot();
}

void JUnitWriter::TestCaseEnded(const TestCaseResult& inResult) {
    if (finished.load()) {
        return;
    }
    if (!running) {
        // A result that arrives without a start still needs a head and an open testsuite.
        TestCaseStarted(inResult.qualifiedPath);
    }
    running = false;
    // A negative time counts as zero; cast directly, it would become a huge unsigned number.
    const auto microseconds = static_cast<std::uint64_t>(
        inResult.elapsedMicroseconds > 0 ? inResult.elapsedMicroseconds : 0);
    char seconds[32];
    FixedText time(seconds, sizeof seconds);
    time.AppendSeconds(microseconds, 6);
    record.assign(runningHead);
    record.append(time.Data(), time.Size());
    const char* const errorType = nextErrorType;
    // Used up by this case even when it passed or was skipped, so it cannot mark a later one.
    nextErrorType = nullptr;
    if (inResult.kind == TestOutcomeKind::Passed) {
        record += "\"/>\n";
    } else if (inResult.kind == TestOutcomeKind::Skipped) {
        record += "\">\n      <skipped message=\"";
        XmlText::Append(record, inResult.text);
        record += "\"/>\n    </testcase>\n";
    } else {
        // The message is the first line of the first failure; the text holds every failure.
        const std::u16string_view text = inResult.text;
        const char* element = errorType != nullptr ? "error" : OutcomeElement(inResult.kind);
        record += "\">\n      <";
        record += element;
        record += " type=\"";
        record += errorType != nullptr ? errorType : OutcomeType(inResult.kind);
        record += "\" message=\"";
        // Without a line break find_first_of returns npos, and substr then takes the whole text.
        AppendMessage(record, text.substr(0, text.find_first_of(u"\r\n")));
        record += "\">";
        XmlText::Append(record, text);
        record += "</";
        record += element;
        record += ">\n    </testcase>\n";
    }
    // The record and its counts reach Abort together, through the snapshot below. An Abort before
    // that ignores both and reports the case as still running.
    Append(record.data(), record.size());
    ++suiteTests;
    // A case whose process ended (errorType) is an error whatever outcome the runner gave it.
    const bool failure = inResult.kind == TestOutcomeKind::Failure && errorType == nullptr;
    suiteFailures += failure ? 1 : 0;
    suiteSkipped += inResult.kind == TestOutcomeKind::Skipped ? 1 : 0;
    // What is neither passed, skipped nor a plain failure is an error: a Failure with errorType
    // set adds 1 here and 0 to suiteFailures.
    suiteErrors += failure || inResult.kind == TestOutcomeKind::Passed ||
                           inResult.kind == TestOutcomeKind::Skipped
                       ? 0
                       : 1;
    suiteMicroseconds += microseconds;
    PublishSnapshot();
}

void JUnitWriter::TestCaseRetried(std::u16string_view inNote) {
    if (finished.load() || !running) {
        return;
    }
    // The head of the failed try is dropped without being counted; the next TestCaseStarted builds
    // a new one.
    running = false;
    if (!suiteNotes.empty()) {
        suiteNotes += '\n';
    }
    XmlText::Append(suiteNotes, inNote);
    PublishSnapshot();
}

void JUnitWriter::Finish() noexcept {
    // The exchange lets a single caller through, so Finish and Abort cannot both write an ending,
    // even from different threads.
    if (finished.exchange(true)) {
        return;
    }
    running = false;
    CloseSuite();
    // The buffer must reach the file first, because the closing tag bypasses it and goes directly
    // to the file's end.
    Flush();
    std::uint64_t offset = FileEnd();
    AppendToFile(offset, kDocumentEnd, sizeof kDocumentEnd - 1);
    file->Truncate(offset);
}

void JUnitWriter::Abort(const char* inType, const char* inMessage) noexcept {
    if (finished.exchange(true)) {
        return;
    }
    // The report as last published, then what the end of the process adds. Whatever the writer
    // did after that publication lies beyond its end and is cut off.
    const SnapshotValues published = ReadSnapshot();
    std::uint64_t offset = published.state >> kSizeBits;
    const auto buffered = static_cast<std::size_t>(published.state & ((1u << kSizeBits) - 1));
    // With a published end of 1000 and 200 bytes buffered, a current end of 1000 means the buffer
    // must still be written. After a flush the end is at least 1200, and the buffer may already
    // hold newer bytes.
    if (FileEnd() < offset + buffered) {
        // Not flushed since: the buffer still holds those bytes.
        AppendToFile(offset, buffer.get(), buffered);
    } else {
        offset += buffered; // flushed since: the file holds them
    }
    std::uint64_t tests = published.tests;
    std::uint64_t errors = published.errors;
    std::uint64_t microseconds = published.microseconds;
    if (published.running) {
        const std::int64_t elapsed = NowMicroseconds() - runningSince;
        const auto runningFor = static_cast<std::uint64_t>(elapsed > 0 ? elapsed : 0);
        FixedText tail(abortBuffer.get(), kAbortBufferSize);
        tail.AppendSeconds(runningFor, 6)
            .Append("\">\n      <error type=\"")
            .AppendEscaped(inType)
            .Append("\" message=\"")
            .AppendEscaped(inMessage)
            .Append("\">")
            .AppendEscaped(inMessage)
            .Append("</error>\n    </testcase>\n");
        AppendToFile(offset, runningHead.data(), runningHead.size());
        AppendToFile(offset, tail.Data(), tail.Size());
        // The interrupted case was not in the published counts: 4 tests with 1 error become 5 with
        // 2.
        ++tests;
        ++errors;
        microseconds += runningFor;
    }
    if (published.suiteOpen) {
        AppendToFile(offset, kSuiteEnd, sizeof kSuiteEnd - 1);
        char slot[kSlotWidth];
        FixedText counts(slot, sizeof slot);
        FormatSlot(counts, tests, published.failures, errors, published.skipped, microseconds);
        // Done after the buffered bytes are written, because the slot may lie among them and they
        // would overwrite it.
        file->WriteAt(published.slotOffset, counts.Data(), counts.Size());
    }
    AppendToFile(offset, kDocumentEnd, sizeof kDocumentEnd - 1);
    file->Truncate(offset);
}

// Fills the copy that is not the published one, then switches to it. Its sequence goes, for
// example, from 4 to 5 while the fields change and to 6 when they are complete.
void JUnitWriter::PublishSnapshot() noexcept {
    const unsigned next = 1 - publishedSnapshot.load(std::memory_order_relaxed);
    Snapshot& copy = snapshots[next];
    const std::uint64_t sequence = copy.sequence.load(std::memory_order_relaxed);
    copy.sequence.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the field stores behind the odd sequence: a reader that picks up a new field value
    // will also find the sequence changed and try again.
    std::atomic_thread_fence(std::memory_order_release);
    copy.state.store(state.load(), std::memory_order_relaxed);
    copy.slotOffset.store(slotOffset, std::memory_order_relaxed);
    copy.tests.store(suiteTests, std::memory_order_relaxed);
    copy.failures.store(suiteFailures, std::memory_order_relaxed);
    copy.errors.store(suiteErrors, std::memory_order_relaxed);
    copy.skipped.store(suiteSkipped, std::memory_order_relaxed);
    copy.microseconds.store(suiteMicroseconds, std::memory_order_relaxed);
    copy.suiteOpen.store(suiteOpen, std::memory_order_relaxed);
    copy.running.store(running, std::memory_order_relaxed);
    copy.sequence.store(sequence + 2, std::memory_order_release);
    // The index moves last, so a handler that interrupts the writer before this store gets the
    // older, complete copy.
    publishedSnapshot.store(next, std::memory_order_release);
}

JUnitWriter::SnapshotValues JUnitWriter::ReadSnapshot() const noexcept {
    for (;;) {
        const Snapshot& copy = snapshots[publishedSnapshot.load(std::memory_order_acquire)];
        const std::uint64_t before = copy.sequence.load(std::memory_order_acquire);
        const SnapshotValues values{copy.state.load(std::memory_order_relaxed),
                                    copy.slotOffset.load(std::memory_order_relaxed),
                                    copy.tests.load(std::memory_order_relaxed),
                                    copy.failures.load(std::memory_order_relaxed),
                                    copy.errors.load(std::memory_order_relaxed),
                                    copy.skipped.load(std::memory_order_relaxed),
                                    copy.microseconds.load(std::memory_order_relaxed),
                                    copy.suiteOpen.load(std::memory_order_relaxed),
                                    copy.running.load(std::memory_order_relaxed)};
        // Keeps the field loads ahead of the second sequence load; otherwise a change made during
        // the copying could go unnoticed.
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && copy.sequence.load(std::memory_order_relaxed) == before) {
            return values;
        }
    }
}

void JUnitWriter::OpenSuite(std::u16string_view inTopLevelSuite, bool inUnderRoot) {
    std::string text = "  <testsuite name=\"";
    std::string name;
    if (inUnderRoot) {
        name = kRoot;
    } else {
        AppendName(name, inTopLevelSuite);
    }
    text += name;
    text += "\" package=\"";
    text += name;
    text += "\" id=\"";
    text += std::to_string(nextSuiteId++);
    text += "\" timestamp=\"";
    text += Timestamp();
    text += "\" hostname=\"";
    text += hostname;
    text += "\"";
    // With the file's end at 65000, 500 bytes buffered and 200 characters of text, the slot starts
    // at 65700. A flush inside Append does not alter this, since it moves bytes from the buffer to
    // the file without changing the sum.
    const std::uint64_t slot = FileEnd() + BufferedSize() + text.size();
    text.append(kSlotWidth, ' ');
    text += ">\n    <properties/>\n";
    Append(text.data(), text.size());
    suiteOpen = true;
    newRun = false;
    // Copied because the view points into the path of the current event, while the comparison
    // happens at a later one.
    openSuite.assign(inTopLevelSuite.data(), inTopLevelSuite.size());
    openSuiteUnderRoot = inUnderRoot;
    suiteNotes.clear();
    slotOffset = slot;
    suiteTests = suiteFailures = suiteErrors = suiteSkipped = suiteMicroseconds = 0;
    PatchSlot(0, 0, 0, 0, 0);
}

void JUnitWriter::CloseSuite() noexcept {
    if (!suiteOpen) {
        return;
    }
    // Nothing is published here, so an Abort during the closing works from the earlier snapshot,
    // in which the suite is open.
    suiteOpen = false;
    if (suiteNotes.empty()) {
        Append(kSuiteEnd, sizeof kSuiteEnd - 1);
    } else {
        static const char kOutputStart[] = "    <system-out>";
        static const char kOutputEnd[] = "</system-out>\n    <system-err/>\n  </testsuite>\n";
        Append(kOutputStart, sizeof kOutputStart - 1);
        Append(suiteNotes.data(), suiteNotes.size());
        Append(kOutputEnd, sizeof kOutputEnd - 1);
        suiteNotes.clear();
    }
    PatchSlot(suiteTests, suiteFailures, suiteErrors, suiteSkipped, suiteMicroseconds);
}

void JUnitWriter::PatchSlot(std::uint64_t inTests, std::uint64_t inFailures, std::uint64_t inErrors,
                            std::uint64_t inSkipped, std::uint64_t inMicroseconds) noexcept {
    char slot[kSlotWidth];
    FixedText text(slot, sizeof slot);
    FormatSlot(text, inTests, inFailures, inErrors, inSkipped, inMicroseconds);
    const std::uint64_t fileEnd = FileEnd();
    // A slot at 65700 with the file's end at 65000 lies at index 700 of the buffer; once flushed,
    // it is patched in the file instead.
    if (slotOffset >= fileEnd) {
        // Still in the buffer: the opening tag went there whole.
        std::memcpy(buffer.get() + (slotOffset - fileEnd), text.Data(), text.Size());
    } else {
        file->WriteAt(slotOffset, text.Data(), text.Size());
    }
}

void JUnitWriter::Append(const char* inData, std::size_t inSize) noexcept {
    // With 65,000 bytes buffered, 1,000 more would exceed 65,536, so the buffer is emptied first
    // and the new text starts at its beginning. Text is not split between buffer and file, which
    // PatchSlot relies on.
    if (BufferedSize() + inSize > kBufferSize) {
        Flush();
    }
    // The buffer was flushed just above, so writing directly keeps the order of the text.
    if (inSize > kBufferSize) {
        std::uint64_t offset = FileEnd();
        AppendToFile(offset, inData, inSize);
        Publish(offset, 0);
        return;
    }
    const std::size_t buffered = BufferedSize();
    std::memcpy(buffer.get() + buffered, inData, inSize);
    Publish(FileEnd(), buffered + inSize);
}

void JUnitWriter::Flush() noexcept {
    std::uint64_t offset = FileEnd();
    AppendToFile(offset, buffer.get(), BufferedSize());
    // The state changes after the write: an Abort in between finds the old end and writes the same
    // bytes to the same place again.
    Publish(offset, 0);
}

void JUnitWriter::AppendToFile(std::uint64_t& ioOffset, const char* inData,
                               std::size_t inSize) noexcept {
    file->WriteAt(ioOffset, inData, inSize);
    // The offset advances whether or not the write succeeded; FirstError is where a failure shows.
    ioOffset += inSize;
}

std::uint64_t JUnitWriter::FileEnd() const noexcept {
    return state.load() >> kSizeBits;
}

std::size_t JUnitWriter::BufferedSize() const noexcept {
    return static_cast<std::size_t>(state.load() & ((1u << kSizeBits) - 1));
}

void JUnitWriter::Publish(std::uint64_t inFileEnd, std::size_t inBufferedSize) noexcept {
    // An end of 3 with 5 bytes buffered is stored as 3 * 1,048,576 + 5 = 3,145,733. A size of 1 <<
    // kSizeBits or more would spill into the file's end.
    state.store((inFileEnd << kSizeBits) | inBufferedSize);
}

std::int64_t JUnitWriter::NowMicroseconds() noexcept {
    return report_system::MonotonicMicroseconds();
}

} // namespace host
} // namespace quorunittesting
