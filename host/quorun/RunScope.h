#pragma once

#include "MonitorState.h"
#include "SessionReports.h"

#include <quorunittesting/TestDriver.h>

#include <exception>
#include <string_view>

namespace quorun {

// What quorun adds to one run of the current driver, for as long as the run lasts (also when
// it throws): its case selection as the driver's filter and, when there are any, the session's
// reports told where the run begins and ends (the run monitor passes them each test case).
// Neither is owned; both must outlive the scope.
class RunScope {
public:
    RunScope(quorunittesting::TestFilter& inFilter, SessionReports* inReports,
             std::u16string_view inPath)
        : driver(quorunittesting::TestDriver::Instance()), reports(inReports),
          exceptions(std::uncaught_exceptions()) {
        driver->SetFilter(&inFilter);
        if (reports != nullptr) {
            const ReportWriteScope writing;
            reports->BeginRun(inPath);
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope() {
        if (reports != nullptr) {
            const ReportWriteScope writing;
            reports->EndRun(std::uncaught_exceptions() == exceptions);
        }
        driver->SetFilter(nullptr);
    }

private:
    quorunittesting::TestDriver* driver;
    SessionReports* reports;
    int exceptions; // in flight when the run began: one more at the end means it threw
};

} // namespace quorun
