#include "StandardStreams.h"

#include <cstdio>
#include <iostream>
#include <streambuf>

#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

namespace quorun {

namespace {

// Whether a stream buffer holds output it has not handed on; reads its put area through the
// members every derived class may name.
struct PutArea : std::streambuf {
    static bool HasPendingOutput(std::streambuf& inBuffer) {
        using Pointer = char* (std::streambuf::*)() const;
        const Pointer next = &PutArea::pptr;
        const Pointer base = &PutArea::pbase;
        return (inBuffer.*next)() != (inBuffer.*base)();
    }
};

bool StandardOutputPending() {
#if defined(__GLIBC__)
    return __fpending(stdout) != 0;
#else
    return true;
#endif
}

} // namespace

void FlushStandardStreams() {
    // Both checks are cheap, so that a test that writes nothing costs next to nothing here.
    if (StandardOutputPending()) {
        std::fflush(stdout);
    }
    // Synchronised with the C library (the default), std::cout writes into stdout's buffer
    // and keeps none of its own; otherwise its own buffer is flushed when it holds something.
    std::streambuf* buffer = std::cout.rdbuf();
    if (buffer != nullptr && PutArea::HasPendingOutput(*buffer)) {
        std::cout.flush();
    }
}

} // namespace quorun
