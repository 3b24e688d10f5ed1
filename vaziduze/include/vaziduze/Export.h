#pragma once

// Symbol visibility of the core library: hidden by default, this macro on what it exports.
#if defined(_WIN32)
#if defined(VAZIDUZE_BUILDING)
#define VAZIDUZE_API __declspec(dllexport)
#else
#define VAZIDUZE_API __declspec(dllimport)
#endif
#else
#define VAZIDUZE_API __attribute__((visibility("default")))
#endif
