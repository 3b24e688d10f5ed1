/*
 * Reads a process's shard assignment from its environment and rejects a bad one with
 * EnvironmentError. FromEnvironment fetches both texts through Variable, parses them with Number
 * and passes them to the constructor, whose range check keeps the total above zero, so the modulo
 * in Takes never divides by zero. The status file is separate: StatusFile gives its path and
 * TouchStatusFile creates it.
 */
#include "ShardSettings.h"

#include "EnvironmentError.h"
#include "ProcessSetup.h"

#include <cstring>
#include <string>

namespace quorun {

namespace {

const char kTotalVariable[] = "TEST_TOTAL_SHARDS";
const char kIndexVariable[] = "TEST_SHARD_INDEX";
const char kStatusFileVariable[] = "TEST_SHARD_STATUS_FILE";

// The variable's value, or null when it is unset or empty.
const char* Variable(const Environment& inEnvironment, const char* inName) {
    const char* value = inEnvironment(inName);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::uint32_t Number(const char* inName, const char* inValue) {
    std::uint64_t number = 0;
    for (const char* digit = inValue; *digit != '\0'; ++digit) {
        // Testing the size before multiplying keeps the product far inside 64 bits, however long
        // the text is. Signs and spaces are refused as non-digits.
        if (*digit < '0' || *digit > '9' || number > 0x7FFFFFFF) {
            throw EnvironmentError(std::string(inName) + " is not a number below 2^31: '" +
                                   inValue + "'");
        }
        number = number * 10 + static_cast<std::uint64_t>(*digit - '0');
    }
    // The loop tests only the value before each digit, so the last digit needs this check:
    // "2147483648" enters its final step as 214748364 and leaves it as 2147483648, one too many.
    if (number > 0x7FFFFFFF) {
        throw EnvironmentError(std::string(inName) + " is not a number below 2^31: '" + inValue +
                               "'");
    }
    return static_cast<std::uint32_t>(number);
}

} // namespace

void ShardSettings::TouchStatusFile(const std::string& inPath) {
    // Zero means success; any other result is an error number that strerror can describe.
    if (const int error = TouchFile(inPath)) {
        throw EnvironmentError(std::string("cannot write ") + kStatusFileVariable + " '" + inPath +
                               "': " + std::strerror(error));
    }
}

ShardSettings::ShardSettings(std::uint32_t inTotal, std::uint32_t inIndex)
    : total(inTotal), index(inIndex) {
    // With a total of 4 the indexes 0 to 3 pass and 4 is refused.
    if (inTotal == 0 || inIndex >= inTotal) {
        throw EnvironmentError(std::string(kIndexVariable) + " " + std::to_string(inIndex) +
                               " is not below " + kTotalVariable + " " + std::to_string(inTotal));
    }
}

std::string ShardSettings::StatusFile(const Environment& inEnvironment) {
    const char* statusFile = Variable(inEnvironment, kStatusFileVariable);
    return statusFile != nullptr ? statusFile : "";
}

ShardSettings ShardSettings::FromEnvironment(const Environment& inEnvironment) {
    const char* totalText = Variable(inEnvironment, kTotalVariable);
    const char* indexText = Variable(inEnvironment, kIndexVariable);
    if (totalText == nullptr && indexText == nullptr) {
        return ShardSettings();
    }
    if (totalText == nullptr || indexText == nullptr) {
        // Exactly one of the two is null here, so the message names the one that is set first,
        // then the missing one.
        throw EnvironmentError(std::string(totalText == nullptr ? kIndexVariable : kTotalVariable) +
                               " is set without " +
                               (totalText == nullptr ? kTotalVariable : kIndexVariable));
    }
    return ShardSettings(Number(kTotalVariable, totalText), Number(kIndexVariable, indexText));
}

} // namespace quorun
