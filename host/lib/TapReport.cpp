/*
 * Writes a run's results as a TAP version 13 report. TestCaseStarted prepares the numbered
 * description, TestCaseEnded puts the verdict before it and appends the case's lines to the file,
 * and Finish ends the report with the plan, whose count is known only then. SetNextOutcome, called
 * before a case ends, replaces the outcome name shown if it fails. Abort can end the report in the
 * middle of a case: it reads the shared State through the atomics running and ended, reports the
 * running case as failed and writes the plan itself.
 */
#include <quorunittesting/host/TapReport.h>

#include "FixedText.h"
#include "JsonText.h"
#include "LineReportFile.h"
#include "OutcomeText.h"

#include <vaziduze/Conversions.h>

#include <atomic>
#include <cstdint>

namespace quorunittesting {
namespace host {

namespace {

constexpr std::size_t kAbortCapacity = 16 * 1024;
const char16_t kSkippedPrefix[] = u"Skipped: ";

// The case's path as a TAP description: "#" would start a directive, so it is "\#". The
// path as the case listing writes it holds no control character and no lone surrogate.
std::string Description(const std::u16string& inCasePath) {
    // Works on UTF-16 units, since "#" can be no half of a surrogate pair: "a#1" becomes "a\#1".
    std::u16string escaped;
    for (const char16_t unit : inCasePath) {
        if (unit == u'#') {
            escaped.push_back(u'\\');
        }
        escaped.push_back(unit);
    }
    const vaziduze::UTF8String text = vaziduze::utility::UTF16to8(escaped.data(), escaped.size());
    return std::string(text.data(), text.size());
}

// A skip's reason as one line: what follows "Skipped: ", line ends as blanks.
std::u16string SkipReason(std::u16string_view inText) {
    const std::u16string_view prefix(kSkippedPrefix);
    // substr stops at the end of a shorter text, so this compares without a length check.
    // "Skipped: no disk" gives "no disk", a bare "Skipped" gives nothing, and other text is kept
    // whole.
    if (inText.substr(0, prefix.size()) == prefix) {
        inText.remove_prefix(prefix.size());
    } else if (inText == u"Skipped") {
        inText = {};
    }
    std::u16string reason(inText);
    for (char16_t& unit : reason) {
        if (unit < 0x20) {
            unit = u' ';
        }
    }
    return reason;
}

} // namespace

struct TapReport::State {
    State(const std::string& inPath, CasePathFunction inCasePath)
        : file(inPath), casePath(inCasePath) {}

    LineReportFile file;
    // The result refers to casePathText, which the next call fills again, so it serves one case
    // only.
    const std::u16string& CasePathOf(std::u16string_view inQualifiedPath) {
        casePath(inQualifiedPath, casePathText);
        return casePathText;
    }

    CasePathFunction casePath;
    std::u16string casePathText;       // reused for each case
    const char* nextOutcome = nullptr; // see SetNextOutcome
    std::uint64_t cases = 0;
    std::string runningHead; // "not ok N - PATH\n" of the running case
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> ended{0};
    char abortBuffer[kAbortCapacity] = {};
};

TapReport::TapReport(const std::string& inPath, CasePathFunction inCasePath)
    : state(std::make_unique<State>(inPath, inCasePath)) {
    state->file.Append("TAP version 13\n");
}

TapReport::~TapReport() = default;

void TapReport::TestCaseStarted(std::u16string_view inQualifiedPath) {
    // running is false while the head is replaced; the release store below then publishes the
    // finished string to the acquire load in Abort.
    state->running.store(false, std::memory_order_release);
    // Holds neither verdict nor line end, so that "ok " or "not ok " can go before it: with two
    // cases ended, the third gets "3 - PATH".
    state->runningHead =
        std::to_string(state->cases + 1) + " - " + Description(state->CasePathOf(inQualifiedPath));
    state->running.store(true, std::memory_order_release);
}

void TapReport::SetNextOutcome(CaseOutcomeKind inKind) noexcept {
    // Only the pointer is kept, so the name must stay valid until the case has ended. A kind that
    // is no host outcome clears an earlier one.
    state->nextOutcome = IsHostOutcome(inKind) ? OutcomeText::Name(inKind) : nullptr;
}

void TapReport::TestCaseEnded(const TestCaseResult& inResult) {
    state->running.store(false, std::memory_order_release);
    ++state->cases;
    std::string lines;
    if (inResult.kind == TestOutcomeKind::Passed) {
        lines = "ok " + state->runningHead + "\n";
    } else if (inResult.kind == TestOutcomeKind::Skipped) {
        lines = "ok " + state->runningHead + " # SKIP";
        const std::u16string reason = SkipReason(inResult.text);
        if (!reason.empty()) {
            const vaziduze::UTF8String text =
                vaziduze::utility::UTF16to8(reason.data(), reason.size());
            lines += ' ';
            lines.append(text.data(), text.size());
        }
        lines += '\n';
    } else {
        lines = "not ok " + state->runningHead + "\n  ---\n  outcome: ";
        lines +=
            state->nextOutcome != nullptr ? state->nextOutcome : OutcomeText::Name(inResult.kind);
        lines += "\n  message: \"";
        JsonText::Append(lines, inResult.text);
        lines += "\"\n  ...\n";
    }
    // A passed case leaves the name set for a later one; a skipped case drops it unshown.
    if (inResult.kind != TestOutcomeKind::Passed) {
        state->nextOutcome = nullptr;
    }
    state->file.Append(lines);
    // Stored after the append, so that ended counts only cases whose lines were already handed to
    // the file.
    state->ended.store(state->cases, std::memory_order_release);
}

void TapReport::Finish() noexcept {
    // Enough for the longest plan: 3 characters, 20 digits and the line end make 24.
    char line[32];
    FixedText text(line, sizeof line);
    text.Append("1..").AppendNumber(state->cases).Append("\n");
    state->file.AppendFinal(text.Data(), text.Size());
}

void TapReport::Abort(const char* inOutcome, const char* inText) noexcept {
    // Composed in the buffer set aside in State, not in a growing string.
    FixedText text(state->abortBuffer, sizeof state->abortBuffer);
    std::uint64_t cases = state->ended.load(std::memory_order_acquire);
    if (state->running.load(std::memory_order_acquire)) {
        // The running case is not in ended yet: with 4 ended, it is the fifth and the plan reads
        // "1..5".
        ++cases;
        text.Append("not ok ").Append(state->runningHead.data(), state->runningHead.size());
        text.Append("\n  ---\n  outcome: ").Append(inOutcome).Append("\n  message: \"");
        // Limits the message to 4 KiB of the 16 KiB buffer, leaving room for the head, the outcome
        // and the plan.
        char escaped[4096];
        text.Append(escaped, JsonText::AppendBytes(escaped, sizeof escaped, inText));
        text.Append("\"\n  ...\n");
    }
    text.Append("1..").AppendNumber(cases).Append("\n");
    state->file.AppendFinal(text.Data(), text.Size());
}

int TapReport::FirstError() const noexcept {
    return state->file.FirstError();
}

const std::string& TapReport::Path() const noexcept {
    return state->file.Path();
}

} // namespace host
} // namespace quorunittesting
