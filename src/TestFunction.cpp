#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"

#include <utility>

namespace quorunittesting {

namespace {

// The file name of inPath without its folders: a failure text names the source file, not where
// the library happened to be built.
constexpr const char* FileName(const char* inPath) noexcept {
    const char* name = inPath;
    for (const char* unit = inPath; *unit != '\0'; ++unit) {
        if (*unit == '/' || *unit == '\\') {
            name = unit + 1;
        }
    }
    return name;
}

} // namespace

TestFunction::TestFunction(const UTF16String& inName, TestBody inBody)
    : TestCaseBase(inName), body(inBody) {}

TestFunction::TestFunction(UTF16String&& inName, TestBody inBody) noexcept
    : TestCaseBase(std::move(inName)), body(inBody) {}

TestFunction::~TestFunction() = default;

void TestFunction::Execute(TestContext& inContext) {
    if (body == nullptr) {
        // A test that checks nothing must not be counted as passed.
        ThrowTestFailure("the test function has no body", FileName(__FILE__), __LINE__, __func__);
    }
    body(*this, inContext);
}

} // namespace quorunittesting
