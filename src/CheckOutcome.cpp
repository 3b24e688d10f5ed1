#include "quorunittesting/Testing.h"

#include "ExceptionText.h"

#include <vaziduze/Conversions.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace quorunittesting {
namespace detail {

namespace {

// The text of a failed check: the values shown after the expression and the streamed note.
struct FailureText {
    std::string values;
    std::string note;
};

// A stream buffer that appends what a value's operator<< writes to a string.
class AppendingBuffer : public std::streambuf {
public:
    explicit AppendingBuffer(std::string& ioText) : text(ioText) {}

protected:
    int_type overflow(int_type inCharacter) override {
        if (!traits_type::eq_int_type(inCharacter, traits_type::eof())) {
            text.push_back(traits_type::to_char_type(inCharacter));
        }
        return traits_type::not_eof(inCharacter);
    }
    std::streamsize xsputn(const char* inText, std::streamsize inCount) override {
        text.append(inText, static_cast<std::size_t>(inCount));
        return inCount;
    }

private:
    std::string& text;
};

// A stream over one part of a failure text; lives as long as the outcome's text.
struct StreamedText {
    explicit StreamedText(std::string& ioText) : buffer(ioText), stream(&buffer) {}
    AppendingBuffer buffer;
    std::ostream stream;
};

struct OutcomeText : FailureText {
    // Made when a value's operator<< first needs it, for the part being appended to then.
    std::unique_ptr<StreamedText> streamed;
    std::string* streamedPart = nullptr;

    void Clear() noexcept {
        values.clear();
        note.clear();
        streamed.reset();
        streamedPart = nullptr;
    }
};

// The text of the failed check this thread is describing.
OutcomeText& PendingText() {
    thread_local OutcomeText text;
    return text;
}

void AppendHexEscape(std::string& ioText, unsigned char inByte) {
    const char* const digits = "0123456789ABCDEF";
    ioText += "\\x";
    ioText.push_back(digits[inByte >> 4]);
    ioText.push_back(digits[inByte & 0xF]);
}

void AppendEscaped(std::string& ioText, char32_t inCode, char inQuote) {
    switch (inCode) {
    case '\n':
        ioText += "\\n";
        return;
    case '\r':
        ioText += "\\r";
        return;
    case '\t':
        ioText += "\\t";
        return;
    case '\0':
        ioText += "\\0";
        return;
    case '\\':
        ioText += "\\\\";
        return;
    default:
        break;
    }
    if (inCode == static_cast<char32_t>(inQuote)) {
        ioText.push_back('\\');
        ioText.push_back(inQuote);
    } else if (inCode < 0x20 || inCode == 0x7F) {
        AppendHexEscape(ioText, static_cast<unsigned char>(inCode));
    } else {
        const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(
            inCode < 0x10000 ? vaziduze::UTF16String(1, static_cast<char16_t>(inCode))
                             : vaziduze::UTF16String{
                                   static_cast<char16_t>(0xD800 + ((inCode - 0x10000) >> 10)),
                                   static_cast<char16_t>(0xDC00 + ((inCode - 0x10000) & 0x3FF))});
        ioText.append(bytes.data(), bytes.size());
    }
}

// Narrow text in double quotes: control characters, the quote and the backslash escaped, every
// other byte as it is (UTF-8 stays readable; a stray byte stays itself).
void AppendQuoted(std::string& ioText, const char* inText, std::size_t inCount) {
    ioText.push_back('"');
    for (std::size_t index = 0; index < inCount; ++index) {
        const auto byte = static_cast<unsigned char>(inText[index]);
        if (byte >= 0x80) {
            ioText.push_back(static_cast<char>(byte));
        } else {
            AppendEscaped(ioText, byte, '"');
        }
    }
    ioText.push_back('"');
}

std::string AsUTF8(const char16_t* inUnits, std::size_t inCount) {
    const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(inUnits, inCount);
    return std::string(bytes.data(), bytes.size());
}

std::size_t UnitCount(const char16_t* inUnits) {
    std::size_t count = 0;
    while (inUnits[count] != 0) {
        ++count;
    }
    return count;
}

// The shortest of 6 to 17 significant digits that reads back as the same number.
template <typename F> std::string ShortestText(F inNumber, int inMostDigits) {
    if (std::isnan(inNumber)) {
        return "nan";
    }
    if (std::isinf(inNumber)) {
        return inNumber < 0 ? "-inf" : "inf";
    }
    char digits[64];
    for (int precision = 6; precision <= inMostDigits; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(inNumber));
        if (static_cast<F>(std::strtod(digits, nullptr)) == inNumber) {
            break;
        }
    }
    return digits;
}

// Decimal digits through the C library (std::to_string would bring a process-wide unique
// symbol into the library, which keeps it from being unloaded).
std::string Decimal(long long inNumber) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", inNumber);
    return digits;
}

