#pragma once

#include "TestLog.h"

// The path a log keeps, as a string.
inline vaziduze::UTF16String LogPath(const quorunittesting::TestLog& inLog) {
    vaziduze::UTF16String path;
    inLog.AppendPath(path);
    return path;
}
