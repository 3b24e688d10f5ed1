/*
 * Defines the line end and a manipulator that writes it, flushes and returns the stream for
 * chaining.
 */
#include "core/EndLine.h"

#include "core/TraceTexts.h"

namespace quorunittesting {
namespace core {

const vaziduze::UTF16String LineEnd(trace::kLineEnd);

vaziduze::UTF16OutputStream& EndLine(vaziduze::UTF16OutputStream& inStream) {
    inStream << LineEnd;
    return inStream.flush();
}

} // namespace core
} // namespace quorunittesting
