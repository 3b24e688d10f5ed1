#pragma once

#include "vaziduze/Export.h"
#include "vaziduze/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vaziduze {

// An output stream of 16-bit code units with the standard inserters. Narrow text is widened one
// byte to one unit (byte b becomes unit b); integers are written as plain decimal digits with a
// leading '-' when negative. Derived classes decide where the units go and what flush does.
class VAZIDUZE_API UTF16OutputStream {
public:
    using Manipulator = UTF16OutputStream& (*)(UTF16OutputStream&);

    UTF16OutputStream(const UTF16OutputStream&) = delete;
    UTF16OutputStream& operator=(const UTF16OutputStream&) = delete;
    virtual ~UTF16OutputStream();

    UTF16OutputStream& write(const char16_t* inUnits, std::size_t inCount);
    UTF16OutputStream& put(char16_t inUnit);
    UTF16OutputStream& flush();

    UTF16OutputStream& operator<<(const UTF16String& inText);
    UTF16OutputStream& operator<<(std::u16string_view inText);
    UTF16OutputStream& operator<<(const char16_t* inText);
    UTF16OutputStream& operator<<(char16_t inUnit);
    UTF16OutputStream& operator<<(const char* inText);
    UTF16OutputStream& operator<<(const std::string& inText);
    // A byte, of whichever char type, is one narrow character, as with the standard streams.
    UTF16OutputStream& operator<<(char inByte);
    UTF16OutputStream& operator<<(signed char inByte);
    UTF16OutputStream& operator<<(unsigned char inByte);
    UTF16OutputStream& operator<<(bool inValue);
    UTF16OutputStream& operator<<(short inNumber);
    UTF16OutputStream& operator<<(int inNumber);
    UTF16OutputStream& operator<<(long inNumber);
    UTF16OutputStream& operator<<(long long inNumber);
    UTF16OutputStream& operator<<(unsigned short inNumber);
    UTF16OutputStream& operator<<(unsigned int inNumber);
    UTF16OutputStream& operator<<(unsigned long inNumber);
    UTF16OutputStream& operator<<(unsigned long long inNumber);
    UTF16OutputStream& operator<<(Manipulator inManipulator);

protected:
    UTF16OutputStream() = default;

    virtual void WriteUnits(const char16_t* inUnits, std::size_t inCount) = 0;
    virtual void FlushUnits() = 0;

private:
    void WriteNarrow(const char* inBytes, std::size_t inCount);
    void WriteSigned(std::int64_t inNumber);
    void WriteUnsigned(std::uint64_t inNumber);
    void WriteDecimal(std::uint64_t inMagnitude, bool inNegative);
};

// Manipulator: flushes the stream.
VAZIDUZE_API UTF16OutputStream& flush(UTF16OutputStream& inStream);

// A stream that collects what is written into a string.
class VAZIDUZE_API oUTF16StringStream : public UTF16OutputStream {
public:
    oUTF16StringStream() = default;
    ~oUTF16StringStream() override;

    UTF16String str() const { return text; }
    void str(const UTF16String& inText) { text = inText; }
    // The collected text without a copy; valid until the next write.
    const UTF16String& view() const noexcept { return text; }
    // How many times the stream was flushed (lets tests prove that every line is flushed).
    std::size_t FlushCount() const noexcept { return flushCount; }

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    UTF16String text;
    std::size_t flushCount = 0;
};

namespace utility {
namespace streams {

// The standard output streams: UTF-8 on file descriptors 1 and 2. Writes are buffered and flush
// hands everything to the operating system, so flushed text survives a crash of the process.
// Both objects live until the process ends and may be used during static destruction.
// A write that would block waits for the descriptor; nothing is dropped while it takes text.
// One call (an inserter, write, put or flush) is atomic with respect to other threads: its text
// arrives whole and in one piece.
VAZIDUZE_API UTF16OutputStream& UTF16Out();
VAZIDUZE_API UTF16OutputStream& UTF16Err();

// For UTF16Out and UTF16Err: the errno value of the first write to the descriptor that failed
// (closed, full, a broken pipe), whose text was lost; 0 while every write got through, and for
// any other stream.
VAZIDUZE_API int FirstWriteError(UTF16OutputStream& inStream) noexcept;

} // namespace streams
} // namespace utility
} // namespace vaziduze
