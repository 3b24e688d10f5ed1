#pragma once

#include <cstddef>
#include <cstdint>

namespace quorunittesting {
namespace host {

// Room for the text of an exception code without a name (see ExceptionCodeText).
constexpr std::size_t kUnnamedExceptionSize = 48;

// The name and meaning of a Windows exception code, as the outcome of a case whose process it
// ended shows them: "EXCEPTION_ACCESS_VIOLATION (access violation)"; for a code without a name
// here "exception 0x" with its eight digits and " (unhandled exception)", written into
// outUnnamed (room for kUnnamedExceptionSize bytes), which is then returned. Allocates nothing
// and calls no library, so that a crash handler may use it.
const char* ExceptionCodeText(std::uint32_t inCode, char* outUnnamed) noexcept;

// True when a process's exit code inCode is what an exception leaves (a code named here or an
// error status, 0xC0000000 and above), not a status the program chose.
bool IsExceptionCode(std::uint32_t inCode) noexcept;

} // namespace host
} // namespace quorunittesting
