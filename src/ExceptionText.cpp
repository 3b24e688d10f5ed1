#include "ExceptionText.h"

#include "SkipRequest.h"

#include "quorunittesting/TestFailure.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#define QUORUN_HAS_CXXABI 1
#endif

namespace quorunittesting {

namespace {

std::string Demangled(const char* inName) {
#if defined(QUORUN_HAS_CXXABI)
    int status = 0;
    char* readable = abi::__cxa_demangle(inName, nullptr, nullptr, &status);
    if (readable != nullptr) {
        std::string name(readable);
        std::free(readable);
        return name;
    }
#endif
    return inName;
}

// The type of the exception being handled, or an empty text where the runtime does not say.
std::string CurrentTypeName() {
#if defined(QUORUN_HAS_CXXABI)
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        return Demangled(type->name());
    }
#endif
    return std::string();
}

std::string WhatOf(const std::exception& inException) {
    try {
        const char* what = inException.what();
        return what != nullptr ? std::string(what) : std::string("(what() gave null)");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return "(what() threw)";
    }
}

} // namespace

void RethrowTestOutcome() {
    try {
        throw;
    } catch (const TestFailure&) {
        throw;
    } catch (const TestError&) {
        throw;
    } catch (const SkipRequest&) {
        throw;
    } catch (...) {
    }
}

std::string CurrentExceptionText() {
    std::string type = CurrentTypeName();
    try {
        throw;
    } catch (const std::exception& exception) {
        if (type.empty()) {
            type = Demangled(typeid(exception).name());
        }
        return type + ": " + WhatOf(exception);
    } catch (...) {
        return type.empty() ? std::string("an exception of unknown type") : type;
    }
}

} // namespace quorunittesting
