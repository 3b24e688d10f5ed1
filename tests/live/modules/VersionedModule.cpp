// One module, built in two versions under one file name, as an edit and a rebuild make it:
// version 1 registers "Live" with the passing test case "Live.Version1", version 2 the same
// suite with the failing "Live.Version2". Built with QUORUN_LIVE_UNIQUE, the module also holds
// the static of an inline function with default visibility, as header-only helpers do, which
// the GNU toolchain makes a unique symbol (STB_GNU_UNIQUE): the loader then never unmaps it.
#include <quorunittesting/quorunittesting.h>

#include <memory>

#if !defined(QUORUN_LIVE_VERSION)
#error "QUORUN_LIVE_VERSION must be 1 or 2"
#endif

using namespace quorunittesting;

#if defined(QUORUN_LIVE_UNIQUE) && !defined(_WIN32)
__attribute__((visibility("default"))) inline int& RunCount() {
    static int count = 0;
    return count;
}
#else
inline int& RunCount() {
    static int count = 0;
    return count;
}
#endif

namespace {

const char16_t* const kCaseName = QUORUN_LIVE_VERSION == 1 ? u"Version1" : u"Version2";

void CheckVersion(TestFunction&, TestContext&) {
    ++RunCount();
    const int version = QUORUN_LIVE_VERSION;
    QUORUN_CHECK(version == 1);
}

Test* MakeLiveSuite() {
    auto suite = std::make_unique<TestSuite>("Live");
    suite->AddTest(new TestFunction(kCaseName, &CheckVersion));
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("Live", &MakeLiveSuite);
