/*
 * Turns a failed test case into one error line in the style of compilers. CaseEnded takes the
 * first line of the outcome and has FindPlace look for a file and line in it. When there is none,
 * ModuleFile supplies a file from the test's path, and the line is 1.
 */
#include "FailureAnnotations.h"

#include "OutcomeText.h"

#include "LineOutput.h"

#include <quorunittesting/host/ModuleSet.h>

namespace quorun {

namespace {

const std::u16string_view kFileMark = u"; file: ";
const std::u16string_view kLineMark = u"; line: ";
const std::u16string_view kRootPrefix = u"root.";

// The first line of a text (an outcome may hold several failures, one a line).
std::u16string_view FirstLine(std::u16string_view inText) {
    const std::size_t end = inText.find_first_of(u"\r\n");
    return end == std::u16string_view::npos ? inText : inText.substr(0, end);
}

// The file and line a located failure names: the last "; file: F; line: L" of the line, so
// that a note or value holding the same words does not move the place. False when it has none.
bool FindPlace(std::u16string_view inLine, std::u16string_view& outFile,
               std::u16string_view& outLine) {
    const std::size_t file = inLine.rfind(kFileMark);
    if (file == std::u16string_view::npos) {
        return false;
    }
    // The search starts behind the last file mark, so an earlier line mark is not paired with it.
    // In "x; file: a.cpp; line: 12" the file mark is at 1 and the line mark at 14, which leaves 14
    // - 1 - 8 = 5 characters, "a.cpp".
    const std::size_t line = inLine.find(kLineMark, file + kFileMark.size());
    if (line == std::u16string_view::npos) {
        return false;
    }
    const std::size_t digits = line + kLineMark.size();
    std::size_t end = digits;
    while (end < inLine.size() && inLine[end] >= u'0' && inLine[end] <= u'9') {
        ++end;
    }
    if (end == digits) {
        return false;
    }
    outFile = inLine.substr(file + kFileMark.size(), line - file - kFileMark.size());
    outLine = inLine.substr(digits, end - digits);
    return true;
}

} // namespace

vaziduze::UTF16String
FailureAnnotations::ModuleFile(const quorunittesting::host::ModuleSet* inModules,
                               std::u16string_view inQualifiedPath) {
    if (inModules != nullptr && inQualifiedPath.substr(0, kRootPrefix.size()) == kRootPrefix) {
        const std::u16string_view below = inQualifiedPath.substr(kRootPrefix.size());
        for (const quorunittesting::host::ModuleInfo& module : inModules->Modules()) {
            for (const vaziduze::UTF16String& test : module.tests) {
                const std::u16string_view name(test.data(), test.size());
                // The name must end where the path ends or at a dot: the test "Ab" matches
                // "root.Ab" and "root.Ab.c" but not "root.Abc".
                if (below.substr(0, name.size()) == name &&
                    (below.size() == name.size() || below[name.size()] == u'.')) {
                    return FromUTF8(module.file);
                }
            }
        }
    }
    return u"quorun";
}

void FailureAnnotations::CaseEnded(const quorunittesting::TestCaseResult& inResult) {
    if (!quorunittesting::host::OutcomeText::Failed(inResult.kind)) {
        return;
    }
    const std::u16string_view text = FirstLine(inResult.text);
    std::u16string_view file;
    std::u16string_view line;
    vaziduze::UTF16String place;
    if (FindPlace(text, file, line)) {
        place.append(file.data(), file.size()).append(u":").append(line.data(), line.size());
    } else {
        place = ModuleFile(modules, inResult.qualifiedPath) + u":1";
    }
    // FindPlace sets its outputs only on success, so without a place the file is still empty and
    // the whole line is kept. With one, the text is cut at the same last file mark that FindPlace
    // used.
    const std::size_t placeMark = text.rfind(kFileMark);
    const std::u16string_view message =
        file.empty() || placeMark == std::u16string_view::npos ? text : text.substr(0, placeMark);
    vaziduze::UTF16String annotation = place + u": error: ";
    annotation.append(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
    annotation.append(u": ").append(message.data(), message.size());
    // Escaping comes last, so that it covers control characters in the path and file name too.
    WriteLine(errors, EscapeControls(annotation));
}

} // namespace quorun
