/*
 * Gathers each finished case's path and time during a run, then sorts and prints the longest ones
 * when it ends. CaseEnded only appends; the ordering and the cut to the requested count happen in
 * EndRun.
 */
#include "SlowestCases.h"

#include "LineOutput.h"

#include <algorithm>
#include <string>

namespace quorun {

namespace {

// "S.ffffff s" of a duration in microseconds (a negative one, from a clock set back, as 0).
vaziduze::UTF16String SecondsText(std::int64_t inMicroseconds) {
    const std::int64_t microseconds = inMicroseconds < 0 ? 0 : inMicroseconds;
    std::string fraction = std::to_string(microseconds % 1000000);
    // Pads the fraction to six digits: 1000042 microseconds leave "42", which becomes "000042" and
    // gives "1.000042 s".
    fraction.insert(0, 6 - fraction.size(), '0');
    const std::string text = std::to_string(microseconds / 1000000) + "." + fraction + " s";
    return vaziduze::UTF16String(text.begin(), text.end());
}

} // namespace

void SlowestCases::CaseEnded(const quorunittesting::TestCaseResult& inResult) {
    cases.push_back(
        {vaziduze::UTF16String(inResult.qualifiedPath.data(), inResult.qualifiedPath.size()),
         inResult.elapsedMicroseconds});
}

void SlowestCases::EndRun() {
    if (cases.empty() || count == 0) {
        return;
    }
    // Stable, so that cases of equal time keep the order in which they were added.
    std::stable_sort(cases.begin(), cases.end(), [](const Case& inLeft, const Case& inRight) {
        return inLeft.microseconds > inRight.microseconds;
    });
    WriteLine(errors, u"quorun: slowest test cases:");
    const std::size_t shown = std::min(count, cases.size());
    for (std::size_t index = 0; index < shown; ++index) {
        WriteLine(errors, u"  " + SecondsText(cases[index].microseconds) + u"  " +
                              EscapeControls(cases[index].path));
    }
    // Emptied once listed, so a second EndRun without new cases prints nothing.
    cases.clear();
}

} // namespace quorun
