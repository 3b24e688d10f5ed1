#pragma once

#include "LineReader.h"

#include <cstddef>
#include <string>

namespace quorun {

// Reads plain lines from a file descriptor (standard input when it is not a terminal). A line
// may be of any length; a CR before the LF is dropped, so files with CR LF line ends read the
// same. A read that fails ends the input and is kept: Error() tells why.
class StreamLineReader : public LineReader {
public:
    explicit StreamLineReader(int inDescriptor) : descriptor(inDescriptor) {}

    bool ReadLine(std::string& outLine) override;

    // The errno value of the read that failed, 0 when the input ended normally (or has not).
    int Error() const noexcept { return error; }

private:
    // Reads more bytes into the buffer; false at the end of the input or on an error.
    bool Fill();

    int descriptor;
    int error = 0;
    bool ended = false;
    bool atInputStart = true; // no line returned yet: a byte-order mark there is dropped
    std::string buffer;
    std::size_t start = 0; // the first byte of buffer not yet returned
};

} // namespace quorun
