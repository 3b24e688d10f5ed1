// A body that is hostile to its worker's channel on Windows: it reads the pipe handle values
// from the worker's command line, writes on them and closes them.
#include "FunctionSuite.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

// The handle values of the argument after --isolated-worker ("COMMANDS:RECORDS").
std::vector<HANDLE> ChannelHandles() {
    const std::wstring line = GetCommandLineW();
    const std::wstring option = L"--isolated-worker";
    std::size_t at = line.find(option);
    std::vector<HANDLE> handles;
    // Without the option the list stays empty, and the size check in
    // WritesOnAndClosesTheGivenHandles fails.
    if (at == std::wstring::npos) {
        return handles;
    }
    at += option.size();
    // A character other than a blank, quote or digit here, such as '=', gives an empty list.
    while (at < line.size() && (line[at] == L' ' || line[at] == L'"')) {
        ++at;
    }
    // Each round reads one decimal number: for "120:124" the first stores 120 and steps over the
    // colon, the second stores 124 and returns, as no colon follows.
    for (;;) {
        std::uintptr_t value = 0;
        const std::size_t start = at;
        while (at < line.size() && line[at] >= L'0' && line[at] <= L'9') {
            value = value * 10 + static_cast<std::uintptr_t>(line[at] - L'0');
            ++at;
        }
        // A round without digits ends the list, so "120:" gives one handle.
        if (at == start) {
            return handles;
        }
        handles.push_back(reinterpret_cast<HANDLE>(value));
        if (at == line.size() || line[at] != L':') {
            return handles;
        }
        ++at;
    }
}

void WritesOnAndClosesTheGivenHandles(TestFunction&, TestContext&) {
    const std::vector<HANDLE> handles = ChannelHandles();
    QUORUN_CHECK(handles.size() == 2);
    for (const HANDLE handle : handles) {
        DWORD written = 0;
        // Sends the eight characters without the terminating null; the result is ignored, so the
        // handle is closed even after a failed write.
        WriteFile(handle, "garbage!", 8, &written, nullptr);
        CloseHandle(handle);
    }
}

quorunittesting::Test* MakeChannelSuite() {
    using quorun_test_modules::FunctionSuite;
    auto top = std::make_unique<quorunittesting::TestSuite>("Channel");
    top->AddTest(FunctionSuite(
        "Hostile", {{u"WritesOnAndClosesTheGivenHandles", &WritesOnAndClosesTheGivenHandles},
                    {u"After", &Passes}}));
    // Gives up ownership, so the suite outlives this function through the raw pointer.
    return top.release();
}

} // namespace

QUORUN_REGISTER_TEST("Channel", &MakeChannelSuite);
