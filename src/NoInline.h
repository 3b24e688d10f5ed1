#pragma once

// Keeps a function out of its callers: a rarely taken path stays off a hot one's prologue.
#if defined(__GNUC__)
#define QUORUN_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define QUORUN_NOINLINE __declspec(noinline)
#else
#define QUORUN_NOINLINE
#endif
