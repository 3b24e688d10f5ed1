#pragma once

#include <cstddef>
#include <cstdint>

namespace quorunittesting {
namespace host {

// Text built in a buffer the caller owns, without allocating and without any library call, so
// that a signal handler may use it. What does not fit is cut off; Size() tells how much is there.
class FixedText {
public:
    // inBuffer (not owned) holds inCapacity bytes and must outlive the text.
    FixedText(char* inBuffer, std::size_t inCapacity) noexcept
        : buffer(inBuffer), capacity(inCapacity) {}

    FixedText& Append(const char* inText, std::size_t inSize) noexcept;
    FixedText& Append(const char* inText) noexcept;
    // The decimal digits of inNumber.
    FixedText& AppendNumber(std::uint64_t inNumber) noexcept;
    // inMicroseconds as seconds with inDecimals (1 to 6) digits after the point, cut, not
    // rounded: 1234567 with 3 decimals is "1.234".
    FixedText& AppendSeconds(std::uint64_t inMicroseconds, int inDecimals) noexcept;
    // inText as XML attribute or element text: markup characters and line ends become
    // references, other control bytes U+FFFD; other bytes, UTF-8 included, are kept.
    FixedText& AppendEscaped(const char* inText) noexcept;

    const char* Data() const noexcept { return buffer; }
    std::size_t Size() const noexcept { return size; }

private:
    char* buffer;
    std::size_t capacity;
    std::size_t size = 0;
};

} // namespace host
} // namespace quorunittesting
