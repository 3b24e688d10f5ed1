// Worker processes on Windows: CreateProcessW of the program (never a copy of the session's
// process) with inherited ends of two anonymous pipes, whose handle values the channel argument
// names, and the private copy of each module, which the session keeps loaded and so unchanged.
// Anonymous pipes cannot be waited on: a thread per worker reads its records into a mailbox the
// session waits on. Every worker is in one job object that ends its processes when the session
// ends, however it ends; each starts in a process group of its own and ignores Ctrl-C and
// Ctrl-Break, which reach the session only.
#include "WorkerProcess.h"

#include "ClosingList.h"
#include "ExceptionCodeText.h"
#include "SignalText.h"
#include "WindowsApi.h"
#include "WindowsErrorText.h"
#include "WorkerChannel.h"
#include "WorkerOutput.h"
#include "WorkerProtocol.h"

#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/IsolatedWorker.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>

namespace quorunittesting {
namespace host {

namespace {

std::string ErrorText(DWORD inError) {
    return WindowsErrorText(inError);
}

std::wstring Wide(const std::string& inText) {
    if (inText.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(inText.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, inText.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, inText.data(), size, &wide[0], count);
    return wide;
}

std::string Narrow(const std::wstring& inText) {
    if (inText.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(inText.size());
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, inText.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, inText.data(), size, &narrow[0], count, nullptr, nullptr);
    return narrow;
}

// inArgument appended to a command line so that the C runtime's parser gives it back whole.
void AppendQuoted(std::wstring& ioLine, const std::wstring& inArgument) {
    if (!ioLine.empty()) {
        ioLine.push_back(L' ');
    }
    if (!inArgument.empty() && inArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        ioLine += inArgument;
        return;
    }
    ioLine.push_back(L'"');
    for (auto it = inArgument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != inArgument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == inArgument.end()) {
            ioLine.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            ioLine.append(backslashes * 2 + 1, L'\\');
        } else {
            ioLine.append(backslashes, L'\\');
        }
        ioLine.push_back(*it);
    }
    ioLine.push_back(L'"');
}

// The job every worker runs in: when the session's handle to it closes (the session ends,
// however it ends), its processes are ended. Null when there is none (the workers then end when
// they see their pipes closed).
HANDLE WorkerJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
        return made;
    }();
    return job;
}

// Where the reader threads leave what they read and the session waits for it.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable changed;
};

Mailbox& TheMailbox() {
    static Mailbox mailbox;
    return mailbox;
}

struct CloseWindowsHandle {
    void operator()(HANDLE inHandle) const noexcept { CloseHandle(inHandle); }
};
using HandleList = ClosingList<HANDLE, CloseWindowsHandle>;

// An inheritable copy of inHandle for the worker, closed with ioOwned once it has started.
HANDLE InheritableCopy(HANDLE inHandle, HandleList& ioOwned) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), inHandle, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS) == 0) {
        throw std::runtime_error("cannot pass a handle to the test worker: " +
                                 ErrorText(GetLastError()));
    }
    return ioOwned.Add(copy);
}

std::wstring HandleValue(HANDLE inHandle) {
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(inHandle));
}

} // namespace

struct WorkerProcess::Handles {
    HANDLE process = nullptr;
    HANDLE commands = nullptr;
    HANDLE records = nullptr;
    HANDLE reader = nullptr; // the thread that reads the records
    // What the reader read and the session has not taken, and whether the stream ended
    // (guarded by the mailbox's mutex).
    std::string received;
    std::size_t taken = 0;
    bool endOfRecords = false;
    bool reaped = false;
    ProcessEnd end;

    bool HasNews() const noexcept { return taken < received.size() || endOfRecords; }
};

