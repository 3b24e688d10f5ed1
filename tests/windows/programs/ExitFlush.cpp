// Writes to the standard output stream without flushing it, then exits: the exit handler must
// hand the text over.

#include <vaziduze/Streams.h>

#include <cstdlib>

int main() {
    vaziduze::utility::streams::UTF16Out() << u"line\r\nunflushed \xD83D";
    std::exit(0);
}