std::string Decimal(unsigned long long inNumber) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", inNumber);
    return digits;
}

std::string& PartOf(void* inPart) {
    return *static_cast<std::string*>(inPart);
}

} // namespace

void* CheckOutcome::CurrentPart() {
    OutcomeText& whole = PendingText();
    if (!begun) {
        whole.Clear();
        begun = true;
    }
    return noting ? &whole.note : &whole.values;
}

void CheckOutcome::Text(const char* inText, std::size_t inCount) {
    PartOf(CurrentPart()).append(inText, inCount);
}

void CheckOutcome::Text(const char16_t* inUnits, std::size_t inCount) {
    PartOf(CurrentPart()) += AsUTF8(inUnits, inCount);
}

void CheckOutcome::CText(const char* inText) {
    if (inText == nullptr) {
        CText("nullptr");
        return;
    }
    Text(inText, std::strlen(inText));
}

void CheckOutcome::CText(const char16_t* inUnits) {
    if (inUnits == nullptr) {
        CText("nullptr");
        return;
    }
    Text(inUnits, UnitCount(inUnits));
}

void CheckOutcome::Quoted(const char* inText, std::size_t inCount) {
    AppendQuoted(PartOf(CurrentPart()), inText, inCount);
}

void CheckOutcome::Quoted(const char16_t* inUnits, std::size_t inCount) {
    const std::string bytes = AsUTF8(inUnits, inCount);
    Quoted(bytes.data(), bytes.size());
}

void CheckOutcome::QuotedCText(const char* inText) {
    if (inText == nullptr) {
        CText("nullptr");
        return;
    }
    Quoted(inText, std::strlen(inText));
}

void CheckOutcome::QuotedCText(const char16_t* inUnits) {
    if (inUnits == nullptr) {
        CText("nullptr");
        return;
    }
    Quoted(inUnits, UnitCount(inUnits));
}

void CheckOutcome::Character(char32_t inCode, bool inQuoted) {
    std::string& part = PartOf(CurrentPart());
    if (!inQuoted) {
        if (inCode < 0x80) {
            part.push_back(static_cast<char>(inCode));
        } else {
            AppendEscaped(part, inCode, '\0');
        }
        return;
    }
    part.push_back('\'');
    AppendEscaped(part, inCode, '\'');
    part.push_back('\'');
}

void CheckOutcome::NarrowCharacter(char inByte, bool inQuoted) {
    const auto byte = static_cast<unsigned char>(inByte);
    if (byte < 0x80) {
        Character(byte, inQuoted);
        return;
    }
    // A byte of a multi-byte sequence means nothing alone: shown by its value.
    std::string& part = PartOf(CurrentPart());
    if (inQuoted) {
        part.push_back('\'');
        AppendHexEscape(part, byte);
        part.push_back('\'');
    } else {
        part.push_back(static_cast<char>(byte));
    }
}

void CheckOutcome::Signed(long long inNumber) {
    PartOf(CurrentPart()) += Decimal(inNumber);
}

void CheckOutcome::Unsigned(unsigned long long inNumber) {
    PartOf(CurrentPart()) += Decimal(inNumber);
}

