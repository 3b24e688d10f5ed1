/*
 * Builds the text of a failed check piece by piece and turns it into a failure. The writing
 * methods append to a text held per thread, to its values or its note as CurrentPart decides.
 * Conclude then joins expression, values, note, location and contexts, and either throws the
 * result as a TestFailure or records it. Because the text belongs to the thread and not to one
 * outcome, an outcome's first write wipes what an earlier one left, and a finished text has to be
 * taken before another outcome writes. Checks such as Near and WhatHas touch that text only when
 * they fail.
 */
#include "quorunittesting/Testing.h"

#include "ExceptionText.h"
#include "FailureText.h"
#include "PendingText.h"
#include "RunningTest.h"
#include "ValueText.h"

#include "quorunittesting/TestFailure.h"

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
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorunittesting {
namespace detail {

namespace {

// The text of a failed check: the values shown after the expression and the streamed note.
struct CheckText {
    std::string values;
    std::string note;
};

// A stream buffer that appends what a value's operator<< writes to a string.
class AppendingBuffer : public std::streambuf {
public:
    explicit AppendingBuffer(std::string& ioText) : text(ioText) {}

protected:
    // No put area is ever set, so single characters arrive here one at a time. An eof argument
    // carries no character and only asks for a flush; not_eof turns it into another value, because
    // returning eof would report a failure to the stream.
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
    // The buffer is declared before the stream that points to it, so it is built first and
    // destroyed last.
    explicit StreamedText(std::string& ioText) : buffer(ioText), stream(&buffer) {}
    AppendingBuffer buffer;
    std::ostream stream;
};

struct OutcomeText : CheckText {
    // Made when a value's operator<< first needs it, for the part being appended to then.
    std::unique_ptr<StreamedText> streamed;
    // Points at values or note of this same object and tells which of them the stream writes to.
    std::string* streamedPart = nullptr;

    // Drops the stream along with the text, so that formatting flags set while printing one check,
    // such as std::hex, do not carry over to the next.
    void Clear() noexcept {
        values.clear();
        note.clear();
        streamed.reset();
        streamedPart = nullptr;
    }
};

// The text of the failed check this thread is describing.
OutcomeText& PendingText() {
    // One text per thread, so checks failing at the same time on different threads do not mix
    // their words.
    thread_local OutcomeText text;
    return text;
}

// Counts up to the terminating zero, which must be there; the callers rule out null first.
template <typename C> std::size_t UnitCount(const C* inUnits) {
    std::size_t count = 0;
    while (inUnits[count] != 0) {
        ++count;
    }
    return count;
}

// The units of a wchar_t text as the UTF-16 or UTF-32 units they are.
using WideUnit = std::conditional_t<sizeof(wchar_t) == sizeof(char16_t), char16_t, char32_t>;
// Copies the units instead of casting the pointer, since reading wchar_t objects through a pointer
// to another character type is undefined behaviour.
std::vector<WideUnit> AsUnits(const wchar_t* inUnits, std::size_t inCount) {
    std::vector<WideUnit> units(inCount);
    for (std::size_t index = 0; index < inCount; ++index) {
        units[index] = static_cast<WideUnit>(inUnits[index]);
    }
    return units;
}

// Unit by unit, by unsigned value; a null text is less than any other.
template <typename C> int CompareUnits(const C* inLeft, const C* inRight) noexcept {
    if (inLeft == nullptr || inRight == nullptr) {
        // Two nulls give 0 and compare equal; null against an empty text gives 0 - 1 = -1.
        return (inLeft != nullptr) - (inRight != nullptr);
    }
    using Unsigned = std::make_unsigned_t<C>;
    for (;; ++inLeft, ++inRight) {
        if (*inLeft != *inRight) {
            // Plain char may be signed: byte 0xE9 would then be -23 and sort before 'z' (122),
            // while as unsigned it is 233 and sorts after it. A shorter text sorts before one it
            // begins, as its terminating 0 is the smaller unit: "ab" is less than "abc".
            return static_cast<Unsigned>(*inLeft) < static_cast<Unsigned>(*inRight) ? -1 : 1;
        }
        // The units are equal here, so a zero on the left means both texts end together.
        if (*inLeft == 0) {
            return 0;
        }
    }
}

// A C text, or "nullptr", unquoted or quoted.
template <typename C> void AppendCText(CheckOutcome& ioOutcome, const C* inUnits, bool inQuoted) {
    if (inUnits == nullptr) {
        ioOutcome.Text("nullptr", 7);
    } else if (inQuoted) {
        ioOutcome.Quoted(inUnits, UnitCount(inUnits));
    } else {
        ioOutcome.Text(inUnits, UnitCount(inUnits));
    }
}

// Decimal digits through the C library (std::to_string would bring a process-wide unique
// symbol into the library, which keeps it from being unloaded).
std::string Decimal(long long inNumber) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator, so
    // 24 are enough.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", inNumber);
    return digits;
}

std::string Decimal(unsigned long long inNumber) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", inNumber);
    return digits;
}

// Undoes the void pointer that CurrentPart returns, so inPart must come from there.
std::string& PartOf(void* inPart) {
    return *static_cast<std::string*>(inPart);
}

// The failure text is NUL-terminated: a NUL in a note is shown, not taken as the end.
std::string WithNulsShown(std::string inText) {
    // Each NUL becomes two characters, a backslash and a 0, so the search resumes two further on.
    // In a, NUL, b the NUL is at 1, and the next search starts at 3, on the b.
    for (std::size_t nul = inText.find('\0'); nul != std::string::npos;
         nul = inText.find('\0', nul + 2)) {
        inText.replace(nul, 1, "\\0");
    }
    return inText;
}

// The text of a failed check without its location: the expression, the values and the note
// of this thread's pending text when the check inBegun one.
std::string MessageOf(const char* inExpression, bool inBegun) {
    // With expression a == b, values "1 vs 2" and note "after reset" the result is: a == b (1 vs
    // 2): after reset. An empty part is left out with its punctuation.
    std::string message = inExpression != nullptr ? inExpression : "";
    // When the check wrote nothing, the pending text may still be that of an earlier check, so it
    // is neither used nor cleared.
    if (inBegun) {
        OutcomeText& whole = PendingText();
        if (!whole.values.empty()) {
            message += " (" + whole.values + ")";
        }
        if (!whole.note.empty()) {
            message += ": " + whole.note;
        }
        whole.Clear();
    }
    return message;
}

// The whole failure text of a failed check: its message, its location and the lines of its
// thread's contexts.
UTF16String DescribeFailure(const std::string& inMessage, const char* inFile, long inLine,
                            const char* inFunction, const std::string& inContexts) {
    UTF16String text = FailureText(WithNulsShown(inMessage).c_str(), inFile, inLine, inFunction);
    if (!inContexts.empty()) {
        // The contexts get the same treatment as the message because they too are passed on as a C
        // text, which would end at the first NUL.
        text += vaziduze::utility::AsciiToUTF16(WithNulsShown(inContexts).c_str());
    }
    return text;
}

} // namespace

