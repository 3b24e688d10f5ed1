#pragma once

// What the checks and declared tests of quorunittesting/Testing.h are made of: the outcome of a
// check and the printing of its values, the sites that throw or record a failure, the
// declarations of tests, and the macros behind the public ones. Included by Testing.h; a module
// source includes Testing.h, not this header, and uses none of its names directly: they may
// change with any version.

#include "quorunittesting/Export.h"

#include <cstddef>
#include <iosfwd>

namespace quorunittesting {

class Test;
using TestFactory = Test* (*)();

[[noreturn]] QUORUNITTESTING_API void ThrowTestFailure(const char* inMessage, const char* inFile,
                                                       long inLine, const char* inFunction);

namespace detail {

// The outcome of one check: passed, or failed with the text that describes it. A passed check
// costs a flag; the text is made by the library when a failed check first appends to it.
class QUORUNITTESTING_API CheckOutcome {
public:
    struct FailedTag {};
    // The outcome of a comparison that failed and has just recorded its values (the library's
    // text of this thread): it goes on with that text.
    struct RecordedTag {};

    CheckOutcome() noexcept = default;
    explicit CheckOutcome(bool inPassed) noexcept : failed(!inPassed) {}
    explicit CheckOutcome(FailedTag) noexcept : failed(true) {}
    explicit CheckOutcome(RecordedTag) noexcept : failed(true), begun(true) {}

    explicit operator bool() const noexcept { return !failed; }

    // Streams a note into a failed check: texts and characters as they are, values as in the
    // values part.
    template <typename T> CheckOutcome& operator<<(const T& inValue) &;
    // The same on the outcome of a check without values, a temporary.
    template <typename T> CheckOutcome&& operator<<(const T& inValue) && {
        *this << inValue;
        return static_cast<CheckOutcome&&>(*this);
    }

    // What the checks and the printers below append, to the values part until the first note.
    // Texts: narrow ones are UTF-8, char16_t ones UTF-16, char32_t ones UTF-32, wchar_t ones
    // either, by the size of wchar_t. A C text (CText, QuotedCText) may be null.
    void Text(const char* inText, std::size_t inCount);
    void Text(const char16_t* inUnits, std::size_t inCount);
    void Text(const char32_t* inUnits, std::size_t inCount);
    void Text(const wchar_t* inUnits, std::size_t inCount);
    void CText(const char* inText);
    void CText(const char16_t* inUnits);
    void CText(const char32_t* inUnits);
    void CText(const wchar_t* inUnits);
    void Quoted(const char* inText, std::size_t inCount);
    void Quoted(const char16_t* inUnits, std::size_t inCount);
    void Quoted(const char32_t* inUnits, std::size_t inCount);
    void Quoted(const wchar_t* inUnits, std::size_t inCount);
    void QuotedCText(const char* inText);
    void QuotedCText(const char16_t* inUnits);
    void QuotedCText(const char32_t* inUnits);
    void QuotedCText(const wchar_t* inUnits);
    void Character(char32_t inCode, bool inQuoted);
    void NarrowCharacter(char inByte, bool inQuoted);
    void Signed(long long inNumber);
    void Unsigned(unsigned long long inNumber);
    // The fewest digits that read back as the same number of that type.
    void Floating(double inNumber);
    void Floating(float inNumber);
    void Floating(long double inNumber);
    void Boolean(bool inValue);
    void Pointer(const void* inAddress);
    void Unprintable(std::size_t inBytes);
    // For a handler of an exception from printing a value or a note: "<printing threw TEXT>"
    // (the exception's type and text where known).
    void PrintingThrew();
    // A stream for a value's own operator<<; what it receives joins the current part.
    std::ostream& Stream();
    void BeginNote() noexcept { noting = true; }

    // The comparison of two texts unit by unit (by unsigned value); a null text is less than
    // any other and equal to another null text.
    static int CompareTexts(const char* inLeft, const char* inRight) noexcept;
    static int CompareTexts(const char16_t* inLeft, const char16_t* inRight) noexcept;
    static int CompareTexts(const char32_t* inLeft, const char32_t* inRight) noexcept;
    static int CompareTexts(const wchar_t* inLeft, const wchar_t* inRight) noexcept;
    // Whether |inLeft - inRight| <= inTolerance, for every input (not a number is near nothing,
    // and neither are two infinities, whose difference is not a number); when not, records
    // both values and the difference (RecordedTag).
    static bool Near(double inLeft, double inRight, double inTolerance);
    // For a handler of the statement of QUORUN_CHECK_THROWS or QUORUN_CHECK_NOTHROW: records
    // the exception being handled (its type and text where known) and returns false. A
    // TestFailure or TestError (a check inside the statement) is thrown on instead.
    static bool ThrewUnexpectedly(bool inExpectedOne);
    // Records that the statement threw nothing and returns false.
    static bool ThrewNothing();

