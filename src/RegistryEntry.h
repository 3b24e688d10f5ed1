#pragma once

#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Strings.h>

#include <cstdint>

namespace quorunittesting {

// One registered name: its factory and the test the factory created.
class RegistryEntry {
public:
    // inOwner: the number of the registration scope the entry belongs to, 0 for none.
    RegistryEntry(const vaziduze::UTF16String& inName, TestFactory inFactory,
                  std::uint64_t inOwner = 0);
    // Copies the name and the factory only: the copy has no instance.
    RegistryEntry(const RegistryEntry& inOther);
    RegistryEntry& operator=(const RegistryEntry&) = delete;
    ~RegistryEntry();

    // The test of this entry, created through the factory when there is none that is alive;
    // null when the factory gives null. The entry keeps it but never deletes it.
    Test* Instance();
    // Hands the instance to the current driver's root suite unless that driver already holds
    // it; creates it first when needed. If the root suite cannot take a test created here, the
    // test is deleted again and the exception passes on.
    void InstallInto(class TestDriver& inDriver);

    // Gives up the entry before its module is unloaded: an instance that no suite owns is
    // deleted, one that the current driver holds is detached from it (see
    // TestDriver::DetachUnloadedTest). Returns that detached instance, or null.
    Test* InstanceToDetach() noexcept;
    void ReleaseUnownedInstance() noexcept;

    const vaziduze::UTF16String& Name() const noexcept { return name; }
    std::uint64_t Owner() const noexcept { return owner; }

    // The name of the entry whose factory is running, or null: lets one factory serve many
    // names (the library's factory of declared suites).
    static const vaziduze::UTF16String* NameBeingCreated() noexcept;

private:
    // Forgets an instance that was installed into a driver that has been terminated since:
    // that driver's root suite deleted it.
    void ForgetDeadInstance() noexcept;
    // Deletes the instance, which no suite owns, and forgets it.
    void ReleaseInstance() noexcept;

    vaziduze::UTF16String name;
    TestFactory factory;
    Test* instance = nullptr;
    // The generation of the driver whose root suite holds the instance; 0 while none does.
    std::uint64_t installedGeneration = 0;
    std::uint64_t owner;
};

} // namespace quorunittesting
