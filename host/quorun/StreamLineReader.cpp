#include "StreamLineReader.h"

namespace quorun {

bool StreamLineReader::ReadLine(std::string& outLine) {
    if (!std::getline(input, outLine)) {
        return false;
    }
    if (!outLine.empty() && outLine.back() == '\r') {
        outLine.pop_back();
    }
    return true;
}

} // namespace quorun
