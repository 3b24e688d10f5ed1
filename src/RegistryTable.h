#pragma once

#include "RegistryEntry.h"

#include <map>

namespace quorunittesting {

// The process-wide table of registered tests, ordered by name unit for unit.
class RegistryTable {
public:
    // The table, created empty on first use; a failure to create it is retried on the next call.
    static RegistryTable& Get();

    // Adds an entry unless the name is registered already (the first registration wins).
    void Register(const vaziduze::UTF16String& inName, TestFactory inFactory);
    // Installs every entry into the current driver, in ascending name order.
    void InstallAll();
    // The test registered under inName, created when needed but added to no suite; null when
    // the name is not registered.
    Test* Find(const vaziduze::UTF16String& inName);

    std::size_t Size() const noexcept { return entries.size(); }

    // The handler of dropped registrations (TestRegistry::SetDroppedRegistrationHandler).
    static TestRegistry::DroppedRegistrationHandler
    SetDroppedHandler(TestRegistry::DroppedRegistrationHandler inHandler) noexcept;

private:
    RegistryTable() = default;

    std::map<vaziduze::UTF16String, RegistryEntry> entries;
};

// The registered test of inName (see RegistryTable::Find).
Test* FindRegisteredTest(const vaziduze::UTF16String& inName);

} // namespace quorunittesting
