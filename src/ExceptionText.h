#pragma once

#include <string>

namespace quorunittesting {

// For a handler (catch (...)) only.

// Throws the exception being handled on when it is a TestFailure, a TestError or a skip: the
// outcome of a check or of the test, which its own handlers report.
void RethrowTestOutcome();

// The exception being handled: its type where the runtime tells it ("std::runtime_error"), and
// for a standard exception its what() text after ": ". A what() that gives null or throws is
// said so instead of its text.
std::string CurrentExceptionText();

} // namespace quorunittesting
