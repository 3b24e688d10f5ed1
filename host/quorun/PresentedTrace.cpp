/*
 * Sorts the library's text by the phase of the run and decides when, and in which colour, each
 * piece goes to out. During a run WriteUnits only gathers text in pending; FlushUnits makes it one
 * piece and, by phase, holds it, shows it or treats it as a case's log. BeginRun, CaseStarted,
 * CaseEnded and EndRun move the phase, so they must arrive in step with the library's flushes.
 */
#include "PresentedTrace.h"

#include "OutcomeText.h"

#include "ProgressLine.h"

#include <cstdint>

namespace quorun {

namespace {

const char16_t kRed[] = u"\x1b[31m";
const char16_t kGreen[] = u"\x1b[32m";
const char16_t kReset[] = u"\x1b[0m";
const char16_t kLineEnd[] = u"\r\n";

bool Passed(quorunittesting::TestOutcomeKind inKind) {
    return inKind == quorunittesting::TestOutcomeKind::Passed;
}

} // namespace

PresentedTrace::PresentedTrace(vaziduze::UTF16OutputStream& inOut, bool inBrief, bool inColour)
    : out(inOut), brief(inBrief), colour(inColour) {}

PresentedTrace::~PresentedTrace() {
    // The held pieces were flushed before pending was written, so they go out first.
    EmitSummary();
    if (!pending.empty()) {
        Emit(pending);
        pending.clear();
    }
}

void PresentedTrace::BeginRun() {
    phase = Phase::BetweenCases;
    failedCount = 0;
}

void PresentedTrace::EndRun() {
    // Text not yet flushed becomes the last piece, after those already held.
    if (!pending.empty()) {
        held.push_back(pending);
        pending.clear();
    }
    EmitSummary();
    phase = Phase::Idle;
}

void PresentedTrace::CaseStarted() {
    if (!pending.empty()) {
        held.push_back(pending);
        pending.clear();
    }
    // The library flushes the announcement by itself, just before this event: it is the last
    // piece held; what came before it (a heading) is shown now.
    announcement.clear();
    if (!held.empty()) {
        announcement = held.back();
        held.pop_back();
    }
    for (const vaziduze::UTF16String& piece : held) {
        Emit(piece);
    }
    held.clear();
    caseShown = false;
    // In brief mode the announcement waits: a flush during the body, or the log of a case that did
    // not pass, brings it out.
    if (!brief) {
        EmitAnnouncement();
    }
    phase = Phase::InCase;
}

void PresentedTrace::CaseEnded(const quorunittesting::TestCaseResult& inResult) {
    casePassed = Passed(inResult.kind);
    caseFailed = quorunittesting::host::OutcomeText::Failed(inResult.kind);
    if (quorunittesting::host::OutcomeText::Failed(inResult.kind)) {
        ++failedCount;
    }
    phase = Phase::AfterCase;
}

void PresentedTrace::WriteUnits(const char16_t* inUnits, std::size_t inCount) {
    if (phase == Phase::Idle) {
        out.write(inUnits, inCount);
        return;
    }
    pending.append(inUnits, inCount);
}

void PresentedTrace::FlushUnits() {
    if (phase == Phase::Idle) {
        out.flush();
        return;
    }
    vaziduze::UTF16String piece;
    piece.swap(pending);
    switch (phase) {
    case Phase::BetweenCases:
        if (!piece.empty()) {
            held.push_back(std::move(piece));
        }
        return;
    case Phase::InCase:
        // What the body writes stands under its case.
        EmitAnnouncement();
        Emit(piece);
        return;
    case Phase::AfterCase:
        EmitLog(piece);
        // One flush is the whole log; what follows belongs to the next case or the summary.
        phase = Phase::BetweenCases;
        return;
    case Phase::Idle:
        return;
    }
}

void PresentedTrace::Emit(const vaziduze::UTF16String& inText) {
    // A progress line still on the terminal would otherwise run into the text.
    if (progress != nullptr) {
        progress->Clear();
    }
    if (!inText.empty()) {
        out.write(inText.data(), inText.size());
    }
    out.flush();
}

void PresentedTrace::EmitAnnouncement() {
    // Both the body's output and the log ask for the announcement; caseShown lets it out once per
    // case.
    if (!caseShown) {
        caseShown = true;
        Emit(announcement);
    }
}

void PresentedTrace::EmitLog(const vaziduze::UTF16String& inLog) {
    if (casePassed && brief) {
        return;
    }
    EmitAnnouncement();
    // The log: "Test: ", the elapsed time, the outcome lines, an empty line.
    Emit(colour && caseFailed ? Coloured(inLog, 2, SIZE_MAX, kRed) : inLog);
}

void PresentedTrace::EmitSummary() {
    if (held.empty()) {
        return;
    }
    // The summary ends with the failed count, then, when some failed, "    Failed tests:" and
    // one line per failed case: each one piece, as the library flushes each line.
    const std::size_t tail = failedCount > 0 ? static_cast<std::size_t>(failedCount) + 2 : 1;
    // With failedCount 2 the tail is 4 pieces; of 6 held, first is 2, so pieces 0 and 1 stay
    // plain. With fewer held than the tail, first is held.size() and nothing is coloured.
    const std::size_t first = held.size() >= tail ? held.size() - tail : held.size();
    for (std::size_t index = 0; index < held.size(); ++index) {
        if (colour && index >= first) {
            Emit(Coloured(held[index], 0, SIZE_MAX, failedCount > 0 ? kRed : kGreen));
        } else {
            Emit(held[index]);
        }
    }
    held.clear();
}

// Walks the text line by line, counting from 0. For "a", CR LF, "b" with inFirstLine 1, "a" and
// its line end are copied as they are, and "b" gets the colour and the reset. Empty lines get no
// escape sequences, and a final CR LF starts no further line.
vaziduze::UTF16String PresentedTrace::Coloured(const vaziduze::UTF16String& inText,
                                               std::size_t inFirstLine, std::size_t inEndLine,
                                               const char16_t* inColour) {
    vaziduze::UTF16String coloured;
    std::size_t line = 0;
    std::size_t start = 0;
    while (start < inText.size()) {
        std::size_t end = inText.find(kLineEnd, start);
        const bool ended = end != vaziduze::UTF16String::npos;
        if (!ended) {
            end = inText.size();
        }
        const vaziduze::UTF16String text = inText.substr(start, end - start);
        if (line >= inFirstLine && line < inEndLine && !text.empty()) {
            coloured += inColour;
            coloured += text;
            coloured += kReset;
        } else {
            coloured += text;
        }
        if (ended) {
            coloured += kLineEnd;
        }
        start = ended ? end + 2 : end;
        ++line;
    }
    return coloured;
}

} // namespace quorun
