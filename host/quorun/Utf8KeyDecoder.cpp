#include "Utf8KeyDecoder.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <cerrno>

#include <poll.h>
#include <unistd.h>
#endif

namespace quorun {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The number of continuation bytes after inLead, and the bits it contributes; -1 when it cannot
// start a sequence.
int ContinuationCount(unsigned char inLead, char32_t& outBits) {
    if (inLead < 0x80) {
        outBits = inLead;
        return 0;
    }
    if (inLead >= 0xC2 && inLead <= 0xDF) {
        outBits = inLead & 0x1F;
        return 1;
    }
    if (inLead >= 0xE0 && inLead <= 0xEF) {
        outBits = inLead & 0x0F;
        return 2;
    }
    if (inLead >= 0xF0 && inLead <= 0xF4) {
        outBits = inLead & 0x07;
        return 3;
    }
    return -1;
}

// The smallest code point each length may encode (anything below is an overlong form).
constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};

} // namespace

int Utf8KeyDecoder::WaitForByte() {
#if !defined(_WIN32)
    // poll passes over an entry whose descriptor is negative.
    pollfd watched[2] = {{descriptor, POLLIN, 0}, {interruptDescriptor, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
        return -1;
    }
    if ((watched[1].revents & POLLIN) != 0) {
        errno = EINTR;
        return -1;
    }
#endif
    return 1;
}

int Utf8KeyDecoder::ReadByte(unsigned char& outByte) {
#if defined(_WIN32)
    const int count = _read(descriptor, &outByte, 1);
#else
    const ssize_t count = ::read(descriptor, &outByte, 1);
#endif
    return count > 0 ? 1 : static_cast<int>(count);
}

int Utf8KeyDecoder::NextByte(unsigned char& outByte) {
    if (hasPutBack) {
        hasPutBack = false;
        outByte = putBack;
        return 1;
    }
    for (;;) {
        if (WaitForByte() < 0) {
            return -1;
        }
        const int count = ReadByte(outByte);
#if !defined(_WIN32)
        // Ready, then gone (the terminal discarded it): wait again.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
#endif
        return count;
    }
}

int Utf8KeyDecoder::Next(char32_t& outCharacter) {
    unsigned char lead = 0;
    const int got = NextByte(lead);
    if (got <= 0) {
        return got;
    }
    char32_t code = 0;
    const int count = ContinuationCount(lead, code);
    if (count < 0) {
        outCharacter = kReplacement;
        return 1;
    }
    for (int index = 0; index < count; ++index) {
        unsigned char next = 0;
        const int more = NextByte(next);
        if (more <= 0 || (next & 0xC0) != 0x80) {
            // Cut short: the sequence so far is one malformed character; what ended it is read
            // again as the start of the next one.
            if (more > 0) {
                hasPutBack = true;
                putBack = next;
            }
            outCharacter = kReplacement;
            return 1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    const bool malformed =
        code < kSmallest[count] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF;
    outCharacter = malformed ? kReplacement : code;
    return 1;
}

} // namespace quorun
