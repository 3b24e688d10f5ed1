#pragma once

#include "RegistryEntry.h"

#include <map>
#include <vector>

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

    // The names of the entries of registration scope inOwner, in ascending order.
    std::vector<vaziduze::UTF16String> NamesOwnedBy(std::uint64_t inOwner) const;
    // Removes the entries of registration scope inOwner. Their tests that no suite owns are
    // deleted; those the current driver holds are detached from it and left undeleted.
    void DropOwnedBy(std::uint64_t inOwner);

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
