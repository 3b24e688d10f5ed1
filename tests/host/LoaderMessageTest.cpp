// The loader's message of a module that did not load, with the C++ name of its mangled
// undefined symbol.

#include "LoaderMessage.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of loader messages to WithDemangledSymbol and compares each result with the text
// expected. Where the symbol demangles, the C++ name stands in parentheses right after it, before
// any version suffix.
struct MessageCase {
    const char* message;
    const char* shown;
};

TEST(LoaderMessage, NamesAMangledUndefinedSymbolInCpp) {
    // The last four rows come back unchanged: a plain C name, a _Z name that does not demangle,
    // another kind of message and an empty symbol.
    const MessageCase cases[] = {
        {"m.so: undefined symbol: _Z7Missingi",
         "m.so: undefined symbol: _Z7Missingi (Missing(int))"},
        {"m.so: undefined symbol: _ZN2ns3RunEv, version V1",
         "m.so: undefined symbol: _ZN2ns3RunEv (ns::Run()), version V1"},
        {"m.so: undefined symbol: plain_c_function", "m.so: undefined symbol: plain_c_function"},
        {"m.so: undefined symbol: _Znot-a-name", "m.so: undefined symbol: _Znot-a-name"},
        {"m.so: cannot open shared object file: No such file or directory",
         "m.so: cannot open shared object file: No such file or directory"},
        {"m.so: undefined symbol: ", "m.so: undefined symbol: "},
    };
    for (const MessageCase& entry : cases) {
        EXPECT_EQ(quorunittesting::host::WithDemangledSymbol(entry.message), entry.shown);
    }
}

} // namespace
