#include "FileDescriptorStream.h"

#include "ConsoleOutput.h"
#include "SingleThreaded.h"

#include "vaziduze/Unicode.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace vaziduze {

namespace {

using unicode::IsHighSurrogate;
using unicode::IsLowSurrogate;
using unicode::kReplacement;

long WriteSome(int inDescriptor, bool inConsole, const char* inBytes, std::size_t inCount) {
#if defined(_WIN32)
    if (inConsole) {
        return detail::WriteToConsole(inDescriptor, inBytes, inCount);
    }
    return _write(inDescriptor, inBytes, static_cast<unsigned>(inCount));
#else
    static_cast<void>(inConsole);
    return static_cast<long>(::write(inDescriptor, inBytes, inCount));
#endif
}

bool IsConsoleDescriptor(int inDescriptor) noexcept {
#if defined(_WIN32)
    return detail::IsConsole(inDescriptor);
#else
    static_cast<void>(inDescriptor);
    return false;
#endif
}

// With no second thread, no other thread can be inside the stream: the lock is left out.
using detail::SingleThreaded;

// Holds inLock while the process has a second thread; costs a load and a branch while it has
// none.
class LockWhenThreaded {
public:
    explicit LockWhenThreaded(std::mutex& inLock) noexcept
        : held(SingleThreaded() ? nullptr : &inLock) {
        if (held != nullptr) {
            held->lock();
        }
    }
    ~LockWhenThreaded() {
        if (held != nullptr) {
            held->unlock();
        }
    }
    LockWhenThreaded(const LockWhenThreaded&) = delete;
    LockWhenThreaded& operator=(const LockWhenThreaded&) = delete;

private:
    std::mutex* held;
};

// Waits until inDescriptor can take more bytes; false when waiting failed.
bool WaitUntilWritable(int inDescriptor) {
#if defined(_WIN32)
    (void)inDescriptor;
    return false;
#else
    pollfd entry{inDescriptor, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) {
            return true; // writable, or an error the next write reports
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
#endif
}

bool WouldBlock(int inError) {
#if defined(_WIN32)
    (void)inError;
    return false;
#else
    return inError == EAGAIN || inError == EWOULDBLOCK;
#endif
}

} // namespace

FileDescriptorStream::FileDescriptorStream(int inDescriptor)
    : descriptor(inDescriptor), console(IsConsoleDescriptor(inDescriptor)) {}

FileDescriptorStream::~FileDescriptorStream() {
    Finish();
}

void FileDescriptorStream::Finish() {
    const LockWhenThreaded guard(lock);
    FinishUnlocked();
}

int FileDescriptorStream::FirstWriteError() const noexcept {
    return firstError;
}

void FileDescriptorStream::FinishUnlocked() {
    if (pendingHighSurrogate != 0) {
        pendingHighSurrogate = 0;
        Encode(kReplacement);
    }
    Drain();
}

void FileDescriptorStream::WriteUnits(const char16_t* inUnits, std::size_t inCount) {
    const LockWhenThreaded guard(lock);
    // Text that fits the buffer is first copied as if it were all ASCII, the common case, in one
    // pass without early exits that the compiler turns into vector code; only when it was not
    // is the copy dropped and the text encoded unit by unit.
    if (pendingHighSurrogate == 0 && inCount <= kCapacity - used) {
        char16_t any = 0;
        char* out = buffer + used;
        for (std::size_t index = 0; index < inCount; ++index) {
            any |= inUnits[index];
            out[index] = static_cast<char>(inUnits[index]);
        }
        if (any < 0x80) {
            used += inCount;
            return;
        }
    }
    for (std::size_t index = 0; index < inCount; ++index) {
        const char16_t unit = inUnits[index];
        if (pendingHighSurrogate != 0) {
            const char16_t high = pendingHighSurrogate;
            pendingHighSurrogate = 0;
            if (IsLowSurrogate(unit)) {
                Encode(unicode::CombineSurrogates(high, unit));
                continue;
            }
            Encode(kReplacement);
        }
        if (IsHighSurrogate(unit)) {
            pendingHighSurrogate = unit;
        } else if (IsLowSurrogate(unit)) {
            Encode(kReplacement);
        } else if (unit < 0x80 && used < kCapacity) {
            buffer[used++] = static_cast<char>(unit);
        } else {
            Encode(unit);
        }
    }
}

void FileDescriptorStream::FlushUnits() {
    const LockWhenThreaded guard(lock);
    Drain();
}

void FileDescriptorStream::Encode(char32_t inCodePoint) {
    if (kCapacity - used < unicode::kMaxUTF8Length) {
        Drain();
    }
    used += unicode::EncodeUTF8(inCodePoint, buffer + used);
}

void FileDescriptorStream::Drain() {
    if (used == 0) {
        return;
    }
    // The common case, one write that takes everything, without the loop.
    const long written = WriteSome(descriptor, console, buffer, used);
    if (written < 0 || static_cast<std::size_t>(written) != used) {
        WriteAll(buffer + (written > 0 ? written : 0),
                 used - (written > 0 ? static_cast<std::size_t>(written) : 0),
                 written < 0 ? errno : 0);
    }
    used = 0;
}

bool FileDescriptorStream::WriteAll(const char* inBytes, std::size_t inCount, int inFirstError) {
    std::size_t offset = 0;
    if (inFirstError != 0 && inFirstError != EINTR &&
        !(WouldBlock(inFirstError) && WaitUntilWritable(descriptor))) {
        RememberError(inFirstError);
        return false;
    }
    while (offset < inCount) {
        const long written = WriteSome(descriptor, console, inBytes + offset, inCount - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        if (error == EINTR) {
            continue;
        }
        if (WouldBlock(error) && WaitUntilWritable(descriptor)) {
            continue;
        }
        // Closed, full or broken: the text cannot be delivered; remember why rather than spin.
        RememberError(error);
        return false;
    }
    return true;
}

void FileDescriptorStream::RememberError(int inError) noexcept {
    if (firstError == 0) {
        firstError = inError;
    }
}

namespace utility {
namespace streams {

namespace {

// The two standard streams are never destroyed, so they stay usable during static destruction;
// what is still buffered when the process exits is handed over by an exit handler.
FileDescriptorStream* MakeStandardStream(int inDescriptor, void (*inAtExit)()) {
#if defined(_WIN32)
    // The text carries its own line ends (CR LF): the C runtime must not add a CR to each LF.
    _setmode(inDescriptor, _O_BINARY);
#endif
    auto* stream = new FileDescriptorStream(inDescriptor);
    std::atexit(inAtExit);
    return stream;
}

FileDescriptorStream& StandardOut();
FileDescriptorStream& StandardErr();

void FinishOut() {
    StandardOut().Finish();
}
void FinishErr() {
    StandardErr().Finish();
}

FileDescriptorStream& StandardOut() {
    static FileDescriptorStream* stream = MakeStandardStream(1, &FinishOut);
    return *stream;
}

FileDescriptorStream& StandardErr() {
    static FileDescriptorStream* stream = MakeStandardStream(2, &FinishErr);
    return *stream;
}

} // namespace

UTF16OutputStream& UTF16Out() {
    return StandardOut();
}

UTF16OutputStream& UTF16Err() {
    return StandardErr();
}

int FirstWriteError(UTF16OutputStream& inStream) noexcept {
    if (&inStream == &StandardOut()) {
        return StandardOut().FirstWriteError();
    }
    if (&inStream == &StandardErr()) {
        return StandardErr().FirstWriteError();
    }
    return 0;
}

} // namespace streams
} // namespace utility
} // namespace vaziduze
