#include "quorunittesting/RunObserver.h"

namespace quorunittesting {

RunObserver::~RunObserver() = default;

} // namespace quorunittesting
