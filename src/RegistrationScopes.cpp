/*
 * Tracks nested registration scopes with a stack of open scope numbers and a map of the scopes not
 * yet dropped. Opening a scope notes the console's latest registration number as a mark. Closing
 * it, innermost first, collects the commands registered since that mark, and dropping it
 * unregisters them. Numbers start at 1 and are not reused, which leaves 0 free to mean that no
 * scope is open.
 */
#include "RegistrationScopes.h"

#include <stdexcept>

namespace quorunittesting {

RegistrationScopes& RegistrationScopes::Get() {
    static RegistrationScopes theScopes;
    return theScopes;
}

std::uint64_t RegistrationScopes::Innermost() const noexcept {
    return openScopes.empty() ? 0 : openScopes.back();
}

RegistrationScope RegistrationScopes::Open() {
    const std::uint64_t number = lastNumber + 1;
    // Reserved first, so that push_back cannot throw once the map holds the scope; a failure
    // before that leaves the stack and lastNumber unchanged.
    openScopes.reserve(openScopes.size() + 1);
    Scope scope;
    scope.commandMark = vaziduze::console::CommandRegistry::LastRegistration();
    scopes.emplace(number, std::move(scope));
    openScopes.push_back(number);
    lastNumber = number;
    return static_cast<RegistrationScope>(number);
}

const RegistrationScopes::Scope& RegistrationScopes::Find(RegistrationScope inScope) const {
    const auto found = scopes.find(static_cast<std::uint64_t>(inScope));
    if (found == scopes.end()) {
        throw std::invalid_argument("no registration scope has this handle (never opened, or "
                                    "dropped already)");
    }
    return found->second;
}

// With an outer mark of 10, command 11, then an inner scope that claimed 12 on closing, then
// command 13, the outer scope gets 11 and 13.
std::vector<vaziduze::console::CommandRegistration>
RegistrationScopes::UnclaimedCommands(const Scope& inScope) const {
    std::vector<vaziduze::console::CommandRegistration> commands =
        vaziduze::console::CommandRegistry::RegistrationsSince(inScope.commandMark);
    std::vector<vaziduze::console::CommandRegistration> unclaimed;
    for (auto& command : commands) {
        const bool library =
            command.number == libraryCommands[0] || command.number == libraryCommands[1];
        if (!library && claimedCommands.count(command.number) == 0) {
            unclaimed.push_back(std::move(command));
        }
    }
    return unclaimed;
}

// UnclaimedCommands passes over the numbers stored here, so they must be set before the enclosing
// scope closes.
void RegistrationScopes::SetLibraryCommand(std::size_t inSlot,
                                           std::uint64_t inRegistration) noexcept {
    if (inSlot < kLibraryCommandSlots) {
        libraryCommands[inSlot] = inRegistration;
    }
}

void RegistrationScopes::Close(RegistrationScope inScope) {
    const Scope& scope = Find(inScope);
    if (!scope.open) {
        throw std::logic_error("the registration scope is closed already");
    }
    // The stack is not empty here, as an open scope's number stays on it until Close.
    if (openScopes.back() != static_cast<std::uint64_t>(inScope)) {
        throw std::logic_error("a registration scope can only be closed after the scopes opened "
                               "inside it");
    }
    std::vector<vaziduze::console::CommandRegistration> commands = UnclaimedCommands(scope);
    for (const auto& command : commands) {
        claimedCommands.insert(command.number);
    }
    Scope& changed = scopes.at(static_cast<std::uint64_t>(inScope));
    changed.commands = std::move(commands);
    changed.open = false;
    openScopes.pop_back();
}

void RegistrationScopes::CheckDroppable(RegistrationScope inScope) const {
    if (Find(inScope).open) {
        throw std::logic_error("an open registration scope cannot be dropped: close it first");
    }
}

// Does not check for an open scope, whose number would stay in openScopes; CheckDroppable has to
// pass first. An unknown handle is ignored.
void RegistrationScopes::Drop(RegistrationScope inScope) noexcept {
    const auto found = scopes.find(static_cast<std::uint64_t>(inScope));
    if (found == scopes.end()) {
        return;
    }
    // The commands are deleted here, while the module that made them is still loaded.
    for (const auto& command : found->second.commands) {
        claimedCommands.erase(command.number);
        vaziduze::console::CommandRegistry::UnregisterCommand(command.name, command.number);
    }
    scopes.erase(found);
}

} // namespace quorunittesting
