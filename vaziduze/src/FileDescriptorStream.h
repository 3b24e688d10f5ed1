#pragma once

#include "vaziduze/Streams.h"

#include <cstddef>
#include <mutex>

namespace vaziduze {

// A stream that encodes its units as UTF-8 into a buffer and hands the buffer to a file
// descriptor when it fills up or is flushed. A surrogate pair split across two writes is kept
// whole; a flush keeps a trailing high surrogate back until the next unit shows whether it
// starts a pair.
//
// Text is never dropped while the descriptor can take it: a write that would block waits for
// the descriptor, an interrupted one is retried. A write that fails for good drops the buffered
// text and is remembered (the first error only), so the owner can tell that output was lost.
// Once the process has a second thread, every write and flush holds the stream's lock, so the
// text of one call arrives whole and in one piece.
class FileDescriptorStream final : public UTF16OutputStream {
public:
    // On Windows a descriptor open on a console gets the text as UTF-16 (ConsoleOutput.h).
    explicit FileDescriptorStream(int inDescriptor);
    // Finishes the stream.
    ~FileDescriptorStream() override;

    // Hands everything over for good: a high surrogate still waiting for its partner is written
    // as U+FFFD. For the end of the stream's use (destruction, process exit).
    void Finish();

    // The errno value of the first write that failed, 0 while none has.
    int FirstWriteError() const noexcept;

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    void FinishUnlocked();
    void Encode(char32_t inCodePoint);
    void Drain();
    // Writes the rest of a write that did not take everything (inFirstError: the errno value of
    // that first write, 0 when it wrote some), waiting for a descriptor that is not ready and
    // retrying an interrupted write; false, the error remembered, when the descriptor fails.
    bool WriteAll(const char* inBytes, std::size_t inCount, int inFirstError);
    void RememberError(int inError) noexcept;

    static constexpr std::size_t kCapacity = 1 << 14;

    int descriptor;
    bool console = false;
    int firstError = 0;
    std::mutex lock;
    char16_t pendingHighSurrogate = 0;
    std::size_t used = 0;
    char buffer[kCapacity];
};

} // namespace vaziduze
