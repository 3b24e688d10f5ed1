#pragma once

#include <string>

namespace quorunittesting {
namespace detail {

// The note part of the failure text this thread is describing, which is cleared (UTF-8).
std::string TakePendingNote();

} // namespace detail
} // namespace quorunittesting
