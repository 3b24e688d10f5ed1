// Test cases whose names are hard on every tool between a test module and a CI system: CMake's
// list and bracket characters, backslashes, blanks, line breaks, control characters, a lone
// surrogate, non-ASCII text, two cases with one qualified path, and names that begin with
// another case's name. "Odd.Fails" fails; every other case passes.
#include "FunctionSuite.h"
#include "TestBodies.h"

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Fails(TestFunction&, TestContext&) {
    QUORUN_CHECK(1 + 1 == 3);
}

const char16_t kLoneSurrogate[] = {u'L', u'o', u'n', u'e', 0xD800, u'!', 0};
const char16_t kControls[] = {u'B', u'e', u'l', 0x07, u'E', u's', u'c',
                              0x1B, u'D', u'e', u'l', 0x7F, 0};

quorunittesting::Test* MakeOddSuite() {
    using quorun_test_modules::FunctionSuite;
    auto odd =
        FunctionSuite("Odd", {{u"Add", &testsupport::Pass},
                              {u"AddMore", &testsupport::Pass},
                              {u"semi;colon", &testsupport::Pass},
                              {u"[brackets]", &testsupport::Pass},
                              {u"back\\slash", &testsupport::Pass},
                              {u"two words", &testsupport::Pass},
                              {u" edge blanks ", &testsupport::Pass},
                              {u"line\r\nbreak", &testsupport::Pass},
                              {u"tab\there", &testsupport::Pass},
                              {kControls, &testsupport::Pass},
                              {kLoneSurrogate, &testsupport::Pass},
                              {u"Gr\u00f6\u00dfe \u03c0 \U0001F600 <&\"'>", &testsupport::Pass},
                              {u"Fails", &Fails}});
    // "Odd.a.b.C" twice: once in a suite named "a.b", once in "b" inside "a".
    odd->AddTest(FunctionSuite("a.b", {{u"C", &testsupport::Pass}}));
    auto outer = std::make_unique<quorunittesting::TestSuite>("a");
    outer->AddTest(FunctionSuite("b", {{u"C", &testsupport::Pass}}));
    odd->AddTest(std::move(outer));
    return odd.release();
}

} // namespace

QUORUN_REGISTER_TEST("Odd", &MakeOddSuite);
