#pragma once

#include <string>

namespace quorunittesting {
namespace host {

// The name and meaning of signal inSignal, as the outcome of a case whose process it ended
// shows them: SignalName's "SIGSEGV (segmentation fault)"; "signal 42" for one without a name.
std::string SignalText(int inSignal);

} // namespace host
} // namespace quorunittesting
