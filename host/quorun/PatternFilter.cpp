/*
 * Answers the driver's filter question by asking the case pattern.
 */
#include "PatternFilter.h"

namespace quorun {

bool PatternFilter::Accepts(const vaziduze::UTF16String& inQualifiedPath) {
    return pattern.AcceptsQualified(inQualifiedPath);
}

} // namespace quorun
