// The DLLs export exactly their interface families, import the shared C++ runtime, and the
// runtime DLLs beside the programs are stripped. The tests read the export and import tables
// from objdump listings made at build time (the tests run under Wine, objdump on the build
// machine).

#include "ExportedInterface.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadListing(const std::string& inName) {
    std::ifstream file(std::string(QUORUN_LISTINGS_DIR) + "/" + inName + ".txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> ListingLines(const std::string& inText) {
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Demangle(const std::string& inName) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(inName.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : inName;
}

// The demangled names of objdump -p's "[Ordinal/Name Pointer] Table": lines "\t[   0] name".
std::vector<std::string> ExportedNames(const std::string& inListing) {
    std::vector<std::string> names;
    bool inTable = false;
    for (const std::string& line : ListingLines(inListing)) {
        if (line == "[Ordinal/Name Pointer] Table") {
            inTable = true;
        } else if (inTable && line.empty()) {
            break;
        } else if (inTable) {
            const std::size_t close = line.find("] ");
            if (close != std::string::npos) {
                names.push_back(Demangle(line.substr(close + 2)));
            }
        }
    }
    return names;
}

// The DLLs named by objdump -p's import tables: lines "\tDLL Name: name".
std::vector<std::string> ImportedDlls(const std::string& inListing) {
    const std::string marker = "\tDLL Name: ";
    std::vector<std::string> dlls;
    for (const std::string& line : ListingLines(inListing)) {
        if (line.compare(0, marker.size(), marker) == 0) {
            dlls.push_back(line.substr(marker.size()));
        }
    }
    return dlls;
}

bool BeginsWith(const std::string& inText, const std::string& inPrefix) {
    return inText.compare(0, inPrefix.size(), inPrefix) == 0;
}

class ExportTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ExportedNames(ReadListing("quorunittesting"));
        ASSERT_FALSE(library.empty()) << "no export table in the listing of the library";
    }

    std::vector<std::string> library;
};

TEST_F(ExportTableTest, ExportsTheInterfaceFamilies) {
    // The typeinfo of TestFailure and TestError is not among them, unlike on ELF platforms: a
    // class without virtual functions has its typeinfo emitted by every module that throws or
    // catches it, and the runtime matches exceptions by type name.
    const char* const classData[] = {
        "typeinfo for quorunittesting::TestVisitor",
        "typeinfo for quorunittesting::Test",
        "vtable for quorunittesting::TestCaseBase",
        "vtable for quorunittesting::TestSuite",
    };
    std::vector<const char*> expected(std::begin(testsupport::kExportedInterface),
                                      std::end(testsupport::kExportedInterface));
    expected.insert(expected.end(), std::begin(classData), std::end(classData));
    for (const char* prefix : expected) {
        bool found = false;
        for (const std::string& name : library) {
            found = found || BeginsWith(name, prefix);
        }
        EXPECT_TRUE(found) << "not exported: " << prefix;
    }
}

TEST_F(ExportTableTest, HidesTheInternalClasses) {
    for (const char* part : testsupport::kHiddenInternals) {
        std::vector<std::string> found;
        for (const std::string& name : library) {
            if (name.find(part) != std::string::npos) {
                found.push_back(name);
            }
        }
        EXPECT_EQ(found, std::vector<std::string>()) << "exported: " << part;
    }
}

// Nothing of the standard library, Boost or the runtime leaks into an export table: every name
// belongs to the DLL's own namespace.
struct OwnNamespaceCase {
    const char* listing;
    const char* ownNamespace;
};

void PrintTo(const OwnNamespaceCase& inCase, std::ostream* outStream) {
    *outStream << inCase.listing;
}

class OwnNamespaceTest : public ::testing::TestWithParam<OwnNamespaceCase> {};

TEST_P(OwnNamespaceTest, EveryExportedNameBelongsToTheNamespace) {
    const std::string space = std::string(GetParam().ownNamespace) + "::";
    const std::vector<std::string> names = ExportedNames(ReadListing(GetParam().listing));
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const bool own = BeginsWith(name, space) || BeginsWith(name, "typeinfo for " + space) ||
                         BeginsWith(name, "typeinfo name for " + space) ||
                         BeginsWith(name, "vtable for " + space);
        EXPECT_TRUE(own) << "exported from " << GetParam().listing << ": " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, OwnNamespaceTest,
                         ::testing::Values(OwnNamespaceCase{"quorunittesting", "quorunittesting"},
                                           OwnNamespaceCase{"vaziduze", "vaziduze"}),
                         [](const ::testing::TestParamInfo<OwnNamespaceCase>& inInfo) {
                             return std::string(inInfo.param.listing);
                         });

// The C++ runtime is shared: the libraries and the programs import it instead of carrying their
// own copy, and the library reaches the core library through its DLL.
struct ImportCase {
    const char* listing;
    std::vector<std::string> dlls;
};

void PrintTo(const ImportCase& inCase, std::ostream* outStream) {
    *outStream << inCase.listing;
}

// A test name part of a file name: every character but a letter or a digit becomes '_'.
std::string NamePart(const char* inFileName) {
    std::string name;
    for (const char* c = inFileName; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

class ImportTableTest : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportTableTest, ImportsTheSharedRuntimeAndTheLibraries) {
    const std::vector<std::string> imported = ImportedDlls(ReadListing(GetParam().listing));
    for (const std::string& dll : GetParam().dlls) {
        bool found = false;
        for (const std::string& name : imported) {
            found = found || name == dll;
        }
        EXPECT_TRUE(found) << GetParam().listing << " does not import " << dll;
    }
}

const std::vector<std::string> kRuntime = {"libstdc++-6.dll", "libgcc_s_seh-1.dll"};

std::vector<std::string> RuntimeAnd(std::vector<std::string> inMore) {
    inMore.insert(inMore.begin(), kRuntime.begin(), kRuntime.end());
    return inMore;
}

INSTANTIATE_TEST_SUITE_P(
    Binaries, ImportTableTest,
    ::testing::Values(ImportCase{"vaziduze", kRuntime},
                      ImportCase{"quorunittesting", RuntimeAnd({"libvaziduze.dll"})},
                      ImportCase{"e2e-tests",
                                 RuntimeAnd({"libquorunittesting.dll", "libvaziduze.dll"})}),
    [](const ::testing::TestParamInfo<ImportCase>& inInfo) {
        return NamePart(inInfo.param.listing);
    });

// The runtime DLLs are copied beside the programs without their symbol tables.
class RuntimeDllTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RuntimeDllTest, IsStripped) {
    const std::string header = ReadListing(GetParam());
    ASSERT_NE(header.find("file format pei-x86-64"), std::string::npos) << header;
    EXPECT_EQ(header.find("HAS_SYMS"), std::string::npos) << header;
}

INSTANTIATE_TEST_SUITE_P(Runtime, RuntimeDllTest,
                         ::testing::Values("libstdc++-6.dll", "libgcc_s_seh-1.dll",
                                           "libwinpthread-1.dll"),
                         [](const ::testing::TestParamInfo<const char*>& inInfo) {
                             return NamePart(inInfo.param);
                         });

} // namespace
