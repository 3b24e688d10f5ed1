#include "core/EndLine.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {
namespace core {

const vaziduze::UTF16String LineEnd = vaziduze::utility::AsciiToUTF16("\r\n");

vaziduze::UTF16OutputStream& EndLine(vaziduze::UTF16OutputStream& inStream) {
    inStream << LineEnd;
    return inStream.flush();
}

} // namespace core
} // namespace quorunittesting
