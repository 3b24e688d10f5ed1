#pragma once

#include <vaziduze/Strings.h>

#include <string>
#include <utility>
#include <vector>

namespace quorun {

// The file that "test.cases" writes its case paths to instead of standard output (--cases-file),
// so that what the modules print cannot be taken for a case path: one path a line, UTF-8, CR LF.
// The first listing of a session replaces what the file held, later ones add to it.
class CasesFile {
public:
    explicit CasesFile(std::string inPath) : path(std::move(inPath)) {}

    // Writes the lines; throws std::runtime_error naming the file when it is not a regular file
    // (a pipe, a device, a folder) or cannot be written.
    void Write(const std::vector<vaziduze::UTF16String>& inLines);

    const std::string& Path() const noexcept { return path; }

private:
    std::string path;
    bool written = false;
};

} // namespace quorun
