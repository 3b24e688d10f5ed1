#pragma once

// Printers for the values of standard types, found by their shape rather than by name, so that
// no standard header is needed and nothing is declared in namespace std: ranges (begin and
// end), maps (a key_type and a mapped_type), pairs (first and second with their types),
// tuples (a class template whose get<I> gives each of its type arguments), optionals (has_value
// and operator*), the empty optional's marker (see kNoValueMarker), variants (index and visit),
// smart pointers (element_type and get), durations (count and a period), file system paths
// (native and root_name) and std::byte. Included by detail/Testing.h (after its own type
// traits), whose Print calls them.

#include "quorunittesting/Export.h"

#include <cstddef>
#include <iosfwd>

namespace quorunittesting {
namespace detail {

template <typename T> void Print(CheckOutcome& ioOutcome, const T& inValue, bool inQuoted);

// Names that make the calls below templates found by argument-dependent lookup (std::get,
// std::to_integer); never called themselves.
template <typename> void to_integer() = delete;
template <std::size_t> void get() = delete;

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
    kPair<T, Void<typename T::first_type, typename T::second_type,
                  decltype(Declval<const T&>().first), decltype(Declval<const T&>().second)>> =
        true;

template <typename T> struct Bare { using Type = T; };
template <typename T> struct Bare<const T> { using Type = T; };
template <typename T> struct Bare<T&> { using Type = typename Bare<T>::Type; };
template <typename T> struct Bare<T&&> { using Type = typename Bare<T>::Type; };

// Whether get<I>(value) is found and gives (a reference to) Element.
template <typename T, std::size_t I, typename Element, typename = void>
constexpr bool kGetGives = false;
template <typename T, std::size_t I, typename Element>
constexpr bool kGetGives<T, I, Element, Void<decltype(get<I>(Declval<const T&>()))>> =
    kSame<typename Bare<decltype(get<I>(Declval<const T&>()))>::Type, typename Bare<Element>::Type>;

// Whether get<I>, get<I + 1>, ... give the elements in turn; only indices of an element are
// tried, as get beyond the last one need not fail softly.
template <typename T, std::size_t I, typename... Elements> constexpr bool kGetsAll = true;
template <typename T, std::size_t I, typename Element, typename... Rest>
constexpr bool kGetsAll<T, I, Element, Rest...> =
    kGetGives<T, I, Element>&& kGetsAll<T, I + 1, Rest...>;

// A tuple: an instance of a class template of types, at least one, whose get<I> gives its I-th
// type argument (a pair and a variant pass too; they are told apart first).
template <typename T> struct TemplateArguments {
    static constexpr std::size_t kCount = 0;
    static constexpr bool kTupleShaped = false;
};
template <template <typename...> class Template, typename... Elements>
struct TemplateArguments<Template<Elements...>> {
    static constexpr std::size_t kCount = sizeof...(Elements);
    static constexpr bool kTupleShaped =
        kCount > 0 && kGetsAll<Template<Elements...>, 0, Elements...>;
};
template <typename T> constexpr bool kTuple = TemplateArguments<T>::kTupleShaped;

// Never declared by the user's code, so only argument-dependent lookup finds a swap below.
void swap() = delete;

template <typename T, typename = void> constexpr bool kSelfComparable = false;
template <typename T>
constexpr bool kSelfComparable<T, Void<decltype(Declval<const T&>() == Declval<const T&>())>> =
    true;

// The empty optional's marker: an empty class that cannot be made from nothing, copied freely,
// never compared with itself (only with optionals), whose namespace gives it a swap (that of
// the standard library for its own marker).
template <typename T, typename = void> constexpr bool kNoValueMarker = false;
template <typename T>
constexpr bool kNoValueMarker<T, Void<decltype(swap(Declval<T&>(), Declval<T&>()))>> =
    __is_empty(T) && !__is_constructible(T) && __is_trivially_copyable(T) && !kSelfComparable<T>;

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
constexpr bool kShaped =
    kPath<T> || kSmartPointer<T> || kDuration<T> || kOptional<T> || kVariant<T> || kPair<T> ||
    kTuple<T> || kNoValueMarker<T> || kByte<T> || kRange<T>;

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

// ", " and get<I>(inValue), from I on, of a tuple.
template <std::size_t I, typename T>
void PrintTupleFrom(CheckOutcome& ioOutcome, const T& inValue) {
    if constexpr (I < shape::TemplateArguments<T>::kCount) {
        if constexpr (I > 0) {
            ioOutcome.Text(", ", 2);
        }
        Print(ioOutcome, get<I>(inValue), true);
        PrintTupleFrom<I + 1>(ioOutcome, inValue);
    }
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
    } else if constexpr (shape::kTuple<T> && !shape::kRange<T>) {
        ioOutcome.Text("(", 1);
        PrintTupleFrom<0>(ioOutcome, inValue);
        ioOutcome.Text(")", 1);
    } else if constexpr (shape::kNoValueMarker<T>) {
        ShapeText::NoValue(ioOutcome);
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
