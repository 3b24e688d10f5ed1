#pragma once

#include <string>

namespace quorunittesting {
namespace host {

// The loader's message about a module that did not load, with the C++ name of a mangled
// undefined symbol put after it: "undefined symbol: _Z7Missingi" becomes
// "undefined symbol: _Z7Missingi (Missing(int))". Any other message is returned unchanged.
std::string WithDemangledSymbol(const std::string& inLoaderMessage);

} // namespace host
} // namespace quorunittesting
