#pragma once

#include "quorunittesting/Testing.h"

#include <vaziduze/Strings.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorunittesting {

// The declared tests of every loaded module, grouped by module and top-level suite, each group
// in the order of declaration. The first declaration of a group registers the group's suite
// under its name; the group's suite is built from the declarations alive when it is built.
class DeclarationTable {
public:
    // The table, created empty on first use.
    static DeclarationTable& Get();

    // Adds inDeclaration (not owned, alive until its module's RemoveModule).
    void Add(const detail::TestDeclaration& inDeclaration);
    // Forgets every declaration of the module (which is being unloaded).
    void RemoveModule(const void* inModule) noexcept;

    // A new suite of the group named by the first name of inSuitePath (owned by the caller).
    // Throws std::invalid_argument when two tests of one suite have one name.
    Test* BuildSuite(const void* inModule, const char* inSuitePath) const;
    // A new suite of the group that holds the registered name inName, or null when none does.
    Test* BuildRegisteredSuite(const vaziduze::UTF16String& inName) const;

    // Whether the table exists: at the end of the process it may be destroyed before the
    // objects of the modules that withdraw their tests from it.
    static bool Alive() noexcept { return alive; }

private:
    DeclarationTable() noexcept { alive = true; }
    ~DeclarationTable() { alive = false; }

    static bool alive;

    using GroupKey = std::pair<const void*, std::string>;
    std::map<GroupKey, std::vector<const detail::TestDeclaration*>> groups;
    // The registered name of each group, for the registry's factory; the first module that
    // declares a suite name holds it while that module is loaded.
    std::map<vaziduze::UTF16String, GroupKey> holders;
};

// The first name of a dotted suite path.
std::string TopSuiteName(const char* inSuitePath);

// The factory every declared suite is registered with: builds the suite of the entry whose
// factory is asked (RegistryEntry::NameBeingCreated).
Test* MakeDeclaredSuite();

} // namespace quorunittesting
