/*
 * Passes a test case's name down to Test and hands the case itself to a visitor. Accept returns
 * the visitor's own answer, so the visitor decides what the caller sees.
 */
#include "quorunittesting/Test.h"

#include <utility>

namespace quorunittesting {

TestCaseBase::TestCaseBase(const UTF16String& inName) : Test(inName) {}

TestCaseBase::TestCaseBase(UTF16String&& inName) noexcept : Test(std::move(inName)) {}

TestCaseBase::TestCaseBase(const TestCaseBase& inOther) = default;

TestCaseBase& TestCaseBase::operator=(const TestCaseBase& inOther) {
    Test::operator=(inOther);
    return *this;
}

TestCaseBase::~TestCaseBase() = default;

bool TestCaseBase::Accept(TestVisitor& inVisitor) {
    return inVisitor.VisitTestCase(*this);
}

} // namespace quorunittesting
