#include "LoaderMessage.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quorunittesting {
namespace host {

namespace {

constexpr char kUndefinedSymbol[] = "undefined symbol: ";

// The C++ name of inSymbol; empty when it is not a mangled name.
std::string Demangled(const std::string& inSymbol) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(inSymbol.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string();
}

} // namespace

std::string WithDemangledSymbol(const std::string& inLoaderMessage) {
    const std::size_t label = inLoaderMessage.find(kUndefinedSymbol);
    if (label == std::string::npos) {
        return inLoaderMessage;
    }
    const std::size_t start = label + sizeof kUndefinedSymbol - 1;
    // The symbol runs to the end, or to the ", version ..." that may follow it.
    std::size_t end = inLoaderMessage.find_first_of(", \t\r\n", start);
    if (end == std::string::npos) {
        end = inLoaderMessage.size();
    }
    const std::string symbol = inLoaderMessage.substr(start, end - start);
    if (symbol.compare(0, 2, "_Z") != 0) {
        return inLoaderMessage;
    }
    const std::string name = Demangled(symbol);
    if (name.empty()) {
        return inLoaderMessage;
    }
    std::string message = inLoaderMessage;
    message.insert(end, " (" + name + ")");
    return message;
}

} // namespace host
} // namespace quorunittesting