// Hands over the note and empties the whole pending text; values written beside the note are
// dropped.
std::string TakePendingNote() {
    OutcomeText& whole = PendingText();
    std::string note = std::move(whole.note);
    whole.Clear();
    return note;
}

void* CheckOutcome::CurrentPart() {
    OutcomeText& whole = PendingText();
    // The text is cleared on the first write and not when the outcome is made, so an outcome that
    // writes nothing leaves the pending text alone. From then on begun keeps later writes of this
    // outcome from erasing its earlier ones.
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
    AppendUnits(PartOf(CurrentPart()), inUnits, inCount);
}

void CheckOutcome::Text(const char32_t* inUnits, std::size_t inCount) {
    AppendUnits(PartOf(CurrentPart()), inUnits, inCount);
}

void CheckOutcome::Text(const wchar_t* inUnits, std::size_t inCount) {
    // The converted copy has to live until the call below has appended from it.
    const auto units = AsUnits(inUnits, inCount);
    Text(units.data(), units.size());
}

void CheckOutcome::CText(const char* inText) {
    AppendCText(*this, inText, false);
}

void CheckOutcome::CText(const char16_t* inUnits) {
    AppendCText(*this, inUnits, false);
}

void CheckOutcome::CText(const char32_t* inUnits) {
    AppendCText(*this, inUnits, false);
}

