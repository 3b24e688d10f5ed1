#include "ElapsedLineMemo.h"

#include "DurationText.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

#include <string_view>

namespace quorunittesting {

namespace {
// Room for the line of any duration below 1,000 s, made on the first line, so that a later
// line of another length is made in place: how often the memo allocates does not depend on the
// durations measured.
constexpr std::size_t kLineRoom = 64;
} // namespace

ElapsedLineMemo::ElapsedLineMemo() = default;

ElapsedLineMemo::~ElapsedLineMemo() = default;

void ElapsedLineMemo::Append(vaziduze::UTF16String& ioText,
                             const boost::posix_time::time_duration& inElapsed) {
    const std::u16string_view lineEnd(core::LineEnd.data(), core::LineEnd.size());
    if (inElapsed.is_special()) {
        // Not kept: a special value has no count of ticks to tell it by.
        AppendTimeLine(ioText, trace::kElapsedTime, inElapsed, lineEnd);
        return;
    }
    const std::int64_t ticks = inElapsed.ticks();
    if (line.empty() || ticks != lastTicks) {
        line.reserve(kLineRoom);
        line.clear();
        AppendTimeLine(line, trace::kElapsedTime, inElapsed, lineEnd);
        lastTicks = ticks;
    }
    ioText.append(line);
}

} // namespace quorunittesting
