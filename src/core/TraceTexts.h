#pragma once

// The fixed texts of the trace, in one place: what the library writes around the names, paths,
// counts and times of a listing or a run. Each writer (TestDriver, TestRunner, TestLog,
// TestContext, DurationText, TestError) takes its texts from here. A listing or run reads:
//
//   Installed tests (PATH):          Running tests (PATH):        heading; " (PATH)" only when
//   -----------------------          ---------------------        a path was given; dashes
//   Math.Add                         Running: Math.Add            as long as the heading
//   ...                              Test: root.Math.Add
//                                    Elapsed Time: 00:00:00.000012 clock ticks.   (0 ms)
//                                    FAILURE TEXT | Unknown Error! | class TestError!
//                                    (empty line after each test)
//                                    Test sequence terminated!    (after an error, then empty)
//                                    (empty line)
//                                    Total Test Time: ...
//                                    (empty line)
//                                    Test Summary:
//                                        N test(s) were run.
//                                        M test(s) failed.
//                                        Failed tests:
//                                            root.Math.Div
//
// Every line ends with kLineEnd (CR LF).

namespace quorunittesting {
namespace trace {

inline constexpr char16_t kLineEnd[] = u"\r\n";

// Headings of a listing and a run, with the optional path in parentheses and the rule below.
inline constexpr char16_t kInstalledTestsHeading[] = u"Installed tests";
inline constexpr char16_t kRunningTestsHeading[] = u"Running tests";
inline constexpr char16_t kHeadingPathOpen[] = u" (";
inline constexpr char16_t kHeadingPathClose[] = u")";
inline constexpr char16_t kHeadingEnd[] = u":";
inline constexpr char16_t kHeadingRule = u'-';

// A run: the announcement of each test, its log, what stops the run.
inline constexpr char16_t kRunning[] = u"Running: ";
inline constexpr char16_t kLogHeader[] = u"Test: ";
inline constexpr char16_t kElapsedTime[] = u"Elapsed Time: ";
inline constexpr char16_t kUnknownError[] = u"Unknown Error!";
// The outcome line of a test that skipped itself, followed by ": " and the reason when it gave one.
inline constexpr char16_t kSkipped[] = u"Skipped";
inline constexpr char16_t kTestErrorText[] = u"class TestError!";
inline constexpr char16_t kTestSequenceTerminated[] = u"Test sequence terminated!";

// A measured time: HH:MM:SS[.ffffff] then these, around the milliseconds.
inline constexpr char16_t kClockTicks[] = u" clock ticks.   (";
inline constexpr char16_t kMilliseconds[] = u" ms)";

// The summary at the end of a run.
inline constexpr char16_t kTotalTestTime[] = u"Total Test Time: ";
inline constexpr char16_t kTestSummary[] = u"Test Summary:";
inline constexpr char16_t kCountIndent[] = u"    ";
inline constexpr char16_t kRunCountEnd[] = u" test(s) were run.";
inline constexpr char16_t kFailedCountEnd[] = u" test(s) failed.";
inline constexpr char16_t kFailedTests[] = u"    Failed tests:";
inline constexpr char16_t kFailedTestIndent[] = u"        ";

} // namespace trace
} // namespace quorunittesting
