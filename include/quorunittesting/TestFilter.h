#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

namespace quorunittesting {

// A host's own selection on top of the context's: while a filter is set on the driver, a test
// case is listed or run only when the context's selection includes its qualified path and the
// filter accepts it. The filter is asked only about cases the context includes, once per case
// and traversal, in the order of the traversal. An exception thrown by Accepts leaves the
// listing or run as any other error of a traversal does.
class QUORUNITTESTING_API TestFilter {
public:
    TestFilter() = default;
    TestFilter(const TestFilter&) = default;
    TestFilter& operator=(const TestFilter&) = default;
    virtual ~TestFilter();

    // True when the case with the qualified path inQualifiedPath ("root.Math.Add") takes part.
    virtual bool Accepts(const vaziduze::UTF16String& inQualifiedPath) = 0;
};

} // namespace quorunittesting