namespace {

DWORD WINAPI ReadRecordsLoop(void* inHandles) {
    auto& handles = *static_cast<WorkerProcess::Handles*>(inHandles);
    Mailbox& mailbox = TheMailbox();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        const BOOL read = ReadFile(handles.records, buffer, sizeof buffer, &got, nullptr);
        const std::lock_guard<std::mutex> lock(mailbox.mutex);
        if (read == 0 || got == 0) {
            handles.endOfRecords = true;
            mailbox.changed.notify_all();
            return 0;
        }
        if (handles.taken == handles.received.size()) {
            handles.received.clear();
            handles.taken = 0;
        }
        handles.received.append(buffer, got);
        mailbox.changed.notify_all();
    }
}

} // namespace

std::string CrashText(std::uint32_t inValue) {
    if (inValue == worker_channel::kAbortStatus) {
        return SignalText(SIGABRT);
    }
    char unnamed[kUnnamedExceptionSize];
    return ExceptionCodeText(inValue, unnamed);
}

bool IsolationAvailable() noexcept {
    return true;
}

std::string ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (size == 0) {
            throw std::runtime_error("cannot name this program's file: " +
                                     ErrorText(GetLastError()));
        }
        if (size < path.size()) {
            path.resize(size);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

WorkerProcess::WorkerProcess(const std::string& inProgram,
                             const std::vector<std::string>& inArguments,
                             const WorkerOutput& inOutput, const std::vector<ModuleInfo>& inModules)
    : handles(std::make_unique<Handles>()) {
    HandleList owned;
    HANDLE commandRead = nullptr;
    HANDLE commandWrite = nullptr;
    if (CreatePipe(&commandRead, &commandWrite, nullptr, 0) == 0) {
        throw std::runtime_error("cannot make a pipe for the test worker: " +
                                 ErrorText(GetLastError()));
    }
    owned.Add(commandRead);
    owned.Add(commandWrite);
    HANDLE recordRead = nullptr;
    HANDLE recordWrite = nullptr;
    if (CreatePipe(&recordRead, &recordWrite, nullptr, 65536) == 0) {
        throw std::runtime_error("cannot make a pipe for the test worker: " +
                                 ErrorText(GetLastError()));
    }
    owned.Add(recordRead);
    owned.Add(recordWrite);
    const HANDLE null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open NUL for the test worker: " +
                                 ErrorText(GetLastError()));
    }
    owned.Add(null);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritableCopy(null, owned);
    startup.hStdOutput = InheritableCopy(reinterpret_cast<HANDLE>(inOutput.WorkerEnd()), owned);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError =
        error == nullptr || error == INVALID_HANDLE_VALUE ? nullptr : InheritableCopy(error, owned);
    const HANDLE workerCommands = InheritableCopy(commandRead, owned);
    const HANDLE workerRecords = InheritableCopy(recordWrite, owned);

    const std::wstring program = Wide(inProgram);
    std::wstring line;
    AppendQuoted(line, program);
    AppendQuoted(line, Wide(kWorkerOption));
    AppendQuoted(line, HandleValue(workerCommands) + L":" + HandleValue(workerRecords));
    for (const std::string& argument : inArguments) {
        AppendQuoted(line, Wide(argument));
    }
    for (const ModuleInfo& module : inModules) {
        if (module.loadedFile.empty()) {
            throw std::runtime_error("the module '" + module.file +
                                     "' has no file a test worker can load");
        }
        const std::wstring& file = module.loadedFile.native();
        AppendQuoted(line, Wide(protocol::EncodeArgument(std::u16string_view(
                               reinterpret_cast<const char16_t*>(file.data()), file.size()))));
    }
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                       &started) == 0) {
        throw std::runtime_error("cannot start the test worker '" + inProgram +
                                 "': " + ErrorText(GetLastError()));
    }
    if (const HANDLE job = WorkerJob()) {
        AssignProcessToJobObject(job, started.hProcess);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    handles->process = started.hProcess;
    handles->commands = owned.Release(commandWrite);
    handles->records = owned.Release(recordRead);
    handles->reader = CreateThread(nullptr, 0, ReadRecordsLoop, handles.get(), 0, nullptr);
    if (handles->reader == nullptr) {
        const DWORD failure = GetLastError();
        Kill();
        Wait();
        CloseHandle(handles->commands);
        CloseHandle(handles->records);
        CloseHandle(handles->process);
        throw std::runtime_error("cannot read the test worker's records: " + ErrorText(failure));
    }
}

