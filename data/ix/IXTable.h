// The dictionary's storage: TIXTable, a growable array of plain records in
// one clibMalloc block, and TIXIndex, an open-addressing index from a
// 32-bit key to the first table position holding it. Neither has a lock.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "base/clib/Alloc.h"
#include "base/sys/Types.h"

// Tables grow by this many records beyond the need.
constexpr int kIXTableGrowBy = 128;

template <class T>
class TIXTable {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    TIXTable() = default;
    ~TIXTable() { Free(); }
    TIXTable(const TIXTable&) = delete;
    TIXTable& operator=(const TIXTable&) = delete;

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }

    // Room for at least nCapacity records, keeping the ones held; false (and
    // nothing changed) when no memory could be had.
    bool Reserve(long long nCapacity) {
        if (nCapacity <= m_nCapacity) return true;
        if (nCapacity > kMaxRecords) return false;
        auto* pNew = static_cast<T*>(
            clibMalloc(sizeof(T) * static_cast<size_t>(nCapacity), __FILE__, __LINE__));
        if (pNew == nullptr) return false;
        if (m_nCount > 0) std::memcpy(pNew, m_pData, sizeof(T) * static_cast<size_t>(m_nCount));
        clibFree(m_pData, __FILE__, __LINE__);
        m_pData = pNew;
        m_nCapacity = static_cast<int>(nCapacity);
        return true;
    }
    bool Append(const T& item) {
        if (m_nCount >= m_nCapacity &&
            !Reserve(static_cast<long long>(m_nCount) + 1 + kIXTableGrowBy)) {
            return false;
        }
        m_pData[m_nCount++] = item;
        return true;
    }
    bool AppendArray(const T* pItems, int nCount) {
        if (nCount <= 0) return true;
        if (!Reserve(static_cast<long long>(m_nCount) + nCount + kIXTableGrowBy)) return false;
        std::memcpy(m_pData + m_nCount, pItems, sizeof(T) * static_cast<size_t>(nCount));
        m_nCount += nCount;
        return true;
    }
    // Only within the capacity.
    void SetCount(int nCount) { m_nCount = nCount; }
    void Free() {
        clibFree(m_pData, __FILE__, __LINE__);
        m_pData = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
    }
    void Swap(TIXTable& other) {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_nCapacity, other.m_nCapacity);
    }

private:
    static constexpr long long kMaxRecords = 0x7FFFFFFF / static_cast<long long>(sizeof(T));

    T* m_pData = nullptr;  // owned
    int m_nCount = 0;
    int m_nCapacity = 0;
};

// Key to the first position inserted under it. A failed allocation leaves
// the index unusable (IsUsable false), and the owner falls back to scanning.
class TIXIndex {
public:
    TIXIndex() = default;
    ~TIXIndex() { clibFree(m_pSlots, __FILE__, __LINE__); }
    TIXIndex(const TIXIndex&) = delete;
    TIXIndex& operator=(const TIXIndex&) = delete;

    bool IsUsable() const { return m_bUsable; }
    // Forgets every key and sizes the table for nExpected keys.
    void Reset(int nExpected);
    // Sizes the table for nExpected keys in all, keeping the ones held.
    void Reserve(int nExpected);
    // Records the position unless the key is present already.
    void Insert(DWORD dwKey, int nPosition);
    // The position of the key, -1 when absent.
    int Find(DWORD dwKey) const {
        if (m_nMask == 0) return -1;
        for (DWORD i = Hash(dwKey) & m_nMask;; i = (i + 1) & m_nMask) {
            const Slot& slot = m_pSlots[i];
            if (slot.nPosition < 0) return -1;
            if (slot.dwKey == dwKey) return slot.nPosition;
        }
    }
    void Swap(TIXIndex& other) {
        std::swap(m_pSlots, other.m_pSlots);
        std::swap(m_nMask, other.m_nMask);
        std::swap(m_nShift, other.m_nShift);
        std::swap(m_nUsed, other.m_nUsed);
        std::swap(m_bUsable, other.m_bUsable);
    }

private:
    struct Slot {
        DWORD dwKey;
        int nPosition;  // -1: empty
    };
    // Fibonacci hashing: the product's top bits, as many as the table has.
    DWORD Hash(DWORD dwKey) const { return (dwKey * 0x9E3779B1u) >> m_nShift; }
    bool Resize(DWORD nSlots);

    Slot* m_pSlots = nullptr;  // owned
    DWORD m_nMask = 0;         // slots - 1; 0 while there is no table
    DWORD m_nShift = 32;       // 32 - log2(slots)
    DWORD m_nUsed = 0;
    bool m_bUsable = true;
};
