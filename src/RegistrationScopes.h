#pragma once

#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace quorunittesting {

using TestRegistry::RegistrationScope;

// The process-wide bookkeeping of registration scopes: which scopes are open (innermost last),
// and the console commands each closed scope registered. The tests of a scope are marked with
// its number in their registry entries.
class RegistrationScopes {
public:
    // The scopes, created on first use.
    static RegistrationScopes& Get();

    // The number of the innermost open scope; 0 while none is open.
    std::uint64_t Innermost() const noexcept;

    RegistrationScope Open();
    void Close(RegistrationScope inScope);
    // std::invalid_argument when inScope names no scope, std::logic_error while it is open.
    void CheckDroppable(RegistrationScope inScope) const;
    // std::invalid_argument when inScope names no scope.
    void CheckKnown(RegistrationScope inScope) const { Find(inScope); }
    // The library's own console commands (one per slot: test.run, test.list) belong to no
    // scope, also when they are registered while one is open: no scope's drop unregisters them.
    // inRegistration is the command's registration number. Allocates nothing.
    static constexpr std::size_t kLibraryCommandSlots = 2;
    void SetLibraryCommand(std::size_t inSlot, std::uint64_t inRegistration) noexcept;
    // Forgets the scope and its console commands: each is unregistered, and so deleted, unless
    // its name was registered again since. The scope's tests are the registry table's business.
    void Drop(RegistrationScope inScope) noexcept;

private:
    struct Scope {
        // The console's latest registration number when the scope opened.
        std::uint64_t commandMark = 0;
        bool open = true;
        std::vector<vaziduze::console::CommandRegistration> commands;
    };

    RegistrationScopes() = default;

    // The scope of inScope; std::invalid_argument when there is none.
    const Scope& Find(RegistrationScope inScope) const;
    // The console commands registered since the scope opened that no inner scope claimed.
    std::vector<vaziduze::console::CommandRegistration>
    UnclaimedCommands(const Scope& inScope) const;

    std::uint64_t lastNumber = 0;
    std::vector<std::uint64_t> openScopes;
    std::map<std::uint64_t, Scope> scopes;
    // The registration numbers of every command some scope holds.
    std::set<std::uint64_t> claimedCommands;
    // The registration numbers of the library's own commands; 0: none.
    std::uint64_t libraryCommands[kLibraryCommandSlots] = {};
};

} // namespace quorunittesting
