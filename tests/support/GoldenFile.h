#pragma once

// Expected traces of whole sessions live as files under tests/golden/, written byte for byte
// (CR LF line ends included) after the trace mask. MatchesGolden compares a masked trace with
// its file; with QUORUN_UPDATE_GOLDEN=1 in the environment it rewrites the file instead, so a
// changed trace reaches review as a diff of the golden file. A mismatch is shown as the first
// line that differs, with the lines around it.

#include "TextDiff.h"
#include "TraceMask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// What a trace goes through before it is compared with its golden file.
enum class GoldenMask {
    Trace, // MaskTrace: times, check locations, module-load reasons
    Times, // MaskTimes: the measured times only, where the locations are what a test checks
    None,  // nothing: the trace holds no measured value (or the test sets its times itself)
};

// The path of a golden file, from its name relative to tests/golden/.
inline std::string GoldenPath(const std::string& inName) {
    return std::string(QUORUN_GOLDEN_DIR) + "/" + inName;
}

inline bool UpdatesGoldenFiles() {
    const char* update = std::getenv("QUORUN_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

inline std::string Masked(const std::string& inTrace, GoldenMask inMask) {
    switch (inMask) {
    case GoldenMask::Trace:
        return MaskTrace(inTrace);
    case GoldenMask::Times:
        return MaskTimes(inTrace);
    case GoldenMask::None:
        break;
    }
    return inTrace;
}

// The golden file inName, byte for byte; a file that is missing fails the calling test and
// gives an empty text.
inline std::string GoldenText(const std::string& inName) {
    std::ifstream golden(GoldenPath(inName), std::ios::binary);
    if (!golden) {
        ADD_FAILURE() << "no golden file " << GoldenPath(inName)
                      << " (QUORUN_UPDATE_GOLDEN=1 writes it)";
        return std::string();
    }
    return std::string((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
}

// Succeeds when the masked trace equals the golden file inName byte for byte, repeated
// inRepeats times (a session that runs the same lines again); QUORUN_UPDATE_GOLDEN=1 rewrites
// the file from a trace of one repeat.
inline ::testing::AssertionResult MatchesGolden(const std::string& inName,
                                                const std::string& inTrace,
                                                GoldenMask inMask = GoldenMask::Trace,
                                                int inRepeats = 1) {
    const std::string path = GoldenPath(inName);
    const std::string masked = Masked(inTrace, inMask);
    if (UpdatesGoldenFiles() && inRepeats == 1) {
        std::ofstream golden(path, std::ios::binary | std::ios::trunc);
        golden << masked;
        golden.close();
        if (!golden) {
            return ::testing::AssertionFailure() << "cannot write " << path;
        }
        return ::testing::AssertionSuccess();
    }
    std::ifstream golden(path, std::ios::binary);
    if (!golden) {
        return ::testing::AssertionFailure()
               << "no golden file " << path << " (QUORUN_UPDATE_GOLDEN=1 writes it)";
    }
    const std::string once((std::istreambuf_iterator<char>(golden)),
                           std::istreambuf_iterator<char>());
    std::string expected;
    for (int repeat = 0; repeat < inRepeats; ++repeat) {
        expected += once;
    }
    if (masked == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the masked trace differs from " << path
           << (inRepeats == 1 ? std::string() : " (" + std::to_string(inRepeats) + " times)")
           << " (QUORUN_UPDATE_GOLDEN=1 rewrites it)\n"
           << FirstDifference(expected, masked);
}

} // namespace testsupport