    // Whether the what() text of the exception the statement threw (inWhat; null when what()
    // threw or gave null) contains the inCount units at inPart; when not, records what() and
    // returns false.
    static bool WhatHas(const char* inWhat, const char* inPart, std::size_t inCount);

    // Ends the test: throws the TestFailure of this failed check.
    [[noreturn]] void Throw(const char* inExpression, const char* inFile, long inLine,
                            const char* inFunction) const;
    // The end of a failed fatal check: on the thread that runs the test (or with no test
    // running, on the thread of the runs), throws as Throw does; on any other thread, records
    // the failure as a non-fatal check does and returns, since no check can end another thread.
    void Conclude(const char* inExpression, const char* inFile, long inLine,
                  const char* inFunction) const;
    // Records the failure of this failed non-fatal check against the running test, which goes
    // on; with no test running, throws its TestFailure as Throw does.
    void Record(const char* inExpression, const char* inFile, long inLine,
                const char* inFunction) const;

private:
    // The part appended to now: the library's text of the failed check being described (one per
    // thread, begun afresh by the first append of an outcome), so an outcome owns nothing.
    void* CurrentPart();

    bool failed = false;
    bool noting = false;
    bool begun = false;
};

// Where a check stands; assigning a failed outcome to it throws the outcome's TestFailure (on
// another thread than the test's, records it instead).
struct FailureSite {
    const char* expression;
    const char* file;
    long line;
    const char* function;

    void operator=(const CheckOutcome& inOutcome) const {
        inOutcome.Conclude(expression, file, line, function);
    }
};

// Where a non-fatal check stands; assigning a failed outcome to it records the failure.
struct RecordingSite {
    const char* expression;
    const char* file;
    long line;
    const char* function;

    void operator=(const CheckOutcome& inOutcome) const {
        inOutcome.Record(expression, file, line, function);
    }
};

// One QUORUN_CONTEXT while its scope lives: it adds its text to every failure recorded on its
// thread, built by inDescribe from inClosure (not owned) when a failure needs it.
class QUORUNITTESTING_API ContextScope {
public:
    using Describe = void (*)(const void* inClosure, CheckOutcome& ioOutcome);

    ContextScope(Describe inDescribe, const void* inClosure) noexcept;
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    friend class CheckOutcome;
    // Appends the text of every context of the calling thread to ioText (a std::string): a line
    // "  context: TEXT" each, outermost first, each after a line end.
    static void AppendAll(void* ioText);

