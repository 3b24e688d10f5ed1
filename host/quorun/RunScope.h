#pragma once

#include "MonitorState.h"

#include <quorunittesting/TestDriver.h>
#include <quorunittesting/host/JUnitReport.h>

namespace quorun {

// What quorun adds to one run of the current driver, for as long as the run lasts (also when
// it throws): its case selection as the driver's filter and, when there is one, the session's
// JUnit report told where the run begins and ends (the run monitor passes it each test case).
// Neither is owned; both must outlive the scope.
class RunScope {
public:
    RunScope(quorunittesting::TestFilter& inFilter, quorunittesting::host::JUnitReport* inReport)
        : driver(quorunittesting::TestDriver::Instance()), report(inReport) {
        driver->SetFilter(&inFilter);
        if (report != nullptr) {
            const ReportWriteScope writing;
            report->BeginRun();
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope() {
        if (report != nullptr) {
            const ReportWriteScope writing;
            report->EndRun();
        }
        driver->SetFilter(nullptr);
    }

private:
    quorunittesting::TestDriver* driver;
    quorunittesting::host::JUnitReport* report;
};

} // namespace quorun
