/*
 * Checks how ThrowError turns a keyed message and its numbers into a thrown Error, and when a
 * ReplacementValue counts as present. CaughtError makes the throwing call and hands back the
 * caught error, so the tests can inspect its parts.
 */
#include <vaziduze/Config.h>
#include <vaziduze/Error.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vaziduze::config::ReplacementValue;

// The defaults let the splitting test pass just a message.
vaziduze::Error CaughtError(const char* inKeyedMessage, int inLevel = 0, long inModule = 105,
                            long inCode = 25) {
    const ReplacementValue none;
    try {
        vaziduze::config::ThrowError(inLevel, inKeyedMessage, inModule, inCode, true, none, none,
                                     none, none);
    } catch (const vaziduze::Error& error) {
        return error;
    }
    // ADD_FAILURE records the failure without leaving the function, so a placeholder error is
    // still returned for the caller to inspect.
    ADD_FAILURE() << "ThrowError returned instead of throwing";
    return vaziduze::Error(-1, "", "", 0, 0);
}

TEST(ThrowError, ThrowsAnErrorCarryingEveryPartOfTheReport) {
    // Level, module and code all differ, so swapped arguments would show.
    const vaziduze::Error error = CaughtError("input.contract=Input contract violated", 3, 7, 9);
    EXPECT_EQ(error.Level(), 3);
    EXPECT_EQ(error.Key(), "input.contract");
    EXPECT_EQ(error.DefaultText(), "Input contract violated");
    EXPECT_STREQ(error.what(), "Input contract violated");
    EXPECT_EQ(error.Module(), 7);
    EXPECT_EQ(error.Code(), 9);
}

struct KeyedMessageCase {
    const char* keyed;
    const char* key;
    const char* text;
};

// Only the first sign separates: "key=a=b" gives key "key" and text "a=b". Without a sign the
// whole message serves as both key and text, and a null message acts like an empty one.
TEST(ThrowError, SplitsTheKeyedMessageAtItsFirstEqualsSign) {
    const std::vector<KeyedMessageCase> cases = {
        {"key=text", "key", "text"},
        {"key=a=b", "key", "a=b"},
        {"=text", "", "text"},
        {"key=", "key", ""},
        {"no separator", "no separator", "no separator"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const KeyedMessageCase& keyedCase : cases) {
        const vaziduze::Error error = CaughtError(keyedCase.keyed);
        // The label must not be built from the null case, as streaming a null char pointer is
        // undefined.
        const char* shown = keyedCase.keyed != nullptr ? keyedCase.keyed : "(null)";
        EXPECT_EQ(error.Key(), keyedCase.key) << shown;
        EXPECT_EQ(error.DefaultText(), keyedCase.text) << shown;
    }
}

// Handlers that know only the standard exceptions can therefore catch it.
TEST(ThrowError, TheErrorIsAStandardRuntimeError) {
    const ReplacementValue none;
    EXPECT_THROW(vaziduze::config::ThrowError(0, "k=t", 105, 25, true, none, none, none, none),
                 std::runtime_error);
}

// A present value is told apart by IsPresent, not by its text.
TEST(ReplacementValue, DefaultOneReplacesNothing) {
    EXPECT_FALSE(ReplacementValue().IsPresent());
    const ReplacementValue value(vaziduze::UTF16String(u"v"));
    EXPECT_TRUE(value.IsPresent());
    EXPECT_EQ(value.Text(), vaziduze::UTF16String(u"v"));
}

} // namespace