    Describe describe;
    const void* closure;
    ContextScope* outer;
};

template <typename F> void DescribeContext(const void* inClosure, CheckOutcome& ioOutcome) {
    (*static_cast<const F*>(inClosure))(ioOutcome);
}

// Ends the running test as skipped; outside a running test, throws a TestFailure.
[[noreturn]] QUORUNITTESTING_API void Skip(const char* inReason, const char* inFile, long inLine,
                                           const char* inFunction);

// Type traits of our own, so that no standard header is needed.
template <typename A, typename B> constexpr bool kSame = false;
template <typename A> constexpr bool kSame<A, A> = true;
template <typename T> T&& Declval() noexcept;
template <typename...> using Void = void;

template <typename T>
constexpr bool kSignedInteger = kSame<T, signed char> || kSame<T, short> || kSame<T, int> ||
                                kSame<T, long> || kSame<T, long long>;
template <typename T>
constexpr bool kUnsignedInteger =
    kSame<T, unsigned char> || kSame<T, unsigned short> || kSame<T, unsigned int> ||
    kSame<T, unsigned long> || kSame<T, unsigned long long>;
template <typename T>
constexpr bool kFloating = kSame<T, float> || kSame<T, double> || kSame<T, long double>;

// The character types: each one's characters print as characters, its pointers, arrays and
// string classes as texts.
#if defined(__cpp_char8_t)
template <typename T> constexpr bool kUTF8Unit = kSame<T, char8_t>;
#else
template <typename T> constexpr bool kUTF8Unit = false;
#endif
template <typename T>
constexpr bool kWideUnit = kSame<T, char16_t> || kSame<T, char32_t> || kSame<T, wchar_t>;
template <typename T> constexpr bool kCharacter = kSame<T, char> || kUTF8Unit<T> || kWideUnit<T>;

// The character type of a character pointer or array (void for any other type).
template <typename T> struct TextUnit { using type = void; };
template <typename C> struct TextUnit<C*> { using type = C; };
template <typename C> struct TextUnit<const C*> { using type = C; };
template <typename C, std::size_t N> struct TextUnit<C[N]> { using type = C; };
template <typename C, std::size_t N> struct TextUnit<const C[N]> { using type = C; };
template <typename T> using TextUnitOf = typename TextUnit<T>::type;
template <typename T> constexpr bool kCText = kCharacter<TextUnitOf<T>>;
template <typename T> constexpr bool kArray = false;
template <typename T, std::size_t N> constexpr bool kArray<T[N]> = true;
template <typename T, std::size_t N> constexpr bool kArray<const T[N]> = true;

// The units of a character array up to its first NUL, never beyond the array.
template <typename C, std::size_t N> constexpr std::size_t ArrayTextLength(const C (&inText)[N]) {
    std::size_t length = 0;
    while (length < N && inText[length] != 0) {
        ++length;
    }
    return length;
}

// A UTF-8 text of char8_t as the narrow text it is.
template <typename C> const auto* Units(const C* inUnits) noexcept {
    if constexpr (kUTF8Unit<C>) {
        return reinterpret_cast<const char*>(inUnits);
    } else {
        return inUnits;
    }
}

template <typename T, typename = void> constexpr bool kTextClass = false;
template <typename T>
constexpr bool kTextClass<T, Void<typename T::traits_type, decltype(Declval<const T&>().data()),
                                  decltype(Declval<const T&>().size())>> =
    kCharacter<typename T::value_type>;

template <typename T> constexpr bool kPointer = false;
template <typename T> constexpr bool kPointer<T*> = true;
char ObjectPointerProbe(const volatile void*);
long ObjectPointerProbe(...);
// A pointer to an object (not to a function).
template <typename T>
constexpr bool kObjectPointer = sizeof(ObjectPointerProbe(Declval<T>())) == sizeof(char);

template <typename T, typename = void> constexpr bool kStreamable = false;
template <typename T>
constexpr bool kStreamable<T, Void<decltype(Declval<std::ostream&>() << Declval<const T&>())>> =
    true;

// An unscoped enumeration converts to an integer: it prints as its number in every source,
// whether or not a standard stream's inserters are declared there.
char IntegerProbe(long long);
long IntegerProbe(...);
template <typename T>
constexpr bool kUnscopedEnum = __is_enum(T) && sizeof(IntegerProbe(Declval<T>())) == sizeof(char);

template <typename T>
constexpr bool kUnsignedEnum = static_cast<__underlying_type(T)>(0) <
                               static_cast<__underlying_type(T)>(~0);

} // namespace detail
} // namespace quorunittesting

#include "quorunittesting/detail/ShapePrinters.h"

