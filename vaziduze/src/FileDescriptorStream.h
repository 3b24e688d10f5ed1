#pragma once

#include "vaziduze/Streams.h"

#include <cstddef>

namespace vaziduze {

// A stream that encodes its units as UTF-8 into a buffer and hands the buffer to a file
// descriptor when it fills up or is flushed. A surrogate pair split across two writes is kept
// whole; a flush keeps a trailing high surrogate back until the next unit shows whether it
// starts a pair.
class FileDescriptorStream final : public UTF16OutputStream {
public:
    explicit FileDescriptorStream(int inDescriptor) : descriptor(inDescriptor) {}
    // Finishes the stream.
    ~FileDescriptorStream() override;

    // Hands everything over for good: a high surrogate still waiting for its partner is written
    // as U+FFFD. For the end of the stream's use (destruction, process exit).
    void Finish();

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    void Encode(char32_t inCodePoint);
    void Drain();

    static constexpr std::size_t kCapacity = 1 << 14;

    int descriptor;
    char16_t pendingHighSurrogate = 0;
    std::size_t used = 0;
    char buffer[kCapacity];
};

} // namespace vaziduze
