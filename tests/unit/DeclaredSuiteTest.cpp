// The suites built from a module's declared tests refuse what would make two cases of one path
// or a case without a usable name, with a clear error when the suite is built.

#include "DeclarationTable.h"
#include "Utf16.h"

#include <quorunittesting/Test.h>
#include <quorunittesting/Testing.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

quorunittesting::Test* BuildSuite(const void* inModule, const char* inSuitePath) {
    return quorunittesting::DeclarationTable::Get().BuildSuite(inModule, inSuitePath);
}

void NoBody(const void*) {}

// Two tests of one name in one suite (declared in two sources of one module, say) are refused
// with a clear error when the suite is built, not run under one path.
TEST(DeclaredSuite, RefusesTwoTestsOfOneName) {
    using quorunittesting::detail::TestDeclaration;
    // Held in place, so that its address stays a valid key once the module is gone.
    std::optional<quorunittesting::detail::ModuleDeclarations> module;
    module.emplace();
    const void* const key = &*module;
    const TestDeclaration first{&*module, "Twice", "Same", "a.cpp", 1,
                                &NoBody,  nullptr, 0,      0,       nullptr};
    const TestDeclaration second{&*module, "Twice", "Same", "b.cpp", 2,
                                 &NoBody,  nullptr, 0,      0,       nullptr};
    quorunittesting::detail::Declare(first);
    quorunittesting::detail::Declare(second);
    try {
        delete BuildSuite(key, "Twice");
        ADD_FAILURE() << "built";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()),
                  "declared test Twice.Same (b.cpp, line 2) has the name of another test of "
                  "its suite");
    }
    module.reset();
    // Once the module is gone (unloaded), nothing of it is left to build.
    std::unique_ptr<quorunittesting::Test> empty(BuildSuite(key, "Twice"));
    EXPECT_EQ(static_cast<quorunittesting::TestSuite&>(*empty).TestCount(), 0u);
}

struct NamedRow {
    const char* name;
};

const char* NameOfRow(const void* inRow) {
    return static_cast<const NamedRow*>(inRow)->name;
}

// The rows of a table become cases; a row without a name, or with a control character in it
// (a line end would break the trace's lines), is refused with a clear error.
TEST(DeclaredSuite, RefusesRowsWithoutAUsableName) {
    using quorunittesting::detail::TestDeclaration;
    struct Case {
        NamedRow rows[2];
        const char* error; // null: built
    };
    const Case cases[] = {
        {{{"first"}, {"second"}}, nullptr},
        {{{"first"}, {""}}, "declared test Rows.Table (r.cpp, line 3) has a row without a name"},
        {{{"first"}, {nullptr}},
         "declared test Rows.Table (r.cpp, line 3) has a row without a name"},
        {{{"line\nend"}, {"x"}},
         "declared test Rows.Table.line\nend (r.cpp, line 3) has a name that holds a control "
         "character"},
        {{{"same"}, {"same"}},
         "declared test Rows.Table.same (r.cpp, line 3) has the name of another test of its suite"},
    };
    for (const Case& table : cases) {
        const quorunittesting::detail::ModuleDeclarations module;
        const TestDeclaration declaration{
            &module, "Rows",     "Table", "r.cpp",          3,
            &NoBody, table.rows, 2,       sizeof(NamedRow), &NameOfRow};
        quorunittesting::detail::Declare(declaration);
        try {
            std::unique_ptr<quorunittesting::Test> built(BuildSuite(&module, "Rows"));
            EXPECT_EQ(table.error, nullptr);
            EXPECT_EQ(testsupport::Narrow(built->Name()), "Rows");
        } catch (const std::invalid_argument& error) {
            ASSERT_NE(table.error, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()), table.error);
        }
    }
}

} // namespace
