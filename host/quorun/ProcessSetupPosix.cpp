/*
 * Prepares the process's standard streams, files and locale through POSIX calls. The functions
 * stand alone; only TerminalLocale keeps something, from its constructor to its destructor.
 */
#include "ProcessSetup.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorun {

void FillClosedStandardDescriptors() {
    const int unusable[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // open returns the lowest free descriptor and the loop fills 0 to 2 in ascending
            // order, so the result is normally descriptor itself.
            const int opened = open("/dev/null", unusable[descriptor] | O_CLOEXEC);
            if (opened >= 0 && opened != descriptor) {
                dup2(opened, descriptor); // dup2 clears close-on-exec, as a standard stream wants
                close(opened);
            } else if (opened == descriptor) {
                // Clears close-on-exec, which would otherwise close the stream in a program this
                // process executes.
                fcntl(descriptor, F_SETFD, 0);
            }
        }
    }
}

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool StandardOutputShowsColour() {
    return isatty(STDOUT_FILENO) == 1;
}

bool ProgressLineFits(bool inBrief) {
    if (isatty(STDERR_FILENO) != 1) {
        return false;
    }
    if (inBrief || isatty(STDOUT_FILENO) != 1) {
        return true;
    }
    // Both are terminals here, so different device numbers mean two different terminals; a failed
    // fstat counts as no.
    struct stat output {};
    struct stat errors {};
    return fstat(STDOUT_FILENO, &output) == 0 && fstat(STDERR_FILENO, &errors) == 0 &&
           output.st_rdev != errors.st_rdev;
}

bool IsSameFile(const std::string& inOne, const std::string& inOther) {
    struct stat one {};
    struct stat other {};
    // Device and inode together identify a file, so links to it match too; a path that stat cannot
    // resolve gives false.
    return stat(inOne.c_str(), &one) == 0 && stat(inOther.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

int TouchFile(const std::string& inPath) {
    const int file = open(inPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (file < 0) {
        return errno;
    }
    close(file);
    return 0;
}

struct TerminalLocale::Saved {
    locale_t utf8 = static_cast<locale_t>(nullptr);
    locale_t previous = static_cast<locale_t>(nullptr);
};

TerminalLocale::TerminalLocale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    // saved stays empty here, so the destructor changes nothing.
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) {
        return;
    }
    auto made = std::make_unique<Saved>();
    made->utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made->utf8 != static_cast<locale_t>(nullptr)) {
        // uselocale switches the calling thread only, so the object must be destroyed on the same
        // thread.
        made->previous = uselocale(made->utf8);
        saved = std::move(made);
    }
}

TerminalLocale::~TerminalLocale() {
    if (saved) {
        // The thread must leave the locale before it is freed.
        uselocale(saved->previous);
        freelocale(saved->utf8);
    }
}

} // namespace quorun
