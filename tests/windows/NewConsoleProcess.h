#pragma once

// A program of the Windows tests started in a console of its own (so that a console event a
// test body sends reaches that process alone), its standard streams in files.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace windows_tests {

// How long a test waits for a process it started before it ends it.
constexpr DWORD kSessionLimitMilliseconds = 120000;

std::wstring Wide(const std::string& inText);

// A handle on inPath that a started process can inherit (the caller closes it).
HANDLE InheritableFile(const std::string& inPath, DWORD inAccess, DWORD inDisposition);

// One argument quoted for CommandLineToArgvW's rules.
std::wstring Quoted(const std::wstring& inArgument);

// Where the process's standard streams come from and go to; an error path equal to the output
// path shares one file.
struct StandardFiles {
    std::string input = "NUL";
    std::string output;
    std::string error;
};

struct ProcessEnd {
    DWORD status = 0;
    std::string out; // what the output file holds afterwards
    std::string err; // what the error file holds afterwards
};

// Runs inCommand (a whole command line) in a new console and waits for it; one that has not
// ended after inLimitMilliseconds is a test failure naming inName, and is ended.
ProcessEnd RunInNewConsole(const std::string& inName, std::wstring inCommand,
                           const StandardFiles& inFiles,
                           DWORD inLimitMilliseconds = kSessionLimitMilliseconds);

} // namespace windows_tests
