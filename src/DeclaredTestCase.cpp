/*
 * Runs the body of a declared test and sorts what escapes it: outcomes the framework knows pass
 * through unchanged, anything else becomes a failure located at the declaration.
 */
#include "DeclaredTestCase.h"

#include "ExceptionText.h"
#include "SkipRequest.h"

#include "quorunittesting/TestFailure.h"

#include <new>
#include <string>
#include <utility>

namespace quorunittesting {

DeclaredTestCase::DeclaredTestCase(UTF16String&& inName,
                                   const detail::TestDeclaration& inDeclaration, const void* inRow)
    : TestCaseBase(std::move(inName)), declaration(inDeclaration), row(inRow) {}

DeclaredTestCase::~DeclaredTestCase() = default;

void DeclaredTestCase::Execute(TestContext&) {
    try {
        // The row is null for a test that is not part of a table.
        declaration.body(row);
    } catch (const TestFailure&) {
        // These handlers must stand before the catch-all, which would otherwise turn a failure or
        // a skip into an uncaught exception.
        throw;
    } catch (const TestError&) {
        throw;
    } catch (const SkipRequest&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Running out of memory is not the test's failure: it ends the run, as anywhere else.
        throw;
    } catch (...) {
        const std::string text = "uncaught exception " + CurrentExceptionText();
        ThrowTestFailure(text.c_str(), declaration.file, declaration.line, declaration.name);
    }
}

} // namespace quorunittesting
