// The names of the Windows exception codes a crash shows, for the crash handler of quorun and
// the session of an isolated run alike.
#include "ExceptionCodeText.h"

namespace quorunittesting {
namespace host {

namespace {

struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

// Both functions below search this table, so an entry does more than name a code: one below
// 0xC0000000 also makes IsExceptionCode accept that code.
const ExceptionName kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION (access violation)"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR (in-page error)"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION (noncontinuable exception)"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION (invalid disposition)"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED (array bounds exceeded)"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND (floating-point denormal operand)"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO (floating-point division by zero)"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT (floating-point inexact result)"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION (floating-point invalid operation)"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW (floating-point overflow)"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK (floating-point stack check)"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW (floating-point underflow)"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO (integer division by zero)"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW (integer overflow)"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION (privileged instruction)"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW (stack overflow)"},
    {0xC0000374, "STATUS_HEAP_CORRUPTION (heap corruption)"},
    {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN (stack buffer overrun)"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT (misaligned data)"},
    {0x80000003, "EXCEPTION_BREAKPOINT (breakpoint)"},
    {0x80000004, "EXCEPTION_SINGLE_STEP (single step)"},
};

} // namespace

// A listed code returns static text and leaves outUnnamed untouched. For another code the text is
// written into outUnnamed, which needs room for 43 characters: 12 for the prefix, 8 digits, 22 for
// the suffix and the closing NUL. That result lives only as long as the caller's buffer. The text
// is put together by hand, without allocation or formatting calls, which suits a crash handler.
const char* ExceptionCodeText(std::uint32_t inCode, char* outUnnamed) noexcept {
    for (const ExceptionName& known : kExceptionNames) {
        if (known.code == inCode) {
            return known.name;
        }
    }
    static const char kHex[] = "0123456789ABCDEF";
    const char kPrefix[] = "exception 0x";
    const char kSuffix[] = " (unhandled exception)";
    std::size_t used = 0;
    for (const char* text = kPrefix; *text != '\0'; ++text) {
        outUnnamed[used++] = *text;
    }
    // Takes four bits at a time from the top and keeps leading zeros: for 0xC00000AB the first
    // shift is 28 and gives C, the last is 0 and gives B.
    for (int digit = 0; digit < 8; ++digit) {
        outUnnamed[used++] = kHex[(inCode >> (28 - 4 * digit)) & 0xF];
    }
    for (const char* text = kSuffix; *text != '\0'; ++text) {
        outUnnamed[used++] = *text;
    }
    outUnnamed[used] = '\0';
    return outUnnamed;
}

bool IsExceptionCode(std::uint32_t inCode) noexcept {
    // Windows marks error codes with the two top bits set, so this range is accepted whether
    // listed or not. Lower codes count only when listed: 0x80000003 is accepted, while an ordinary
    // exit code such as 1 is not.
    if (inCode >= 0xC0000000u) {
        return true;
    }
    for (const ExceptionName& known : kExceptionNames) {
        if (known.code == inCode) {
            return true;
        }
    }
    return false;
}

} // namespace host
} // namespace quorunittesting
