#pragma once

#include <quorunittesting/Test.h>

namespace examples {

bool IsPrime(int inNumber);

// A test case written as a class: derive from TestCaseBase, give the test its name in the
// constructor and put the body in Execute. A class suits a test that carries data of its own.
class PrimeSieveTest : public quorunittesting::TestCaseBase {
public:
    PrimeSieveTest();

    void Execute(quorunittesting::TestContext& inContext) override;
};

} // namespace examples
