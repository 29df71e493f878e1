#include "net/trading/TcCacheFiles.h"

#include <cstring>
#include <vector>

#include "base/clib/Base64.h"
#include "base/clib/FolderTree.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"

namespace {

// Account bytes kept for a user cache's name, as the client keeps them.
constexpr int kMaxAccountBytes = 259;
// Base64 of kMaxAccountBytes bytes and its NUL.
constexpr int kAccountTextSize = (kMaxAccountBytes + 2) / 3 * 4 + 1;

}  // namespace

CTcCacheFiles::CTcCacheFiles(const char* pszCacheFolder) {
    InitializeCriticalSection(&m_csMap);
    if (pszCacheFolder != nullptr && pszCacheFolder[0] != '\0') {
        m_strFolder = pszCacheFolder;
        if (m_strFolder.back() != '/') m_strFolder += '/';
        // The caches are the user's alone.
        clibCreatePrivateDirectories(m_strFolder.c_str());
    }
}

CTcCacheFiles::~CTcCacheFiles() {
    CloseAll();
    DeleteCriticalSection(&m_csMap);
}

CTcCacheStorage* CTcCacheFiles::OpenCacheStorage(const char* pszName, bool bUserCache) {
    std::string strName = pszName != nullptr ? pszName : "";
    for (char& c : strName) {
        if (c == '/') c = '_';
    }
    if (strName.size() >= kTcCacheNameSize) strName.resize(kTcCacheNameSize - 1);

    CTcCacheStorage* pStorage = nullptr;
    {
        CAutoLock lock(&m_csMap);
        auto it = m_mapFiles.find(strName);
        if (it != m_mapFiles.end()) {
            pStorage = it->second;
        } else {
            pStorage = new (std::nothrow)
                CTcCacheStorage(m_strFolder.c_str(), strName.c_str(), IsPersistent(), bUserCache);
            if (pStorage != nullptr) m_mapFiles.emplace(strName, pStorage);
        }
        if (pStorage != nullptr) pStorage->AddUser();
    }
    if (pStorage == nullptr) {
        clibVerifyFailed("", 0, "pCacheStorage != NULL");
        return nullptr;
    }
    // The map lock is gone: waiting here for another opener blocks nobody else.
    pStorage->LockLoad();
    pStorage->Load();
    pStorage->Lock(true);
    return pStorage;
}

CTcCacheStorage* CTcCacheFiles::OpenHostCache(const char* pszHost, int nPort) {
    char szName[kTcCacheNameSize];
    clibSafeSprintf(szName, sizeof(szName), "HOST-%s(%d)-2.TCS", pszHost != nullptr ? pszHost : "",
                    nPort);
    return OpenCacheStorage(szName, false);
}

CTcCacheStorage* CTcCacheFiles::OpenEntryCache(DWORD dwBrokerID, DWORD dwBranchID) {
    char szName[kTcCacheNameSize];
    clibSafeSprintf(szName, sizeof(szName), "%d-ENTRY-%04d-2.TCS", static_cast<int>(dwBrokerID),
                    static_cast<int>(dwBranchID));
    return OpenCacheStorage(szName, false);
}

CTcCacheStorage* CTcCacheFiles::OpenBranchCache(DWORD dwBrokerID, DWORD dwLoginBranch) {
    char szName[kTcCacheNameSize];
    clibSafeSprintf(szName, sizeof(szName), "%d-BRANCH-%08d-2.TCS", static_cast<int>(dwBrokerID),
                    static_cast<int>(dwLoginBranch));
    return OpenCacheStorage(szName, false);
}

void CTcCacheFiles::UserCacheName(DWORD dwBrokerID, DWORD dwLoginBranch, const char* pszAccount,
                                  char* pszName, int nSize) {
    BYTE abyAccount[kMaxAccountBytes];
    int nLength = static_cast<int>(
        strnlen(pszAccount != nullptr ? pszAccount : "", static_cast<size_t>(kMaxAccountBytes)));
    if (nLength > 0) std::memcpy(abyAccount, pszAccount, static_cast<size_t>(nLength));
    // The first byte with the constant, the ones between with the last byte,
    // which stays as it is: two accounts never share a name.
    if (nLength > 0) abyAccount[0] ^= kTcUserCacheScramble;
    for (int i = 1; i < nLength - 1; ++i)
        abyAccount[i] ^= abyAccount[nLength - 1];
    char szText[kAccountTextSize] = {};
    if (nLength > 0 && clibBase64Encode(abyAccount, nLength, szText, sizeof(szText)) < 0) {
        szText[0] = '\0';
    }
    // URL-safe alphabet: the standard one's '/' cannot stand in a file name.
    for (char* p = szText; *p != '\0'; ++p) {
        if (*p == '+') *p = '-';
        if (*p == '/') *p = '_';
    }
    clibSafeSprintf(pszName, nSize, "%d-USER-%d-%s-2.TCS", static_cast<int>(dwBrokerID),
                    static_cast<int>(dwLoginBranch), szText);
}

CTcCacheStorage* CTcCacheFiles::OpenUserCache(DWORD dwBrokerID, DWORD dwLoginBranch,
                                              const char* pszAccount) {
    char szName[kTcCacheNameSize];
    UserCacheName(dwBrokerID, dwLoginBranch, pszAccount, szName, sizeof(szName));
    return OpenCacheStorage(szName, true);
}

void CTcCacheFiles::CloseCacheStorage(CTcCacheStorage* pStorage) {
    if (pStorage == nullptr) return;
    pStorage->Save();
    pStorage->UnlockLoad();
    pStorage->Lock(false);
    if (!pStorage->IsUserCache()) return;
    CAutoLock lock(&m_csMap);
    if (pStorage->ReleaseUser() > 0) return;
    m_mapFiles.erase(pStorage->GetName());
    delete pStorage;
}

void CTcCacheFiles::CloseAll() {
    std::vector<CTcCacheStorage*> storages;
    {
        CAutoLock lock(&m_csMap);
        for (auto& entry : m_mapFiles)
            storages.push_back(entry.second);
        m_mapFiles.clear();
    }
    for (CTcCacheStorage* pStorage : storages)
        delete pStorage;
}
