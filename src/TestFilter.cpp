/*
 * Defines the destructor of TestFilter outside its class.
 */
#include "quorunittesting/TestFilter.h"

namespace quorunittesting {

TestFilter::~TestFilter() = default;

} // namespace quorunittesting
