/*
 * Keeps the registered tests in one ordered map, each entry pairing a factory with the test it
 * made. Registering stores the factory and the innermost registration scope without creating a
 * test; the test comes into being when InstallAll or Find first needs it. DropOwnedBy takes back
 * what one scope registered, detaching tests from the driver before it erases their entries.
 */
#include "RegistryTable.h"

#include "DriverState.h"
#include "RegistrationScopes.h"

#include "quorunittesting/TestDriver.h"

#include <tuple>

namespace quorunittesting {

RegistryTable& RegistryTable::Get() {
    static RegistryTable table;
    return table;
}

namespace {
TestRegistry::DroppedRegistrationHandler droppedHandler = nullptr;
} // namespace

TestRegistry::DroppedRegistrationHandler
RegistryTable::SetDroppedHandler(TestRegistry::DroppedRegistrationHandler inHandler) noexcept {
    const TestRegistry::DroppedRegistrationHandler previous = droppedHandler;
    droppedHandler = inHandler;
    return previous;
}

void RegistryTable::Register(const vaziduze::UTF16String& inName, TestFactory inFactory) {
    const std::uint64_t owner = RegistrationScopes::Get().Innermost();
    // emplace leaves an existing entry as it is, so registering a name twice changes neither its
    // factory nor its owner; the handler, if set, is told of the second attempt.
    const bool added = entries
                           .emplace(std::piecewise_construct, std::forward_as_tuple(inName),
                                    std::forward_as_tuple(inName, inFactory, owner))
                           .second;
    if (!added && droppedHandler != nullptr) {
        droppedHandler(inName);
    }
}

std::vector<vaziduze::UTF16String> RegistryTable::NamesOwnedBy(std::uint64_t inOwner) const {
    std::vector<vaziduze::UTF16String> names;
    for (const auto& entry : entries) {
        if (entry.second.Owner() == inOwner) {
            names.push_back(entry.first);
        }
    }
    return names;
}

void RegistryTable::DropOwnedBy(std::uint64_t inOwner) {
    // Owner 0 marks entries registered outside a scope; without this return they would all be
    // dropped together.
    if (inOwner == 0) {
        return;
    }
    // Everything that can fail comes first, so that a failure leaves the table as it was.
    std::vector<Test*> installed;
    for (auto& entry : entries) {
        if (entry.second.Owner() == inOwner) {
            if (Test* test = entry.second.InstanceToDetach()) {
                installed.push_back(test);
            }
        }
    }
    driver::DetachUnloadedTests(installed);
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (entry->second.Owner() == inOwner) {
            // Deletes a test only while its entry records no installation. The tests just detached
            // still have theirs recorded, so they are left undeleted when the entry goes.
            entry->second.ReleaseUnownedInstance();
            entry = entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

void RegistryTable::InstallAll() {
    TestDriver& driver = *TestDriver::Instance();
    for (auto& entry : entries) {
        entry.second.InstallInto(driver);
    }
}

Test* RegistryTable::Find(const vaziduze::UTF16String& inName) {
    const auto found = entries.find(inName);
    return found != entries.end() ? found->second.Instance() : nullptr;
}

Test* FindRegisteredTest(const vaziduze::UTF16String& inName) {
    return RegistryTable::Get().Find(inName);
}

} // namespace quorunittesting
