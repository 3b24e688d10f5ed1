#pragma once

// Printers for the values of standard types, found by their shape rather than by name, so that
// no standard header is needed and nothing is declared in namespace std: ranges (begin and
// end), maps (a key_type and a mapped_type), pairs (first and second), optionals (has_value
// and operator*), variants (index and visit), smart pointers (element_type and get), durations
// (count and a period), file system paths (native and root_name) and std::byte. Included by
// detail/Testing.h (after its own type traits), whose Print calls them.

#include "quorunittesting/Export.h"

#include <cstddef>
#include <iosfwd>

namespace quorunittesting {
namespace detail {

template <typename T> void Print(CheckOutcome& ioOutcome, const T& inValue, bool inQuoted);

// Names that make the calls below templates found by argument-dependent lookup (std::get,
// std::to_integer); never called themselves.
template <typename> void to_integer() = delete;

namespace shape {

// How many elements of a range are shown before "...".
constexpr std::size_t kShownElements = 32;

template <typename T, typename = void> constexpr bool kMemberRange = false;
template <typename T>
constexpr bool kMemberRange<
    T, Void<decltype(Declval<const T&>().begin()), decltype(Declval<const T&>().end())>> = true;
template <typename T, typename = void> constexpr bool kFreeRange = false;
template <typename T>
constexpr bool
    kFreeRange<T, Void<decltype(begin(Declval<const T&>())), decltype(end(Declval<const T&>()))>> =
        true;
template <typename T> constexpr bool kRange = kMemberRange<T> || kFreeRange<T>;

template <typename T> auto First(const T& inRange) {
    if constexpr (kMemberRange<T>) {
        return inRange.begin();
    } else {
        return begin(inRange);
    }
}
template <typename T> auto Last(const T& inRange) {
    if constexpr (kMemberRange<T>) {
        return inRange.end();
    } else {
        return end(inRange);
    }
}

template <typename T, typename = void> constexpr bool kMap = false;
template <typename T>
constexpr bool kMap<T, Void<typename T::key_type, typename T::mapped_type>> = kRange<T>;

template <typename T, typename = void> constexpr bool kPair = false;
template <typename T>
constexpr bool
    kPair<T, Void<decltype(Declval<const T&>().first), decltype(Declval<const T&>().second)>> =
        true;

template <typename T, typename = void> constexpr bool kOptional = false;
template <typename T>
constexpr bool kOptional<T, Void<decltype(static_cast<bool>(Declval<const T&>().has_value())),
                                 decltype(*Declval<const T&>())>> = true;

template <typename T, typename = void> constexpr bool kVariant = false;
template <typename T>
constexpr bool kVariant<T, Void<decltype(Declval<const T&>().index()),
                                decltype(Declval<const T&>().valueless_by_exception())>> = true;

template <typename T, typename = void> constexpr bool kSmartPointer = false;
template <typename T>
constexpr bool
    kSmartPointer<T, Void<typename T::element_type, decltype(Declval<const T&>().get())>> = true;

template <typename T, typename = void> constexpr bool kDuration = false;
template <typename T>
constexpr bool kDuration<T, Void<typename T::rep, decltype(T::period::num),
                                 decltype(T::period::den), decltype(Declval<const T&>().count())>> =
    true;

template <typename T, typename = void> constexpr bool kPath = false;
template <typename T>
constexpr bool kPath<T, Void<typename T::string_type, decltype(Declval<const T&>().native()),
                             decltype(Declval<const T&>().root_name())>> = true;

template <typename T, typename = void> constexpr bool kByte = false;
template <typename T>
constexpr bool kByte<T, Void<decltype(to_integer<int>(Declval<const T&>()))>> = __is_enum(T);

// A user's printer for a type that cannot have an operator<<: QuorunPrint(std::ostream&,
// const T&), found by argument-dependent lookup.
template <typename T, typename = void> constexpr bool kUserPrinter = false;
template <typename T>
constexpr bool
    kUserPrinter<T, Void<decltype(QuorunPrint(Declval<std::ostream&>(), Declval<const T&>()))>> =
        true;

template <typename T>
constexpr bool kShaped = kPath<T> || kSmartPointer<T> || kDuration<T> || kOptional<T> ||
                         kVariant<T> || kPair<T> || kByte<T> || kRange<T>;

} // namespace shape

// The appends of the shape printers, made by the library.
struct QUORUNITTESTING_API ShapeText {
    // "{", ", ", "...", "}" and " (N elements)"; "nullopt".
    static void Open(CheckOutcome& ioOutcome);
    static void Separator(CheckOutcome& ioOutcome);
    static void Close(CheckOutcome& ioOutcome, std::size_t inCount, bool inCut);
    static void KeySeparator(CheckOutcome& ioOutcome);
    static void NoValue(CheckOutcome& ioOutcome);
    static void Duration(CheckOutcome& ioOutcome, long long inCount, long long inNumerator,
                         long long inDenominator);
    static void Duration(CheckOutcome& ioOutcome, double inCount, long long inNumerator,
                         long long inDenominator);
    static void Byte(CheckOutcome& ioOutcome, unsigned inValue);
    // ", first difference at [N]" and ", sizes N and M" of two sequences that differ.
    static void DifferenceAt(CheckOutcome& ioOutcome, std::size_t inIndex);
    static void Sizes(CheckOutcome& ioOutcome, std::size_t inLeft, std::size_t inRight);
};

template <typename T> void PrintElement(CheckOutcome& ioOutcome, const T& inElement, bool inMap) {
    if constexpr (shape::kPair<T>) {
        if (inMap) {
            Print(ioOutcome, inElement.first, true);
            ShapeText::KeySeparator(ioOutcome);
            Print(ioOutcome, inElement.second, true);
            return;
        }
    }
    Print(ioOutcome, inElement, true);
}

// Prints a value of a shape the printers know.
template <typename T> void PrintShaped(CheckOutcome& ioOutcome, const T& inValue) {
    if constexpr (shape::kPath<T>) {
        const auto& text = inValue.native();
        ioOutcome.Quoted(text.data(), text.size());
    } else if constexpr (shape::kSmartPointer<T>) {
        ioOutcome.Pointer(
            const_cast<const void*>(static_cast<const volatile void*>(inValue.get())));
    } else if constexpr (shape::kDuration<T>) {
        using Rep = typename T::rep;
        if constexpr (static_cast<Rep>(0.5) != 0) {
            ShapeText::Duration(ioOutcome, static_cast<double>(inValue.count()), T::period::num,
                                T::period::den);
        } else {
            ShapeText::Duration(ioOutcome, static_cast<long long>(inValue.count()), T::period::num,
                                T::period::den);
        }
    } else if constexpr (shape::kOptional<T>) {
        if (inValue.has_value()) {
            Print(ioOutcome, *inValue, true);
        } else {
            ShapeText::NoValue(ioOutcome);
        }
    } else if constexpr (shape::kVariant<T>) {
        if (inValue.valueless_by_exception()) {
            ioOutcome.CText("valueless");
        } else {
            visit([&ioOutcome](const auto& inHeld) { Print(ioOutcome, inHeld, true); }, inValue);
        }
    } else if constexpr (shape::kPair<T>) {
        ioOutcome.Text("(", 1);
        Print(ioOutcome, inValue.first, true);
        ioOutcome.Text(", ", 2);
        Print(ioOutcome, inValue.second, true);
        ioOutcome.Text(")", 1);
    } else if constexpr (shape::kByte<T>) {
        ShapeText::Byte(ioOutcome, static_cast<unsigned>(to_integer<int>(inValue)));
    } else {
        ShapeText::Open(ioOutcome);
        std::size_t count = 0;
        for (auto element = shape::First(inValue), last = shape::Last(inValue); element != last;
             ++element, ++count) {
            if (count < shape::kShownElements) {
                if (count > 0) {
                    ShapeText::Separator(ioOutcome);
                }
                PrintElement(ioOutcome, *element, shape::kMap<T>);
            }
        }
        ShapeText::Close(ioOutcome, count, count > shape::kShownElements);
    }
}

} // namespace detail
} // namespace quorunittesting
