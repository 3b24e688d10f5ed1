// One test that fails while the process has the line editor's library mapped, so a session
// shows whether its host loaded it.
#include "FunctionSuite.h"

#include <link.h>

#include <cstring>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

int FindLineEditor(dl_phdr_info* inInfo, std::size_t, void* outFound) {
    const char* name = inInfo->dlpi_name != nullptr ? inInfo->dlpi_name : "";
    const char* file = std::strrchr(name, '/');
    if (std::strncmp(file != nullptr ? file + 1 : name, "libedit.", 8) == 0) {
        *static_cast<bool*>(outFound) = true;
    }
    return 0;
}

void NotLoaded(TestFunction&, TestContext&) {
    bool found = false;
    dl_iterate_phdr(&FindLineEditor, &found);
    if (found) {
        throw quorunittesting::TestFailure(u"the line editor is loaded");
    }
}

quorunittesting::Test* MakeProbeSuite() {
    return quorun_test_modules::FunctionSuite("LineEditor", {{u"NotLoaded", &NotLoaded}}).release();
}

} // namespace

QUORUN_REGISTER_TEST("LineEditor", &MakeProbeSuite);
