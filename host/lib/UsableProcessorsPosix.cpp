// The processors this process may use, on Linux and other POSIX systems.
#include <quorunittesting/host/IsolatedRun.h>

#if defined(__linux__)
#include <sched.h>
#endif
#include <unistd.h>

#include <fstream>
#include <string>

namespace quorunittesting {
namespace host {

namespace {

// The processors a cgroup (v2) quota grants, rounded up; 0 when there is no quota.
unsigned QuotaProcessors() {
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string quota;
    unsigned long long period = 0;
    if (!(file >> quota >> period) || quota == "max" || period == 0) {
        return 0;
    }
    try {
        const unsigned long long granted = std::stoull(quota);
        return static_cast<unsigned>((granted + period - 1) / period);
    } catch (...) {
        return 0;
    }
}

} // namespace

unsigned UsableProcessors() noexcept {
    unsigned count = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        count = static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    if (count == 0) {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<unsigned>(online) : 1;
    }
    try {
        const unsigned quota = QuotaProcessors();
        if (quota != 0 && quota < count) {
            count = quota;
        }
    } catch (...) {
        // Without a readable quota the affinity decides.
    }
    return count;
}

} // namespace host
} // namespace quorunittesting
