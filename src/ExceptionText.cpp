/*
 * Both functions work on the exception being handled: one throws test outcomes on to outer
 * handlers, the other turns the exception into text.
 */
#include "ExceptionText.h"

#include "SkipRequest.h"

#include "quorunittesting/TestFailure.h"

#include <vaziduze/ExceptionDescription.h>

#include <new>

namespace quorunittesting {

// Any other exception is swallowed here and the function returns, so the caller's handler goes on
// with it still current. Called outside a handler, the bare throw ends in std::terminate.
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
    using Message = vaziduze::ExceptionDescription::Message;
    const vaziduze::ExceptionDescription description = vaziduze::DescribeCurrentException();
    switch (description.message) {
    case Message::kText:
        return description.type + ": " + description.text;
    case Message::kNull:
        return description.type + ": (what() gave null)";
    case Message::kThrew:
        return description.type + ": (what() threw)";
    case Message::kOutOfMemory:
        // Replaces the exception being described, so callers must expect this function to throw.
        throw std::bad_alloc();
    case Message::kNotStandard:
        break;
    }
    return description.type.empty() ? std::string("an exception of unknown type")
                                    : description.type;
}

} // namespace quorunittesting
