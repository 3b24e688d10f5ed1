#include "core/SelectionChanges.h"

namespace quorunittesting {
namespace core {

std::atomic<std::uint64_t> selectionChanges{0};

} // namespace core
} // namespace quorunittesting
