#pragma once

#include "quorunittesting/Test.h"
#include "quorunittesting/Testing.h"

namespace quorunittesting {

// A test case declared in a module (QUORUN_TEST, QUORUN_TEST_F, one row of QUORUN_TEST_CASES).
// Its body fails like any other; an exception of another kind escaping it becomes a located
// failure that names the exception, and the run goes on.
class DeclaredTestCase : public TestCaseBase {
public:
    // inDeclaration and inRow are the module's and must outlive this test case.
    DeclaredTestCase(UTF16String&& inName, const detail::TestDeclaration& inDeclaration,
                     const void* inRow);
    ~DeclaredTestCase() override;

    void Execute(TestContext& inContext) override;

private:
    const detail::TestDeclaration& declaration;
    const void* row;
};

} // namespace quorunittesting
