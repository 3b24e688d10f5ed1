#include "ElapsedLineMemo.h"

#include "DurationText.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

#include <string_view>

namespace quorunittesting {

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
        line.clear();
        AppendTimeLine(line, trace::kElapsedTime, inElapsed, lineEnd);
        lastTicks = ticks;
    }
    ioText.append(line);
}

} // namespace quorunittesting
