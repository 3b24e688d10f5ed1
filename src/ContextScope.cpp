/*
 * Keeps the contexts of each thread as a linked list running from the innermost outwards, and
 * writes their lines into a failure text when a check fails. Nothing is described before that.
 */
#include "ExceptionText.h"
#include "PendingText.h"

#include "quorunittesting/Testing.h"

#include <string>
#include <vector>

namespace quorunittesting {
namespace detail {

namespace {

// The innermost context of this thread; each one knows the one around it.
thread_local ContextScope* innermost = nullptr;

} // namespace

ContextScope::ContextScope(Describe inDescribe, const void* inClosure) noexcept
    : describe(inDescribe), closure(inClosure), outer(innermost) {
    innermost = this;
}

// Correct only when scopes end in the reverse order of their making, as local objects do.
ContextScope::~ContextScope() {
    innermost = outer;
}

void ContextScope::AppendAll(void* ioText) {
    std::string& text = *static_cast<std::string*>(ioText);
    std::vector<const ContextScope*> scopes;
    for (const ContextScope* scope = innermost; scope != nullptr; scope = scope->outer) {
        scopes.push_back(scope);
    }
    // The list runs from the inside out, so it is walked backwards to print the outermost context
    // first.
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        text += "\r\n  context: ";
        try {
            CheckOutcome outcome{CheckOutcome::FailedTag()};
            (*scope)->describe((*scope)->closure, outcome);
            text += TakePendingNote();
        } catch (...) {
            // Throws away the half-written note, so that it does not end up in a later text.
            TakePendingNote();
            text += "(building the context threw " + CurrentExceptionText() + ")";
        }
    }
}

} // namespace detail
} // namespace quorunittesting
