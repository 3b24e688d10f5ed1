#pragma once

// src/core/: the library's thin layer over the core library (its streams, errors and checks).

namespace quorunittesting {

class TestSuite;

namespace core {

// The traversal step that checks a suite; each reports its own line.
enum class SuiteCheck { Enter, Leave };

// The input contract that inSuite is a valid object. On a violation it shows the contract
// dialog, breaks into an attached debugger if the dialog asks for it, and raises the core
// library's input-contract-violation error, with the fixed values of SuiteContract.cpp.
void CheckSuiteContract(const TestSuite& inSuite, SuiteCheck inCheck);

} // namespace core
} // namespace quorunittesting
