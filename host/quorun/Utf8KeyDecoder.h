#pragma once

namespace quorun {

// Turns the bytes typed at a POSIX terminal into characters as UTF-8, whatever the locale says:
// a malformed byte (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, beyond U+10FFFF) becomes U+FFFD, so that nothing typed silently vanishes.
class Utf8KeyDecoder {
public:
    // Reads from inDescriptor (not owned), which may be non-blocking: the decoder waits for it.
    explicit Utf8KeyDecoder(int inDescriptor) : descriptor(inDescriptor) {}

    // While inDescriptor (not owned; -1 for none) is readable, reading a byte fails with EINTR
    // instead of waiting: it tells of an interrupt that may have come before the wait began.
    void InterruptWhenReadable(int inDescriptor) noexcept { interruptDescriptor = inDescriptor; }

    // Reads the next character: 1 when outCharacter holds one, 0 at the end of the input, -1 on
    // a read error (errno set, EINTR included, so that the caller sees interrupts).
    int Next(char32_t& outCharacter);

private:
    // The next byte, the one put back first: 1, 0 at the end, -1 on an error.
    int NextByte(unsigned char& outByte);

    // Waits until a byte may be read: 1, or -1 with errno set (EINTR for an interrupt).
    int WaitForByte();
    // Reads one byte once ready: 1, 0 at the end, -1 on an error.
    int ReadByte(unsigned char& outByte);

    int descriptor;
    int interruptDescriptor = -1;
    bool hasPutBack = false;
    unsigned char putBack = 0;
};

} // namespace quorun
