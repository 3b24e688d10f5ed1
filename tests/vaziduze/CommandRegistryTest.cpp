/*
 * Drives the command registry through its free functions: a test registers a name, a help text and
 * a factory, then passes a whole line to Execute and reads the reply from a stream. The command
 * classes share one counter that their common base raises on construction and lowers on
 * destruction, so an object that is leaked or deleted too early shows up as a wrong count.
 * Registrations outlive the test that made them, so the fixture unregisters what is left after
 * each test and then expects the counter to be zero.
 */
#include "Utf16.h"

#include <vaziduze/Console.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16OutputStream;
using vaziduze::UTF16String;
using vaziduze::console::Command;
namespace registry = vaziduze::console::CommandRegistry;

// Changed only by EchoCommand's constructor and destructor; the classes derived from it count
// once, through that base. It is a plain int, so commands must be created and deleted on one
// thread.
int liveCommands = 0;

// Replies with its name and the argument text it was given, as "name(arguments)".
class EchoCommand : public Command {
public:
    EchoCommand(const UTF16String& inName, const UTF16String& inHelp) : Command(inName, inHelp) {
        ++liveCommands;
    }
    // The base destructor is virtual, as the override requires, so a delete through Command* gets
    // here too.
    ~EchoCommand() override { --liveCommands; }

    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        inReply << Name() << u'(' << inArguments << u')';
    }
};

// Unregisters itself while it runs, then still uses its own members.
class SelfRemovingCommand : public EchoCommand {
public:
    using EchoCommand::EchoCommand;
    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        // Name() is read again after this call, so the registry has to put off deleting a running
        // command until its Invoke has returned.
        registry::UnregisterCommand(Name());
        EchoCommand::Invoke(inArguments, inReply);
    }
};

// Throws before it writes anything, so tests can tell from the exception alone that this command
// was the one run.
class ThrowingCommand : public EchoCommand {
public:
    using EchoCommand::EchoCommand;
    void Invoke(const UTF16String&, UTF16OutputStream&) override {
        throw std::runtime_error("command failed");
    }
};

// Unregisters itself, and the command named "other", when it is destroyed.
class SelfUnregisteringCommand : public EchoCommand {
public:
    using EchoCommand::EchoCommand;
    ~SelfUnregisteringCommand() override {
        // Runs inside the registry's own deletion of this object. Were the entry still to be found
        // by name here, the object would be deleted twice. Name() still works because the base
        // part is destroyed after this body.
        registry::UnregisterCommand(Name());
        registry::UnregisterCommand(u"other");
    }
};

// Gives each command class a plain function whose address can be passed as a factory. The registry
// takes ownership of the new object and deletes it on unregistration.
template <typename CommandType>
Command* Make(const UTF16String& inName, const UTF16String& inHelp) {
    return new CommandType(inName, inHelp);
}

Command* MakeNothing(const UTF16String&, const UTF16String&) {
    return nullptr;
}

Command* MakeFailing(const UTF16String&, const UTF16String&) {
    throw std::runtime_error("factory failed");
}

class CommandRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Entries are removed while the list is walked, so the list has to be a snapshot that
        // unregistering does not change.
        for (const auto& info : registry::ListCommands()) {
            registry::UnregisterCommand(info.name);
        }
        // The counter is not reset here: one leaked command makes the tests that follow in the
        // same process fail as well.
        EXPECT_EQ(liveCommands, 0) << "a command object was lost or kept";
    }

    // The reply of the line, or "<unknown>" when no command took it.
    std::string Run(const char16_t* inLine) {
        oUTF16StringStream reply;
        // The flag tells an unknown name from a command that ran. An exception thrown by the
        // command passes through to the test.
        if (!registry::Execute(UTF16String(inLine), reply)) {
            return "<unknown>";
        }
        return Narrow(reply.str());
    }
};

TEST_F(CommandRegistryTest, ListsRegisteredCommandsByNameWithTheirHelpTexts) {
    registry::RegisterCommand(u"test.run", u"runs tests", &Make<EchoCommand>);
    registry::RegisterCommand(u"help", u"shows help", &Make<EchoCommand>);
    // "test.run" was registered first yet is expected second, so the order comes from the names
    // and not from the registrations.
    const auto commands = registry::ListCommands();
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_EQ(commands[0].name, UTF16String(u"help"));
    EXPECT_EQ(commands[0].help, UTF16String(u"shows help"));
    EXPECT_EQ(commands[1].name, UTF16String(u"test.run"));
    EXPECT_EQ(commands[1].help, UTF16String(u"runs tests"));
    EXPECT_EQ(liveCommands, 2);
}

