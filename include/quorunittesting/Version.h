#pragma once

// The version of the library these headers belong to. Before 1.0 the minor version is part of
// the shared libraries' names, so a host or module built against the headers of another minor
// version fails to load rather than misreading the library's objects.
#define QUORUNITTESTING_VERSION_MAJOR 0
#define QUORUNITTESTING_VERSION_MINOR 3
#define QUORUNITTESTING_VERSION_PATCH 0
// MAJOR * 10000 + MINOR * 100 + PATCH (300 for 0.3.0), for comparisons in #if.
#define QUORUNITTESTING_VERSION                                                                    \
    (QUORUNITTESTING_VERSION_MAJOR * 10000 + QUORUNITTESTING_VERSION_MINOR * 100 +                 \
     QUORUNITTESTING_VERSION_PATCH)
#define QUORUNITTESTING_VERSION_STRING "0.3.0"
