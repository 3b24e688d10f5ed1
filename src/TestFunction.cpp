#include "quorunittesting/Test.h"

namespace quorunittesting {

TestFunction::TestFunction(const UTF16String& inName, TestBody inBody)
    : TestCaseBase(inName), body(inBody) {}

TestFunction::~TestFunction() = default;

void TestFunction::Execute(TestContext& inContext) {
    if (body != nullptr) {
        body(*this, inContext);
    }
}

} // namespace quorunittesting
