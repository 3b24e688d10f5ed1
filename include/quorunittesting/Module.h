#pragma once

#include "quorunittesting/Export.h"

namespace quorunittesting {

// Registers the console commands "test.run" and "test.list".
QUORUNITTESTING_API void Initialize();
// Unregisters both commands and destroys the driver with every installed test. Call it before
// any module whose tests are installed is unloaded.
QUORUNITTESTING_API void Terminate();

} // namespace quorunittesting
