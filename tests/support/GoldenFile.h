#pragma once

// Expected traces of whole sessions live as files under tests/golden/, written byte for byte
// (CR LF line ends included) after the trace mask. ExpectGolden compares a masked trace with
// its file; with QUORUN_UPDATE_GOLDEN=1 in the environment it rewrites the file instead, so a
// changed trace reaches review as a diff of the golden file.

#include "TraceMask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// The path of a golden file, from its name relative to tests/golden/.
inline std::string GoldenPath(const std::string& inName) {
    return std::string(QUORUN_GOLDEN_DIR) + "/" + inName;
}

inline bool UpdatesGoldenFiles() {
    const char* update = std::getenv("QUORUN_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

// Succeeds when the masked trace equals the golden file inName byte for byte.
inline ::testing::AssertionResult MatchesGolden(const std::string& inName,
                                                const std::string& inTrace) {
    const std::string path = GoldenPath(inName);
    const std::string masked = MaskTrace(inTrace);
    if (UpdatesGoldenFiles()) {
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
    const std::string expected((std::istreambuf_iterator<char>(golden)),
                               std::istreambuf_iterator<char>());
    if (masked == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the masked trace differs from " << path
                                         << "\n  golden: " << ::testing::PrintToString(expected)
                                         << "\n  actual: " << ::testing::PrintToString(masked);
}

} // namespace testsupport
