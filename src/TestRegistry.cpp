#include "quorunittesting/TestRegistry.h"

#include "RegistryTable.h"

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

} // namespace TestRegistry
} // namespace quorunittesting
