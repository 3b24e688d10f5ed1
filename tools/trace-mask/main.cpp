// quorun_trace_mask [FILE...]: writes each file (standard input when none is named), masked by
// testsupport::MaskTrace, to standard output, byte for byte otherwise. Exits with 2 when a file
// cannot be read, with 1 when standard output cannot be written.

#include "TraceMask.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool ReadAll(std::istream& inStream, std::string& outText) {
    std::ostringstream text;
    text << inStream.rdbuf();
    outText = text.str();
    return !inStream.bad();
}

bool MaskOne(std::istream& inStream) {
    std::string text;
    if (!ReadAll(inStream, text)) {
        return false;
    }
    std::cout << testsupport::MaskTrace(text);
    return true;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        if (!MaskOne(std::cin)) {
            std::cerr << "quorun_trace_mask: cannot read standard input\n";
            return 2;
        }
    }
    for (int index = 1; index < argc; ++index) {
        std::ifstream file(argv[index], std::ios::binary);
        if (!file || !MaskOne(file)) {
            std::cerr << "quorun_trace_mask: cannot read '" << argv[index] << "'\n";
            return 2;
        }
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
