// The processors this process may use, on Windows: its affinity mask.
#include <quorunittesting/host/IsolatedRun.h>

#include "WindowsApi.h"

namespace quorunittesting {
namespace host {

unsigned UsableProcessors() noexcept {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return 1;
    }
    unsigned count = 0;
    for (; process != 0; process &= process - 1) {
        ++count;
    }
    return count;
}

} // namespace host
} // namespace quorunittesting
