// Bit sets of an enumeration: TFlags<E> holds the bits of E's enumerators.
// A single enumerator converts to its flag type and enumerators combine with
// |, so `kStyleTitled | kStyleClosable` is a TFlags<EWindowStyle>; a bare
// number does not convert. Numbers kept as data enter through FromBits.
//
// An enumeration becomes a flag type with TK_FLAG_ENUM(E), written in
// namespace tk after it.
#pragma once

#include <type_traits>

namespace tk {

template <class E>
struct TIsFlagEnum : std::false_type {};

template <class E>
class TFlags {
public:
    using Bits = std::underlying_type_t<E>;

    constexpr TFlags() = default;
    constexpr TFlags(E e) : m_n(Bits(e)) {}  // NOLINT: an enumerator is a set of its bits

    // The set of these bits (a number kept as data, as the interface code
    // gives it).
    static constexpr TFlags FromBits(Bits n) {
        TFlags f;
        f.m_n = n;
        return f;
    }
    constexpr Bits ToBits() const { return m_n; }
    // Whether every bit of f is set (an empty f: true).
    constexpr bool Has(TFlags f) const { return (m_n & f.m_n) == f.m_n; }
    // Whether any bit of f is set.
    constexpr bool HasAny(TFlags f) const { return (m_n & f.m_n) != 0; }
    constexpr bool IsEmpty() const { return m_n == 0; }
    constexpr explicit operator bool() const { return m_n != 0; }

    constexpr TFlags operator|(TFlags o) const { return FromBits(Bits(m_n | o.m_n)); }
    constexpr TFlags operator&(TFlags o) const { return FromBits(Bits(m_n & o.m_n)); }
    constexpr TFlags operator^(TFlags o) const { return FromBits(Bits(m_n ^ o.m_n)); }
    constexpr TFlags operator~() const { return FromBits(Bits(~m_n)); }
    constexpr TFlags& operator|=(TFlags o) { return *this = *this | o; }
    constexpr TFlags& operator&=(TFlags o) { return *this = *this & o; }
    constexpr bool operator==(const TFlags&) const = default;

private:
    Bits m_n = 0;
};

template <class E>
requires TIsFlagEnum<E>::value constexpr TFlags<E> operator|(E a, E b) {
    return TFlags<E>(a) | b;
}
template <class E>
requires TIsFlagEnum<E>::value constexpr TFlags<E> operator&(E a, E b) {
    return TFlags<E>(a) & b;
}
template <class E>
requires TIsFlagEnum<E>::value constexpr TFlags<E> operator~(E a) {
    return ~TFlags<E>(a);
}
template <class E>
requires TIsFlagEnum<E>::value constexpr TFlags<E> operator|(E a, TFlags<E> b) {
    return b | a;
}
template <class E>
requires TIsFlagEnum<E>::value constexpr TFlags<E> operator&(E a, TFlags<E> b) {
    return b & a;
}

}  // namespace tk

#define TK_FLAG_ENUM(E) \
    template <>         \
    struct TIsFlagEnum<E> : std::true_type {}
