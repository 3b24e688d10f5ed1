#pragma once

#include "quorunittesting/Testing.h"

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

    // Adds inDeclaration (not owned, alive until Remove).
    void Add(const detail::TestDeclaration& inDeclaration);
    void Remove(const detail::TestDeclaration& inDeclaration) noexcept;

    // A new suite of the group named by the first name of inSuitePath (owned by the caller).
    // Throws std::invalid_argument when two tests of one suite have one name.
    Test* BuildSuite(const void* inModule, const char* inSuitePath) const;

private:
    DeclarationTable() = default;

    using GroupKey = std::pair<const void*, std::string>;
    std::map<GroupKey, std::vector<const detail::TestDeclaration*>> groups;
};

// The first name of a dotted suite path.
std::string TopSuiteName(const char* inSuitePath);

} // namespace quorunittesting
