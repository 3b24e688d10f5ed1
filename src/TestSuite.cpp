#include "DeclaredTestCase.h"
#include "SiblingShuffle.h"

#include "quorunittesting/Test.h"

#include <vaziduze/Conversions.h>

#include <algorithm>
#include <cstdint>
#include <typeinfo>

namespace quorunittesting {

namespace {

constexpr std::size_t kPrefetchDistance = 32;
constexpr std::uintptr_t kPlainCaseBit = 1;

// A plain case is one of this library's own test cases, whose Accept is TestCaseBase's: it does
// nothing but hand the case to VisitTestCase. A class of a module's own may override Accept, so
// only these exact types qualify.
bool IsPlainCaseType(const Test& inTest) noexcept {
    const std::type_info& type = typeid(inTest);
    return type == typeid(TestFunction) || type == typeid(DeclaredTestCase);
}

std::uintptr_t Bits(const Test* inEntry) noexcept {
    return reinterpret_cast<std::uintptr_t>(inEntry);
}

bool IsPlainCaseEntry(const Test* inEntry) noexcept {
    return (Bits(inEntry) & kPlainCaseBit) != 0;
}

// The entry of inTest in a suite's children: its address, marked when it is a plain case.
Test* EntryOf(Test* inTest) noexcept {
    if (IsPlainCaseType(*inTest) && (Bits(inTest) & kPlainCaseBit) == 0) {
        return reinterpret_cast<Test*>(Bits(inTest) | kPlainCaseBit);
    }
    return inTest;
}

Test* ChildOf(const Test* inEntry) noexcept {
    return reinterpret_cast<Test*>(Bits(inEntry) & ~kPlainCaseBit);
}

// The plain case of a marked entry; no load from the case itself.
TestCaseBase& PlainCaseOf(Test* inEntry) noexcept {
    return *static_cast<TestCaseBase*>(ChildOf(inEntry));
}

} // namespace

TestSuite::TestSuite(const std::string& inName)
    // c_str() stops the name at its first NUL.
    : Test(vaziduze::utility::AsciiToUTF16(inName.c_str())) {}

TestSuite::~TestSuite() {
    for (Test* entry : tests) {
        delete ChildOf(entry);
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
                Test* const entry = tests[index];
                if (!(IsPlainCaseEntry(entry) ? inVisitor.VisitTestCase(PlainCaseOf(entry))
                                              : entry->Accept(inVisitor))) {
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
            Test* const entry = tests[index];
            if (IsPlainCaseEntry(entry)) {
                // What TestCaseBase::Accept would do, without loading the case: a visitor that
                // skips it (a case no selected path reaches) never touches its memory.
                if (!inVisitor.VisitTestCase(PlainCaseOf(entry))) {
                    break;
                }
                continue;
            }
#if defined(__GNUC__)
            // Any other child's visit reads it: ask for such a child ahead early, so that it
            // waits less (a plain case ahead is left alone: its visit may never read it).
            if (index + kPrefetchDistance < count && index + kPrefetchDistance < tests.size() &&
                !IsPlainCaseEntry(tests[index + kPrefetchDistance])) {
                __builtin_prefetch(tests[index + kPrefetchDistance]);
            }
#endif
            if (!entry->Accept(inVisitor)) {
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
    tests.push_back(EntryOf(inTest));
    inTest->owner = this;
}

bool TestSuite::RemoveChild(const Test* inTest) noexcept {
    const auto found = std::find_if(tests.begin(), tests.end(), [inTest](const Test* inEntry) {
        return ChildOf(inEntry) == inTest;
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
