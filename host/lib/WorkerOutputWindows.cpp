// A worker's standard output on Windows: a temporary file deleted once its last handle closes.
// The worker writes through a handle of its own (its own file position, which tells the session
// where each case's output ends); the session reads at offsets through another.
#include "WorkerOutput.h"

#include "WindowsApi.h"
#include "WindowsErrorText.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace quorunittesting {
namespace host {

namespace {

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD size = GetTempPathW(MAX_PATH + 1, folder);
    // A size above MAX_PATH is the room needed, with folder not filled. Both results end in a
    // backslash, so a file name can follow directly.
    if (size == 0 || size > MAX_PATH) {
        return L".\\";
    }
    return std::wstring(folder, size);
}

} // namespace

WorkerOutput::WorkerOutput() {
    // Shared by all objects of this process; with the process id it keeps their names apart.
    static std::atomic<unsigned long> lastFile{0};
    const std::wstring folder = TemporaryFolder();
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE reader = INVALID_HANDLE_VALUE;
    std::wstring name;
    DWORD error = 0;
    // CREATE_NEW refuses a name already taken, and the next number is tried, up to 100 times.
    // Another error ends the search, as a new name would not help.
    for (int attempt = 0; attempt < 100 && reader == INVALID_HANDLE_VALUE; ++attempt) {
        name = folder + L"quorun-worker-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++lastFile) + L".out";
        // Sharing must include deletion: the writer's open below would fail on a delete-on-close
        // file without it.
        reader =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Read at once, before another call can replace it.
        error = GetLastError();
        if (reader == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (reader == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot make the test worker's output file: " +
                                 WindowsErrorText(error));
    }
    const HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        // Saved before CloseHandle, which may change it. Closing the reader also deletes the file.
        error = GetLastError();
        CloseHandle(reader);
        throw std::runtime_error("cannot make the test worker's output file: " +
                                 WindowsErrorText(error));
    }
    file = reinterpret_cast<std::intptr_t>(reader);
    workerEnd = reinterpret_cast<std::intptr_t>(writer);
}

WorkerOutput::~WorkerOutput() {
    CloseHandle(reinterpret_cast<HANDLE>(workerEnd));
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

std::string WorkerOutput::Take(std::uint64_t inEnd) {
    const HANDLE reader = reinterpret_cast<HANDLE>(file);
    std::string bytes;
    char buffer[65536];
    while (read < inEnd) {
        // With read at 100 and inEnd at 70100, the rounds ask for 65536 and then 4464 bytes. An
        // inEnd at or below read yields nothing.
        const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, inEnd - read);
        // Gives ReadFile its offset, split into two halves: 0x100000010 becomes OffsetHigh 1 and
        // Offset 0x10.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(read & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(read >> 32);
        DWORD got = 0;
        // At the end of the file the read fails or gets nothing; read stays where it is, and the
        // next call resumes there.
        if (ReadFile(reader, buffer, static_cast<DWORD>(wanted), &got, &at) == 0 || got == 0) {
            break;
        }
        bytes.append(buffer, got);
        read += got;
    }
    return bytes;
}

void WorkerOutput::Show(const std::string& inBytes) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* data = inBytes.data();
    std::size_t left = inBytes.size();
    while (left > 0 && output != nullptr && output != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        // Pieces of at most 1 MiB keep the length within a DWORD, whatever the size of inBytes.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
        // A write that takes no bytes must end the loop too, or it would repeat forever.
        if (WriteFile(output, data, wanted, &written, nullptr) == 0 || written == 0) {
            return;
        }
        data += written;
        left -= written;
    }
}

} // namespace host
} // namespace quorunittesting
