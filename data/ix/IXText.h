// CIXText: a growable byte text in which the form converters build their
// output and read whole values, so that nothing is ever cut at a fixed
// buffer size. The bytes are always followed by a NUL. A failed allocation
// marks the text failed; later appends do nothing, and the caller reports
// the failure once at the end. A text made to hold a secret wipes every
// block it lets go, as it grows and when it is destroyed. No lock: one
// thread at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"

class CIXText {
public:
    CIXText() = default;
    explicit CIXText(bool bSecret) : m_bSecret(bSecret) {}
    ~CIXText() {
        if (m_bSecret && m_p != nullptr) clibSecureZero(m_p, m_nCapacity);
        clibFree(m_p, __FILE__, __LINE__);
    }
    CIXText(const CIXText&) = delete;
    CIXText& operator=(const CIXText&) = delete;

    // The bytes, NUL-terminated ("" while nothing was appended).
    const char* Str() const { return m_p != nullptr ? m_p : ""; }
    char* Data() { return m_p; }
    size_t Length() const { return m_nLength; }
    bool Failed() const { return m_bFailed; }
    // Whether a zero byte lies within the bytes: such a text is cut wherever
    // a form takes it as a C string (JSON and XML texts, MOBIX lines).
    bool HoldsZero() const { return m_nLength > 0 && std::memchr(m_p, '\0', m_nLength) != nullptr; }

    // Room for nLength bytes and the NUL.
    bool Reserve(size_t nLength) {
        if (m_bFailed) return false;
        if (m_p != nullptr && nLength < m_nCapacity) return true;
        return Grow(nLength);
    }
    bool Append(const void* pData, size_t nLength) {
        if (!Reserve(m_nLength + nLength)) return false;
        if (nLength > 0) std::memcpy(m_p + m_nLength, pData, nLength);
        m_nLength += nLength;
        m_p[m_nLength] = '\0';
        return true;
    }
    bool Append(const char* psz) { return Append(psz, psz != nullptr ? std::strlen(psz) : 0); }
    bool Append(char ch) { return Append(&ch, 1); }
    // A decimal number.
    bool AppendNumber(long long nValue) {
        char sz[24];
        int n = std::snprintf(sz, sizeof(sz), "%lld", nValue);
        return Append(sz, static_cast<size_t>(n));
    }
    // Room for nRoom more bytes at the end, to be written directly and then
    // taken into the text with Extend; NULL when no memory could be had.
    char* AppendSpace(size_t nRoom) {
        return Reserve(m_nLength + nRoom) ? m_p + m_nLength : nullptr;
    }
    // Takes n bytes written into the space from AppendSpace.
    void Extend(size_t n) {
        m_nLength += n;
        m_p[m_nLength] = '\0';
    }
    // Cuts the text to nLength bytes (never longer).
    void SetLength(size_t nLength) {
        if (m_p == nullptr || nLength > m_nLength) return;
        m_nLength = nLength;
        m_p[m_nLength] = '\0';
    }
    void Clear() {
        SetLength(0);
        m_bFailed = false;
    }

private:
    bool Grow(size_t nLength) {
        size_t nCapacity = m_nCapacity < kMinCapacity ? kMinCapacity : m_nCapacity;
        while (nCapacity <= nLength) {
            if (nCapacity > kMaxCapacity / 2) {
                nCapacity = nLength + 1;
                break;
            }
            nCapacity *= 2;
        }
        char* pNew = nLength >= kMaxCapacity ? nullptr
                     : m_bSecret
                         ? MoveSecret(nCapacity)
                         : static_cast<char*>(clibRealloc(m_p, nCapacity, __FILE__, __LINE__));
        if (pNew == nullptr) {
            m_bFailed = true;
            return false;
        }
        if (m_p == nullptr) pNew[0] = '\0';
        m_p = pNew;
        m_nCapacity = nCapacity;
        return true;
    }

    // A new block with the bytes, the old one wiped and freed (a realloc
    // would let it go as it was); NULL, the old block kept, on failure.
    char* MoveSecret(size_t nCapacity) {
        char* pNew = static_cast<char*>(clibMalloc(nCapacity, __FILE__, __LINE__));
        if (pNew == nullptr || m_p == nullptr) return pNew;
        std::memcpy(pNew, m_p, m_nLength + 1);
        clibSecureZero(m_p, m_nCapacity);
        clibFree(m_p, __FILE__, __LINE__);
        return pNew;
    }

    static constexpr size_t kMinCapacity = 256;
    static constexpr size_t kMaxCapacity = 0x7FFFFFF0;

    char* m_p = nullptr;  // owned
    size_t m_nLength = 0;
    size_t m_nCapacity = 0;
    bool m_bFailed = false;
    bool m_bSecret = false;
};
