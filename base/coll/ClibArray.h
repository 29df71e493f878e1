// TClibArray: the growable array of the base library, over an element type
// and the type in which single elements are passed in (the element itself
// for integers and pointers, const char* for TClibStr). The block is owned
// and sized by steps: m_nGrowBy elements, or with 0 an automatic step of 4
// below 32 elements and size / 8 (at most 1024) from there.
//
// Storage that elements leave is wiped with zeros before it can be reused or
// freed, grown and trimmed blocks included, so that byte arrays that held
// key material or passwords do not leave them in freed memory. Strings are
// released instead.
//
// Indexes and counts are the caller's to keep within 0..GetSize(); a call
// outside them is reported and does nothing. Appending or copying an array
// onto itself is not supported. No lock of its own: the owner guards it.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"
#include "base/coll/Elements.h"
#include "base/str/ClibStr.h"

template <class TYPE, class ARG_TYPE = typename TClibArgType<TYPE>::type>
class TClibArray {
public:
    explicit TClibArray(int nGrowBy = 0)
        : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(nGrowBy) {}
    ~TClibArray() { SetSize(0, -1); }
    TClibArray(const TClibArray&) = delete;
    TClibArray& operator=(const TClibArray&) = delete;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    int GetUpperBound() const { return m_nSize - 1; }
    int GetCapacity() const { return m_nMaxSize; }
    int GetGrowBy() const { return m_nGrowBy; }
    TYPE* GetData() { return m_pData; }
    const TYPE* GetData() const { return m_pData; }
    TYPE& ElementAt(int nIndex) { return m_pData[nIndex]; }
    const TYPE& GetAt(int nIndex) const { return m_pData[nIndex]; }
    TYPE& operator[](int nIndex) { return m_pData[nIndex]; }
    const TYPE& operator[](int nIndex) const { return m_pData[nIndex]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[nIndex] = newElement; }
    // Appends one element; returns its index.
    int Add(ARG_TYPE newElement) {
        int nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    void RemoveAll() { SetSize(0, -1); }

    // Sets the element count; nGrowBy -1 keeps the step. Size 0 frees the block.
    void SetSize(int nNewSize, int nGrowBy = -1);
    // Shrinks the block to the size (none for size 0).
    void FreeExtra();
    // Appends copies of the other's elements; returns the size before.
    int Append(const TClibArray& src);
    int Append(const TYPE* pData, UINT nCount);
    void Copy(const TClibArray& src);
    void Copy(const TYPE* pData, int nCount);
    // Grows the size to nIndex + 1 when needed, then stores the value.
    void SetAtGrow(int nIndex, ARG_TYPE newElement);
    // nCount copies of the value at nIndex; past the end the gap is zero.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
    // The other's elements, in order, at nStartIndex.
    void InsertAt(int nStartIndex, const TClibArray* pNewArray);
    void RemoveAt(int nIndex, int nCount = 1);
    // Index of the first equal element after nStartAfter (from 0 when
    // negative); -1 when none. Strings compare by text.
    int Find(ARG_TYPE value, int nStartAfter = -1) const;

    // The exchange with an XML profile section belongs with the profile
    // classes and is declared there (data/xml/CollExchange.h).

protected:
    // Zeros that the optimiser may not drop: the slots held secrets.
    static void Wipe(TYPE* p, int nCount) {
        if (nCount > 0) clibSecureZero(static_cast<void*>(p), sizeof(TYPE) * nCount);
    }
    // Elements leave: strings are released, every slot is wiped.
    static void Release(TYPE* p, int nCount) {
        DestructElements<TYPE>(p, nCount);
        Wipe(p, nCount);
    }
    // Frees a whole block after wiping it.
    static void FreeBlock(TYPE* p, int nCapacity) {
        if (p == nullptr) return;
        Wipe(p, nCapacity);
        std::free(p);
    }
    static TYPE* AllocBlock(int nCount) {
        return static_cast<TYPE*>(std::calloc(static_cast<size_t>(nCount), sizeof(TYPE)));
    }
    // Moves the elements into a new block of nCapacity slots (the slot bytes
    // travel as they are: every element type here may be moved bitwise).
    bool Reallocate(int nCapacity, const char* pszCheck);

    TYPE* m_pData;   // owned; NULL before the first allocation and after SetSize(0)
    int m_nSize;     // elements in use
    int m_nMaxSize;  // slots in the block
    int m_nGrowBy;   // 0: automatic step
};

template <class TYPE, class ARG_TYPE>
bool TClibArray<TYPE, ARG_TYPE>::Reallocate(int nCapacity, const char* pszCheck) {
    TYPE* pNewData = nullptr;
    if (nCapacity > 0) {
        pNewData = AllocBlock(nCapacity);
        CLIB_VERIFY_TEXT(pNewData != nullptr, pszCheck);
        if (pNewData == nullptr) return false;
        if (m_nSize > 0) {
            std::memcpy(static_cast<void*>(pNewData), static_cast<const void*>(m_pData),
                        sizeof(TYPE) * m_nSize);
        }
    }
    FreeBlock(m_pData, m_nMaxSize);
    m_pData = pNewData;
    m_nMaxSize = nCapacity;
    return true;
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
    CLIB_VERIFY(nNewSize >= 0);
    if (nNewSize < 0) return;
    if (nGrowBy != -1) m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
        if (m_pData != nullptr) {
            Release(m_pData, m_nSize);
            FreeBlock(m_pData, m_nMaxSize);
        }
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (m_pData == nullptr) {
        int nCapacity = m_nGrowBy > nNewSize ? m_nGrowBy : nNewSize;
        m_pData = AllocBlock(nCapacity);
        CLIB_VERIFY_TEXT(m_pData != nullptr, "m_pData!=NULL");
        if (m_pData == nullptr) return;
        ConstructElements<TYPE>(m_pData, nNewSize);
        m_nSize = nNewSize;
        m_nMaxSize = nCapacity;
        return;
    }
    if (nNewSize > m_nMaxSize) {
        int nStep = m_nGrowBy;
        if (nStep == 0) {
            nStep = m_nSize < 32 ? 4 : m_nSize / 8;
            if (nStep > 1024) nStep = 1024;
        }
        int nCapacity = m_nMaxSize > INT_MAX - nStep ? INT_MAX : m_nMaxSize + nStep;
        if (nCapacity < nNewSize) nCapacity = nNewSize;
        if (!Reallocate(nCapacity, "pNewData!=NULL")) return;
    }
    if (nNewSize > m_nSize) {
        ConstructElements<TYPE>(m_pData + m_nSize, nNewSize - m_nSize);
    } else if (nNewSize < m_nSize) {
        Release(m_pData + nNewSize, m_nSize - nNewSize);
    }
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::FreeExtra() {
    if (m_nMaxSize > m_nSize) Reallocate(m_nSize, "pNewData!=NULL");
}

template <class TYPE, class ARG_TYPE>
int TClibArray<TYPE, ARG_TYPE>::Append(const TClibArray& src) {
    CLIB_VERIFY(&src != this);
    if (&src == this) return m_nSize;
    return Append(src.m_pData, static_cast<UINT>(src.m_nSize));
}

template <class TYPE, class ARG_TYPE>
int TClibArray<TYPE, ARG_TYPE>::Append(const TYPE* pData, UINT nCount) {
    int nOldSize = m_nSize;
    if (nCount == 0 || pData == nullptr) return nOldSize;
    CLIB_VERIFY(nCount <= static_cast<UINT>(INT_MAX - nOldSize));
    if (nCount > static_cast<UINT>(INT_MAX - nOldSize)) return nOldSize;
    SetSize(nOldSize + static_cast<int>(nCount), -1);
    if (m_nSize != nOldSize + static_cast<int>(nCount)) return nOldSize;
    CopyElements<TYPE>(m_pData + nOldSize, pData, static_cast<int>(nCount));
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::Copy(const TClibArray& src) {
    CLIB_VERIFY(&src != this);
    if (&src == this) return;
    Copy(src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::Copy(const TYPE* pData, int nCount) {
    if (nCount < 0) nCount = 0;
    SetSize(nCount, -1);
    if (nCount > 0 && pData != nullptr && m_nSize == nCount) {
        CopyElements<TYPE>(m_pData, pData, nCount);
    }
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement) {
    CLIB_VERIFY(nIndex >= 0 && nIndex < INT_MAX);
    if (nIndex < 0 || nIndex == INT_MAX) return;
    if (nIndex >= m_nSize) {
        SetSize(nIndex + 1, -1);
        if (nIndex >= m_nSize) return;
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount) {
    CLIB_VERIFY(nIndex >= 0 && nCount >= 0);
    if (nIndex < 0 || nCount <= 0 || nIndex > INT_MAX - nCount) return;
    int nOldSize = m_nSize;
    if (nIndex < nOldSize) {
        if (nOldSize > INT_MAX - nCount) return;
        SetSize(nOldSize + nCount, -1);
        if (m_nSize != nOldSize + nCount) return;
        // The fresh tail slots are overwritten by the move: drop them first.
        DestructElements<TYPE>(m_pData + nOldSize, nCount);
        std::memmove(static_cast<void*>(m_pData + nIndex + nCount),
                     static_cast<const void*>(m_pData + nIndex),
                     sizeof(TYPE) * (nOldSize - nIndex));
        ConstructElements<TYPE>(m_pData + nIndex, nCount);
    } else {
        SetSize(nIndex + nCount, -1);
        if (m_nSize != nIndex + nCount) return;
    }
    for (int i = 0; i < nCount; ++i)
        m_pData[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, const TClibArray* pNewArray) {
    CLIB_VERIFY(pNewArray != this);
    if (pNewArray == nullptr || pNewArray == this || pNewArray->m_nSize == 0) return;
    int nOldSize = m_nSize;
    InsertAt(nStartIndex, ElementArg<TYPE>(pNewArray->m_pData[0]), pNewArray->m_nSize);
    if (m_nSize == nOldSize) return;
    for (int i = 0; i < pNewArray->m_nSize; ++i)
        m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void TClibArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount) {
    bool bValid = nIndex >= 0 && nCount >= 0 && nIndex <= m_nSize - nCount;
    CLIB_VERIFY(bValid);
    if (!bValid || nCount == 0) return;
    Release(m_pData + nIndex, nCount);
    int nMove = m_nSize - (nIndex + nCount);
    if (nMove > 0) {
        std::memmove(static_cast<void*>(m_pData + nIndex),
                     static_cast<const void*>(m_pData + nIndex + nCount), sizeof(TYPE) * nMove);
        // The vacated tail still holds the moved bytes: they are no elements.
        Wipe(m_pData + m_nSize - nCount, nCount);
    }
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
int TClibArray<TYPE, ARG_TYPE>::Find(ARG_TYPE value, int nStartAfter) const {
    for (int i = nStartAfter < 0 ? 0 : nStartAfter + 1; i < m_nSize; ++i) {
        if (CompareElementArg<TYPE>(m_pData[i], value)) return i;
    }
    return -1;
}

// The instantiations the library provides (ClibArray.cpp). The second
// unsigned 32-bit element type of the library is DWORD itself here.
extern template class TClibArray<BYTE>;
extern template class TClibArray<WORD>;
extern template class TClibArray<DWORD>;
extern template class TClibArray<void*>;
extern template class TClibArray<TClibStr>;