namespace quorunittesting {
namespace detail {

// Appends inValue to the outcome's text. Quoted: texts in double quotes and characters in
// single quotes, with escapes (a value); else as they are (a note). The values of standard
// types are found by their shape (detail/ShapePrinters.h); a type's own QuorunPrint or
// operator<< comes first.
template <typename T> void Print(CheckOutcome& ioOutcome, const T& inValue, bool inQuoted) {
    if constexpr (kSame<T, bool>) {
        ioOutcome.Boolean(inValue);
    } else if constexpr (kSame<T, char> || kUTF8Unit<T>) {
        ioOutcome.NarrowCharacter(static_cast<char>(inValue), inQuoted);
    } else if constexpr (kWideUnit<T>) {
        ioOutcome.Character(static_cast<char32_t>(inValue), inQuoted);
    } else if constexpr (kSignedInteger<T>) {
        ioOutcome.Signed(inValue);
    } else if constexpr (kUnsignedInteger<T>) {
        ioOutcome.Unsigned(inValue);
    } else if constexpr (kFloating<T>) {
        ioOutcome.Floating(inValue);
    } else if constexpr (kSame<T, decltype(nullptr)>) {
        ioOutcome.CText("nullptr");
    } else if constexpr (kCText<T> && kArray<T>) {
        if (inQuoted) {
            ioOutcome.Quoted(Units(inValue), ArrayTextLength(inValue));
        } else {
            ioOutcome.Text(Units(inValue), ArrayTextLength(inValue));
        }
    } else if constexpr (kCText<T>) {
        if (inQuoted) {
            ioOutcome.QuotedCText(Units(inValue));
        } else {
            ioOutcome.CText(Units(inValue));
        }
    } else if constexpr (kTextClass<T>) {
        if (inQuoted) {
            ioOutcome.Quoted(Units(inValue.data()), inValue.size());
        } else {
            ioOutcome.Text(Units(inValue.data()), inValue.size());
        }
    } else if constexpr (shape::kPath<T> || shape::kSmartPointer<T>) {
        PrintShaped(ioOutcome, inValue);
    } else if constexpr (kPointer<T>) {
        if constexpr (kObjectPointer<T>) {
            ioOutcome.Pointer(const_cast<const void*>(static_cast<const volatile void*>(inValue)));
        } else {
            ioOutcome.CText(inValue != nullptr ? "<function>" : "nullptr");
        }
    } else if constexpr (shape::kUserPrinter<T>) {
        QuorunPrint(ioOutcome.Stream(), inValue);
    } else if constexpr (kStreamable<T> && !kUnscopedEnum<T>) {
        ioOutcome.Stream() << inValue;
    } else if constexpr (shape::kShaped<T>) {
        PrintShaped(ioOutcome, inValue);
    } else if constexpr (__is_enum(T)) {
        if constexpr (kUnsignedEnum<T>) {
            ioOutcome.Unsigned(static_cast<unsigned long long>(inValue));
        } else {
            ioOutcome.Signed(static_cast<long long>(inValue));
        }
    } else {
        ioOutcome.Unprintable(sizeof(T));
    }
}

// Print, saying so when printing the value throws: the check's failure is never lost.
template <typename T> void PrintGuarded(CheckOutcome& ioOutcome, const T& inValue, bool inQuoted) {
    try {
        Print(ioOutcome, inValue, inQuoted);
    } catch (...) {
        ioOutcome.PrintingThrew();
    }
}

template <typename T> CheckOutcome& CheckOutcome::operator<<(const T& inValue) & {
    BeginNote();
    PrintGuarded(*this, inValue, false);
    return *this;
}

// Records the values of a failed comparison: "LEFT vs RIGHT". Floating values of two types
// show in the type they are compared in, so that "0.1 vs 0.1" never hides a difference.
template <typename A, typename B> void RecordValues(const A& inLeft, const B& inRight) {
    CheckOutcome outcome{CheckOutcome::FailedTag()};
    if constexpr (kFloating<A> && kFloating<B> && !kSame<A, B>) {
        using Common = decltype(inLeft + inRight);
        outcome.Floating(static_cast<Common>(inLeft));
        outcome.Text(" vs ", 4);
        outcome.Floating(static_cast<Common>(inRight));
    } else {
        PrintGuarded(outcome, inLeft, true);
        outcome.Text(" vs ", 4);
        PrintGuarded(outcome, inRight, true);
    }
}

// The units and the length of a text: a character pointer (null: no text), a character array
// (up to its first NUL) or a string class.
template <typename T> auto TextUnits(const T& inText) noexcept {
    if constexpr (kCText<T> && kArray<T>) {
        return Units(+inText);
    } else if constexpr (kCText<T>) {
        return Units(inText);
    } else {
        return Units(inText.data());
    }
}
template <typename T> std::size_t TextLength(const T& inText) noexcept {
    if constexpr (kCText<T> && kArray<T>) {
        return ArrayTextLength(inText);
    } else if constexpr (kCText<T>) {
        std::size_t length = 0;
        while (inText != nullptr && inText[length] != 0) {
            ++length;
        }
        return length;
    } else {
        return inText.size();
    }
}

// The value of a text unit, unsigned.
constexpr unsigned char UnitValue(char inUnit) noexcept {
    return static_cast<unsigned char>(inUnit);
}
constexpr char32_t UnitValue(wchar_t inUnit) noexcept {
    return static_cast<char32_t>(inUnit);
}
template <typename C> constexpr C UnitValue(C inUnit) noexcept {
    return inUnit;
}

// Two C texts of one character type unit by unit, by unsigned value, never beyond an array (an
// array's text ends at its first NUL or its end); a null text is less than any other and equal
// to another null text. Negative, zero or positive.
template <typename A, typename B> int CompareCTexts(const A& inLeft, const B& inRight) noexcept {
    const auto* left = TextUnits(inLeft);
    const auto* right = TextUnits(inRight);
    if (left == nullptr || right == nullptr) {
        return (left != nullptr) - (right != nullptr);
    }
    const std::size_t leftLength = TextLength(inLeft);
    const std::size_t rightLength = TextLength(inRight);
    for (std::size_t index = 0;; ++index) {
        if (index == leftLength || index == rightLength) {
            return (index != leftLength) - (index != rightLength);
        }
        if (left[index] != right[index]) {
            return UnitValue(left[index]) < UnitValue(right[index]) ? -1 : 1;
        }
    }
}

// Two character pointers or arrays of one character type compare as texts.
template <typename A, typename B>
constexpr bool kTexts = kCText<A>&& kCText<B>&& kSame<TextUnitOf<A>, TextUnitOf<B>>;

#define QUORUN_DETAIL_RELATION(Name, op)                                                           \
    template <typename A, typename B> bool Name(const A& inLeft, const B& inRight) {               \
        bool holds;                                                                                \
        if constexpr (kTexts<A, B>) {                                                              \
            holds = CompareCTexts(inLeft, inRight) op 0;                                           \
        } else {                                                                                   \
            holds = inLeft op inRight;                                                             \
        }                                                                                          \
        if (!holds) {                                                                              \
            RecordValues(inLeft, inRight);                                                         \
        }                                                                                          \
        return holds;                                                                              \
    }
QUORUN_DETAIL_RELATION(NotEqual, !=)
QUORUN_DETAIL_RELATION(Less, <)
QUORUN_DETAIL_RELATION(LessOrEqual, <=)
QUORUN_DETAIL_RELATION(Greater, >)
QUORUN_DETAIL_RELATION(GreaterOrEqual, >=)
#undef QUORUN_DETAIL_RELATION

// Adds where two sequences or two texts of one character type that are not equal differ: the
// index of the first elements (units) that differ, the two elements when both have one there,
// and both sizes.
template <typename A, typename B> void RecordDifference(const A& inLeft, const B& inRight) {
    CheckOutcome outcome{CheckOutcome::RecordedTag()};
    if constexpr ((kCText<A> || kTextClass<A>)&&(kCText<B> || kTextClass<B>)) {
        const auto* left = TextUnits(inLeft);
        const auto* right = TextUnits(inRight);
        if constexpr (kSame<decltype(left), decltype(right)>) {
            const std::size_t leftSize = TextLength(inLeft);
            const std::size_t rightSize = TextLength(inRight);
            std::size_t index = 0;
            while (index < leftSize && index < rightSize && left[index] == right[index]) {
                ++index;
            }
            if (index < leftSize || index < rightSize) {
                ShapeText::DifferenceAt(outcome, index);
                if (index < leftSize && index < rightSize) {
                    outcome.Text(": ", 2);
                    Print(outcome, left[index], true);
                    outcome.Text(" vs ", 4);
                    Print(outcome, right[index], true);
                }
                ShapeText::Sizes(outcome, leftSize, rightSize);
            }
        }
    } else if constexpr (shape::kRange<A> && shape::kRange<B> && !kStreamable<A> &&
                         !kStreamable<B>) {
        auto left = shape::First(inLeft);
        auto right = shape::First(inRight);
        const auto leftEnd = shape::Last(inLeft);
        const auto rightEnd = shape::Last(inRight);
        std::size_t index = 0;
        while (left != leftEnd && right != rightEnd && *left == *right) {
            ++left;
            ++right;
            ++index;
        }
        const bool bothHave = left != leftEnd && right != rightEnd;
        if (!bothHave && left == leftEnd && right == rightEnd) {
            return; // equal elements, yet not equal: nothing to point at
        }
        ShapeText::DifferenceAt(outcome, index);
        if (bothHave) {
            outcome.Text(": ", 2);
            PrintElement(outcome, *left, shape::kMap<A>);
            outcome.Text(" vs ", 4);
            PrintElement(outcome, *right, shape::kMap<B>);
        }
        std::size_t leftSize = index;
        std::size_t rightSize = index;
        for (; left != leftEnd; ++left) {
            ++leftSize;
        }
        for (; right != rightEnd; ++right) {
            ++rightSize;
        }
        ShapeText::Sizes(outcome, leftSize, rightSize);
    }
}

template <typename A, typename B> bool Equal(const A& inLeft, const B& inRight) {
    bool holds;
    if constexpr (kTexts<A, B>) {
        holds = CompareCTexts(inLeft, inRight) == 0;
    } else {
        holds = inLeft == inRight;
    }
    if (!holds) {
        RecordValues(inLeft, inRight);
        RecordDifference(inLeft, inRight);
    }
    return holds;
}

// Whether inText contains (inMode 0), begins with (1) or ends with (2) inPart; when not,
// records both texts.
template <typename A, typename B> bool TextHas(const A& inText, const B& inPart, int inMode) {
    static_assert((kCText<A> || kTextClass<A>)&&(kCText<B> || kTextClass<B>),
                  "the text checks take texts: character pointers, arrays or string classes");
    const auto* text = TextUnits(inText);
    const auto* part = TextUnits(inPart);
    static_assert(kSame<decltype(text), decltype(part)>,
                  "the text checks take two texts of one character type");
    const std::size_t length = TextLength(inText);
    const std::size_t partLength = TextLength(inPart);
    bool holds = false;
    if (partLength <= length && (text != nullptr || partLength == 0)) {
        const std::size_t first = inMode == 2 ? length - partLength : 0;
        const std::size_t last = inMode == 0 ? length - partLength : first;
        for (std::size_t at = first; !holds && at <= last; ++at) {
            std::size_t matched = 0;
            while (matched < partLength && text[at + matched] == part[matched]) {
                ++matched;
            }
            holds = matched == partLength;
        }
    }
    if (!holds) {
        RecordValues(inText, inPart);
    }
    return holds;
}

// Whether the exception's what() contains the text; when not, records what() instead.
template <typename E, typename T> bool WhatContains(const E& inException, const T& inPart) {
    const char* what = nullptr;
    try {
        what = inException.what();
    } catch (...) {
    }
    return CheckOutcome::WhatHas(what, TextUnits(inPart), TextLength(inPart));
}

// Declared tests.

// One per module (hidden: every shared object has its own); its address names the module, and
// when the module is unloaded it withdraws the module's declared tests.
struct QUORUNITTESTING_API ModuleDeclarations {
    constexpr ModuleDeclarations() noexcept = default;
    ModuleDeclarations(const ModuleDeclarations&) = delete;
    ModuleDeclarations& operator=(const ModuleDeclarations&) = delete;
    ~ModuleDeclarations();
    char unused = 0;
};
#if defined(_WIN32)
inline ModuleDeclarations thisModule;
#else
__attribute__((visibility("hidden"))) inline ModuleDeclarations thisModule;
#endif

// One declared test case, or one table of cases (one case per row): constant data in the
// module's static storage, which the library refers to without copying.
struct TestDeclaration {
    using Body = void (*)(const void* inRow);
    using RowName = const char* (*)(const void* inRow);

