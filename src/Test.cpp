#include "quorunittesting/Test.h"

#include <utility>

namespace quorunittesting {

Test::Test(const UTF16String& inName) : name(inName) {}

Test::Test(UTF16String&& inName) noexcept : name(std::move(inName)) {}

Test::Test(const Test& inOther) : name(inOther.name) {}

Test& Test::operator=(const Test& inOther) {
    name = inOther.name;
    return *this;
}

Test::~Test() = default;

UTF16String Test::Name() const {
    return name;
}

} // namespace quorunittesting
