#pragma once

#include "quorunittesting/Version.h"

// Symbol visibility of the library: hidden by default, QUORUNITTESTING_API on the exported
// families. QUORUNITTESTING_STATIC marks a static build (used by the library's own tests).
#if defined(QUORUNITTESTING_STATIC)
#define QUORUNITTESTING_API
#elif defined(_WIN32)
#if defined(QUORUNITTESTING_BUILDING)
#define QUORUNITTESTING_API __declspec(dllexport)
#else
#define QUORUNITTESTING_API __declspec(dllimport)
#endif
#else
#define QUORUNITTESTING_API __attribute__((visibility("default")))
#endif
