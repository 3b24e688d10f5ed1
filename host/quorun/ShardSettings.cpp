#include "ShardSettings.h"

#include "UsageError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorun {

namespace {

const char kTotalVariable[] = "TEST_TOTAL_SHARDS";
const char kIndexVariable[] = "TEST_SHARD_INDEX";
const char kStatusFileVariable[] = "TEST_SHARD_STATUS_FILE";

// The variable's value, or null when it is unset or empty.
const char* Variable(const char* inName) {
    const char* value = std::getenv(inName);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::uint32_t Number(const char* inName, const char* inValue) {
    std::uint64_t number = 0;
    for (const char* digit = inValue; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || number > 0x7FFFFFFF) {
            throw UsageError(std::string(inName) + " is not a number below 2^31: '" + inValue +
                             "'");
        }
        number = number * 10 + static_cast<std::uint64_t>(*digit - '0');
    }
    if (number > 0x7FFFFFFF) {
        throw UsageError(std::string(inName) + " is not a number below 2^31: '" + inValue + "'");
    }
    return static_cast<std::uint32_t>(number);
}

void TouchStatusFile(const char* inPath) {
#if defined(_WIN32)
    const int file = _open(inPath, _O_WRONLY | _O_CREAT | _O_BINARY, 0666);
#else
    const int file = open(inPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
#endif
    if (file < 0) {
        throw UsageError(std::string("cannot write ") + kStatusFileVariable + " '" + inPath +
                         "': " + std::strerror(errno));
    }
#if defined(_WIN32)
    _close(file);
#else
    close(file);
#endif
}

} // namespace

ShardSettings::ShardSettings(std::uint32_t inTotal, std::uint32_t inIndex)
    : total(inTotal), index(inIndex) {
    if (inTotal == 0 || inIndex >= inTotal) {
        throw UsageError(std::string(kIndexVariable) + " " + std::to_string(inIndex) +
                         " is not below " + kTotalVariable + " " + std::to_string(inTotal));
    }
}

ShardSettings ShardSettings::FromEnvironment() {
    const char* totalText = Variable(kTotalVariable);
    const char* indexText = Variable(kIndexVariable);
    if (const char* statusFile = Variable(kStatusFileVariable)) {
        TouchStatusFile(statusFile);
    }
    if (totalText == nullptr && indexText == nullptr) {
        return ShardSettings();
    }
    if (totalText == nullptr || indexText == nullptr) {
        throw UsageError(std::string(totalText == nullptr ? kIndexVariable : kTotalVariable) +
                         " is set without " +
                         (totalText == nullptr ? kTotalVariable : kIndexVariable));
    }
    return ShardSettings(Number(kTotalVariable, totalText), Number(kIndexVariable, indexText));
}

} // namespace quorun
