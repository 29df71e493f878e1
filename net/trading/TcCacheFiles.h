// CTcCacheFiles: the open cache files of the trading client model, by file
// name, in its cache folder ("TcApi_Cache/" of the work folder). A file is
// handed out opened and locked: OpenCacheStorage returns it with its load
// lock and item lock held, so one thread at a time works on a file's items
// and a second opener of the same file waits until the first closes it.
//
// Host, entry and branch caches stay in the map until CloseAll; a user
// cache goes when its last user closes it.
//
// The map lock guards the map and the user counts only and is never held
// while a file's own locks are taken. Any thread may call every operation.
#pragma once

#include <string>
#include <unordered_map>

#include "base/sys/SysApi.h"
#include "base/sys/Types.h"
#include "net/trading/TcCacheStorage.h"

// The fixed 8-bit value that scrambles the first byte of a user cache's
// account; the names of existing user caches depend on it.
constexpr BYTE kTcUserCacheScramble = 0x5A;

class CTcCacheFiles {
public:
    // An empty folder keeps every cache in memory only (empty at each start).
    explicit CTcCacheFiles(const char* pszCacheFolder);
    virtual ~CTcCacheFiles();
    CTcCacheFiles(const CTcCacheFiles&) = delete;
    CTcCacheFiles& operator=(const CTcCacheFiles&) = delete;

    bool IsPersistent() const { return !m_strFolder.empty(); }
    const char* GetFolder() const { return m_strFolder.c_str(); }

    // The storage of that file name, created and loaded on first use, with
    // both its locks held; NULL only when no memory could be had. A '/' in
    // the name is taken as '_', so a name never leaves the folder.
    CTcCacheStorage* OpenCacheStorage(const char* pszName, bool bUserCache);
    // "HOST-%s(%d)-2.TCS"
    CTcCacheStorage* OpenHostCache(const char* pszHost, int nPort);
    // "%d-ENTRY-%04d-2.TCS"
    CTcCacheStorage* OpenEntryCache(DWORD dwBrokerID, DWORD dwBranchID);
    // "%d-BRANCH-%08d-2.TCS"
    CTcCacheStorage* OpenBranchCache(DWORD dwBrokerID, DWORD dwLoginBranch);
    // "%d-USER-%d-%s-2.TCS" with the scrambled account in URL-safe Base64.
    CTcCacheStorage* OpenUserCache(DWORD dwBrokerID, DWORD dwLoginBranch, const char* pszAccount);
    // Saves the storage and gives its locks back; the last close of a user
    // cache deletes it. NULL is ignored.
    void CloseCacheStorage(CTcCacheStorage* pStorage);
    // Deletes every storage (each was saved at its last close).
    void CloseAll();

    // The file name of a user cache (at most nSize - 1 characters).
    static void UserCacheName(DWORD dwBrokerID, DWORD dwLoginBranch, const char* pszAccount,
                              char* pszName, int nSize);

private:
    std::string m_strFolder;  // with its final '/', or empty
    CRITICAL_SECTION m_csMap;
    std::unordered_map<std::string, CTcCacheStorage*> m_mapFiles;  // guarded by m_csMap; owned
};
