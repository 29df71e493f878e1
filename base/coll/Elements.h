// Element traits of the template collections: how an element type is passed
// in, constructed in raw node memory, released, copied, compared and hashed.
// The generic forms serve integers and pointers; the string class
// specialises them (base/str/ClibStr.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/sys/Types.h"

// A node address. All ones marks "before the first element" of a walk; null
// means that no element follows.
struct TClibPositionTag;
typedef TClibPositionTag* TClibPosition;
#define CLIB_BEFORE_START_POSITION (reinterpret_cast<TClibPosition>(~static_cast<uintptr_t>(0)))

// The type in which elements are passed to the collections' operations.
template <class T>
struct TClibArgType {
    typedef T type;
};

// Raw slots: zero for integers and pointers.
template <class T>
inline void ConstructElements(T* pElements, int nCount) {
    if (nCount > 0) std::memset(static_cast<void*>(pElements), 0, sizeof(T) * nCount);
}

template <class T>
inline void DestructElements(T*, int) {}

template <class T>
inline void CopyElements(T* pDest, const T* pSrc, int nCount) {
    for (int i = 0; i < nCount; ++i)
        pDest[i] = pSrc[i];
}

template <class T>
inline void CopyElementsByText(T* pDest, const T* pSrc, int nCount) {
    CopyElements(pDest, pSrc, nCount);
}

template <class T>
inline bool CompareElements(const T* pElement1, const T* pElement2) {
    return *pElement1 == *pElement2;
}

// An element against a value in its argument type.
template <class T>
inline bool CompareElementArg(const T& element, typename TClibArgType<T>::type arg) {
    return element == arg;
}

// An element in its argument type (what GetValue-style calls hand out).
template <class T>
inline typename TClibArgType<T>::type ElementArg(const T& element) {
    return element;
}

// The hash of a key before the modulo of the table size.
template <class KEY>
UINT HashKey(typename TClibArgType<KEY>::type key, int nShift);

template <>
inline UINT HashKey<WORD>(WORD key, int nShift) {
    return static_cast<UINT>(key) >> (nShift & 31);
}

template <>
inline UINT HashKey<DWORD>(DWORD key, int nShift) {
    return key >> (nShift & 31);
}

template <>
inline UINT HashKey<DWORD_PTR>(DWORD_PTR key, int nShift) {
    return static_cast<UINT>(key >> (nShift & 63));
}

// Addresses: the low four bits say little, the shift is not used.
template <>
inline UINT HashKey<void*>(void* key, int) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}
