#include "PackedLogText.h"

#include <vaziduze/SmallBlockAllocator.h>

#include <cstring>
#include <stdexcept>

namespace quorunittesting {

namespace {

using vaziduze::utility::SmallBlockAllocator;

// The lengths a log keeps fit in 31 bits; a longer text is refused instead of cut.
std::uint32_t Length31(std::size_t inLength) {
    if (inLength >= 0x7fffffffu) {
        throw std::length_error("test log too long");
    }
    return static_cast<std::uint32_t>(inLength);
}

// Copies the low byte of every unit of inText to outBytes; true when every unit fit in a byte.
bool NarrowInto(std::u16string_view inText, unsigned char* outBytes) noexcept {
    // Without an early exit, so that the loop works on many units at once.
    unsigned bits = 0;
    for (std::size_t index = 0; index < inText.size(); ++index) {
        bits |= inText[index];
        outBytes[index] = static_cast<unsigned char>(inText[index]);
    }
    return bits <= 0xff;
}

unsigned char* AllocateBlock(std::size_t inBytes) {
    return inBytes == 0 ? nullptr
                        : static_cast<unsigned char*>(SmallBlockAllocator::Allocate(inBytes));
}

} // namespace

PackedLogText::~PackedLogText() {
    Release();
}

void PackedLogText::Release() noexcept {
    if (block != nullptr) {
        SmallBlockAllocator::Dispose(block, BlockBytes());
        block = nullptr;
    }
}

void PackedLogText::Reset(std::u16string_view inPath) {
    const std::uint32_t length = Length31(inPath.size());
    // Made narrow first, as nearly every path is, in one pass that also tells whether every unit
    // fit in a byte; made again wide when one did not.
    unsigned char* fresh = AllocateBlock(length);
    const bool narrow = NarrowInto(inPath, fresh);
    if (!narrow) {
        SmallBlockAllocator::Dispose(fresh, length);
        fresh = AllocateBlock(std::size_t{length} * 2);
        std::memcpy(fresh, inPath.data(), std::size_t{length} * 2);
    }
    Release();
    block = fresh;
    pathLength = length | (narrow ? kNarrowBit : 0);
    linesLength = 0;
}

char16_t PackedLogText::PathUnit(std::size_t inIndex) const noexcept {
    if (IsNarrow()) {
        return block[inIndex];
    }
    char16_t unit;
    std::memcpy(&unit, block + inIndex * 2, sizeof unit);
    return unit;
}

std::size_t PackedLogText::PathBytes() const noexcept {
    return IsNarrow() ? PathLength() : PathLength() * 2;
}

std::size_t PackedLogText::LinesOffset() const noexcept {
    // Lines are UTF-16 units and start on an even byte.
    return IsNarrow() ? (PathLength() + 1) & ~std::size_t{1} : PathLength() * 2;
}

std::size_t PackedLogText::BlockBytes() const noexcept {
    return linesLength == 0 ? PathBytes() : LinesOffset() + std::size_t{linesLength} * 2;
}

std::u16string_view PackedLogText::Lines() const noexcept {
    if (linesLength == 0) {
        return std::u16string_view(u"", 0);
    }
    return std::u16string_view(reinterpret_cast<const char16_t*>(block + LinesOffset()),
                               linesLength);
}

void PackedLogText::AppendPath(UTF16String& ioText) const {
    const std::size_t length = PathLength();
    if (length == 0) {
        return;
    }
    if (!IsNarrow()) {
        ioText.append(reinterpret_cast<const char16_t*>(block), length);
        return;
    }
    // Widened a piece at a time on the stack, then appended.
    constexpr std::size_t kPiece = 64;
    char16_t piece[kPiece];
    for (std::size_t done = 0; done < length; done += kPiece) {
        const std::size_t count = length - done < kPiece ? length - done : kPiece;
        for (std::size_t index = 0; index < count; ++index) {
            piece[index] = block[done + index];
        }
        ioText.append(piece, count);
    }
}

int PackedLogText::ComparePath(std::u16string_view inPath) const noexcept {
    const std::size_t length = PathLength();
    const std::size_t common = inPath.size() < length ? inPath.size() : length;
    std::size_t index = 0;
    if (IsNarrow()) {
        while (index < common && block[index] == inPath[index]) {
            ++index;
        }
    } else {
        while (index < common && PathUnit(index) == inPath[index]) {
            ++index;
        }
    }
    if (index < common) {
        return PathUnit(index) < inPath[index] ? -1 : 1;
    }
    if (length == inPath.size()) {
        return 0;
    }
    return length < inPath.size() ? -1 : 1;
}

void PackedLogText::ReplaceLines(std::u16string_view inBefore, std::u16string_view inInserted,
                                 std::u16string_view inAfter) {
    const std::uint32_t length = Length31(inBefore.size() + inInserted.size() + inAfter.size());
    const std::size_t pathBytes = PathBytes();
    const std::size_t offset = LinesOffset();
    const std::size_t bytes = length == 0 ? pathBytes : offset + std::size_t{length} * 2;
    unsigned char* fresh = AllocateBlock(bytes);
    if (pathBytes != 0) {
        std::memcpy(fresh, block, pathBytes);
    }
    unsigned char* target = fresh + offset;
    for (const std::u16string_view part : {inBefore, inInserted, inAfter}) {
        if (!part.empty()) {
            std::memcpy(target, part.data(), part.size() * 2);
            target += part.size() * 2;
        }
    }
    Release();
    block = fresh;
    linesLength = length;
}

} // namespace quorunittesting
