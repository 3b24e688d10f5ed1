#pragma once

namespace quorunittesting {

class TestSuite;

namespace core {

// The input contract that inSuite is a valid object. On a violation it shows the contract
// dialog, breaks into an attached debugger if the dialog asks for it, and raises the core
// library's input-contract-violation error. inLine is the line reported for the check.
void CheckSuiteContract(const TestSuite& inSuite, long inLine);

} // namespace core
} // namespace quorunittesting
