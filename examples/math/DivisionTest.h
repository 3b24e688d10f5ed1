#pragma once

#include <quorunittesting/quorunittesting.h>

// A test case written as a class: derive from TestCaseBase, give the test its name in the
// constructor and put the body in Execute. A class suits a test that carries data of its own,
// here a table of cases.
class DivisionTest : public quorunittesting::TestCaseBase {
public:
    DivisionTest();

    void Execute(quorunittesting::TestContext& inContext) override;
};
