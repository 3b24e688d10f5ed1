#include "Utf8KeyDecoder.h"

#include <vaziduze/Unicode.h>

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace quorun {

int Utf8KeyDecoder::WaitForByte() {
    // poll passes over an entry whose descriptor is negative.
    pollfd watched[2] = {{descriptor, POLLIN, 0}, {interruptDescriptor, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
        return -1;
    }
    if ((watched[1].revents & POLLIN) != 0) {
        errno = EINTR;
        return -1;
    }
    return 1;
}

int Utf8KeyDecoder::ReadByte(unsigned char& outByte) {
    const ssize_t count = ::read(descriptor, &outByte, 1);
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
        // Ready, then gone (the terminal discarded it): wait again.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        return count;
    }
}

int Utf8KeyDecoder::Next(char32_t& outCharacter) {
    unsigned char bytes[vaziduze::unicode::kMaxUTF8Length] = {};
    const int got = NextByte(bytes[0]);
    if (got <= 0) {
        return got;
    }
    // The continuation bytes its lead byte promises are read first: a sequence that has them
    // all but is still malformed (an overlong form, a surrogate, beyond U+10FFFF) is one
    // character, U+FFFD.
    const std::size_t length = vaziduze::unicode::UTF8SequenceLength(bytes[0]);
    for (std::size_t index = 1; index < length; ++index) {
        const int more = NextByte(bytes[index]);
        if (more <= 0 || !vaziduze::unicode::IsUTF8Continuation(bytes[index])) {
            // Cut short: the sequence so far is one malformed character; what ended it is read
            // again as the start of the next one.
            if (more > 0) {
                hasPutBack = true;
                putBack = bytes[index];
            }
            outCharacter = vaziduze::unicode::kReplacement;
            return 1;
        }
    }
    const vaziduze::unicode::Decoded decoded =
        vaziduze::unicode::DecodeUTF8(bytes, length == 0 ? 1 : length);
    outCharacter = decoded.wellFormed ? decoded.character : vaziduze::unicode::kReplacement;
    return 1;
}

} // namespace quorun
