/*
 * Forwards the public registration calls to the table of registrations and to the record of
 * scopes. The two are tied together by the scope's value, which the table takes as a 64-bit owner
 * number. Listing or dropping a scope's tests first passes the scope to a check, and only then
 * turns to the table.
 */
#include "quorunittesting/TestRegistry.h"

#include "DriverState.h"
#include "RegistrationScopes.h"
#include "RegistryTable.h"

#include "quorunittesting/TestDriver.h"

#include <stdexcept>

namespace quorunittesting {
namespace TestRegistry {

void RegisterTest(const vaziduze::UTF16String& inName, TestFactory inFactory) {
    RegistryTable::Get().Register(inName, inFactory);
}

void InstallRegisteredTests() {
    RegistryTable::Get().InstallAll();
}

DroppedRegistrationHandler
SetDroppedRegistrationHandler(DroppedRegistrationHandler inHandler) noexcept {
    return RegistryTable::SetDroppedHandler(inHandler);
}

RegistrationScope OpenRegistrationScope() {
    return RegistrationScopes::Get().Open();
}

void CloseRegistrationScope(RegistrationScope inScope) {
    RegistrationScopes::Get().Close(inScope);
}

std::vector<vaziduze::UTF16String> RegisteredTests(RegistrationScope inScope) {
    RegistrationScopes::Get().CheckKnown(inScope);
    return RegistryTable::Get().NamesOwnedBy(static_cast<std::uint64_t>(inScope));
}

void DropRegistrationScope(RegistrationScope inScope) {
    RegistrationScopes& scopes = RegistrationScopes::Get();
    scopes.CheckDroppable(inScope);
    // Refused before the table or the scopes drop anything, so a caller that catches the
    // logic_error can drop the scope once the traversal is over.
    if (driver::TraversalInProgress()) {
        throw std::logic_error("a registration scope cannot be dropped while a listing or run of "
                               "the tests is in progress");
    }
    // The table goes first: should this throw, the scope itself has not been dropped yet.
    RegistryTable::Get().DropOwnedBy(static_cast<std::uint64_t>(inScope));
    scopes.Drop(inScope);
}

} // namespace TestRegistry
} // namespace quorunittesting
