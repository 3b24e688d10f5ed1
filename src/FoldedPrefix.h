#pragma once

#include <cstddef>
#include <string_view>

namespace quorunittesting {

// A to Z become a to z; every other unit stays as it is.
constexpr char16_t FoldCase(char16_t inUnit) noexcept {
    return (inUnit >= u'A' && inUnit <= u'Z') ? static_cast<char16_t>(inUnit + 0x20) : inUnit;
}

// True when inPrefix, case folded, is the beginning of inPath, case folded.
inline bool IsFoldedPrefix(std::u16string_view inPrefix, std::u16string_view inPath) noexcept {
    if (inPrefix.size() > inPath.size()) {
        return false;
    }
    const char16_t* prefix = inPrefix.data();
    const char16_t* path = inPath.data();
    for (std::size_t index = 0, count = inPrefix.size(); index < count; ++index) {
        if (prefix[index] != path[index] && FoldCase(prefix[index]) != FoldCase(path[index])) {
            return false;
        }
    }
    return true;
}

} // namespace quorunittesting
