#include "quorunittesting/Testing.h"

#include "DeclarationTable.h"

namespace quorunittesting {
namespace detail {

ModuleDeclarations::~ModuleDeclarations() {
    if (DeclarationTable::Alive()) {
        DeclarationTable::Get().RemoveModule(this);
    }
}

bool Declare(const TestDeclaration& inDeclaration) {
    DeclarationTable::Get().Add(inDeclaration);
    return true;
}

Test* BuildDeclaredSuite(const void* inModule, const char* inSuitePath) {
    return DeclarationTable::Get().BuildSuite(inModule, inSuitePath);
}

} // namespace detail
} // namespace quorunittesting
