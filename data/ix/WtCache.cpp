#include "data/ix/WtCache.h"

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"

namespace {

constexpr int kWtCacheGrowBy = 50;

}  // namespace

CWtCache::~CWtCache() {
    for (int i = 0; i < m_nCount; ++i)
        clibFree(m_pEntries[i].pData, __FILE__, __LINE__);
    clibFree(m_pEntries, __FILE__, __LINE__);
}

bool CWtCache::Grow() {
    if (m_nCapacity >= kWtCacheMaxEntries) return false;
    // 50 entries at a time, by half the count once the cache is large.
    int nGrowBy = m_nCount / 2 > kWtCacheGrowBy ? m_nCount / 2 : kWtCacheGrowBy;
    int nNew = m_nCount + nGrowBy;
    if (nNew > kWtCacheMaxEntries) nNew = kWtCacheMaxEntries;
    auto* pNew = static_cast<Entry*>(
        clibMalloc(sizeof(Entry) * static_cast<size_t>(nNew), __FILE__, __LINE__));
    if (pNew == nullptr) return false;
    std::memset(pNew, 0, sizeof(Entry) * static_cast<size_t>(nNew));
    if (m_nCount > 0) std::memcpy(pNew, m_pEntries, sizeof(Entry) * static_cast<size_t>(m_nCount));
    clibFree(m_pEntries, __FILE__, __LINE__);
    m_pEntries = pNew;
    m_nCapacity = nNew;
    return true;
}

int CWtCache::FindIndex(WORD wFieldID) const {
    if (m_Index.IsUsable()) return m_Index.Find(wFieldID);
    for (int i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].wFieldID == wFieldID) return i;
    }
    return -1;
}

int CWtCache::FindOrAdd(WORD wFieldID) {
    int nIndex = FindIndex(wFieldID);
    if (nIndex >= 0) return nIndex;
    if (m_nCount >= m_nCapacity && !Grow()) return -1;
    Entry& entry = m_pEntries[m_nCount];
    entry.wFieldID = wFieldID;
    entry.wLength = 0;
    entry.pData = nullptr;
    m_Index.Insert(wFieldID, m_nCount);
    return m_nCount++;
}

bool CWtCache::SetItem(WORD wFieldID, const void* pData, WORD wLength) {
    if (pData == nullptr) wLength = 0;
    BYTE* pCopy = nullptr;
    if (wLength > 0) {
        pCopy = static_cast<BYTE*>(clibMalloc(wLength, __FILE__, __LINE__));
        if (pCopy == nullptr) return false;
        std::memcpy(pCopy, pData, wLength);
    }
    int nIndex = FindOrAdd(wFieldID);
    if (nIndex < 0) {
        clibFree(pCopy, __FILE__, __LINE__);
        return false;
    }
    Entry& entry = m_pEntries[nIndex];
    clibFree(entry.pData, __FILE__, __LINE__);
    entry.pData = pCopy;
    entry.wLength = wLength;
    return true;
}

bool CWtCache::GetItem(WORD wFieldID, WORD wBufferSize, void* pBuffer, WORD* pwLength) const {
    int nIndex = FindIndex(wFieldID);
    if (nIndex < 0) return false;
    const Entry& entry = m_pEntries[nIndex];
    if (entry.wLength > wBufferSize) return false;
    if (entry.wLength > 0 && pBuffer == nullptr) return false;
    if (pwLength != nullptr) *pwLength = entry.wLength;
    if (entry.wLength > 0) std::memcpy(pBuffer, entry.pData, entry.wLength);
    return true;
}

WORD CWtCache::GetNext(Entry*& pPosition) const {
    if (pPosition == nullptr || m_nCount == 0 || pPosition < m_pEntries ||
        pPosition >= m_pEntries + m_nCount) {
        pPosition = nullptr;
        return 0;
    }
    WORD wFieldID = pPosition->wFieldID;
    ++pPosition;
    if (pPosition == m_pEntries + m_nCount) pPosition = nullptr;
    return wFieldID;
}

bool CWtCookies::Add(WORD wFieldID, const char* pszValue) {
    if (m_dwLength > kWtCookiesSize - 2) return false;
    int nRoom = kWtCookiesSize - static_cast<int>(m_dwLength);
    char* pszEnd = m_szText + m_dwLength;
    // snprintf tells the whole length, so a cut item is recognised.
    int nLen =
        std::snprintf(pszEnd, static_cast<size_t>(nRoom), m_dwLength == 0 ? "%u=%s" : "&%u=%s",
                      static_cast<unsigned>(wFieldID), pszValue ? pszValue : "");
    if (nLen <= 0 || nLen >= nRoom) {
        *pszEnd = '\0';  // drop a cut item
        return false;
    }
    m_dwLength += static_cast<DWORD>(nLen);
    return true;
}
