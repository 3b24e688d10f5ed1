#pragma once

#include <vaziduze/Console.h>

// A console command that always throws: "throw.standard" a std::runtime_error with the text
// "the command failed", a line feed and "on purpose"; "throw.nullwhat" a
// std::exception whose what() returns null; "throw.controls" one whose text holds
// control characters; every other name an int.
class ThrowingCommand : public vaziduze::console::Command {
public:
    ThrowingCommand(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp);

    void Invoke(const vaziduze::UTF16String& inArguments,
                vaziduze::UTF16OutputStream& inReply) override;

    // A CommandFactory; the registry owns what it returns.
    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp);
};
