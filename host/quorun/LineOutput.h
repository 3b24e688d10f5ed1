#pragma once

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <string>

namespace quorun {

// Writes inText and the console's line end (CR LF), then flushes: every line reaches the
// operating system as soon as it is complete.
void WriteLine(vaziduze::UTF16OutputStream& inStream, const vaziduze::UTF16String& inText);

// Writes each '\n'-separated line of the ASCII text with WriteLine.
void WriteTextLines(vaziduze::UTF16OutputStream& inStream, const char* inText);

// inText with every control character (C0, DEL, C1) written as "\xHH", so that a diagnostic
// cannot move the cursor or repaint the terminal; CR and LF become blanks, so that a message
// stays one line.
vaziduze::UTF16String EscapeControls(const vaziduze::UTF16String& inText);

// Writes one diagnostic line: "quorun: " and the message, its control characters escaped.
void WriteDiagnostic(vaziduze::UTF16OutputStream& inStream, const vaziduze::UTF16String& inMessage);

// Decodes UTF-8 text; malformed bytes become U+FFFD.
vaziduze::UTF16String FromUTF8(const std::string& inText);

} // namespace quorun
