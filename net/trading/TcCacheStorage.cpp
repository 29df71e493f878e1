#include "net/trading/TcCacheStorage.h"

#include <cstdlib>
#include <cstring>

#include "base/clib/SafeFormat.h"
#include "net/transport/HostFiles.h"

namespace {

// Room kept behind the file's image when it is loaded or grown.
constexpr UINT kSpareRoom = 2048;
// A change that leaves less than this before the capacity grows the buffer.
constexpr UINT kGrowMargin = 256;
constexpr UINT kEmptyImageSize = 21;

}  // namespace

CTcCacheStorage::CTcCacheStorage(const char* pszFolder, const char* pszName, bool bPersistent,
                                 bool bUserCache)
    : m_szPath(),
      m_szName(),
      m_bPersistent(bPersistent),
      m_bUserCache(bUserCache),
      m_nUsers(0),
      m_bLoaded(false),
      m_bDirty(false),
      m_pBuffer(nullptr),
      m_nCapacity(0) {
    InitializeCriticalSection(&m_csItems);
    InitializeCriticalSection(&m_csLoad);
    clibSafeSprintf(m_szName, sizeof(m_szName), "%s", pszName != nullptr ? pszName : "");
    clibSafeSprintf(m_szPath, sizeof(m_szPath), "%s%s", pszFolder != nullptr ? pszFolder : "",
                    m_szName);
}

CTcCacheStorage::~CTcCacheStorage() {
    std::free(m_pBuffer);
    DeleteCriticalSection(&m_csLoad);
    DeleteCriticalSection(&m_csItems);
}

void CTcCacheStorage::LockLoad() NO_THREAD_SAFETY_ANALYSIS {
    EnterCriticalSection(&m_csLoad);
}

void CTcCacheStorage::UnlockLoad() NO_THREAD_SAFETY_ANALYSIS {
    LeaveCriticalSection(&m_csLoad);
}

void CTcCacheStorage::Lock(bool bLock) NO_THREAD_SAFETY_ANALYSIS {
    if (bLock) {
        EnterCriticalSection(&m_csItems);
    } else {
        LeaveCriticalSection(&m_csItems);
    }
}

bool CTcCacheStorage::Regrow(UINT nSize, UINT nKeep) {
    BYTE* pNew = static_cast<BYTE*>(std::calloc(nSize, 1));
    if (pNew == nullptr) return false;
    if (nKeep > 0) std::memcpy(pNew, m_pBuffer, nKeep);
    std::free(m_pBuffer);
    m_pBuffer = pNew;
    m_nCapacity = nSize;
    return true;
}

void CTcCacheStorage::Load() {
    if (m_bLoaded) return;
    m_bLoaded = true;
    int nFileSize = 0;
    BYTE* pFile = m_bPersistent ? ReadFileToBuffer(m_szPath, &nFileSize) : nullptr;
    UINT nSize = pFile != nullptr ? static_cast<UINT>(nFileSize) : 0;
    if (!Regrow(nSize + kSpareRoom, 0)) {
        FreeFileBuffer(pFile);
        return;
    }
    if (nSize > 0) std::memcpy(m_pBuffer, pFile, nSize);
    FreeFileBuffer(pFile);
    if (nSize == 0 || !m_Items.Create(m_pBuffer, m_nCapacity, nSize)) {
        m_bDirty = true;
        m_Items.Create(m_pBuffer, m_nCapacity, 0);
    }
}

bool CTcCacheStorage::Save() {
    if (!m_bLoaded || !m_bPersistent || !m_bDirty || m_pBuffer == nullptr) return true;
    return WriteCacheFile(m_szPath, m_pBuffer, static_cast<int>(m_Items.GetUsedSize())) != FALSE;
}

int CTcCacheStorage::GetInt(BYTE tag, int nDefault) const {
    if (GetItemSize(tag) != 4) return nDefault;
    const BYTE* p = GetItemPtr(tag);
    return static_cast<int>(static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
                            static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24);
}

bool CTcCacheStorage::SetItem(BYTE tag, const void* pData, UINT nLength) {
    if (!m_bLoaded || m_pBuffer == nullptr) return false;
    const UINT nUsed = m_Items.GetUsedSize();
    const unsigned long long nNeed = static_cast<unsigned long long>(nUsed) + nLength + kGrowMargin;
    if (nNeed >= m_nCapacity) {
        unsigned long long nSize = static_cast<unsigned long long>(nUsed) + nLength + kSpareRoom;
        if (nSize > 0xFFFFFFFFull) return false;
        // The item may be a copy of one inside the old buffer.
        const BYTE* pBytes = static_cast<const BYTE*>(pData);
        BYTE* pOld = m_pBuffer;
        bool bInside = pBytes != nullptr && pBytes >= pOld && pBytes < pOld + m_nCapacity;
        BYTE* pCopy = nullptr;
        if (bInside) {
            pCopy = static_cast<BYTE*>(std::malloc(nLength > 0 ? nLength : 1));
            if (pCopy == nullptr) return false;
            std::memcpy(pCopy, pBytes, nLength);
            pData = pCopy;
        }
        bool bGrown = Regrow(static_cast<UINT>(nSize), nUsed) &&
                      m_Items.Create(m_pBuffer, m_nCapacity, nUsed);
        bool bSet = bGrown && m_Items.SetItem(tag, pData, nLength);
        std::free(pCopy);
        if (bSet) m_bDirty = true;
        return bSet;
    }
    if (!m_Items.SetItem(tag, pData, nLength)) return false;
    m_bDirty = true;
    return true;
}

bool CTcCacheStorage::SetInt(BYTE tag, int nValue) {
    DWORD dw = static_cast<DWORD>(nValue);
    BYTE aby[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8), static_cast<BYTE>(dw >> 16),
                   static_cast<BYTE>(dw >> 24)};
    return SetItem(tag, aby, sizeof(aby));
}

void CTcCacheStorage::Reset() {
    if (!m_bLoaded || m_pBuffer == nullptr || m_nCapacity < kEmptyImageSize) return;
    m_Items.Create(m_pBuffer, m_nCapacity, 0);
    m_bDirty = true;
}
