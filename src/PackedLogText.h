#pragma once

#include <vaziduze/Strings.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorunittesting {

using vaziduze::UTF16String;

// What a kept log's text is made from, in one block of exactly its size from the core library's
// pool (bench/README.md, row "packed log storage"): the path, one byte a unit when every unit is
// below 256, then the lines written to the log, UTF-16, from an even byte on. A run keeps the log
// of every test until it ends, so the block holds nothing else.
class PackedLogText {
public:
    PackedLogText() noexcept = default;
    PackedLogText(const PackedLogText&) = delete;
    PackedLogText& operator=(const PackedLogText&) = delete;
    ~PackedLogText();

    // Holds inPath and no lines. Throws std::length_error for a path of 2^31 units or more; on
    // any exception nothing changed.
    void Reset(std::u16string_view inPath);

    std::size_t PathLength() const noexcept { return pathLength & kLengthMask; }
    // Appends the path to ioText.
    void AppendPath(UTF16String& ioText) const;
    // Negative, zero or positive as the path comes before, equals or comes after inPath, unit
    // by unit, a shorter path before the longer one it begins.
    int ComparePath(std::u16string_view inPath) const noexcept;

    std::u16string_view Lines() const noexcept;
    // Replaces the lines by inBefore, inInserted and inAfter, in one new block; on any exception
    // nothing changed.
    void ReplaceLines(std::u16string_view inBefore, std::u16string_view inInserted,
                      std::u16string_view inAfter);

private:
    // The high bit of pathLength tells a path kept one byte a unit.
    static constexpr std::uint32_t kNarrowBit = 0x80000000u;
    static constexpr std::uint32_t kLengthMask = ~kNarrowBit;

    bool IsNarrow() const noexcept { return (pathLength & kNarrowBit) != 0; }
    char16_t PathUnit(std::size_t inIndex) const noexcept;
    std::size_t PathBytes() const noexcept;
    // Where the lines begin in the block, in bytes.
    std::size_t LinesOffset() const noexcept;
    std::size_t BlockBytes() const noexcept;
    void Release() noexcept;

    unsigned char* block = nullptr; // owned; from the core library's pool, BlockBytes() long
    std::uint32_t pathLength = 0;   // with kNarrowBit
    std::uint32_t linesLength = 0;
};

} // namespace quorunittesting
