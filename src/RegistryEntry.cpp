#include "RegistryEntry.h"

#include "DriverState.h"

#include "quorunittesting/TestDriver.h"

namespace quorunittesting {

namespace {
// The name of the entry whose factory runs now; null while none does.
const vaziduze::UTF16String* nameBeingCreated = nullptr;

// Names the entry for the factory's call and forgets it afterwards, however the call ends.
class CreationScope {
public:
    explicit CreationScope(const vaziduze::UTF16String& inName) : previous(nameBeingCreated) {
        nameBeingCreated = &inName;
    }
    ~CreationScope() { nameBeingCreated = previous; }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

private:
    const vaziduze::UTF16String* previous;
};
} // namespace

const vaziduze::UTF16String* RegistryEntry::NameBeingCreated() noexcept {
    return nameBeingCreated;
}

RegistryEntry::RegistryEntry(const vaziduze::UTF16String& inName, TestFactory inFactory,
                             std::uint64_t inOwner)
    : name(inName), factory(inFactory), owner(inOwner) {}

RegistryEntry::RegistryEntry(const RegistryEntry& inOther)
    : name(inOther.name), factory(inOther.factory), owner(inOther.owner) {}

RegistryEntry::~RegistryEntry() = default;

void RegistryEntry::ForgetDeadInstance() noexcept {
    if (installedGeneration != 0 && installedGeneration != driver::CurrentGeneration()) {
        instance = nullptr;
        installedGeneration = 0;
    }
}

Test* RegistryEntry::Instance() {
    ForgetDeadInstance();
    if (instance == nullptr && factory != nullptr) {
        const CreationScope creating(name);
        instance = factory();
    }
    return instance;
}

void RegistryEntry::InstallInto(TestDriver& inDriver) {
    ForgetDeadInstance();
    if (installedGeneration == driver::CurrentGeneration()) {
        return;
    }
    const bool createdForThisInstallation = instance == nullptr;
    if (Instance() == nullptr) {
        return;
    }
    try {
        inDriver.AddTest(instance);
    } catch (...) {
        // The root suite did not take the test, so it is still ours. A test made for this
        // installation alone would otherwise outlive the driver with no owner; the next
        // installation asks the factory again.
        if (createdForThisInstallation) {
            ReleaseInstance();
        }
        throw;
    }
    installedGeneration = driver::CurrentGeneration();
}

Test* RegistryEntry::InstanceToDetach() noexcept {
    ForgetDeadInstance();
    return installedGeneration != 0 ? instance : nullptr;
}

void RegistryEntry::ReleaseUnownedInstance() noexcept {
    ForgetDeadInstance();
    if (installedGeneration == 0) {
        ReleaseInstance();
    }
}

void RegistryEntry::ReleaseInstance() noexcept {
    delete instance;
    instance = nullptr;
}

} // namespace quorunittesting
