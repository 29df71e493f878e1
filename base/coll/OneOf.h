// Membership of a value in a short literal list, e.g.
// `IsOneOf(qsjc, {"BRKB", "BRKC"})` or `IsOneOf(nTag, {183, 233})`.
#pragma once

#include <initializer_list>
#include <type_traits>

template <class T, class U>
constexpr bool IsOneOf(const T& value, std::initializer_list<U> list) {
    // Two C texts would compare as addresses.
    static_assert(!(std::is_pointer_v<T> && std::is_pointer_v<U>), "compare texts as strings");
    for (const U& item : list)
        if (value == item) return true;
    return false;
}
