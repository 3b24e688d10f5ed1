#pragma once

#include "vaziduze/Error.h"
#include "vaziduze/Export.h"
#include "vaziduze/Strings.h"

namespace vaziduze {
namespace config {

using ErrorLevel = int;

// A value that replaces a placeholder of a keyed message; a default one replaces nothing.
class VAZIDUZE_API ReplacementValue {
public:
    ReplacementValue() = default;
    explicit ReplacementValue(const UTF16String& inText) : text(inText), present(true) {}

    bool IsPresent() const noexcept { return present; }
    const UTF16String& Text() const noexcept { return text; }

private:
    UTF16String text;
    bool present = false;
};

// Reports the keyed message inKeyedMessage ("key=default text", split at the first '=').
// With inThrow true it throws a vaziduze::Error carrying the level, key, default text, module
// and code; with inThrow false it writes the default text on standard error and returns.
VAZIDUZE_API void ThrowError(ErrorLevel inLevel, const char* inKeyedMessage, long inModule,
                             long inCode, bool inThrow, const ReplacementValue& inValue1,
                             const ReplacementValue& inValue2, const ReplacementValue& inValue3,
                             const ReplacementValue& inValue4);

} // namespace config
} // namespace vaziduze
