#include "TestLog.h"

#include "DurationText.h"
#include "ElapsedLineMemo.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

#include <vaziduze/SmallBlockAllocator.h>

#include <cstring>
#include <stdexcept>

namespace quorunittesting {

namespace {

using vaziduze::utility::SmallBlockAllocator;

constexpr std::u16string_view kHeader = trace::kLogHeader;
constexpr std::u16string_view kElapsedLabel = trace::kElapsedTime;
// Room for the elapsed-time line of a test shorter than 1,000 seconds, so that the text is
// made in one block at its final size.
constexpr std::size_t kElapsedLineRoom = 58;

std::u16string_view LineEnd() noexcept {
    return std::u16string_view(core::LineEnd.data(), core::LineEnd.size());
}

// The lengths a log keeps fit in 32 bits; a longer text is refused instead of cut.
std::uint32_t Length32(std::size_t inLength) {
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

std::size_t LinesOffsetFor(std::size_t inPathLength, bool inNarrow) noexcept {
    // Lines are UTF-16 units and start on an even byte.
    return inNarrow ? (inPathLength + 1) & ~std::size_t{1} : inPathLength * 2;
}

unsigned char* AllocateBlock(std::size_t inBytes) {
    return inBytes == 0 ? nullptr
                        : static_cast<unsigned char*>(SmallBlockAllocator::Allocate(inBytes));
}

} // namespace

TestLog::TestLog() noexcept = default;

TestLog::TestLog(const UTF16String& inTestPath)
    : TestLog(std::u16string_view(inTestPath.data(), inTestPath.size())) {}

TestLog::TestLog(std::u16string_view inTestPath) {
    Renew(inTestPath);
}

TestLog::~TestLog() {
    Release();
}

void TestLog::Release() noexcept {
    if (block != nullptr) {
        SmallBlockAllocator::Dispose(block, BlockBytes());
        block = nullptr;
    }
}

void TestLog::Renew(std::u16string_view inTestPath) {
    const std::uint32_t length = Length32(inTestPath.size());
    // Made narrow first, as nearly every path is, in one pass that also tells whether every unit
    // fit in a byte; made again wide when one did not.
    unsigned char* fresh = AllocateBlock(length);
    bool narrow = NarrowInto(inTestPath, fresh);
    if (!narrow) {
        SmallBlockAllocator::Dispose(fresh, length);
        fresh = AllocateBlock(std::size_t{length} * 2);
        std::memcpy(fresh, inTestPath.data(), std::size_t{length} * 2);
    }
    Release();
    block = fresh;
    pathLength = length;
    linesLength = 0;
    narrowPath = narrow;
    elapsedAt = kNoElapsedLine;
    start = boost::posix_time::ptime();
    elapsed = boost::posix_time::time_duration();
    hasHeader = true;
}

void TestLog::Write(const TestFailure& inFailure) {
    const char16_t* message = inFailure.Message();
    WriteLine(message, std::char_traits<char16_t>::length(message));
}

void TestLog::Write(const TestError& inError) {
    const char16_t* message = inError.Message();
    WriteLine(message, std::char_traits<char16_t>::length(message));
}

void TestLog::Write(const UTF16String& inText) {
    WriteLine(inText.data(), inText.size());
}

void TestLog::RecordElapsed(const boost::posix_time::time_duration& inElapsed) {
    if (elapsedAt != kNoElapsedLine) {
        // A second elapsed time: the first one's line becomes written text, where it stood.
        UTF16String line;
        AppendTimeLine(line, kElapsedLabel, elapsed, LineEnd());
        const std::u16string_view lines(Lines(), linesLength);
        const std::uint32_t at = elapsedAt;
        ReplaceLines(lines.substr(0, at), std::u16string_view(line.data(), line.size()),
                     lines.substr(at));
    }
    elapsedAt = linesLength;
    elapsed = inElapsed;
}

char16_t TestLog::PathUnit(std::size_t inIndex) const noexcept {
    if (narrowPath) {
        return block[inIndex];
    }
    char16_t unit;
    std::memcpy(&unit, block + inIndex * 2, sizeof unit);
    return unit;
}

std::size_t TestLog::LinesOffset() const noexcept {
    return LinesOffsetFor(pathLength, narrowPath);
}

std::size_t TestLog::BlockBytes() const noexcept {
    return linesLength == 0 ? (narrowPath ? pathLength : std::size_t{pathLength} * 2)
                            : LinesOffset() + std::size_t{linesLength} * 2;
}

const char16_t* TestLog::Lines() const noexcept {
    return linesLength == 0 ? u"" : reinterpret_cast<const char16_t*>(block + LinesOffset());
}

void TestLog::AppendPath(UTF16String& ioText) const {
    if (pathLength == 0) {
        return;
    }
    if (!narrowPath) {
        ioText.append(reinterpret_cast<const char16_t*>(block), pathLength);
        return;
    }
    // Widened a piece at a time on the stack, then appended.
    constexpr std::size_t kPiece = 64;
    char16_t piece[kPiece];
    for (std::size_t done = 0; done < pathLength; done += kPiece) {
        const std::size_t count = pathLength - done < kPiece ? pathLength - done : kPiece;
        for (std::size_t index = 0; index < count; ++index) {
            piece[index] = block[done + index];
        }
        ioText.append(piece, count);
    }
}

bool TestLog::HasPath(std::u16string_view inPath) const noexcept {
    return inPath.size() == pathLength && ComparePath(inPath) == 0;
}

int TestLog::ComparePath(std::u16string_view inPath) const noexcept {
    const std::size_t common = inPath.size() < pathLength ? inPath.size() : pathLength;
    std::size_t index = 0;
    if (narrowPath) {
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
    if (pathLength == inPath.size()) {
        return 0;
    }
    return pathLength < inPath.size() ? -1 : 1;
}

UTF16String TestLog::Text() const {
    UTF16String text;
    AppendText(text);
    return text;
}

void TestLog::AppendText(UTF16String& ioText) const {
    AppendTextUsing(ioText, nullptr, nullptr);
}

void TestLog::AppendText(UTF16String& ioText, std::u16string_view inOwnPath,
                         ElapsedLineMemo& ioElapsedLines) const {
    AppendTextUsing(ioText, &inOwnPath, &ioElapsedLines);
}

void TestLog::AppendTextUsing(UTF16String& ioText, const std::u16string_view* inOwnPath,
                              ElapsedLineMemo* ioElapsedLines) const {
    const std::u16string_view lines(Lines(), linesLength);
    const std::size_t before = elapsedAt == kNoElapsedLine ? lines.size() : elapsedAt;
    const std::size_t oldSize = ioText.size();
    ioText.reserve(oldSize + kHeader.size() + pathLength + LineEnd().size() + lines.size() +
                   kElapsedLineRoom);
    try {
        if (hasHeader) {
            ioText.append(kHeader.data(), kHeader.size());
            if (inOwnPath != nullptr) {
                ioText.append(inOwnPath->data(), inOwnPath->size());
            } else {
                AppendPath(ioText);
            }
            ioText.append(LineEnd().data(), LineEnd().size());
        }
        ioText.append(lines.data(), before);
        if (elapsedAt != kNoElapsedLine) {
            if (ioElapsedLines != nullptr) {
                ioElapsedLines->Append(ioText, elapsed);
            } else {
                AppendTimeLine(ioText, kElapsedLabel, elapsed, LineEnd());
            }
            ioText.append(lines.data() + before, lines.size() - before);
        }
    } catch (...) {
        ioText.resize(oldSize);
        throw;
    }
}

void TestLog::WriteLine(const char16_t* inUnits, std::size_t inCount) {
    const std::u16string_view lines(Lines(), linesLength);
    ReplaceLines(lines, std::u16string_view(inUnits, inCount), LineEnd());
}

void TestLog::ReplaceLines(std::u16string_view inBefore, std::u16string_view inInserted,
                           std::u16string_view inAfter) {
    const std::uint32_t length = Length32(inBefore.size() + inInserted.size() + inAfter.size());
    const std::size_t pathBytes = narrowPath ? pathLength : std::size_t{pathLength} * 2;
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

vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog) {
    return inStream << inLog.Text();
}

} // namespace quorunittesting
