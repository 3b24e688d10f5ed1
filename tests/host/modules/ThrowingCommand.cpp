#include "ThrowingCommand.h"

#include "BadWhatError.h"

#include <stdexcept>

ThrowingCommand::ThrowingCommand(const vaziduze::UTF16String& inName,
                                 const vaziduze::UTF16String& inHelp)
    : Command(inName, inHelp) {}

void ThrowingCommand::Invoke(const vaziduze::UTF16String&, vaziduze::UTF16OutputStream& inReply) {
    // A reply line that the host must still deliver.
    inReply << u"before the error\r\n";
    if (Name() == u"throw.standard") {
        // Over two lines: the host still reports it on one.
        throw std::runtime_error("the command failed\non purpose");
    }
    if (Name() == u"throw.nullwhat") {
        throw BadWhatError();
    }
    if (Name() == u"throw.controls") {
        throw std::runtime_error("bell\a escape\x1B[2J tab\t end");
    }
    throw 42;
}

vaziduze::console::Command* ThrowingCommand::Create(const vaziduze::UTF16String& inName,
                                                    const vaziduze::UTF16String& inHelp) {
    return new ThrowingCommand(inName, inHelp);
}