    const ModuleDeclarations* module;
    const char* suite;
    const char* name;
    const char* file;
    long line;
    Body body;
    const void* rows;
    std::size_t rowCount;
    std::size_t rowSize;
    RowName rowName;
};

// Adds the declaration to its module's suite of that name, which the first declaration of the
// suite in the module registers under its name. Returns true.
QUORUNITTESTING_API bool Declare(const TestDeclaration& inDeclaration);

// Whether inPath is names joined by single dots (no empty name).
constexpr bool IsSuitePath(const char* inPath) {
    bool afterDot = true;
    for (; *inPath != '\0'; ++inPath) {
        if (*inPath == '.') {
            if (afterDot) {
                return false;
            }
            afterDot = true;
        } else {
            afterDot = false;
        }
    }
    return !afterDot;
}

template <typename T> struct ElementOfArray;
template <typename T, std::size_t N> struct ElementOfArray<T[N]> { using type = T; };
template <typename T> using ElementOf = typename ElementOfArray<T>::type;
template <typename T, std::size_t N> constexpr std::size_t CountOf(T (&)[N]) noexcept {
    return N;
}
inline const char* TextOf(const char* inText) noexcept {
    return inText;
}
template <typename S> const char* TextOf(const S& inText) {
    return inText.c_str();
}

// Typed tests: one case per type of a list, named by the type as the list writes it.
template <typename... Ts> struct TypeList {};
template <typename... Ts> constexpr bool kDistinct = true;
template <typename T, typename... Ts>
constexpr bool kDistinct<T, Ts...> = (!kSame<T, Ts> && ...) && kDistinct<Ts...>;
// The position of T in the list Ts (whose types are distinct).
template <typename T, typename... Ts> constexpr std::size_t kIndexOf = 0;
template <typename T, typename U, typename... Ts>
constexpr std::size_t kIndexOf<T, U, Ts...> = kSame<T, U> ? 0 : 1 + kIndexOf<T, Ts...>;

// The names of a type list written as one text ("int, std::pair<int, long>"): split at the
// commas outside brackets, blanks around each name dropped. Made at compile time.
template <std::size_t N> struct TypeNames {
    char text[N] = {};
    std::size_t starts[N] = {};

    constexpr explicit TypeNames(const char (&inList)[N]) {
        std::size_t written = 0;
        std::size_t count = 0;
        int depth = 0;
        bool atStart = true;
        for (std::size_t index = 0; index + 1 < N; ++index) {
            const char unit = inList[index];
            if (unit == '<' || unit == '(' || unit == '[' || unit == '{') {
                ++depth;
            } else if (unit == '>' || unit == ')' || unit == ']' || unit == '}') {
                --depth;
            }
            if (unit == ',' && depth == 0) {
                while (written > 0 && text[written - 1] == ' ') {
                    --written;
                }
                text[written++] = '\0';
                atStart = true;
                continue;
            }
            if (atStart) {
                if (unit == ' ') {
                    continue;
                }
                starts[count++] = written;
                atStart = false;
            }
            text[written++] = unit;
        }
        while (written > 0 && text[written - 1] == ' ') {
            --written;
        }
        text[written] = '\0';
    }
    constexpr const char* Name(std::size_t inIndex) const { return text + starts[inIndex]; }
};

// One case of a typed test: its type's name and the body made for that type.
struct TypedRow {
    const char* name;
    void (*body)();
};

template <typename Class, typename List> struct TypedRows;
template <typename Class, typename... Ts> struct TypedRows<Class, TypeList<Ts...>> {
    static const TypedRow rows[sizeof...(Ts)];
};
template <typename Class, typename... Ts>
const TypedRow TypedRows<Class, TypeList<Ts...>>::rows[sizeof...(Ts)] = {
    {Class::kTypeNames.Name(kIndexOf<Ts, Ts...>), &Class::template QuorunBody<Ts>}...};

} // namespace detail
} // namespace quorunittesting

