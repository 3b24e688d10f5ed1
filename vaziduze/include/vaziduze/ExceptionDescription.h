#pragma once

#include "vaziduze/Export.h"

#include <exception>
#include <string>

namespace vaziduze {

// What a caught exception tells of itself: its type and its message. Each layer words a
// diagnostic from it its own way.
struct ExceptionDescription {
    enum class Message {
        kText,        // what() gave text
        kNull,        // what() gave null
        kThrew,       // what() threw
        kOutOfMemory, // what() threw std::bad_alloc
        kNotStandard, // not a std::exception: there is no what()
    };

    // The readable name of its dynamic type ("std::runtime_error"); empty where the runtime
    // does not tell (for an exception that is not a std::exception).
    std::string type;
    Message message = Message::kNotStandard;
    // what() for kText.
    std::string text;
};

VAZIDUZE_API ExceptionDescription DescribeException(const std::exception& inError);

// The exception being handled: for a handler (catch (...)) only.
VAZIDUZE_API ExceptionDescription DescribeCurrentException();

} // namespace vaziduze
