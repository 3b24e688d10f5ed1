#pragma once

#include "vaziduze/Export.h"
#include "vaziduze/Streams.h"
#include "vaziduze/Strings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vaziduze {
namespace console {

// A console command. The constructor keeps copies of the two texts the registry passes to the
// command's factory: its name and its help text.
class VAZIDUZE_API Command {
public:
    Command(const UTF16String& inName, const UTF16String& inHelp);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command();

    // Runs the command with the text typed after its name; the reply goes to inReply.
    virtual void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) = 0;

    const UTF16String& Name() const noexcept { return name; }
    const UTF16String& Help() const noexcept { return help; }

private:
    UTF16String name;
    UTF16String help;
};

// Creates a new command from its name and help text; the registry owns what it returns.
using CommandFactory = Command* (*)(const UTF16String& inName, const UTF16String& inHelp);

struct CommandInfo {
    UTF16String name;
    UTF16String help;
};

// One registration of a command: its name and the number the registry gave it. Numbers grow
// with every registration of the process and are never reused, so a number names one
// registration even after its name was unregistered and registered again.
struct CommandRegistration {
    UTF16String name;
    std::uint64_t number = 0;
};

// The process-wide table of console commands, by exact name. The registry owns every command
// it created and deletes it when the command is unregistered.
namespace CommandRegistry {

// Creates the command through inFactory and makes it known by inName. A name that is already
// registered keeps its command; the new registration is dropped. A factory that throws or
// returns null registers nothing.
VAZIDUZE_API void RegisterCommand(const UTF16String& inName, const UTF16String& inHelp,
                                  CommandFactory inFactory);

// Removes the command registered under inName and deletes it. Returns null: the registry never
// hands out a command it has deleted, so there is nothing for the caller to release.
VAZIDUZE_API Command* UnregisterCommand(const UTF16String& inName);

// The number of the latest registration of the process; 0 before the first one.
VAZIDUZE_API std::uint64_t LastRegistration() noexcept;

// The registered commands whose registration is later than inNumber, in ascending order of
// their names.
VAZIDUZE_API std::vector<CommandRegistration> RegistrationsSince(std::uint64_t inNumber);

// Removes the command registered under inName and deletes it, but only when it is still the
// command of registration inNumber; a command registered again under that name since stays.
// Returns whether a command was removed.
VAZIDUZE_API bool UnregisterCommand(const UTF16String& inName, std::uint64_t inNumber);

// Executes a console line: leading blanks are skipped, the command name runs to the next blank
// (space or tab), the blanks after it are skipped and the rest of the line, unchanged, is the
// argument text. Returns false when no command of that name is registered (an empty line
// included). Exceptions from the command pass to the caller; the registry stays usable.
VAZIDUZE_API bool Execute(const UTF16String& inLine, UTF16OutputStream& inReply);

// How many commands are running now: 0 outside Execute, 1 inside a command the console called,
// more when a command executes further console lines itself.
VAZIDUZE_API std::size_t RunningCommands() noexcept;

// The registered commands in ascending order of their names.
VAZIDUZE_API std::vector<CommandInfo> ListCommands();

} // namespace CommandRegistry
} // namespace console
} // namespace vaziduze
