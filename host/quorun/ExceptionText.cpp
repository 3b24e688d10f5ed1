/*
 * Turns an exception into one diagnostic text: both public functions have the library describe it
 * and pass the description to Worded, which picks the wording for its kind.
 */
#include "ExceptionText.h"

#include <vaziduze/ExceptionDescription.h>

namespace quorun {

namespace {

std::string Worded(const vaziduze::ExceptionDescription& inDescription) {
    using Message = vaziduze::ExceptionDescription::Message;
    switch (inDescription.message) {
    case Message::kText:
        return inDescription.text;
    case Message::kNull:
        return "an exception of type " + inDescription.type + " without a message (what() is null)";
    case Message::kThrew:
    case Message::kOutOfMemory:
        return "an exception of type " + inDescription.type + " whose what() threw";
    case Message::kNotStandard:
        break;
    }
    // Placed after the switch, so that a message value without a case of its own still returns a
    // text.
    return "an exception that is not a std::exception";
}

} // namespace

std::string ExceptionText(const std::exception& inError) {
    return Worded(vaziduze::DescribeException(inError));
}

std::string CurrentExceptionText() {
    return Worded(vaziduze::DescribeCurrentException());
}

} // namespace quorun
