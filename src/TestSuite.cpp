#include "SiblingShuffle.h"
#include "SuiteEntry.h"

#include "quorunittesting/Test.h"

#include <vaziduze/Conversions.h>

#include <algorithm>

namespace quorunittesting {

TestSuite::TestSuite(const std::string& inName)
    // c_str() stops the name at its first NUL.
    : Test(vaziduze::utility::AsciiToUTF16(inName.c_str())) {}

TestSuite::~TestSuite() {
    for (Test* entry : tests) {
        delete SuiteEntry(entry).Child();
    }
}

bool TestSuite::Accept(TestVisitor& inVisitor) {
    if (SiblingShuffle* const shuffle = SiblingShuffle::Current()) {
        if (inVisitor.EnterSuite(*this)) {
            // As below, in the shuffle's order; a child removed during the visit is passed over.
            for (const std::size_t index : shuffle->Order(tests.size())) {
                if (index >= tests.size()) {
                    continue;
                }
                const SuiteEntry entry(tests[index]);
                const bool goOn = entry.IsPlainCase() ? inVisitor.VisitTestCase(entry.PlainCase())
                                                      : entry.Child()->Accept(inVisitor);
                if (!goOn) {
                    break;
                }
            }
        }
        return inVisitor.LeaveSuite(*this);
    }
    if (inVisitor.EnterSuite(*this)) {
        // The range is taken once, before the first child is visited. It is kept as a count and
        // read by position, so that a child added during the visit (which may move the entries)
        // leaves the visit sound; such a child waits for the next visit.
        for (std::size_t index = 0, count = tests.size(); index < count; ++index) {
            const SuiteEntry entry(tests[index]);
            // A plain case is visited as TestCaseBase::Accept would, without loading it.
            const bool goOn = entry.IsPlainCase() ? inVisitor.VisitTestCase(entry.PlainCase())
                                                  : entry.Child()->Accept(inVisitor);
            if (!goOn) {
                break;
            }
        }
    }
    return inVisitor.LeaveSuite(*this);
}

void TestSuite::AddTest(Test* inTest) {
    if (inTest == nullptr || inTest->owner != nullptr || IsSelfOrAncestor(inTest)) {
        return;
    }
    tests.push_back(SuiteEntry::For(inTest));
    inTest->owner = this;
}

bool TestSuite::RemoveChild(const Test* inTest) noexcept {
    const auto found = std::find_if(tests.begin(), tests.end(), [inTest](const Test* inEntry) {
        return SuiteEntry(inEntry).Child() == inTest;
    });
    if (found == tests.end()) {
        return false;
    }
    tests.erase(found);
    return true;
}

bool TestSuite::IsSelfOrAncestor(const Test* inTest) const noexcept {
    // inTest contains this suite exactly when it is this suite or one of its owners.
    for (const Test* node = this; node != nullptr; node = node->owner) {
        if (node == inTest) {
            return true;
        }
    }
    return false;
}

} // namespace quorunittesting
