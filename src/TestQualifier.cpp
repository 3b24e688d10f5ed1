/*
 * Keeps one path string in step with the walk through the suites: entering a suite appends its
 * name and a separator, leaving it cuts the same length off again. The position of the first
 * separator is kept along with it, so the part below the root is a plain substring. The calls must
 * be paired, and a suite's name must keep its length in between, since the cut is computed from
 * the name as it stands on leaving.
 */
#include "TestQualifier.h"

#include "core/SuiteContract.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {

const UTF16String PathSeparator = vaziduze::utility::AsciiToUTF16(".");

TestQualifier::TestQualifier() = default;

TestQualifier::~TestQualifier() = default;

bool TestQualifier::EnterSuite(TestSuite& inTestSuite) {
    core::CheckSuiteContract(inTestSuite, core::SuiteCheck::Enter);
    const UTF16String& name = inTestSuite.NameReference();
    const std::size_t before = currentPath.size();
    currentPath.reserve(before + name.size() + PathSeparator.size());
    currentPath += name;
    currentPath += PathSeparator;
    // Searched only while none is known, and only from the new name on: "Root" entered on an empty
    // path gives "Root." and position 4, but "A.B" gives 1.
    if (firstSeparator == UTF16String::npos) {
        firstSeparator = currentPath.find_first_of(PathSeparator, before);
    }
    return true;
}

bool TestQualifier::LeaveSuite(TestSuite& inTestSuite) {
    core::CheckSuiteContract(inTestSuite, core::SuiteCheck::Leave);
    const std::size_t appended = inTestSuite.NameReference().size() + PathSeparator.size();
    // Cut by length only: exactly what the matching EnterSuite appended goes, whatever the name
    // holds. Without a matching EnterSuite the path cannot hold it, and becomes empty.
    currentPath.resize(currentPath.size() >= appended ? currentPath.size() - appended : 0);
    // Once the cut has removed that separator, the position is forgotten so that the next suite
    // entered searches again.
    if (firstSeparator != UTF16String::npos && firstSeparator >= currentPath.size()) {
        firstSeparator = UTF16String::npos;
    }
    return true;
}

std::u16string_view TestQualifier::PathBelowRootView() const noexcept {
    // Directly inside the root the path is "Root.", where 4 + 1 reaches the size 5, so nothing
    // lies below it.
    if (firstSeparator == UTF16String::npos || firstSeparator + 1 >= currentPath.size()) {
        return {};
    }
    return std::u16string_view(currentPath).substr(firstSeparator + 1);
}

void TestQualifier::QualifiedPath(const TestCaseBase& inTestCase, UTF16String& outPath) const {
    const UTF16String& name = inTestCase.NameReference();
    outPath.reserve(currentPath.size() + name.size());
    outPath.assign(currentPath);
    outPath += name;
}

} // namespace quorunittesting
