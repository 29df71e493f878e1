#include "formula/FmlString.h"

#include <cstdlib>
#include <cstring>

#include "formula/FormulaText.h"

CFmlString::CFmlString() : m_psz(m_acInline) {
    m_acInline[0] = '\0';
}

CFmlString::CFmlString(const char* psz, int nLen) : CFmlString() {
    Assign(psz, nLen);
}

CFmlString::CFmlString(char ch) : CFmlString() {
    m_acInline[0] = ch;
    m_acInline[1] = '\0';
}

CFmlString::CFmlString(const CFmlString& other) : CFmlString() {
    Assign(other.m_psz);
}

CFmlString& CFmlString::operator=(const CFmlString& other) {
    if (this != &other) Assign(other.m_psz);
    return *this;
}

CFmlString::~CFmlString() {
    FreeHeap();
}

void CFmlString::FreeHeap() {
    if (m_psz != m_acInline) std::free(m_psz);
    m_psz = m_acInline;
}

bool CFmlString::Assign(const char* psz, int nLen) {
    if (psz == nullptr) psz = "";
    size_t n = nLen < 0 ? std::strlen(psz) : FmlFieldLen(psz, static_cast<size_t>(nLen));
    if (n > static_cast<size_t>(kInlineChars)) {
        if (m_psz != m_acInline && std::strlen(m_psz) >= n) {
            std::memmove(m_psz, psz, n);  // the source may lie in this block
        } else {
            auto* pNew = static_cast<char*>(std::malloc(n + 1));
            if (pNew == nullptr) return false;
            std::memcpy(pNew, psz, n);
            FreeHeap();
            m_psz = pNew;
        }
    } else {
        char acTmp[kInlineChars + 1];
        std::memcpy(acTmp, psz, n);
        FreeHeap();
        std::memcpy(m_acInline, acTmp, n);
    }
    m_psz[n] = '\0';
    return true;
}

bool CFmlString::Append(const char* psz, int nLen) {
    if (psz == nullptr) return true;
    size_t nAdd = nLen < 0 ? std::strlen(psz) : FmlFieldLen(psz, static_cast<size_t>(nLen));
    size_t nOld = std::strlen(m_psz);
    size_t nNew = nOld + nAdd;
    if (nNew > static_cast<size_t>(kInlineChars)) {
        auto* pNew = static_cast<char*>(std::malloc(nNew + 1));
        if (pNew == nullptr) return false;
        std::memcpy(pNew, m_psz, nOld);
        std::memcpy(pNew + nOld, psz, nAdd);
        pNew[nNew] = '\0';
        FreeHeap();
        m_psz = pNew;
    } else {
        std::memmove(m_acInline + nOld, psz, nAdd);
        m_acInline[nNew] = '\0';
    }
    return true;
}

int CFmlString::GetLength() const {
    return static_cast<int>(std::strlen(m_psz));
}

char CFmlString::GetAt(int n) const {
    return n >= 0 && n < GetLength() ? m_psz[n] : '\0';
}

int CFmlString::Compare(const char* psz) const {
    return std::strcmp(m_psz, psz != nullptr ? psz : "");
}

int CFmlString::CompareNoCase(const char* psz) const {
    if (psz == nullptr) psz = "";
    const char* a = m_psz;
    for (;; ++a, ++psz) {
        char ca = FmlAsciiUpper(*a);
        char cb = FmlAsciiUpper(*psz);
        if (ca != cb || ca == '\0') {
            return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
        }
    }
}

CFmlString CFmlString::Mid(int nStart, int nLen) const {
    int nTotal = GetLength();
    if (nStart < 0) nStart = 0;
    if (nStart > nTotal) nStart = nTotal;
    int nRest = nTotal - nStart;
    if (nLen < 0 || nLen > nRest) nLen = nRest;
    return CFmlString(m_psz + nStart, nLen);
}

CFmlString CFmlString::Left(int n) const {
    return Mid(0, n < 0 ? 0 : n);
}

CFmlString CFmlString::Right(int n) const {
    int nTotal = GetLength();
    if (n < 0) n = 0;
    if (n > nTotal) n = nTotal;
    return Mid(nTotal - n, n);
}

int CFmlString::Find(char ch, int nStart) const {
    int nTotal = GetLength();
    if (nStart < 0 || nStart > nTotal) return -1;
    const char* p = static_cast<const char*>(std::memchr(m_psz + nStart, ch, nTotal - nStart));
    return p != nullptr ? static_cast<int>(p - m_psz) : -1;
}

int CFmlString::Find(const char* psz, int nStart) const {
    int nTotal = GetLength();
    if (psz == nullptr || nStart < 0 || nStart > nTotal) return -1;
    const char* p = std::strstr(m_psz + nStart, psz);
    return p != nullptr ? static_cast<int>(p - m_psz) : -1;
}

int CFmlString::Replace(const char* pszOld, const char* pszNew) {
    if (pszOld == nullptr || *pszOld == '\0') return 0;
    if (pszNew == nullptr) pszNew = "";
    int nOld = static_cast<int>(std::strlen(pszOld));
    int nNew = static_cast<int>(std::strlen(pszNew));
    int nCount = 0;
    int nPos = Find(pszOld, 0);
    while (nPos >= 0) {
        CFmlString strRebuilt(m_psz, nPos);
        if (!strRebuilt.Append(pszNew) || !strRebuilt.Append(m_psz + nPos + nOld) ||
            !Assign(strRebuilt.m_psz)) {
            break;
        }
        ++nCount;
        nPos = Find(pszOld, nPos + nNew);
    }
    return nCount;
}
