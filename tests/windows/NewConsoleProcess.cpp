/*
 * Starts a child process with files as its standard streams and gathers its exit status and output
 * once it ends. Callers build the command line from Wide and Quoted pieces; RunInNewConsole opens
 * the stream files through InheritableFile, waits, then reads both output files back. Failures to
 * start or to end in time become test failures, and the caller still gets a ProcessEnd.
 */
#include "NewConsoleProcess.h"

#include "FileText.h"

#include <gtest/gtest.h>

namespace windows_tests {

std::wstring Wide(const std::string& inText) {
    // MultiByteToWideChar fails on a length of zero, so empty text returns early.
    if (inText.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(inText.size());
    // With an explicit length no terminator is counted, so count is exactly the string's size.
    const int count = MultiByteToWideChar(CP_UTF8, 0, inText.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, inText.data(), size, &text[0], count);
    return text;
}

HANDLE InheritableFile(const std::string& inPath, DWORD inAccess, DWORD inDisposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(inPath).c_str(), inAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       inDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring Quoted(const std::wstring& inArgument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : inArgument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: a\"b becomes "a\\\"b" (2 * 1 + 1 = 3),
        // while those in a\b stay single.
        quoted.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(character);
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

ProcessEnd RunInNewConsole(const std::string& inName, std::wstring inCommand,
                           const StandardFiles& inFiles, DWORD inLimitMilliseconds) {
    ProcessEnd end;
    const HANDLE input = InheritableFile(inFiles.input, GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = InheritableFile(inFiles.output, GENERIC_WRITE, CREATE_ALWAYS);
    // One shared handle means one file position, so neither stream overwrites the other.
    const HANDLE error = inFiles.error == inFiles.output
                             ? output
                             : InheritableFile(inFiles.error, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command buffer, hence the by-value parameter.
    const BOOL started = CreateProcessW(nullptr, &inCommand[0], nullptr, nullptr, TRUE,
                                        CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                        nullptr, &startup, &process);
    // Read before CloseHandle can change it.
    const DWORD startError = GetLastError();
    CloseHandle(input);
    CloseHandle(output);
    if (error != output) {
        CloseHandle(error);
    }
    if (!started) {
        ADD_FAILURE() << inName << ": the program did not start: error " << startError;
        return end;
    }
    if (WaitForSingleObject(process.hProcess, inLimitMilliseconds) != WAIT_OBJECT_0) {
        ADD_FAILURE() << inName << ": the session did not end; it is ended now";
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only requests the end; the exit status is final after this wait.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &end.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    end.out = testsupport::ReadFile(inFiles.output);
    end.err = testsupport::ReadFile(inFiles.error);
    return end;
}

} // namespace windows_tests
