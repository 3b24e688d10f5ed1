#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"

#include <utility>

namespace quorunittesting {

TestFunction::TestFunction(const UTF16String& inName, TestBody inBody)
    : TestCaseBase(inName), body(inBody) {}

TestFunction::TestFunction(UTF16String&& inName, TestBody inBody) noexcept
    : TestCaseBase(std::move(inName)), body(inBody) {}

TestFunction::~TestFunction() = default;

void TestFunction::Execute(TestContext& inContext) {
    if (body == nullptr) {
        // A test that checks nothing must not be counted as passed.
        ThrowTestFailure("the test function has no body", __FILE__, __LINE__, __func__);
    }
    body(*this, inContext);
}

} // namespace quorunittesting