void CheckOutcome::CText(const wchar_t* inUnits) {
    AppendCText(*this, inUnits, false);
}

void CheckOutcome::Quoted(const char* inText, std::size_t inCount) {
    AppendQuotedBytes(PartOf(CurrentPart()), inText, inCount);
}

void CheckOutcome::Quoted(const char16_t* inUnits, std::size_t inCount) {
    AppendQuotedUnits(PartOf(CurrentPart()), inUnits, inCount);
}

void CheckOutcome::Quoted(const char32_t* inUnits, std::size_t inCount) {
    AppendQuotedUnits(PartOf(CurrentPart()), inUnits, inCount);
}

void CheckOutcome::Quoted(const wchar_t* inUnits, std::size_t inCount) {
    const auto units = AsUnits(inUnits, inCount);
    Quoted(units.data(), units.size());
}

void CheckOutcome::QuotedCText(const char* inText) {
    AppendCText(*this, inText, true);
}

void CheckOutcome::QuotedCText(const char16_t* inUnits) {
    AppendCText(*this, inUnits, true);
}

void CheckOutcome::QuotedCText(const char32_t* inUnits) {
    AppendCText(*this, inUnits, true);
}

void CheckOutcome::QuotedCText(const wchar_t* inUnits) {
    AppendCText(*this, inUnits, true);
}

void CheckOutcome::Character(char32_t inCode, bool inQuoted) {
    std::string& part = PartOf(CurrentPart());
    // Unquoted, a code below 0x80 goes in as it is, control characters included; only larger codes
    // are escaped.
    if (!inQuoted) {
        if (inCode < 0x80) {
            part.push_back(static_cast<char>(inCode));
        } else {
            AppendEscapedCharacter(part, inCode, '\0');
        }
        return;
    }
    part.push_back('\'');
    // The quote character is passed along because it is the delimiter here, as it is not in the
    // unquoted case above.
    AppendEscapedCharacter(part, inCode, '\'');
    part.push_back('\'');
}

void CheckOutcome::NarrowCharacter(char inByte, bool inQuoted) {
    // Converted before the comparison: where char is signed, byte 0xE9 is -23, which would pass as
    // less than 0x80 and be taken for a plain character.
    const auto byte = static_cast<unsigned char>(inByte);
    if (byte < 0x80) {
        Character(byte, inQuoted);
        return;
    }
    // A byte of a multi-byte sequence means nothing alone: shown by its value.
    std::string& part = PartOf(CurrentPart());
    if (inQuoted) {
        part.push_back('\'');
        AppendEscapedByte(part, byte);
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
    PartOf(CurrentPart()) += FloatingText(inNumber);
}

void CheckOutcome::Floating(float inNumber) {
    PartOf(CurrentPart()) += FloatingText(inNumber);
}

void CheckOutcome::Floating(long double inNumber) {
    PartOf(CurrentPart()) += FloatingText(inNumber);
}

void CheckOutcome::Boolean(bool inValue) {
    PartOf(CurrentPart()) += inValue ? "true" : "false";
}

void CheckOutcome::Pointer(const void* inAddress) {
    if (inAddress == nullptr) {
        CText("nullptr");
        return;
    }
    // The 0x prefix, up to 16 hexadecimal digits of a 64-bit address and the terminator need 19
    // characters. The address goes through unsigned long long so that the format fits whatever the
    // pointer size is.
    char digits[32];
    std::snprintf(digits, sizeof digits, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(inAddress)));
    CText(digits);
}

void CheckOutcome::Unprintable(std::size_t inBytes) {
    // Gives "<unprintable, 1 byte>" for 1 and "<unprintable, 16 bytes>" for 16.
    PartOf(CurrentPart()) += "<unprintable, " + Decimal(static_cast<unsigned long long>(inBytes)) +
                             (inBytes == 1 ? " byte>" : " bytes>");
}

// To be called only from inside a handler: the bare throw rethrows the exception being handled,
// and with none it ends the process through std::terminate. What the value had printed before it
// threw stays in the part, ahead of this text.
void CheckOutcome::PrintingThrew() {
    std::string text = "<printing threw ";
    try {
        throw;
    } catch (...) {
        text += CurrentExceptionText();
    }
    PartOf(CurrentPart()) += text + ">";
}

