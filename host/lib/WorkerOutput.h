#pragma once

#include <cstdint>
#include <string>

namespace quorunittesting {
namespace host {

// The file a worker's standard output goes to, so that what a body wrote survives its crash:
// a memory file on Linux, a temporary file elsewhere, gone when the object is. The session
// reads it at each case's end up to where the worker said the case's output ends.
class WorkerOutput {
public:
    static constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

    // Throws std::runtime_error when the file cannot be made.
    WorkerOutput();
    WorkerOutput(const WorkerOutput&) = delete;
    WorkerOutput& operator=(const WorkerOutput&) = delete;
    ~WorkerOutput();

    // What the worker wrote since the last call, up to the offset inEnd.
    std::string Take(std::uint64_t inEnd = kToTheEnd);
    // The worker's end of the file: a descriptor (POSIX) or a handle value (Windows) the
    // worker process is given as its standard output; the object keeps it.
    std::intptr_t WorkerEnd() const noexcept { return workerEnd; }

    // Writes all of inBytes, a worker's output as it wrote it, to this process's standard
    // output, unchanged; what cannot be written is lost as any output to a closed stream is.
    static void Show(const std::string& inBytes);

private:
    std::intptr_t file = -1;      // read by the session
    std::intptr_t workerEnd = -1; // written by the worker (on POSIX the same as file)
    std::uint64_t read = 0;
};

} // namespace host
} // namespace quorunittesting
