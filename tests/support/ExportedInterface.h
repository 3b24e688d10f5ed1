/*
 * Holds two lists of name prefixes that describe the border of the shared library: what it must
 * export and what must stay inside. They are plain data for a check that reads demangled export
 * names. No hidden prefix is the beginning of an exported entry, and edits have to keep it so, or
 * one symbol would be both required and forbidden.
 */
#pragma once

// The exported interface of the shared library, as demangled name prefixes, and the internal
// names it must not export: the same on every platform, whatever table lists the exports.

namespace testsupport {

// An entry stops where the spelling may start to vary. "TestSuite(std::" ends before the string
// type, which standard libraries place in differently named inner namespaces, while entries with
// simple parameters are written out in full. The open parenthesis also keeps "TestDriver::Run("
// from matching a longer method name. Types use the demangler's spelling, "char const*" and not
// "const char*".
inline const char* const kExportedInterface[] = {
    "quorunittesting::TestCaseBase::TestCaseBase(",
    "quorunittesting::TestCaseBase::~TestCaseBase()",
    "quorunittesting::TestCaseBase::operator=(",
    "quorunittesting::TestCaseBase::Accept(quorunittesting::TestVisitor&)",
    "quorunittesting::TestSuite::TestSuite(std::",
    "quorunittesting::TestSuite::~TestSuite()",
    "quorunittesting::TestSuite::AddTest(quorunittesting::Test*)",
    "quorunittesting::TestSuite::Accept(quorunittesting::TestVisitor&)",
    "quorunittesting::TestFunction::TestFunction(",
    "quorunittesting::TestFunction::Execute(quorunittesting::TestContext&)",
    "quorunittesting::TestVisitor::~TestVisitor()",
    "quorunittesting::TestVisitor::EnterSuite(quorunittesting::TestSuite&)",
    "quorunittesting::TestVisitor::LeaveSuite(quorunittesting::TestSuite&)",
    "quorunittesting::TestFailure::TestFailure(",
    "quorunittesting::TestFailure::Message() const",
    "quorunittesting::TestError::TestError()",
    "quorunittesting::TestError::Message() const",
    "quorunittesting::ThrowTestFailure(char const*, char const*, long, char const*)",
    "quorunittesting::TestRegistry::RegisterTest(",
    "quorunittesting::TestRegistry::InstallRegisteredTests()",
    "quorunittesting::TestContext::TestContext()",
    "quorunittesting::TestContext::TestContext(quorunittesting::TestContext const&)",
    "quorunittesting::TestContext::operator=(quorunittesting::TestContext const&)",
    "quorunittesting::TestContext::~TestContext()",
    "quorunittesting::TestContext::Specify(",
    "quorunittesting::TestContext::IncludesTest(",
    "quorunittesting::TestContext::AddPassedTest(",
    "quorunittesting::TestContext::AddFailedTest(",
    "quorunittesting::TestContext::AddDuration(",
    "quorunittesting::TestContext::Stop()",
    "quorunittesting::TestContext::ShouldStop() const",
    "quorunittesting::TestContext::SetVerbose(bool)",
    "quorunittesting::TestContext::IsVerbose() const",
    "quorunittesting::TestContext::SetTraceOut(vaziduze::UTF16OutputStream&)",
    "quorunittesting::TestContext::TraceOut() const",
    "quorunittesting::TestContext::Reset()",
    "quorunittesting::TestContext::Summary() const",
    "quorunittesting::TestDriver::Instance()",
    "quorunittesting::TestDriver::Terminate()",
    "quorunittesting::TestDriver::Context()",
    "quorunittesting::TestDriver::List(",
    "quorunittesting::TestDriver::Run(",
    "quorunittesting::TestDriver::LastRunOutcome() const",
    "quorunittesting::Initialize()",
    "quorunittesting::Terminate()",
};

// Class entries carry no parenthesis, so "quorunittesting::TestRunner" covers the class and its
// members alike. TestDriver is listed member by member because part of it, such as Instance and
// Run, is exported; the bare class name here would clash with those entries.
inline const char* const kHiddenInternals[] = {
    "quorunittesting::TestQualifier",
    "quorunittesting::TestRunner",
    "quorunittesting::TestLister",
    "quorunittesting::TestLog",
    "quorunittesting::TestStopwatch",
    "quorunittesting::RegistryEntry",
    "quorunittesting::RegistryTable",
    "quorunittesting::FindRegisteredTest",
    "quorunittesting::commands::",
    "quorunittesting::TestDriver::AddTest",
    "quorunittesting::TestDriver::CurrentGeneration",
    "quorunittesting::TestDriver::TestDriver",
    "quorunittesting::TestDriver::~TestDriver",
    "quorunittesting::DurationText",
    "quorunittesting::core::",
};

} // namespace testsupport
