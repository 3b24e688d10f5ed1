#include <vaziduze/Debug.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

namespace debug = vaziduze::debug;

struct ValidatorCall {
    const void* address = nullptr;
    std::size_t size = 0;
    // Starts as true so that the false found later must come from a call.
    bool write = true;
    int count = 0;
};
ValidatorCall lastValidatorCall;

bool RejectingValidator(const void* inAddress, std::size_t inSize, bool inWrite) {
    // The new value is built in full before it is assigned, so the count is the old one plus one.
    lastValidatorCall = {inAddress, inSize, inWrite, lastValidatorCall.count + 1};
    return false;
}

TEST(IsValidAddressRange, ByDefaultAcceptsEveryAddressButNull) {
    const int object = 0;
    EXPECT_TRUE(debug::IsValidAddressRange(&object, sizeof(object), false));
    EXPECT_FALSE(debug::IsValidAddressRange(nullptr, sizeof(object), false));
}

TEST(IsValidAddressRange, AsksTheValidatorSetUntilItIsRemoved) {
    const int object = 0;
    EXPECT_EQ(debug::SetAddressValidator(&RejectingValidator), nullptr);
    EXPECT_FALSE(debug::IsValidAddressRange(&object, 4, false));
    EXPECT_EQ(lastValidatorCall.address, &object);
    EXPECT_EQ(lastValidatorCall.size, 4U);
    EXPECT_FALSE(lastValidatorCall.write);
    EXPECT_EQ(lastValidatorCall.count, 1);

    EXPECT_EQ(debug::SetAddressValidator(nullptr), &RejectingValidator);
    EXPECT_TRUE(debug::IsValidAddressRange(&object, 4, false));
    // Still 1: the removed validator was not asked again.
    EXPECT_EQ(lastValidatorCall.count, 1);
}

struct DialogCall {
    std::string expression;
    std::string file;
    long line = 0;
};
DialogCall lastDialog;

bool DeclineToBreak(const char* inExpression, const char* inFile, long inLine) {
    lastDialog = {inExpression, inFile, inLine};
    return false;
}

TEST(BreakAfterContractDialog, HandsTheDialogToTheHandlerSetAndReturnsItsAnswer) {
    EXPECT_EQ(debug::SetContractDialogHandler(&DeclineToBreak), nullptr);
    EXPECT_FALSE(debug::BreakAfterContractDialog("p != nullptr", "Suite.cpp", -3));
    EXPECT_EQ(lastDialog.expression, "p != nullptr");
    EXPECT_EQ(lastDialog.file, "Suite.cpp");
    EXPECT_EQ(lastDialog.line, -3);
    EXPECT_EQ(debug::SetContractDialogHandler(nullptr), &DeclineToBreak);
}

} // namespace
