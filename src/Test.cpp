/*
 * Holds a test's name and gives tests their own storage: ordinary blocks go through
 * SmallBlockAllocator, over-aligned ones through the global aligned operators. Each operator new
 * here has a matching delete, and the two must stay paired.
 */
#include "quorunittesting/Test.h"

#include <vaziduze/SmallBlockAllocator.h>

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

void* Test::operator new(std::size_t inBytes) {
    return vaziduze::utility::SmallBlockAllocator::Allocate(inBytes);
}

void* Test::operator new(std::size_t inBytes, std::align_val_t inAlignment) {
    return ::operator new(inBytes, inAlignment);
}

void Test::operator delete(void* inBlock, std::size_t inBytes) noexcept {
    // The allocator is handed the byte count again, so it must equal the one given to Allocate.
    vaziduze::utility::SmallBlockAllocator::Dispose(inBlock, inBytes);
}

void Test::operator delete(void* inBlock, std::size_t inBytes,
                           std::align_val_t inAlignment) noexcept {
    // Global aligned delete needs only the alignment.
    static_cast<void>(inBytes);
    ::operator delete(inBlock, inAlignment);
}

UTF16String Test::Name() const {
    return name;
}

} // namespace quorunittesting