TEST_F(CommandRegistryTest, DuplicateRegistrationKeepsTheFirstCommand) {
    registry::RegisterCommand(u"echo", u"first", &Make<EchoCommand>);
    // The second factory makes a command that throws, so the run below would fail loudly had it
    // replaced the first.
    registry::RegisterCommand(u"echo", u"second", &Make<ThrowingCommand>);
    EXPECT_EQ(liveCommands, 1);
    EXPECT_EQ(Run(u"echo x"), "echo(x)");
    ASSERT_EQ(registry::ListCommands().size(), 1U);
    EXPECT_EQ(registry::ListCommands()[0].help, UTF16String(u"first"));
}

TEST_F(CommandRegistryTest, UnregisterDeletesTheCommandAndForgetsIt) {
    registry::RegisterCommand(u"echo", u"", &Make<EchoCommand>);
    registry::RegisterCommand(u"other", u"", &Make<EchoCommand>);
    // The one-argument overload returns null for a name that was there and, further down, for one
    // already gone, so the result does not tell whether anything was removed; the counter does.
    EXPECT_EQ(registry::UnregisterCommand(u"echo"), nullptr);
    EXPECT_EQ(liveCommands, 1);
    EXPECT_EQ(Run(u"echo"), "<unknown>");
    EXPECT_EQ(Run(u"other"), "other()");
    EXPECT_EQ(registry::UnregisterCommand(u"echo"), nullptr);
    EXPECT_EQ(liveCommands, 1);
}

TEST_F(CommandRegistryTest, ANameCanBeRegisteredAgainAfterItWasUnregistered) {
    registry::RegisterCommand(u"echo", u"old", &Make<EchoCommand>);
    registry::UnregisterCommand(u"echo");
    registry::RegisterCommand(u"echo", u"new", &Make<EchoCommand>);
    EXPECT_EQ(registry::ListCommands()[0].help, UTF16String(u"new"));
    EXPECT_EQ(liveCommands, 1);
}

TEST_F(CommandRegistryTest, AFactoryThatFailsOrMakesNothingRegistersNothing) {
    // Three ways to get no command: the factory throws and the caller sees the exception, it
    // returns null, or there is no factory at all. None may leave an entry behind.
    EXPECT_THROW(registry::RegisterCommand(u"bad", u"", &MakeFailing), std::runtime_error);
    registry::RegisterCommand(u"none", u"", &MakeNothing);
    registry::RegisterCommand(u"null", u"", nullptr);
    EXPECT_TRUE(registry::ListCommands().empty());
    EXPECT_EQ(Run(u"none"), "<unknown>");
}

struct LineCase {
    const char16_t* line;
    const char* reply;
};

TEST_F(CommandRegistryTest, ExecuteSplitsTheLineIntoNameAndArgumentText) {
    registry::RegisterCommand(u"echo", u"", &Make<EchoCommand>);
    // Spaces and tabs before the name are skipped, the name runs up to the next blank, and the
    // blanks after it are dropped. The rest is passed on untouched, so "echo    two  words  "
    // gives the argument "two  words  " with its inner and trailing spaces. Names match whole and
    // by case.
    const std::vector<LineCase> cases = {
        {u"echo", "echo()"},
        {u"echo root.Math", "echo(root.Math)"},
        {u"   echo Math", "echo(Math)"},
        {u"echo    two  words  ", "echo(two  words  )"},
        {u"\techo\t \targ", "echo(arg)"},
        {u"echo\targ\tx", "echo(arg\tx)"},
        {u"echo ", "echo()"},
        {u"echox", "<unknown>"},
        {u"ECHO", "<unknown>"},
        {u"ech", "<unknown>"},
        {u"", "<unknown>"},
        {u"  \t ", "<unknown>"},
        {u"say echo", "<unknown>"},
    };
    for (const LineCase& lineCase : cases) {
        EXPECT_EQ(Run(lineCase.line), lineCase.reply) << Narrow(lineCase.line);
    }
}

TEST_F(CommandRegistryTest, AnEmptyLineRunsNoCommandEvenOneWithAnEmptyName) {
    // A blank line would yield an empty name, so without a check of its own Execute could match
    // this entry. In "   x" the leading blanks are skipped and the name is "x".
    registry::RegisterCommand(u"", u"", &Make<EchoCommand>);
    EXPECT_EQ(Run(u""), "<unknown>");
    EXPECT_EQ(Run(u"   x"), "<unknown>");
}

TEST_F(CommandRegistryTest, ACommandThatThrowsLeavesTheRegistryUsable) {
    registry::RegisterCommand(u"fail", u"", &Make<ThrowingCommand>);
    registry::RegisterCommand(u"echo", u"", &Make<EchoCommand>);
    oUTF16StringStream reply;
    EXPECT_THROW(registry::Execute(u"fail now", reply), std::runtime_error);
    // The second throw shows that the first one left the command registered and still able to run.
    EXPECT_THROW(registry::Execute(u"fail", reply), std::runtime_error);
    EXPECT_EQ(liveCommands, 2);
    EXPECT_EQ(Run(u"echo ok"), "echo(ok)");
    registry::UnregisterCommand(u"fail");
    // The count drops at once, which it would not if the registry still took the command to be
    // running after its exception.
    EXPECT_EQ(liveCommands, 1);
}

