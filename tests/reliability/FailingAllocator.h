#pragma once

// A replacement of the global operator new and delete family (every form: plain, array,
// nothrow, aligned, sized) that counts the blocks it hands out and can be told to fail one
// chosen allocation. Linked only into the allocation-failure test executable.

#include <cstdint>

namespace failingallocator {

// Blocks handed out by operator new and not yet given back to operator delete.
std::int64_t LiveBlocks() noexcept;

// True when the global operator new of this process is the one defined here (a sanitizer
// runtime or another library could have won the symbol).
bool IsInEffect();

// Starts a sweep pass: allocations are numbered from 1 while the allocator is armed, and the
// one numbered inFailAt fails (0: none fails).
void BeginPass(std::uint64_t inFailAt) noexcept;
// Allocations numbered so far in this pass.
std::uint64_t Numbered() noexcept;
// True once the chosen allocation of this pass has failed.
bool Fired() noexcept;

// While an Armed object lives, allocations are numbered (and the chosen one fails).
class Armed {
public:
    Armed() noexcept;
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed();

private:
    bool previous;
};

// While a Disarmed object lives, allocations are neither numbered nor failed (for the test's
// own bookkeeping inside an armed stretch, for instance inside a test body).
class Disarmed {
public:
    Disarmed() noexcept;
    Disarmed(const Disarmed&) = delete;
    Disarmed& operator=(const Disarmed&) = delete;
    ~Disarmed();

private:
    bool previous;
};

} // namespace failingallocator
