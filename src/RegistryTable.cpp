#include "RegistryTable.h"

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
    const bool added = entries
                           .emplace(std::piecewise_construct, std::forward_as_tuple(inName),
                                    std::forward_as_tuple(inName, inFactory))
                           .second;
    if (!added && droppedHandler != nullptr) {
        droppedHandler(inName);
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
