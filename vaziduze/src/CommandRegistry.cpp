/*
 * Keeps the console's commands in one table ordered by name and runs them from typed lines.
 * Registration calls a factory, stores the resulting command and gives it a rising number, by
 * which a caller can later find or remove just what was added after a certain point. Execute
 * splits a line into name and arguments and holds its own reference to the command during the
 * call. The table and both counters are shared without a lock, so calls must not overlap across
 * threads.
 */
#include "vaziduze/Console.h"

#include <map>
#include <memory>

namespace vaziduze {
namespace console {

namespace {

struct RegisteredCommand {
    UTF16String help;
    std::shared_ptr<Command> command;
    std::uint64_t number;
};

std::uint64_t lastRegistration = 0;
std::size_t runningCommands = 0;

// Counts a running command while it lives.
class RunningCommand {
public:
    RunningCommand() noexcept { ++runningCommands; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    ~RunningCommand() { --runningCommands; }
};

// Built on first use, so that static initializers in other source files can already register
// commands.
std::map<UTF16String, RegisteredCommand>& Table() {
    static std::map<UTF16String, RegisteredCommand> table;
    return table;
}

bool IsBlank(char16_t inUnit) {
    return inUnit == u' ' || inUnit == u'\t';
}

} // namespace

namespace CommandRegistry {

void RegisterCommand(const UTF16String& inName, const UTF16String& inHelp,
                     CommandFactory inFactory) {
    auto& table = Table();
    // The first registration of a name wins; a duplicate is dropped before its factory is called.
    if (inFactory == nullptr || table.count(inName) != 0) {
        return;
    }
    std::shared_ptr<Command> command(inFactory(inName, inHelp));
    if (command) {
        table.emplace(inName, RegisteredCommand{inHelp, std::move(command), lastRegistration + 1});
        // Moves on only after the entry is stored, so a factory that yields null or throws uses up
        // no number.
        ++lastRegistration;
    }
}

namespace {

void Remove(std::map<UTF16String, RegisteredCommand>::iterator inEntry) {
    // The command is released only once its entry is gone, so that its destructor may use the
    // registry; it is deleted here unless it is still running (see Execute).
    std::shared_ptr<Command> removed = std::move(inEntry->second.command);
    Table().erase(inEntry);
    removed.reset();
}

} // namespace

// The result is null whether or not the name was found, so it tells the caller nothing.
Command* UnregisterCommand(const UTF16String& inName) {
    auto& table = Table();
    const auto found = table.find(inName);
    if (found != table.end()) {
        Remove(found);
    }
    return nullptr;
}

std::uint64_t LastRegistration() noexcept {
    return lastRegistration;
}

// The result is in name order, not in order of registration. With commands numbered 3, 4 and 5,
// passing 3 gives 4 and 5.
std::vector<CommandRegistration> RegistrationsSince(std::uint64_t inNumber) {
    std::vector<CommandRegistration> registrations;
    for (const auto& entry : Table()) {
        if (entry.second.number > inNumber) {
            registrations.push_back(CommandRegistration{entry.first, entry.second.number});
        }
    }
    return registrations;
}

bool UnregisterCommand(const UTF16String& inName, std::uint64_t inNumber) {
    auto& table = Table();
    const auto found = table.find(inName);
    // The number guards against a reused name: if number 3 was removed and the name registered
    // again as 5, a call with 3 leaves the new command alone.
    if (found == table.end() || found->second.number != inNumber) {
        return false;
    }
    Remove(found);
    return true;
}

// For "  echo  a b " the name is "echo" and the command receives "a b ", trailing blanks included.
// True means that a command was found and invoked, not that it succeeded.
bool Execute(const UTF16String& inLine, UTF16OutputStream& inReply) {
    std::size_t position = 0;
    while (position < inLine.size() && IsBlank(inLine[position])) {
        ++position;
    }
    const std::size_t nameStart = position;
    while (position < inLine.size() && !IsBlank(inLine[position])) {
        ++position;
    }
    const UTF16String name = inLine.substr(nameStart, position - nameStart);
    while (position < inLine.size() && IsBlank(inLine[position])) {
        ++position;
    }
    if (name.empty()) {
        return false;
    }
    auto& table = Table();
    const auto found = table.find(name);
    if (found == table.end()) {
        return false;
    }
    // Holding a reference keeps the command alive should it unregister itself while it runs.
    const std::shared_ptr<Command> command = found->second.command;
    // Declared after the reference, so it is destroyed first: the count has dropped before the
    // command can be deleted, also when Invoke throws.
    const RunningCommand running;
    command->Invoke(inLine.substr(position), inReply);
    return true;
}

std::size_t RunningCommands() noexcept {
    return runningCommands;
}

std::vector<CommandInfo> ListCommands() {
    std::vector<CommandInfo> commands;
    for (const auto& entry : Table()) {
        commands.push_back(CommandInfo{entry.first, entry.second.help});
    }
    return commands;
}

} // namespace CommandRegistry
} // namespace console
} // namespace vaziduze