// Outside a declared test's body, failures name the function they are in.
inline constexpr const char* quorunittesting_detail_testName = nullptr;

#define QUORUN_CONCAT_INNER(a, b) a##b

#define QUORUN_CONCAT(a, b) QUORUN_CONCAT_INNER(a, b)

// The function a failure names: the declared test's name inside its body, else the function.
#define QUORUN_DETAIL_FUNCTION                                                                     \
    (quorunittesting_detail_testName != nullptr ? quorunittesting_detail_testName : __func__)

// The statement of every check: one statement, safe in an unbraced if/else (its own else keeps
// a following else bound to the caller's if), that hands a failed outcome to its site (which
// ends the test, or records the failure) and takes a streamed note.
#define QUORUN_DETAIL_VERIFY(Site, passed, text)                                                   \
    if (passed) {                                                                                  \
    } else                                                                                         \
        ::quorunittesting::detail::Site{text, __FILE__, __LINE__, QUORUN_DETAIL_FUNCTION} =        \
            ::quorunittesting::detail::CheckOutcome(                                               \
                ::quorunittesting::detail::CheckOutcome::RecordedTag())

// A check without values needs no outcome until it fails, which keeps the most common check
// small to compile.
#define QUORUN_DETAIL_VERIFY_TRUE(Site, condition, text)                                           \
    if (condition) {                                                                               \
    } else                                                                                         \
        ::quorunittesting::detail::Site{text, __FILE__, __LINE__, QUORUN_DETAIL_FUNCTION} =        \
            ::quorunittesting::detail::CheckOutcome(false)

