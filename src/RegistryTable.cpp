#include "RegistryTable.h"

#include "quorunittesting/TestDriver.h"

#include <tuple>

namespace quorunittesting {

RegistryTable& RegistryTable::Get() {
    static RegistryTable table;
    return table;
}

void RegistryTable::Register(const vaziduze::UTF16String& inName, TestFactory inFactory) {
    entries.emplace(std::piecewise_construct, std::forward_as_tuple(inName),
                    std::forward_as_tuple(inName, inFactory));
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
