// The upgrade service "UpgradeService": asks the server which packages are
// out of date ("VersionAdm2:QueryUpgradeInfo"), fetches each in 61,440-byte
// blocks over the session's file transfer (command 9911) or over HTTP
// ranges, resuming from "datacache.json" and the partial file, and installs
// it into the home folder (unzipped, copied or kept), reporting progress as
// local notifications. No package is installed before it passed one check:
// a detached signature under the configured key, else an MD5 that came in a
// query answer of a verified, keyed session, else the explicit opt-out.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/HttpDownFile.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

constexpr int kUpgradeTransferCmd = 9911;
constexpr int kUpgradeBlockSize = 61440;
constexpr int kUpgradeRequestSize = 74;
constexpr int kUpgradeAnswerHead = 22;

struct UpgradePkgInfo {
    std::string strName;      // PKGName; the member under "Upgrade"
    std::string strFileName;  // PKGFileName (a URL for URL type 2)
    std::string strUnZipPath;
    std::string strMD5;  // PKGMD5 (the ETag for HTTP packages)
    int nSize = 0;
    int nResume = 0;
    int nUpType = 0;
    uint32_t nSavedLen = 0;
    BYTE savedDigest[16] = {};
    int nUnZip = 1;
    int nURLType = 0;
    int nPkgType = 0;
    int nVersionST = 0;
    // The MD5 came in a query answer of a verified, keyed session.
    bool bAuthenticMD5 = false;
};

// The head of a file-transfer answer.
struct UpgradeAnswerHead {
    uint32_t nTotal = 0;
    BYTE digest[16] = {};
    int nBlock = 0;
};

// A file's length and MD5 as the last transfer answer gave them: what the
// next request of that file echoes.
struct UPGRADE_HASH {
    uint32_t m_dwSize = 0;
    BYTE abDigest[16] = {};
};

// What one package check may rely on.
struct UpgradeCheckInput {
    std::string strFile;      // the downloaded package
    std::string strKeyFile;   // the trusted public-key file, or empty
    std::string strSignFile;  // the detached signature (the file + ".sig")
    std::string strMD5;       // the authenticated MD5, or empty
    bool bAllowUnverified = false;
};

class CUpgradeService : public CDataServiceBase, public CDownNotify {
public:
    CUpgradeService(IMBClient* pClient, IAppCore* pAppCore);
    ~CUpgradeService() override;

    int SetOptV(const char* pszKey, va_list args) override;
    int GetOptV(const char* pszKey, va_list args) override;
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                    int nErrType, const char* pszErrInfo, uint64_t nValue) override;
    void RangeNotify(int nJobId, const char* pszPath, int nStatus, const char* pszETag, int nTotal,
                     const BYTE* pData, int nLength) override;

    static const ServiceClassRecord* GetClassRecord();

    // The 74-byte file-transfer request.
    static std::vector<BYTE> BuildTransferRequest(const std::string& strFileName, int nOffset,
                                                  uint32_t nHashLen, const BYTE* pDigest);
    // A file-transfer answer: false when shorter than its head or than the
    // block it claims.
    static bool ReadTransferAnswer(const BYTE* pBody, int nLength, UpgradeAnswerHead* pHead,
                                   const BYTE** ppBlock);
    // The local name of a package: the last component of the file name or
    // URL; empty when that is not a plain file name.
    static std::string LocalName(const std::string& strFileName);
    // The rows of a query answer: its return number (-1 for an answer that
    // cannot be read), the rows only when it is 0. With pMessage, a refusal
    // also gives the server's message (GBK, at most kQueryMessageMax bytes,
    // never ending inside a character; "" when it sent none).
    static constexpr size_t kQueryMessageMax = 127;
    static int ReadQueryAnswer(const BYTE* pBody, int nLength, std::vector<UpgradePkgInfo>* pRows,
                               std::string* pMessage = nullptr);
    // The folder a package goes to: home + UnZipPath + "/"; empty for an
    // absolute UnZipPath, one with a ".." component or one that leaves home.
    static std::string TargetFolder(const std::string& strHome, const std::string& strUnZipPath);
    // A public-key file: in the folder (or below), a regular file, and it
    // and its folders up to that folder written by nobody but the owner.
    static bool IsTrustedKeyFile(const std::string& strPath, const std::string& strFolder);
    // The one check before a package is installed: 0 verified (or allowed
    // unverified), else the reason: 1 bad signature, 2 MD5 mismatch,
    // 3 nothing to verify with.
    static int CheckPackage(const UpgradeCheckInput& in);
    // The folder "Public"/"UpgradeSignKey" must name a file in; empty (the
    // default) is the program's own folder.
    static void SetKeyFolder(const char* pszFolder);
    static std::string GetKeyFolder();

    // Keeps the "Upgrade" section of the cache at 30 members: finished
    // ".zip" packages go first, then the oldest by "DownCPLTime". True when
    // the section was rewritten.
    static bool TrimUpgradeSection(ILocalCfg* pCache);
    // The query's "%s,%s;" list of known packages (name, "CurMD5"), the
    // device's own member left out. A package finished within the last five
    // hours whose file is gone from strTmpFolder loses its "CurMD5", so the
    // server offers it again.
    static std::string BuildModuleInfo(ILocalCfg* pCache, const char* pszDevice,
                                       const std::string& strTmpFolder, long long nNow);

