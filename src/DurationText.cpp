#include "DurationText.h"

#include "core/TraceTexts.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>

namespace quorunittesting {

static_assert(boost::posix_time::time_duration::ticks_per_second() == 1000000,
              "durations are counted in microseconds");

namespace {

template <std::size_t Count>
char16_t* CopyText(const char16_t (&inText)[Count], char16_t* outUnits) noexcept {
    for (std::size_t index = 0; index + 1 < Count; ++index) {
        *outUnits++ = inText[index];
    }
    return outUnits;
}

// Writes the decimal digits of inNumber, at least inMinimumDigits of them (zero-padded).
char16_t* CopyDigits(std::uint64_t inNumber, std::size_t inMinimumDigits,
                     char16_t* outUnits) noexcept {
    char16_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + inNumber % 10);
        inNumber /= 10;
    } while (inNumber != 0);
    while (count < inMinimumDigits) {
        digits[count++] = u'0';
    }
    while (count != 0) {
        *outUnits++ = digits[--count];
    }
    return outUnits;
}

char16_t* CopySigned(std::int64_t inNumber, char16_t* outUnits) noexcept {
    if (inNumber < 0) {
        *outUnits++ = u'-';
        return CopyDigits(0 - static_cast<std::uint64_t>(inNumber), 1, outUnits);
    }
    return CopyDigits(static_cast<std::uint64_t>(inNumber), 1, outUnits);
}

// The hours (two digits at least), minutes and seconds of the duration's magnitude, "." and
// six digits when the part below a second is not zero, no sign; the special values by the
// names Boost.DateTime gives them.
char16_t* CopyDuration(const boost::posix_time::time_duration& inDuration,
                       char16_t* outUnits) noexcept {
    if (inDuration.is_special()) {
        if (inDuration.is_not_a_date_time()) {
            return CopyText(u"not-a-date-time", outUnits);
        }
        return inDuration.is_negative() ? CopyText(u"-infinity", outUnits)
                                        : CopyText(u"+infinity", outUnits);
    }
    const std::int64_t ticks = inDuration.ticks();
    if (ticks >= 0 && ticks < 1000000) {
        // Below one second, as nearly every test is.
        outUnits = CopyText(u"00:00:00", outUnits);
        if (ticks != 0) {
            *outUnits++ = u'.';
            auto fraction = static_cast<std::uint32_t>(ticks);
            for (int digit = 5; digit >= 0; --digit) {
                outUnits[digit] = static_cast<char16_t>(u'0' + fraction % 10);
                fraction /= 10;
            }
            outUnits += 6;
        }
        return outUnits;
    }
    std::uint64_t magnitude = static_cast<std::uint64_t>(ticks);
    if (ticks < 0) {
        magnitude = 0 - magnitude;
    }
    const std::uint64_t fraction = magnitude % 1000000;
    const std::uint64_t seconds = magnitude / 1000000;
    outUnits = CopyDigits(seconds / 3600, 2, outUnits);
    *outUnits++ = u':';
    outUnits = CopyDigits(seconds / 60 % 60, 2, outUnits);
    *outUnits++ = u':';
    outUnits = CopyDigits(seconds % 60, 2, outUnits);
    if (fraction != 0) {
        *outUnits++ = u'.';
        outUnits = CopyDigits(fraction, 6, outUnits);
    }
    return outUnits;
}

// The longest duration text: "-infinity", or ten digits of hours and ":MM:SS.ffffff".
constexpr std::size_t kDurationCapacity = 24;
// The longest tail of a time line: the duration, " clock ticks.   (", a signed millisecond
// count of at most 17 units, " ms)".
constexpr std::size_t kTimeLineTailCapacity = kDurationCapacity + 17 + 17 + 4;

} // namespace

vaziduze::UTF16String DurationText(const boost::posix_time::time_duration& inDuration) {
    char16_t units[kDurationCapacity];
    const char16_t* end = CopyDuration(inDuration, units);
    return vaziduze::UTF16String(units, static_cast<std::size_t>(end - units));
}

std::int64_t WholeMilliseconds(const boost::posix_time::time_duration& inDuration) {
    return static_cast<std::int64_t>(inDuration.ticks()) / 1000;
}

void AppendTimeLine(vaziduze::UTF16String& ioText, std::u16string_view inLabel,
                    const boost::posix_time::time_duration& inDuration,
                    std::u16string_view inSuffix) {
    char16_t units[kTimeLineTailCapacity];
    char16_t* end = CopyDuration(inDuration, units);
    end = CopyText(trace::kClockTicks, end);
    end = CopySigned(WholeMilliseconds(inDuration), end);
    end = CopyText(trace::kMilliseconds, end);
    const auto tail = static_cast<std::size_t>(end - units);
    ioText.reserve(ioText.size() + inLabel.size() + tail + inSuffix.size());
    ioText.append(inLabel.data(), inLabel.size());
    ioText.append(units, tail);
    ioText.append(inSuffix.data(), inSuffix.size());
}

vaziduze::UTF16String TimeLine(const char16_t* inLabel,
                               const boost::posix_time::time_duration& inDuration) {
    vaziduze::UTF16String line;
    AppendTimeLine(line, inLabel, inDuration);
    return line;
}

} // namespace quorunittesting
