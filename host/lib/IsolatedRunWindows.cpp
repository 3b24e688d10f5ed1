// Isolated runs on Windows: not available yet; the session runs its cases itself.
#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/IsolatedWorker.h>

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace quorunittesting {
namespace host {

// Answers the isolated-run interface without any worker process: IsolationAvailable reports false,
// Run and Execute throw if called anyway, and the other members do nothing or return empty
// results. Only the processor count and the worker-option test do real work.
class IsolatedRun::Session {};

unsigned UsableProcessors() noexcept {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The mask can be zero even when the call succeeds, as when threads span several processor
    // groups; the fallback keeps the result at least 1.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return 1;
    }
    unsigned count = 0;
    // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, which counts 3.
    for (; process != 0; process &= process - 1) {
        ++count;
    }
    return count;
}

bool IsolationAvailable() noexcept {
    return false;
}

IsolatedRun::IsolatedRun(const IsolationSettings&, const ModuleSet&) {}

IsolatedRun::~IsolatedRun() = default;

void IsolatedRun::SetReport(JUnitReport*) noexcept {}

void IsolatedRun::Run(const vaziduze::UTF16String&) {
    throw std::runtime_error("isolated runs are not available on Windows yet");
}

IsolatedRunStatistics IsolatedRun::LastRun() const noexcept {
    return IsolatedRunStatistics{};
}

void IsolatedRun::Abandon() noexcept {}

void IsolatedRun::ClearAbandon() noexcept {}

unsigned IsolatedRun::BusyWorkers() const noexcept {
    return 0;
}

void IsolatedRun::Execute(TestCaseBase&, TestContext&, std::u16string_view, CaseExecution&) {
    throw std::runtime_error("isolated runs are not available on Windows yet");
}

// The count is tested first, so a missing argument is never compared.
bool IsWorkerInvocation(int inArgumentCount, const char* const* inArguments) noexcept {
    return inArgumentCount >= 2 && std::strcmp(inArguments[1], kWorkerOption) == 0;
}

int RunIsolatedWorker(int, const char* const*) {
    return 2;
}

} // namespace host
} // namespace quorunittesting
