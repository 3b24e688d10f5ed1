#include "quorunittesting/Test.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {

namespace {
constexpr std::size_t kPrefetchDistance = 32;
}

TestSuite::TestSuite(const std::string& inName)
    // c_str() stops the name at its first NUL.
    : Test(vaziduze::utility::AsciiToUTF16(inName.c_str())) {}

TestSuite::~TestSuite() {
    for (Test* test : tests) {
        delete test;
    }
}

bool TestSuite::Accept(TestVisitor& inVisitor) {
    if (inVisitor.EnterSuite(*this)) {
        // The range is taken once, before the first child is visited. It is kept as a count and
        // read by position, so that a child added during the visit (which may move the entries)
        // leaves the visit sound; such a child waits for the next visit.
        for (std::size_t index = 0, count = tests.size(); index < count; ++index) {
#if defined(__GNUC__)
            // A large suite's tests are visited one after another: ask for the next ones early,
            // so that the visit of a case waits less for its object.
            if (index + kPrefetchDistance < count && index + kPrefetchDistance < tests.size()) {
                __builtin_prefetch(tests[index + kPrefetchDistance]);
            }
#endif
            if (!tests[index]->Accept(inVisitor)) {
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
    tests.push_back(inTest);
    inTest->owner = this;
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
