#pragma once

#include <quorunittesting/TestDriver.h>

namespace quorun {

// Sets a filter on the current driver for one listing or run and clears it again, also when
// the listing or run throws. The filter is not owned and must outlive the scope.
class FilterScope {
public:
    explicit FilterScope(quorunittesting::TestFilter& inFilter)
        : driver(quorunittesting::TestDriver::Instance()) {
        driver->SetFilter(&inFilter);
    }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;
    ~FilterScope() { driver->SetFilter(nullptr); }

private:
    quorunittesting::TestDriver* driver;
};

} // namespace quorun
