/*
 * Turns path macros supplied at compile time into string constants shared by the host tests, and
 * builds the command line that starts the program under test. A test picks a module constant,
 * passes it after `--module` through `Quorun`, and hands the resulting vector to a process runner;
 * in-process tests load a module path directly instead. Each macro must expand to something a
 * `std::string` can be built from, or every source including this header stops compiling.
 */
#pragma once

#include <string>
#include <vector>

// The files under test, as the build placed them.
namespace host_files {

// Serves both as the first element of `Quorun`'s vector and as `workerProgram` for isolated runs
// started in-process.
inline const std::string kQuorun = QUORUN_HOST_FILE;
inline const std::string kMathModule = QUORUN_MATH_MODULE;
// The history test needs `Failing.WrongSumShowsValues` here to fail, since it expects the session
// to exit with 1.
inline const std::string kFailingModule = QUORUN_FAILING_MODULE;
inline const std::string kFailingModuleSource = QUORUN_FAILING_MODULE_SOURCE;
inline const std::string kErroringModule = QUORUN_ERRORING_MODULE;
inline const std::string kUnknownExceptionModule = QUORUN_UNKNOWN_EXCEPTION_MODULE;
inline const std::string kCrashingModule = QUORUN_CRASHING_MODULE;
inline const std::string kThrowingCommandModule = QUORUN_THROWING_COMMAND_MODULE;
inline const std::string kThrowingFactoryModule = QUORUN_THROWING_FACTORY_MODULE;
inline const std::string kOddNamesModule = QUORUN_ODD_NAMES_MODULE;
inline const std::string kManyCasesModule = QUORUN_MANY_CASES_MODULE;
inline const std::string kEndingModule = QUORUN_ENDING_MODULE;
inline const std::string kFlakyModule = QUORUN_FLAKY_MODULE;
inline const std::string kJUnitSchemaFolder = QUORUN_JUNIT_SCHEMA_FOLDER;
inline const std::string kBadWhatFactoryModule = QUORUN_BAD_WHAT_FACTORY_MODULE;
inline const std::string kThrowingInitialiserModule = QUORUN_THROWING_INITIALISER_MODULE;
inline const std::string kEmptyModule = QUORUN_EMPTY_MODULE;
inline const std::string kMisbehavingModule = QUORUN_MISBEHAVING_MODULE;
inline const std::string kExitingModule = QUORUN_EXITING_MODULE;
inline const std::string kExitingFactoryModule = QUORUN_EXITING_FACTORY_MODULE;
inline const std::string kSpreadModule = QUORUN_SPREAD_MODULE;
// `Isolation.Slow` must keep four cases: the busy-worker test expects four end notifications with
// two jobs.
inline const std::string kIsolationModule = QUORUN_ISOLATION_MODULE;
// Expected traces spell out the cases of its `Hostile` suites, so adding or renaming one there
// changes them.
inline const std::string kHostileWorkerModule = QUORUN_HOSTILE_WORKER_MODULE;
inline const std::string kCrashingOftenModule = QUORUN_CRASHING_OFTEN_MODULE;
inline const std::string kInterruptModule = QUORUN_INTERRUPT_MODULE;
inline const std::string kCrashAmongManyModule = QUORUN_CRASH_AMONG_MANY_MODULE;
inline const std::string kInterruptAtLoadModule = QUORUN_INTERRUPT_AT_LOAD_MODULE;
inline const std::string kLateFailureModule = QUORUN_LATE_FAILURE_MODULE;
inline const std::string kSlowModule = QUORUN_SLOW_MODULE;
inline const std::string kFirstLoadsModule = QUORUN_FIRST_LOADS_MODULE;
inline const std::string kFirstLoadsFactoryModule = QUORUN_FIRST_LOADS_FACTORY_MODULE;
inline const std::string kLineEditorProbeModule = QUORUN_LINE_EDITOR_PROBE_MODULE;
inline const std::string kInitialiserCrashModule = QUORUN_INITIALISER_CRASH_MODULE;
inline const std::string kInitialiserAbortModule = QUORUN_INITIALISER_ABORT_MODULE;
inline const std::string kFactoryCrashModule = QUORUN_FACTORY_CRASH_MODULE;
inline const std::string kLongFailureModule = QUORUN_LONG_FAILURE_MODULE;
inline const std::string kLineBreakFailureModule = QUORUN_LINE_BREAK_FAILURE_MODULE;
inline const std::string kSlowFlakyModule = QUORUN_SLOW_FLAKY_MODULE;
// A folder for files the tests write.
inline const std::string kScratchFolder = QUORUN_SCRATCH_FOLDER;

// quorun's argument vector: the program, then inArguments.
inline std::vector<std::string> Quorun(std::vector<std::string> inArguments) {
    // The parameter is a copy, so the caller's vector stays as it was. `{"--module", m}` becomes
    // `{kQuorun, "--module", m}`, and an empty vector becomes the program alone.
    inArguments.insert(inArguments.begin(), kQuorun);
    return inArguments;
}

} // namespace host_files