#define QUORUN_DETAIL_CHECK(passed, text) QUORUN_DETAIL_VERIFY(FailureSite, passed, text)

#define QUORUN_DETAIL_CHECK_TRUE(condition, text)                                                  \
    QUORUN_DETAIL_VERIFY_TRUE(FailureSite, condition, text)

#define QUORUN_DETAIL_EXPECT(passed, text) QUORUN_DETAIL_VERIFY(RecordingSite, passed, text)

#define QUORUN_DETAIL_EXPECT_TRUE(condition, text)                                                 \
    QUORUN_DETAIL_VERIFY_TRUE(RecordingSite, condition, text)

// Whether the statement throws an exception of the type (or derived from it).
#define QUORUN_DETAIL_THROWS(statement, ExceptionType)                                             \
    ([&]() -> bool {                                                                               \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const ExceptionType&) {                                                           \
            return true;                                                                           \
        } catch (...) {                                                                            \
            return ::quorunittesting::detail::CheckOutcome::ThrewUnexpectedly(true);               \
        }                                                                                          \
        return ::quorunittesting::detail::CheckOutcome::ThrewNothing();                            \
    }())

// Whether the statement throws nothing.
#define QUORUN_DETAIL_NOTHROW(statement)                                                           \
    ([&]() -> bool {                                                                               \
        try {                                                                                      \
            statement;                                                                             \
        } catch (...) {                                                                            \
            return ::quorunittesting::detail::CheckOutcome::ThrewUnexpectedly(false);              \
        }                                                                                          \
        return true;                                                                               \
    }())

// Whether the statement throws an exception of the type whose what() contains the text.
#define QUORUN_DETAIL_THROWS_WITH(statement, ExceptionType, text)                                  \
    ([&]() -> bool {                                                                               \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const ExceptionType& quorunException) {                                           \
            return ::quorunittesting::detail::WhatContains(quorunException, text);                 \
        } catch (...) {                                                                            \
            return ::quorunittesting::detail::CheckOutcome::ThrewUnexpectedly(true);               \
        }                                                                                          \
        return ::quorunittesting::detail::CheckOutcome::ThrewNothing();                            \
    }())

#define QUORUN_DETAIL_DECLARE(Suite, Name, Class, ...)                                             \
    constexpr ::quorunittesting::detail::TestDeclaration QUORUN_CONCAT(Class, Declaration){        \
        &::quorunittesting::detail::thisModule, #Suite, #Name, __FILE__, __LINE__,                 \
        &Class::QuorunRun __VA_ARGS__};                                                            \
    const bool QUORUN_CONCAT(Class, Declared) =                                                    \
        ::quorunittesting::detail::Declare(QUORUN_CONCAT(Class, Declaration))

