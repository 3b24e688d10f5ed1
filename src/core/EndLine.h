#pragma once

// src/core/: the library's thin layer over the core library (its streams, errors and checks),
// with the fixed texts of the trace it writes (TraceTexts.h) beside the line end.

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

namespace quorunittesting {
namespace core {

// The line end of every line the library writes: CR LF.
extern const vaziduze::UTF16String LineEnd;

// Manipulator: writes CR LF, then flushes the stream.
vaziduze::UTF16OutputStream& EndLine(vaziduze::UTF16OutputStream& inStream);

} // namespace core
} // namespace quorunittesting
