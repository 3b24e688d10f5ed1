// The system's texts for its error codes.
#include "WindowsErrorText.h"

#include "WindowsApi.h"

namespace quorunittesting {
namespace host {

std::string WindowsErrorText(unsigned long inError) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below. No arguments are passed, so inserts such as %1 must stay unexpanded.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(inError), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        const int size = static_cast<int>(length);
        // The first call only measures. As size leaves out the terminating null, count does too.
        const int count = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(count));
        WideCharToMultiByte(CP_UTF8, 0, text, size, &reason[0], count, nullptr, nullptr);
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    // A loop, because the endings come combined: ".\r\n" takes three rounds.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    // Reached when the system has no text for the code, or nothing but trimmed characters.
    if (reason.empty()) {
        reason = "unknown reason";
    }
    return reason + " (error " + std::to_string(inError) + ")";
}

} // namespace host
} // namespace quorunittesting
