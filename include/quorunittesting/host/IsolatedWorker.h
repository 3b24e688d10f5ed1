#pragma once

namespace quorunittesting {
namespace host {

// The worker side of an isolated run (see IsolatedRun), for the host's main function: a host
// that runs its tests isolated starts its own program as the worker, with kWorkerOption as the
// first argument, and hands such an invocation to RunIsolatedWorker before anything else.
inline constexpr char kWorkerOption[] = "--isolated-worker";

// True when inArguments start a worker (their first argument after the program is
// kWorkerOption).
bool IsWorkerInvocation(int inArgumentCount, const char* const* inArguments) noexcept;

// Runs a worker: initialises the library, loads the session's modules in its order, installs
// their tests, tells the session it is ready and runs the cases the session names, one record
// per case. Returns the process's exit status: 0 after the last case, 2 when the worker cannot
// run (said to the session, and on standard error when the session cannot be told).
int RunIsolatedWorker(int inArgumentCount, const char* const* inArguments);

} // namespace host
} // namespace quorunittesting
