#pragma once

#include <string>

namespace quorun {

// A source of console lines.
class LineReader {
public:
    virtual ~LineReader() = default;

    // The next line without its line end; false at the end of the input.
    virtual bool ReadLine(std::string& outLine) = 0;
};

} // namespace quorun