std::ostream& CheckOutcome::Stream() {
    // CurrentPart comes first because it may clear the pending text, and the stream with it;
    // looking at the stream before that could return one about to be destroyed.
    std::string& part = PartOf(CurrentPart());
    OutcomeText& whole = PendingText();
    // The stream is kept while the same part is written, so manipulators stay in force from one
    // value to the next. Moving from values to note makes a new stream, with default formatting,
    // because the old buffer is bound to the other string.
    if (whole.streamed == nullptr || whole.streamedPart != &part) {
        whole.streamed.reset();
        whole.streamed = std::make_unique<StreamedText>(part);
        whole.streamedPart = &part;
    }
    return whole.streamed->stream;
}

int CheckOutcome::CompareTexts(const char* inLeft, const char* inRight) noexcept {
    return CompareUnits(inLeft, inRight);
}

int CheckOutcome::CompareTexts(const char16_t* inLeft, const char16_t* inRight) noexcept {
    return CompareUnits(inLeft, inRight);
}

int CheckOutcome::CompareTexts(const char32_t* inLeft, const char32_t* inRight) noexcept {
    return CompareUnits(inLeft, inRight);
}

int CheckOutcome::CompareTexts(const wchar_t* inLeft, const wchar_t* inRight) noexcept {
    return CompareUnits(inLeft, inRight);
}

bool CheckOutcome::Near(double inLeft, double inRight, double inTolerance) {
    // For 1.0 and 1.5 with tolerance 0.25 the difference is 0.5, so the check fails and all three
    // numbers but the tolerance are shown. A difference equal to the tolerance passes.
    const double difference = std::fabs(inLeft - inRight);
    // False whenever an operand or the difference is not a number.
    if (difference <= inTolerance) {
        return true;
    }
    // What this local outcome writes goes to the thread's pending text, not into the object.
    CheckOutcome outcome{FailedTag()};
    outcome.Floating(inLeft);
    outcome.Text(" vs ", 4);
    outcome.Floating(inRight);
    outcome.Text(", difference ", 13);
    outcome.Floating(difference);
    return false;
}

bool CheckOutcome::ThrewUnexpectedly(bool inExpectedOne) {
    // Comes before anything is written: if this call throws, the pending text has not been
    // touched.
    RethrowTestOutcome();
    // Has to run while the unexpected exception is still being handled, so this method belongs in
    // a catch block.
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
    // The check's own text is taken first: building a context's text begins a new one.
    std::string message = MessageOf(inExpression, begun);
    std::string contexts;
    ContextScope::AppendAll(&contexts);
    throw TestFailure(DescribeFailure(message, inFile, inLine, inFunction, contexts));
}

// Throw does not return, so Record is reached only when RunningTest does not ask for an exception
// here.
void CheckOutcome::Conclude(const char* inExpression, const char* inFile, long inLine,
                            const char* inFunction) const {
    if (RunningTest::ThrowsHere()) {
        Throw(inExpression, inFile, inLine, inFunction);
    }
    Record(inExpression, inFile, inLine, inFunction);
}

void CheckOutcome::Record(const char* inExpression, const char* inFile, long inLine,
                          const char* inFunction) const {
    // Taken before the contexts are built, for the same reason as in Throw.
    std::string message = MessageOf(inExpression, begun);
    std::string contexts;
    ContextScope::AppendAll(&contexts);
    UTF16String text = DescribeFailure(message, inFile, inLine, inFunction, contexts);
    // A failure that could not be recorded is thrown instead, so it is not lost.
    if (!RunningTest::Record(text)) {
        throw TestFailure(text);
    }
}

bool CheckOutcome::WhatHas(const char* inWhat, const char* inPart, std::size_t inCount) {
    // An empty part is found in any text that is not null. The search ends at the text's first
    // NUL, so a part holding a NUL is never found.
    if (inWhat != nullptr && std::string_view(inWhat).find(std::string_view(inPart, inCount)) !=
                                 std::string_view::npos) {
        return true;
    }
    CheckOutcome outcome{FailedTag()};
    if (inWhat == nullptr) {
        outcome.CText("its what() threw or gave null");
    } else {
        outcome.CText("its what() is ");
        outcome.QuotedCText(inWhat);
    }
    return false;
}

} // namespace detail
} // namespace quorunittesting
