/*
 * Adds test declarations to the shared DeclarationTable and removes a module's entries when its
 * ModuleDeclarations is destroyed.
 */
#include "quorunittesting/Testing.h"

#include "DeclarationTable.h"

namespace quorunittesting {
namespace detail {

ModuleDeclarations::~ModuleDeclarations() {
    // Get is called only while the table is alive.
    if (DeclarationTable::Alive()) {
        DeclarationTable::Get().RemoveModule(this);
    }
}

bool Declare(const TestDeclaration& inDeclaration) {
    DeclarationTable::Get().Add(inDeclaration);
    return true;
}

} // namespace detail
} // namespace quorunittesting
