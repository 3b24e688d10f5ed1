/*
 * Converts case paths to their one-line text form and back. Escape asks IsPlain about each unit
 * and writes the rest as escapes; Unescape undoes them through HexUnit. Unescape takes more than
 * Escape writes: "\x41" is read as "A", though Escape leaves an "A" alone.
 */
#include "CasePath.h"

#include "UsageError.h"

#include <vaziduze/Unicode.h>

namespace quorun {

namespace {

using vaziduze::UTF16String;

using vaziduze::unicode::IsHighSurrogate;
using vaziduze::unicode::IsLowSurrogate;

// Writes exactly inDigits digits, highest first, with leading zeros: 9 in 2 digits is "09".
void AppendHex(UTF16String& outText, unsigned inValue, int inDigits) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = (inDigits - 1) * 4; shift >= 0; shift -= 4) {
        outText.push_back(kDigits[(inValue >> shift) & 0xF]);
    }
}

// True for the units that stand for themselves at position inIndex.
bool IsPlain(const UTF16String& inPath, std::size_t inIndex) {
    const char16_t unit = inPath[inIndex];
    if (unit < 0x20 || unit == 0x7F || unit == u'\\') {
        return false;
    }
    // A blank is plain only with a unit on both sides, so a path that is a single blank is
    // escaped.
    if (unit == u' ') {
        return inIndex != 0 && inIndex + 1 != inPath.size();
    }
    // Each half of a surrogate pair checks for the other half, so a pair is copied as it is and a
    // lone half gets an escape.
    if (IsHighSurrogate(unit)) {
        return inIndex + 1 < inPath.size() && IsLowSurrogate(inPath[inIndex + 1]);
    }
    if (IsLowSurrogate(unit)) {
        return inIndex > 0 && IsHighSurrogate(inPath[inIndex - 1]);
    }
    return true;
}

int HexValue(char16_t inUnit) {
    if (inUnit >= u'0' && inUnit <= u'9') {
        return inUnit - u'0';
    }
    if (inUnit >= u'A' && inUnit <= u'F') {
        return inUnit - u'A' + 10;
    }
    if (inUnit >= u'a' && inUnit <= u'f') {
        return inUnit - u'a' + 10;
    }
    return -1;
}

// The value of the inDigits hex digits at inText[inIndex]; throws UsageError when they are not.
char16_t HexUnit(const UTF16String& inText, std::size_t inIndex, std::size_t inDigits) {
    // Checked before any digit is read, so the loop stays inside the text.
    if (inIndex + inDigits > inText.size()) {
        throw UsageError("a \\x or \\u escape of a case path is cut short");
    }
    unsigned value = 0;
    for (std::size_t index = inIndex; index < inIndex + inDigits; ++index) {
        const int digit = HexValue(inText[index]);
        if (digit < 0) {
            throw UsageError("a \\x or \\u escape of a case path has a character that is not a "
                             "hex digit");
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    // The callers ask for 2 or 4 digits, so the value fits 16 bits: "1F" gives 1 * 16 + 15 = 31.
    return static_cast<char16_t>(value);
}

} // namespace

// A path of a blank, "a", a backslash and "b" becomes "\x20a\\b".
UTF16String CasePath::Escape(const UTF16String& inPathBelowRoot) {
    UTF16String text;
    text.reserve(inPathBelowRoot.size());
    for (std::size_t index = 0; index < inPathBelowRoot.size(); ++index) {
        const char16_t unit = inPathBelowRoot[index];
        if (IsPlain(inPathBelowRoot, index)) {
            text.push_back(unit);
        } else if (unit == u'\\') {
            text += u"\\\\";
        } else if (unit < 0x100) {
            text += u"\\x";
            AppendHex(text, unit, 2);
        } else {
            text += u"\\u";
            AppendHex(text, unit, 4);
        }
    }
    return text;
}

UTF16String CasePath::Unescape(const UTF16String& inText) {
    UTF16String path;
    path.reserve(inText.size());
    for (std::size_t index = 0; index < inText.size(); ++index) {
        if (inText[index] != u'\\') {
            path.push_back(inText[index]);
            continue;
        }
        // A backslash at the very end yields a null unit here, which matches no escape and so ends
        // in the exception below.
        const char16_t kind = index + 1 < inText.size() ? inText[index + 1] : u'\0';
        if (kind == u'\\') {
            path.push_back(u'\\');
            index += 1;
        } else if (kind == u'x') {
            path.push_back(HexUnit(inText, index + 2, 2));
            // Skips the "x" and two digits; the loop's own increment steps over the backslash's
            // place, four units in all.
            index += 3;
        } else if (kind == u'u') {
            path.push_back(HexUnit(inText, index + 2, 4));
            index += 5;
        } else {
            throw UsageError("a backslash in a case path starts no escape (write \\\\ for a "
                             "backslash)");
        }
    }
    return path;
}

} // namespace quorun
