/*
 * Writes UTF-8 text to a Windows console by converting it to UTF-16 in pieces of limited size.
 * Each piece is cut between code points, because a sequence split over two conversions would be
 * damaged in both.
 */
#include "ConsoleOutput.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <io.h>

namespace vaziduze {
namespace detail {

namespace {

constexpr std::size_t kChunk = 4096; // bytes converted at a time, into as many units at most

HANDLE HandleOf(int inDescriptor) noexcept {
    return reinterpret_cast<HANDLE>(_get_osfhandle(inDescriptor));
}

// The length of the longest start of the text, at most inLimit bytes, that ends between two
// code points.
std::size_t WholeCodePoints(const char* inBytes, std::size_t inCount, std::size_t inLimit) {
    if (inCount <= inLimit) {
        return inCount;
    }
    std::size_t end = inLimit;
    // Steps back from a continuation byte to the start of its sequence. If a three-byte sequence
    // starts at 4095, byte 4096 is a continuation, so the piece ends at 4095.
    while (end > 0 && (static_cast<unsigned char>(inBytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    // With nothing but continuation bytes up to the start, the full limit is taken, so that the
    // caller still advances.
    return end > 0 ? end : inLimit;
}

} // namespace

bool IsConsole(int inDescriptor) noexcept {
    const HANDLE handle = HandleOf(inDescriptor);
    DWORD mode = 0;
    // GetConsoleMode fails for files and pipes, which is what tells a console apart.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

long WriteToConsole(int inDescriptor, const char* inBytes, std::size_t inCount) noexcept {
    const HANDLE handle = HandleOf(inDescriptor);
    std::size_t done = 0;
    while (done < inCount) {
        const std::size_t size = WholeCodePoints(inBytes + done, inCount - done, kChunk);
        wchar_t units[kChunk];
        const int count = MultiByteToWideChar(CP_UTF8, 0, inBytes + done, static_cast<int>(size),
                                              units, static_cast<int>(kChunk));
        const std::size_t converted = count > 0 ? static_cast<std::size_t>(count) : 0;
        std::size_t written = 0;
        while (written < converted) {
            DWORD taken = 0;
            if (!WriteConsoleW(handle, units + written, static_cast<DWORD>(converted - written),
                               &taken, nullptr) ||
                taken == 0) {
                if (done > 0) {
                    // Earlier pieces are reported as a short write; the error shows when the
                    // caller tries the rest.
                    return static_cast<long>(done);
                }
                errno = EIO;
                return -1;
            }
            written += taken;
        }
        done += size;
    }
    return static_cast<long>(done);
}

} // namespace detail
} // namespace vaziduze
