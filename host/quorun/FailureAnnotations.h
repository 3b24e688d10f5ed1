#pragma once

#include <quorunittesting/RunObserver.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <string>

namespace quorunittesting {
namespace host {
class ModuleSet;
}
} // namespace quorunittesting

namespace quorun {

// One line on the error stream for each test case that did not pass, in the style compilers
// use, which editors and CI systems turn into links and annotations:
//   FILE:LINE: error: root.X: TEXT
// FILE and LINE are where the failure was located (the "; file: F; line: L" of a check's
// text); a case whose outcome names no place gets the file of the module that registered its
// top-level test, and line 1. TEXT is the outcome line without its place, its control
// characters escaped.
class FailureAnnotations {
public:
    // inErrors (not owned) must outlive the annotations.
    explicit FailureAnnotations(vaziduze::UTF16OutputStream& inErrors) : errors(inErrors) {}

    // The modules whose files stand for failures without a place (not owned; null: none).
    void SetModules(const quorunittesting::host::ModuleSet* inModules) noexcept {
        modules = inModules;
    }

    void CaseEnded(const quorunittesting::TestCaseResult& inResult);

    // The file of the module that registered the top-level test of inQualifiedPath, or
    // "quorun" when no module did.
    static vaziduze::UTF16String ModuleFile(const quorunittesting::host::ModuleSet* inModules,
                                            std::u16string_view inQualifiedPath);

private:
    vaziduze::UTF16OutputStream& errors;
    const quorunittesting::host::ModuleSet* modules = nullptr;
};

} // namespace quorun