private:
    void Reset() REQUIRES(m_runLock);
    void SendQuery() REQUIRES(m_runLock);
    void OnQueryAnswer(const BYTE* pBody, int nLength) REQUIRES(m_runLock);
    void Download() REQUIRES(m_runLock);
    void OnBlock(const UpgradeAnswerHead& head, const BYTE* pBlock, bool bHttp) REQUIRES(m_runLock);
    bool NextPackage() REQUIRES(m_runLock);
    void Install() REQUIRES(m_runLock);
    // Old mode: replaces the list by the fetched list's packages that are
    // not installed yet; false (after the error notification) when it names
    // none for this device.
    bool PlanFromList() REQUIRES(m_runLock);
    bool InstallModule(UpgradePkgInfo& pkg) REQUIRES(m_runLock);
    bool CheckResume(UpgradePkgInfo& pkg, const std::string& strHash) REQUIRES(m_runLock);
    bool CheckHash(const UpgradePkgInfo& pkg) REQUIRES(m_runLock);
    bool Verified(const UpgradePkgInfo& pkg) REQUIRES(m_runLock);
    void MakeCurrent(size_t nIndex) REQUIRES(m_runLock);
    void Fail(const char* pszText) REQUIRES(m_runLock);
    void Notify(const char* pszName, const std::string& strBody) REQUIRES(m_runLock);
    std::string PkgList() const REQUIRES(m_runLock);
    std::string LocalPath(const std::string& strFileName) REQUIRES(m_runLock);
    void ReloadEngine() REQUIRES(m_runLock);
    bool SessionSecured() REQUIRES(m_runLock);
    std::string SignKeyName() REQUIRES(m_runLock);
    // The detached signature of the current package, fetched the way the
    // package came; the package is installed (or refused) when it is in.
    void FetchSignature(const UpgradePkgInfo& pkg) REQUIRES(m_runLock);
    void OnSignature(const BYTE* pData, int nLength, int nTotal) REQUIRES(m_runLock);

    int m_nCurUpdateType GUARDED_BY(m_runLock) = 0;
    int m_nAlreadyDownLen GUARDED_BY(m_runLock) = 0;
    size_t m_nIndex GUARDED_BY(m_runLock) = 0;
    FILE* m_pFile GUARDED_BY(m_runLock) = nullptr;
    bool m_bSingle GUARDED_BY(m_runLock) = false;
    std::vector<UpgradePkgInfo> m_list GUARDED_BY(m_runLock);
    std::string m_strCurFile GUARDED_BY(m_runLock);
    std::string m_strModule GUARDED_BY(m_runLock);
    char m_szCurFrameworkVer[16] GUARDED_BY(m_runLock) = "";  // the client version of "Param"
    // The head of the last transfer answer, sent back with the next request.
    UPGRADE_HASH m_Hash GUARDED_BY(m_runLock);
    bool m_bQuery GUARDED_BY(m_runLock) = false;
    bool m_bFrame GUARDED_BY(m_runLock) = false;
    bool m_bNoETag GUARDED_BY(m_runLock) = false;
    // 0 none asked, 1 being fetched, 2 fetched (or found missing).
    int m_nSigState GUARDED_BY(m_runLock) = 0;
    CHttpDownFile* m_pDown GUARDED_BY(m_runLock) = nullptr;
    // Job answers, the downloader's worker and the caller's requests and
    // options reach the run from three threads: guards every field of the
    // run above.
    CRITICAL_SECTION m_runLock;  // recursive
};

}  // namespace qim::mobile
