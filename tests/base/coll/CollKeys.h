// Keys and values of every instantiation of the hash collections, made from small numbers.
#pragma once

#include <cstdint>

#include "base/str/ClibStr.h"

template <class T>
T Make(int n) {
    return static_cast<T>(n);
}
template <>
inline void* Make<void*>(int n) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n) * 16 + 16);
}
template <>
inline TClibStr Make<TClibStr>(int n) {
    return TClibStr(STRINT, n);
}