void CheckOutcome::Floating(double inNumber) {
    PartOf(CurrentPart()) += ShortestText(inNumber, 17);
}

void CheckOutcome::Floating(float inNumber) {
    PartOf(CurrentPart()) += ShortestText(inNumber, 9);
}

void CheckOutcome::Boolean(bool inValue) {
    PartOf(CurrentPart()) += inValue ? "true" : "false";
}

void CheckOutcome::Pointer(const void* inAddress) {
    if (inAddress == nullptr) {
        CText("nullptr");
        return;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(inAddress)));
    CText(digits);
}

void CheckOutcome::Unprintable(std::size_t inBytes) {
    PartOf(CurrentPart()) += "<unprintable, " + Decimal(static_cast<unsigned long long>(inBytes)) +
                             (inBytes == 1 ? " byte>" : " bytes>");
}

std::ostream& CheckOutcome::Stream() {
    std::string& part = PartOf(CurrentPart());
    OutcomeText& whole = PendingText();
    if (whole.streamed == nullptr || whole.streamedPart != &part) {
        whole.streamed.reset();
        whole.streamed = std::make_unique<StreamedText>(part);
        whole.streamedPart = &part;
    }
    return whole.streamed->stream;
}

int CheckOutcome::CompareTexts(const char* inLeft, const char* inRight) noexcept {
    if (inLeft == nullptr || inRight == nullptr) {
        return (inLeft != nullptr) - (inRight != nullptr);
    }
    const int order = std::strcmp(inLeft, inRight);
    return (order > 0) - (order < 0);
}

int CheckOutcome::CompareTexts(const char16_t* inLeft, const char16_t* inRight) noexcept {
    if (inLeft == nullptr || inRight == nullptr) {
        return (inLeft != nullptr) - (inRight != nullptr);
    }
    for (;; ++inLeft, ++inRight) {
        if (*inLeft != *inRight) {
            return *inLeft < *inRight ? -1 : 1;
        }
        if (*inLeft == 0) {
            return 0;
        }
    }
}

bool CheckOutcome::Near(double inLeft, double inRight, double inTolerance) {
    const double difference = std::fabs(inLeft - inRight);
    // Equal infinities are near each other; not a number is near nothing.
    if (inLeft == inRight || difference <= inTolerance) {
        return true;
    }
    CheckOutcome outcome{FailedTag()};
    outcome.Floating(inLeft);
    outcome.Text(" vs ", 4);
    outcome.Floating(inRight);
    outcome.Text(", difference ", 13);
    outcome.Floating(difference);
    return false;
}

bool CheckOutcome::ThrewUnexpectedly(bool inExpectedOne) {
    RethrowTestOutcome();
    const std::string described = CurrentExceptionText();
    CheckOutcome outcome{FailedTag()};
    outcome.CText(inExpectedOne ? "it threw another: " : "it threw ");
    outcome.Text(described.data(), described.size());
    return false;
}

bool CheckOutcome::ThrewNothing() {
    CheckOutcome outcome{FailedTag()};
    outcome.CText("it threw nothing");
    return false;
}

void CheckOutcome::Throw(const char* inExpression, const char* inFile, long inLine,
                         const char* inFunction) const {
    std::string message = inExpression != nullptr ? inExpression : "";
    if (begun) {
        OutcomeText& whole = PendingText();
        if (!whole.values.empty()) {
            message += " (" + whole.values + ")";
        }
        if (!whole.note.empty()) {
            message += ": " + whole.note;
        }
        whole.Clear();
    }
    // The failure text is NUL-terminated: a NUL in a note is shown, not taken as the end.
    for (std::size_t nul = message.find('\0'); nul != std::string::npos;
         nul = message.find('\0', nul + 2)) {
        message.replace(nul, 1, "\\0");
    }
    ThrowTestFailure(message.c_str(), inFile, inLine, inFunction);
}

} // namespace detail
} // namespace quorunittesting
