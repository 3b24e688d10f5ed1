/*
 * Passes calls on the public report class to the JUnitWriter it owns, which builds the XML file.
 * The one decision made here is how an outcome kind becomes an error type.
 */
#include <quorunittesting/host/JUnitReport.h>

#include "JUnitWriter.h"

namespace quorunittesting {
namespace host {

JUnitReport::JUnitReport(const std::string& inPath)
    : writer(std::make_unique<JUnitWriter>(inPath)) {}

JUnitReport::~JUnitReport() = default;

void JUnitReport::BeginRun() noexcept {
    writer->BeginRun();
}

void JUnitReport::EndRun() noexcept {
    writer->EndRun();
}

void JUnitReport::TestCaseStarted(std::u16string_view inQualifiedPath) {
    writer->TestCaseStarted(inQualifiedPath);
}

void JUnitReport::TestCaseEnded(const TestCaseResult& inResult) {
    writer->TestCaseEnded(inResult);
}

void JUnitReport::SetNextOutcome(CaseOutcomeKind inKind) noexcept {
    // A kind that IsHostOutcome rejects gives null, which also clears a type set before, so the
    // next case is reported by its own outcome.
    writer->SetNextErrorType(IsHostOutcome(inKind) ? CaseOutcomeName(inKind) : nullptr);
}

void JUnitReport::TestCaseRetried(std::u16string_view inNote) {
    writer->TestCaseRetried(inNote);
}

void JUnitReport::Finish() noexcept {
    writer->Finish();
}

void JUnitReport::Abort(const char* inType, const char* inMessage) noexcept {
    writer->Abort(inType, inMessage);
}

int JUnitReport::FirstError() const noexcept {
    return writer->FirstError();
}

const std::string& JUnitReport::Path() const noexcept {
    return writer->Path();
}

} // namespace host
} // namespace quorunittesting
