#include "RegistryEntry.h"

#include "quorunittesting/TestDriver.h"

namespace quorunittesting {

RegistryEntry::RegistryEntry(const vaziduze::UTF16String& inName, TestFactory inFactory)
    : name(inName), factory(inFactory) {}

RegistryEntry::RegistryEntry(const RegistryEntry& inOther)
    : name(inOther.name), factory(inOther.factory) {}

RegistryEntry::~RegistryEntry() = default;

void RegistryEntry::ForgetDeadInstance() noexcept {
    if (installedGeneration != 0 && installedGeneration != TestDriver::CurrentGeneration()) {
        instance = nullptr;
        installedGeneration = 0;
    }
}

Test* RegistryEntry::Instance() {
    ForgetDeadInstance();
    if (instance == nullptr && factory != nullptr) {
        instance = factory();
    }
    return instance;
}

void RegistryEntry::InstallInto(TestDriver& inDriver) {
    ForgetDeadInstance();
    if (installedGeneration == inDriver.Generation()) {
        return;
    }
    Test* test = Instance();
    if (test == nullptr) {
        return;
    }
    inDriver.AddTest(test);
    installedGeneration = inDriver.Generation();
}

} // namespace quorunittesting
