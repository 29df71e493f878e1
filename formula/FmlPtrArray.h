// TFmlPtrArray, the engine's array of owned pointers: the array deletes the
// objects its items point to when they are removed or when it is destroyed.
// A plain single-threaded value type; not copyable.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T>
class TFmlPtrArray {
public:
    explicit TFmlPtrArray(int nCapacity = 0) {
        if (nCapacity > 0) {
            m_ppItems = static_cast<T**>(std::calloc(static_cast<size_t>(nCapacity), sizeof(T*)));
            if (m_ppItems != nullptr) m_nCapacity = nCapacity;
        }
    }
    ~TFmlPtrArray() { RemoveAll(); }
    TFmlPtrArray(const TFmlPtrArray&) = delete;
    TFmlPtrArray& operator=(const TFmlPtrArray&) = delete;

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    // The item at n, or null outside the array.
    T* GetAt(int n) const { return n >= 0 && n < m_nCount ? m_ppItems[n] : nullptr; }

    // Takes ownership of p on success; false (p not taken) when the array
    // cannot grow.
    bool Append(T* p) {
        if (!Reserve()) return false;
        m_ppItems[m_nCount++] = p;
        return true;
    }
    // Appends a new object holding the value.
    bool AppendNew(const T& value) {
        T* p = new (std::nothrow) T(value);
        if (p == nullptr) return false;
        if (!Append(p)) {
            delete p;
            return false;
        }
        return true;
    }
    // Inserting at the count appends; an index below 0 or above the count is
    // refused.
    bool InsertAt(int n, T* p) {
        if (n < 0 || n > m_nCount) return false;
        if (!Reserve()) return false;
        std::memmove(m_ppItems + n + 1, m_ppItems + n, (m_nCount - n) * sizeof(T*));
        m_ppItems[n] = p;
        ++m_nCount;
        return true;
    }
    // Replaces item n, destroying the object it held.
    bool SetAt(int n, T* p) {
        if (n < 0 || n >= m_nCount) return false;
        if (m_ppItems[n] != p) delete m_ppItems[n];
        m_ppItems[n] = p;
        return true;
    }
    void RemoveLast() {
        if (m_nCount > 0) delete m_ppItems[--m_nCount];
    }
    // Removes nRemove items from n on (clamped to the array), destroying them.
    void RemoveAt(int n, int nRemove = 1) {
        if (n < 0 || n >= m_nCount || nRemove <= 0) return;
        if (nRemove > m_nCount - n) nRemove = m_nCount - n;
        for (int i = n; i < n + nRemove; ++i)
            delete m_ppItems[i];
        std::memmove(m_ppItems + n, m_ppItems + n + nRemove, (m_nCount - n - nRemove) * sizeof(T*));
        m_nCount -= nRemove;
    }
    // Index of the item p, or -1.
    int Find(const T* p) const {
        for (int i = 0; i < m_nCount; ++i) {
            if (m_ppItems[i] == p) return i;
        }
        return -1;
    }
    // Destroys every item and the item array.
    void RemoveAll() {
        for (int i = 0; i < m_nCount; ++i)
            delete m_ppItems[i];
        std::free(m_ppItems);
        m_ppItems = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
    }

private:
    // Keeps one spare slot: an empty array grows to 11, a full one doubles.
    bool Reserve() {
        if (m_nCount + 1 < m_nCapacity) return true;
        if (m_nCapacity > INT32_MAX / 2) return false;
        int nNew = m_nCapacity == 0 ? 11 : m_nCapacity * 2;
        void* pNew = std::realloc(m_ppItems, static_cast<size_t>(nNew) * sizeof(T*));
        if (pNew == nullptr) return false;
        m_ppItems = static_cast<T**>(pNew);
        m_nCapacity = nNew;
        return true;
    }

    T** m_ppItems = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
};
