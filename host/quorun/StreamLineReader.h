#pragma once

#include "LineReader.h"

#include <istream>

namespace quorun {

// Reads plain lines from a stream (standard input when it is not a terminal). A line may be of
// any length; a CR before the LF is dropped, so files with CR LF line ends read the same.
class StreamLineReader : public LineReader {
public:
    // inInput is not owned and must outlive the reader.
    explicit StreamLineReader(std::istream& inInput) : input(inInput) {}

    bool ReadLine(std::string& outLine) override;

private:
    std::istream& input;
};

} // namespace quorun
