/*
 * Turns the filter's questions into a list of paths, kept in the order asked.
 */
#include "CaseCollector.h"

namespace quorun {

bool CaseCollector::Accepts(const vaziduze::UTF16String& inQualifiedPath) {
    if (pattern == nullptr || pattern->AcceptsQualified(inQualifiedPath)) {
        paths.push_back(inQualifiedPath);
    }
    return false;
}

} // namespace quorun
