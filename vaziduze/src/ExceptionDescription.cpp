/*
 * Turns a caught exception into a description holding its type name and message, for reporting.
 * DescribeCurrentException rethrows the exception in flight to sort it, and passes standard ones
 * to DescribeException.
 */
#include "vaziduze/ExceptionDescription.h"

#include <cstdlib>
#include <new>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#define VAZIDUZE_HAS_CXXABI 1
#endif

namespace vaziduze {

namespace {

std::string Demangled(const char* inName) {
#if defined(VAZIDUZE_HAS_CXXABI)
    int status = 0;
    char* readable = abi::__cxa_demangle(inName, nullptr, nullptr, &status);
    if (readable != nullptr) {
        std::string name(readable);
        // The demangler allocates its result with malloc, so it must be released with free.
        std::free(readable);
        return name;
    }
#endif
    return inName;
}

// The type of the exception being handled, or an empty text where the runtime does not say.
std::string CurrentTypeName() {
#if defined(VAZIDUZE_HAS_CXXABI)
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        return Demangled(type->name());
    }
#endif
    return std::string();
}

} // namespace

ExceptionDescription DescribeException(const std::exception& inError) {
    ExceptionDescription description;
    // Applied to a reference, typeid gives the dynamic type, so a derived exception is named as
    // itself.
    description.type = Demangled(typeid(inError).name());
    try {
        const char* what = inError.what();
        if (what == nullptr) {
            description.message = ExceptionDescription::Message::kNull;
        } else {
            description.text = what;
            description.message = ExceptionDescription::Message::kText;
        }
    } catch (const std::bad_alloc&) {
        // Copying the text may run out of memory, and what() itself may throw; both end up as a
        // message state instead of escaping.
        description.message = ExceptionDescription::Message::kOutOfMemory;
    } catch (...) {
        description.message = ExceptionDescription::Message::kThrew;
    }
    return description;
}

ExceptionDescription DescribeCurrentException() {
    try {
        // Valid only while an exception is being handled; otherwise a bare throw calls
        // std::terminate.
        throw;
    } catch (const std::exception& inError) {
        return DescribeException(inError);
    } catch (...) {
        ExceptionDescription description;
        // An exception not derived from std::exception has no what(), so only its type is filled
        // in.
        description.type = CurrentTypeName();
        return description;
    }
}

} // namespace vaziduze
