#pragma once

// Whether the process has no second thread, as the C library tracks it. While it has none, no
// other thread can be inside the core library, and a lock (or an atomic read-modify-write, which
// also waits for every pending store) can be left out of a hot path.

#if defined(__has_include)
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define VAZIDUZE_KNOWS_SINGLE_THREADED 1
#endif
#endif

namespace vaziduze {
namespace detail {

// True while the process has no second thread; always false where the C library does not tell.
inline bool SingleThreaded() noexcept {
#if defined(VAZIDUZE_KNOWS_SINGLE_THREADED)
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

} // namespace detail
} // namespace vaziduze