TEST_F(CommandRegistryTest, ACommandThatUnregistersItselfWhileRunningFinishesAndIsThenDeleted) {
    registry::RegisterCommand(u"once", u"", &Make<SelfRemovingCommand>);
    EXPECT_EQ(Run(u"once more"), "once(more)");
    EXPECT_EQ(liveCommands, 0);
    EXPECT_EQ(Run(u"once"), "<unknown>");
}

TEST_F(CommandRegistryTest, ACommandMayUseTheRegistryWhileItIsDeleted) {
    registry::RegisterCommand(u"self", u"", &Make<SelfUnregisteringCommand>);
    registry::RegisterCommand(u"other", u"", &Make<EchoCommand>);
    registry::RegisterCommand(u"kept", u"", &Make<EchoCommand>);
    // One call removes two of the three commands: the destructor of "self" asks for its own name,
    // already on its way out, and then for "other".
    registry::UnregisterCommand(u"self");
    EXPECT_EQ(liveCommands, 1);
    EXPECT_EQ(Run(u"kept"), "kept()");
    EXPECT_EQ(Run(u"other"), "<unknown>");
}

} // namespace

namespace {

// Replies with how many commands run while it runs.
class CountingCommand : public EchoCommand {
public:
    using EchoCommand::EchoCommand;
    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        inReply << registry::RunningCommands();
        if (!inArguments.empty()) {
            // The nested line writes to the same reply, after the count of the outer command. Each
            // level passes on a line one name shorter, so the nesting ends.
            registry::Execute(inArguments, inReply);
        }
    }
};

TEST_F(CommandRegistryTest, RegistrationsAreNumberedAndRemovedOnlyByTheirOwnNumber) {
    // Numbers go on rising from test to test, so all expectations are relative to this reading.
    const std::uint64_t before = registry::LastRegistration();
    registry::RegisterCommand(u"echo", u"", &Make<EchoCommand>);
    registry::RegisterCommand(u"echo", u"dropped", &Make<EchoCommand>);
    registry::RegisterCommand(u"other", u"", &Make<EchoCommand>);
    // Only two of the three calls count: the duplicate "echo" uses up no number, which leaves
    // before + 1 for the first and before + 2 for "other".
    EXPECT_EQ(registry::LastRegistration(), before + 2);
    const auto since = registry::RegistrationsSince(before);
    ASSERT_EQ(since.size(), 2U);
    EXPECT_EQ(since[0].name, UTF16String(u"echo"));
    EXPECT_EQ(since[0].number, before + 1);
    EXPECT_EQ(since[1].name, UTF16String(u"other"));
    EXPECT_EQ(since[1].number, before + 2);
    EXPECT_EQ(registry::RegistrationsSince(before + 2).size(), 0U);

    // Registered again under the same name: the old number removes nothing.
    registry::UnregisterCommand(u"echo");
    registry::RegisterCommand(u"echo", u"", &Make<EchoCommand>);
    // With a number given, name and number must both match. The new "echo" holds before + 3, so an
    // owner with the outdated number cannot remove its successor.
    EXPECT_FALSE(registry::UnregisterCommand(u"echo", before + 1));
    EXPECT_EQ(Run(u"echo"), "echo()");
    EXPECT_TRUE(registry::UnregisterCommand(u"echo", before + 3));
    EXPECT_EQ(Run(u"echo"), "<unknown>");
    // The number belongs to "other", but the name does not fit, so nothing is removed.
    EXPECT_FALSE(registry::UnregisterCommand(u"missing", before + 2));
}

TEST_F(CommandRegistryTest, CountsTheCommandsRunningAlsoAfterOneThrew) {
    registry::RegisterCommand(u"count", u"", &Make<CountingCommand>);
    registry::RegisterCommand(u"throw", u"", &Make<ThrowingCommand>);
    EXPECT_EQ(registry::RunningCommands(), 0U);
    // The outer command writes 1 and runs its argument "count" as a line; that inner command
    // writes 2 and, with no argument, stops: "12".
    EXPECT_EQ(Run(u"count count"), "12");
    EXPECT_THROW(Run(u"count throw"), std::runtime_error);
    // The exception left two nested commands, so the count has to go down while the stack unwinds,
    // not just on a normal return.
    EXPECT_EQ(registry::RunningCommands(), 0U);
}

} // namespace
