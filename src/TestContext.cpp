/*
 * Keeps what one listing or run needs: the selected paths, the stop and verbose flags, the results
 * and the trace stream. Specify fills the selection, IncludesTest asks it about a test path, and
 * the Add methods collect results until Summary writes them. Reset empties all of this for the
 * next use but leaves the trace stream and observer set. Each method here that changes the
 * selection also calls CountSelectionChange.
 */
#include "quorunittesting/TestContext.h"

#include "FoldedPrefix.h"
#include "SelectionChanges.h"
#include "TraceLines.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {

namespace {

const UTF16String kRoot = vaziduze::utility::AsciiToUTF16("root");
const UTF16String kRootPrefix = vaziduze::utility::AsciiToUTF16("root.");

// True when inPrefix, case folded, is the beginning of the non-empty inPath, case folded.
bool IsFoldedPrefixOfPath(const UTF16String& inPrefix, const UTF16String& inPath) noexcept {
    // An empty path is refused first, so it matches no selection, whatever the prefix.
    return !inPath.empty() && IsFoldedPrefix(std::u16string_view(inPrefix.data(), inPrefix.size()),
                                             std::u16string_view(inPath.data(), inPath.size()));
}

// The fields of a context, in their order: the assignment below names every one, so a field
// added to the context without it there stops the build here.
struct ContextFields {
    std::set<UTF16String> specifiedPaths;
    UTF16OutputStream* traceOut;
    RunObserver* observer;
    bool stopRequested;
    bool verbose;
    std::vector<UTF16String> passedTests;
    std::vector<UTF16String> failedTests;
    boost::posix_time::time_duration totalDuration;
};

} // namespace

static_assert(sizeof(TestContext) == sizeof(ContextFields),
              "TestContext::operator= must assign every field of the context");

TestContext::TestContext() = default;

TestContext::TestContext(const TestContext& inOther) = default;

TestContext& TestContext::operator=(const TestContext& inOther) {
    // Every field, as the implicit assignment would; the selection may change with it.
    specifiedPaths = inOther.specifiedPaths;
    traceOut = inOther.traceOut;
    observer = inOther.observer;
    stopRequested = inOther.stopRequested;
    verbose = inOther.verbose;
    passedTests = inOther.passedTests;
    failedTests = inOther.failedTests;
    totalDuration = inOther.totalDuration;
    CountSelectionChange();
    return *this;
}

TestContext::~TestContext() = default;

void TestContext::Specify(const UTF16String& inPath) {
    // Called before the insertion, so it also happens when the set already holds the path or the
    // insertion throws.
    CountSelectionChange();
    // Stored paths start at the root: "root.a" is kept as given, while "a.b" becomes "root.a.b".
    // An empty path becomes "root.", the beginning of the path of anything below the root.
    if (inPath.compare(0, kRoot.size(), kRoot) == 0) {
        specifiedPaths.insert(inPath);
    } else {
        specifiedPaths.insert(kRootPrefix + inPath);
    }
}

bool TestContext::IncludesTest(const UTF16String& inTestPath) {
    // One matching selection is enough. With nothing specified the loop does not run and no test
    // is included.
    for (const UTF16String& selected : specifiedPaths) {
        if (IsFoldedPrefixOfPath(selected, inTestPath)) {
            return true;
        }
    }
    return false;
}

void TestContext::AddPassedTest(const UTF16String& inTestPath) {
    passedTests.push_back(inTestPath);
}

void TestContext::AddFailedTest(const UTF16String& inTestPath) {
    failedTests.push_back(inTestPath);
}

void TestContext::AddDuration(const boost::posix_time::time_duration& inDuration) {
    totalDuration = totalDuration + inDuration;
}

void TestContext::Stop() noexcept {
    stopRequested = true;
}

bool TestContext::ShouldStop() const noexcept {
    return stopRequested;
}

void TestContext::SetVerbose(bool inVerbose) noexcept {
    verbose = inVerbose;
}

bool TestContext::IsVerbose() const noexcept {
    return verbose;
}

void TestContext::SetTraceOut(UTF16OutputStream& inStream) noexcept {
    // Only the address is kept, so the stream must outlive its use here.
    traceOut = &inStream;
}

UTF16OutputStream& TestContext::TraceOut() const noexcept {
    // Until a stream has been set, output goes to the library's standard UTF-16 stream.
    return traceOut != nullptr ? *traceOut : vaziduze::utility::streams::UTF16Out();
}

void TestContext::SetRunObserver(RunObserver* inObserver) noexcept {
    observer = inObserver;
}

void TestContext::Reset() noexcept {
    CountSelectionChange();
    specifiedPaths.clear();
    stopRequested = false;
    verbose = false;
    passedTests.clear();
    failedTests.clear();
    totalDuration = boost::posix_time::time_duration();
}

void TestContext::Summary() const {
    // The run count is derived, not stored: 3 passed and 1 failed give 4.
    const auto runCount = static_cast<std::int64_t>(passedTests.size() + failedTests.size());
    UTF16String text;
    AppendSummary(text, totalDuration, runCount, failedTests);
    WriteLines(TraceOut(), text);
}

} // namespace quorunittesting
