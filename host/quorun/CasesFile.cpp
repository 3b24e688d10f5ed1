#include "CasesFile.h"

#include <vaziduze/Conversions.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

namespace quorun {

namespace {

// Whether something other than a regular file is at inPath: opening a named pipe without a
// reader would block for ever, and a device or folder cannot hold a listing.
bool IsOtherThanRegularFile(const std::string& inPath) {
    struct stat file {};
    return stat(inPath.c_str(), &file) == 0 && (file.st_mode & S_IFMT) != S_IFREG;
}

} // namespace

void CasesFile::Write(const std::vector<vaziduze::UTF16String>& inLines) {
    const std::string failure = "cannot write the case paths to '" + path + "': ";
    if (IsOtherThanRegularFile(path)) {
        throw std::runtime_error(failure + "it is not a regular file");
    }
    std::string text;
    for (const vaziduze::UTF16String& line : inLines) {
        const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(line);
        text.append(bytes.data(), bytes.size());
        text += "\r\n";
    }
    errno = 0;
    std::ofstream file(path, std::ios::binary | (written ? std::ios::app : std::ios::trunc));
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
        throw std::runtime_error(failure + (errno != 0 ? std::strerror(errno) : "a write failed"));
    }
    written = true;
}

} // namespace quorun
