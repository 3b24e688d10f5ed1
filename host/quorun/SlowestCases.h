#pragma once

#include <quorunittesting/RunObserver.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorun {

// The slowest test cases of a run, listed after it on the error stream:
//   quorun: slowest test cases:
//     1.234567 s  root.Math.Slow
// slowest first, cases of equal time in the order they ran, each with the time its log shows.
class SlowestCases {
public:
    // inErrors (not owned) must outlive the list; inCount: how many cases to list.
    SlowestCases(vaziduze::UTF16OutputStream& inErrors, std::size_t inCount)
        : errors(inErrors), count(inCount) {}

    void BeginRun() noexcept { cases.clear(); }
    void CaseEnded(const quorunittesting::TestCaseResult& inResult);
    // Writes the list of the run that ended (nothing when it ran no case).
    void EndRun();

private:
    struct Case {
        vaziduze::UTF16String path;
        std::int64_t microseconds;
    };

    vaziduze::UTF16OutputStream& errors;
    std::size_t count;
    std::vector<Case> cases;
};

} // namespace quorun