WorkerProcess::~WorkerProcess() {
    CloseCommands();
    if (!handles->reaped) {
        Kill();
        try {
            Wait();
        } catch (...) {
            // Nothing more can be done for a process that cannot be waited for.
        }
    }
    // The reader sees the end of the stream once the worker is gone; a process the worker
    // started may still hold the pipe, so its read is cancelled until the reader ends.
    while (WaitForSingleObject(handles->reader, 50) == WAIT_TIMEOUT) {
        CancelSynchronousIo(handles->reader);
    }
    CloseHandle(handles->reader);
    CloseHandle(handles->records);
    CloseHandle(handles->process);
}

bool WorkerProcess::SendCommands(const std::string& inCommands) {
    const char* data = inCommands.data();
    std::size_t left = inCommands.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
        if (handles->commands == nullptr ||
            WriteFile(handles->commands, data, wanted, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void WorkerProcess::CloseCommands() noexcept {
    if (handles->commands != nullptr) {
        CloseHandle(handles->commands);
        handles->commands = nullptr;
    }
}

long WorkerProcess::ReadRecords(char* outBuffer, std::size_t inSize) {
    const std::lock_guard<std::mutex> lock(TheMailbox().mutex);
    const std::size_t available = handles->received.size() - handles->taken;
    if (available == 0) {
        return handles->endOfRecords ? -1 : 0;
    }
    const std::size_t count = std::min(available, inSize);
    handles->received.copy(outBuffer, count, handles->taken);
    handles->taken += count;
    return static_cast<long>(count);
}

void WorkerProcess::WaitForRecords(const std::vector<WorkerProcess*>& inWorkers,
                                   int inTimeoutMilliseconds, std::vector<bool>& outReady) {
    Mailbox& mailbox = TheMailbox();
    std::unique_lock<std::mutex> lock(mailbox.mutex);
    const auto anyNews = [&] {
        for (const WorkerProcess* worker : inWorkers) {
            if (worker != nullptr && worker->handles->HasNews()) {
                return true;
            }
        }
        return false;
    };
    if (inTimeoutMilliseconds < 0) {
        mailbox.changed.wait(lock, anyNews);
    } else {
        mailbox.changed.wait_for(lock, std::chrono::milliseconds(inTimeoutMilliseconds), anyNews);
    }
    outReady.assign(inWorkers.size(), false);
    for (std::size_t index = 0; index < inWorkers.size(); ++index) {
        outReady[index] = inWorkers[index] != nullptr && inWorkers[index]->handles->HasNews();
    }
}

void WorkerProcess::Terminate() noexcept {
    // A process on Windows cannot be asked to end: it is ended.
    Kill();
}

void WorkerProcess::Kill() noexcept {
    if (!handles->reaped && handles->process != nullptr) {
        TerminateProcess(handles->process, 1);
    }
}

bool WorkerProcess::Ended() {
    if (handles->reaped) {
        return true;
    }
    if (WaitForSingleObject(handles->process, 0) != WAIT_OBJECT_0) {
        return false;
    }
    Wait();
    return true;
}

ProcessEnd WorkerProcess::Wait() {
    if (handles->reaped) {
        return handles->end;
    }
    if (WaitForSingleObject(handles->process, INFINITE) != WAIT_OBJECT_0) {
        throw std::runtime_error("cannot wait for the test worker: " + ErrorText(GetLastError()));
    }
    DWORD code = 0;
    if (GetExitCodeProcess(handles->process, &code) == 0) {
        throw std::runtime_error("cannot read the test worker's exit code: " +
                                 ErrorText(GetLastError()));
    }
    handles->reaped = true;
    handles->end.crashed = IsExceptionCode(code) || code == worker_channel::kAbortStatus;
    handles->end.value = code;
    return handles->end;
}

} // namespace host
} // namespace quorunittesting
