#include "quorunittesting/Testing.h"

#include "DeclarationTable.h"

namespace quorunittesting {
namespace detail {

TestDeclaration::TestDeclaration(const void* inModule, const char* inSuite, const char* inName,
                                 const char* inFile, long inLine, Body inBody,
                                 TestFactory inSuiteFactory)
    : TestDeclaration(inModule, inSuite, inName, inFile, inLine, inBody, inSuiteFactory, nullptr, 0,
                      0, nullptr) {}

TestDeclaration::TestDeclaration(const void* inModule, const char* inSuite, const char* inName,
                                 const char* inFile, long inLine, Body inBody,
                                 TestFactory inSuiteFactory, const void* inRows,
                                 std::size_t inRowCount, std::size_t inRowSize, RowName inRowName)
    : module(inModule), suite(inSuite), name(inName), file(inFile), line(inLine), body(inBody),
      suiteFactory(inSuiteFactory), rows(inRows), rowCount(inRowCount), rowSize(inRowSize),
      rowName(inRowName) {
    DeclarationTable::Get().Add(*this);
}

TestDeclaration::~TestDeclaration() {
    DeclarationTable::Get().Remove(*this);
}

Test* BuildDeclaredSuite(const void* inModule, const char* inSuitePath) {
    return DeclarationTable::Get().BuildSuite(inModule, inSuitePath);
}

} // namespace detail
} // namespace quorunittesting
