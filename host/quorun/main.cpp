#include "HostApplication.h"

#include <quorunittesting/host/IsolatedWorker.h>

int main(int argc, char** argv) {
    // A worker of an isolated run of a session: none of the host's own start-up.
    if (quorunittesting::host::IsWorkerInvocation(argc, argv)) {
        return quorunittesting::host::RunIsolatedWorker(argc, argv);
    }
    return quorun::HostApplication().Run(argc, argv);
}
