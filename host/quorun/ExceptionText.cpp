#include "ExceptionText.h"

#include <typeinfo>

#if defined(__GNUC__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace quorun {

namespace {

// The readable name of the exception's dynamic type.
std::string TypeName(const std::exception& inError) {
    const char* mangled = typeid(inError).name();
#if defined(__GNUC__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
    std::free(demangled);
#endif
    return mangled;
}

} // namespace

std::string ExceptionText(const std::exception& inError) {
    try {
        const char* text = inError.what();
        if (text != nullptr) {
            return text;
        }
        return "an exception of type " + TypeName(inError) + " without a message (what() is null)";
    } catch (...) {
        return "an exception of type " + TypeName(inError) + " whose what() threw";
    }
}

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& inError) {
        return ExceptionText(inError);
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

} // namespace quorun