#define QUORUN_DETAIL_CHECK_SUITE(Suite)                                                           \
    static_assert(::quorunittesting::detail::IsSuitePath(#Suite),                                  \
                  "a suite is named by names joined by single dots")

#define QUORUN_DETAIL_TEST(Suite, Name, Class)                                                     \
    QUORUN_DETAIL_CHECK_SUITE(Suite);                                                              \
    namespace {                                                                                    \
    struct Class {                                                                                 \
        [[maybe_unused]] static constexpr const char* quorunittesting_detail_testName = #Name;     \
        static void QuorunRun(const void*);                                                        \
    };                                                                                             \
    QUORUN_DETAIL_DECLARE(Suite, Name, Class, , nullptr, 0, 0, nullptr);                           \
    }                                                                                              \
    void Class::QuorunRun(const void*)

#define QUORUN_DETAIL_TEST_F(Fixture, Name, Class)                                                 \
    QUORUN_DETAIL_CHECK_SUITE(Fixture);                                                            \
    namespace {                                                                                    \
    class Class : public Fixture {                                                                 \
    public:                                                                                        \
        [[maybe_unused]] static constexpr const char* quorunittesting_detail_testName = #Name;     \
        static void QuorunRun(const void*) {                                                       \
            Class test;                                                                            \
            test.QuorunBody();                                                                     \
        }                                                                                          \
                                                                                                   \
    private:                                                                                       \
        void QuorunBody();                                                                         \
    };                                                                                             \
    QUORUN_DETAIL_DECLARE(Fixture, Name, Class, , nullptr, 0, 0, nullptr);                         \
    }                                                                                              \
    void Class::QuorunBody()

#define QUORUN_DETAIL_TEST_CASES(Suite, Name, rows, row, Class)                                    \
    QUORUN_DETAIL_CHECK_SUITE(Suite);                                                              \
    namespace {                                                                                    \
    class Class {                                                                                  \
    public:                                                                                        \
        using Row = ::quorunittesting::detail::ElementOf<decltype(rows)>;                          \
        [[maybe_unused]] static constexpr const char* quorunittesting_detail_testName = #Name;     \
        static void QuorunRun(const void* inRow) { QuorunBody(*static_cast<const Row*>(inRow)); }  \
        static const char* QuorunRowName(const void* inRow) {                                      \
            return ::quorunittesting::detail::TextOf(static_cast<const Row*>(inRow)->name);        \
        }                                                                                          \
                                                                                                   \
    private:                                                                                       \
        static void QuorunBody(const Row& row);                                                    \
    };                                                                                             \
    QUORUN_DETAIL_DECLARE(Suite, Name, Class, , rows, ::quorunittesting::detail::CountOf(rows),    \
                          sizeof(Class::Row), &Class::QuorunRowName);                              \
    }                                                                                              \
    void Class::QuorunBody(const Class::Row& row)

#define QUORUN_DETAIL_TEST_TYPES(Suite, Name, T, Class, ...)                                       \
    QUORUN_DETAIL_CHECK_SUITE(Suite);                                                              \
    namespace {                                                                                    \
    class Class {                                                                                  \
    public:                                                                                        \
        using Rows = ::quorunittesting::detail::TypedRows<                                         \
            Class, ::quorunittesting::detail::TypeList<__VA_ARGS__>>;                              \
        static_assert(::quorunittesting::detail::kDistinct<__VA_ARGS__>,                           \
                      "QUORUN_TEST_TYPES lists a type twice");                                     \
        static constexpr ::quorunittesting::detail::TypeNames<sizeof(#__VA_ARGS__)> kTypeNames{    \
            #__VA_ARGS__};                                                                         \
        [[maybe_unused]] static constexpr const char* quorunittesting_detail_testName = #Name;     \
        static void QuorunRun(const void* inRow) {                                                 \
            static_cast<const ::quorunittesting::detail::TypedRow*>(inRow)->body();                \
        }                                                                                          \
        static const char* QuorunRowName(const void* inRow) {                                      \
            return static_cast<const ::quorunittesting::detail::TypedRow*>(inRow)->name;           \
        }                                                                                          \
        template <typename T> static void QuorunBody();                                            \
    };                                                                                             \
    QUORUN_DETAIL_DECLARE(Suite, Name, Class, , Class::Rows::rows,                                 \
                          ::quorunittesting::detail::CountOf(Class::Rows::rows),                   \
                          sizeof(::quorunittesting::detail::TypedRow), &Class::QuorunRowName);     \
    }                                                                                              \
    template <typename T> void Class::QuorunBody()
