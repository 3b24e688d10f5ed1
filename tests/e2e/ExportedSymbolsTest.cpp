// The shared library exports exactly its interface families; the classes behind them stay
// hidden.

#include "ExportedInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demangled names of the symbols that the shared library defines in its dynamic table.
std::vector<std::string> ExportedSymbols(std::string& outError) {
    // The quotes keep a library path with spaces in one piece for the shell. Sending standard
    // error into the pipe lets a failure message show what nm complained about.
    const std::string command =
        std::string("nm -D --defined-only -C '") + QUORUN_SHARED_LIBRARY_FILE + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // A non-empty outError is what tells the caller of a failure; the returned list is then
        // empty.
        outError = "cannot start: " + command;
        return {};
    }
    std::vector<std::string> names;
    std::string output;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces, so the text is gathered whole before it is
    // split.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    if (status != 0) {
        outError = command + " failed: " + output;
        return {};
    }
    // Each line: address, one letter of symbol type, name.
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        // The name starts after the second space and may hold spaces itself: "0000000000001139 T
        // ns::F(int, char)" has its second space at 18 and gives "ns::F(int, char)". On a line
        // without spaces npos + 1 wraps to 0, the search again finds nothing, and the line is
        // skipped.
        const std::size_t typeEnd = line.find(' ', line.find(' ') + 1);
        if (typeEnd != std::string::npos) {
            names.push_back(line.substr(typeEnd + 1));
        }
        start = end + 1;
    }
    return names;
}

class ExportedSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        symbols = ExportedSymbols(error);
        // A fatal failure in SetUp keeps the test body from running. Without the check for an
        // empty list, HidesTheInternalClasses would pass on no symbols at all.
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(symbols.empty());
    }

    // A symbol shorter than the prefix compares unequal, so it needs no length check.
    bool AnySymbolBeginsWith(const std::string& inPrefix) const {
        for (const std::string& symbol : symbols) {
            if (symbol.compare(0, inPrefix.size(), inPrefix) == 0) {
                return true;
            }
        }
        return false;
    }

    // The part may stand anywhere, since an internal class can also show up as a parameter type or
    // behind "vtable for ".
    std::vector<std::string> SymbolsContaining(const std::string& inPart) const {
        std::vector<std::string> found;
        for (const std::string& symbol : symbols) {
            if (symbol.find(inPart) != std::string::npos) {
                found.push_back(symbol);
            }
        }
        return found;
    }

    std::vector<std::string> symbols;
};

TEST_F(ExportedSymbolsTest, ExportsTheInterfaceFamilies) {
    // On ELF platforms the type information of the thrown types is exported too.
    const char* const typeInformation[] = {
        "typeinfo for quorunittesting::TestFailure",
        "typeinfo for quorunittesting::TestError",
    };
    for (const char* prefix : testsupport::kExportedInterface) {
        EXPECT_TRUE(AnySymbolBeginsWith(prefix)) << "not exported: " << prefix;
    }
    for (const char* prefix : typeInformation) {
        EXPECT_TRUE(AnySymbolBeginsWith(prefix)) << "not exported: " << prefix;
    }
}

TEST_F(ExportedSymbolsTest, HidesTheInternalClasses) {
    for (const char* part : testsupport::kHiddenInternals) {
        // Comparing lists instead of a flag makes a failure print the names that leaked.
        EXPECT_EQ(SymbolsContaining(part), std::vector<std::string>()) << "exported: " << part;
    }
}

} // namespace
