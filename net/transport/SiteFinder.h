// The fastest-site finder: probes up to 512 candidate sites at once, one
// socket and one thread per site (each connecting through the proxy chain of
// the CDirectIo base and running the derived class's probe), waits until
// enough have answered, and returns the best by the derived metric. It
// writes a timed log of the search and can format a result table. Sites
// still busy when the search ends are closed by a background thread
// (SafeClose).
//
// CSiteFinder is abstract: derived classes supply the wanted number of
// answers, the probe and the metric. CWebSiteFinder supplies the HTTP form
// of the probe and leaves judging its answer to its own derived class.
//
// Calling order: construct, Setup or CopyProxySettings, AddSite for each
// candidate, FindNearSite, optionally FormatResultTable, then SafeClose
// (never a plain delete while probe threads may still run). One search at a
// time: a search while another runs or its probe threads remain gives -1.
//
// Threads: probe threads write only their own find info, under m_csInfos;
// the searching thread reads a find info after joining its thread or under
// that lock.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/str/ClibStr.h"
#include "net/transport/DirectIo.h"
#include "net/transport/SiteRecord.h"

constexpr int kMaxSites = 512;
constexpr int kSiteStatusSize = 260;
constexpr int kMaxConnectSlots = 8;  // process-wide simultaneous connects with the limit flag

class CSiteFinder;

// One completion signal per site (any number of sites), counted.
class CSiteSignals {
public:
    explicit CSiteSignals(int nSites);
    ~CSiteSignals();
    CSiteSignals(const CSiteSignals&) = delete;
    CSiteSignals& operator=(const CSiteSignals&) = delete;
    void Set(int nIndex);
    // The lowest signalled index (its signal taken), or -1 after nTimeoutMs.
    int WaitAny(int nTimeoutMs);

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    std::vector<int> m_counts;  // guarded by m_mutex
    int m_nPending;             // guarded by m_mutex: sum of m_counts
};

struct FIND_INFO {
    CSiteFinder* pFinder;
    int nIndex;
    DWORD_PTR nThreadId;
    DWORD_PTR hThread;                                            // cleared once joined
    SOCKET hSocket;                                               // -1: none
    int64_t tThreadStart, tConnectStart, tConnectEnd, tProbeEnd;  // ms since 1970; 0: not yet
    BYTE bFound;
    char szStatus[kSiteStatusSize];
    DWORD nError;
    BYTE bFrontException, bBackException;   // set by derived probes
    int nBackendDelay, nMaxLoad, nCurLoad;  // filled by derived probes
    int nDelay;                             // ms the probe exchange took
    int nExtra;                             // kept for derived classes (100)
    DWORD nMetric;
    int nResult;  // the thread's result: 1 answered well
};

class CSiteFinder : public CDirectIo {
public:
    explicit CSiteFinder(DWORD_PTR nOwner);
    ~CSiteFinder() override;

    // FALSE when 512 sites are held.
    BOOL AddSite(const char* pszHost, WORD nPort, DWORD nWeight, int nKind);
    void ClearSites() { m_nSiteNum = 0; }
    // The best site's index, or -1; the report holds the log.
    int FindNearSite(TClibStr& strReport);
    void FormatResultTable(char* pszBuffer, int nSize);
    // Destroys the finder now, or once its probe threads have finished.
    void SafeClose();
    void CloseAllSockets(TClibStr& strReport);

    int GetSiteCount() const { return m_nSiteNum; }
    const SITE_RECORD& GetSite(int nIndex) const { return m_aSites[nIndex]; }
    // A copy of a site's find info, taken under the lock.
    FIND_INFO GetFindInfo(int nIndex);
    BOOL IsFinding() const { return m_bAtFinding.load() != 0; }
    BOOL CanSafeClose() const { return m_bCanSafeClose.load() != 0; }

    // Settings, set directly before a search.
    int m_nMinWaitMs;   // 300
    int m_nTimeoutSec;  // 8
    BYTE m_bSleepMore;  // 10 ms between starting two probe threads
    BYTE m_bLimitConnects;

    // Derived classes.
    virtual void Delete() { delete this; }
    virtual int GetWantAckNum() = 0;
    // TRUE when the site answered well; pLocal the local address, pMac the
    // local interface's hardware address.
    virtual BOOL ProbeSite(const clibIPAddr* pLocal, const BYTE* pMac, FIND_INFO* pInfo) = 0;
    // Lower is better; 0xFFFFFFFF: unusable.
    virtual DWORD GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) = 0;
    virtual int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) = 0;
    virtual int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) = 0;
    // Called once the search has stopped waiting, before FindNearSite
    // returns. Probe threads may still run; a derived class whose probes
    // reach objects of its caller cuts them off here.
    virtual void OnSearchEnded() {}

protected:
    // Set a site's status text (cut to 259 characters) or its probe's
    // figures under the lock; probes write their find info through these.
    void SetStatus(FIND_INFO* pInfo, DWORD nError, const char* pszStatus);
    void SetLoads(FIND_INFO* pInfo, int nBackendDelay, int nCurLoad, int nMaxLoad);
    void SetExceptions(FIND_INFO* pInfo, BYTE bFront, BYTE bBack);
    // The status of a probe that finished after its search.
    void SetSearchEnded(FIND_INFO* pInfo);
    int64_t SearchStart() const { return m_tSearchStart; }

private:
    // The steps of a search, in their order. ResetSearch makes the signals,
    // starts the clock and clears the find infos (the wanted count is its
    // result); AbortSearch ends a search the settings already failed.
    int ResetSearch(TClibStr& strReport);
    void AbortSearch(TClibStr& strReport);
    void CreateSockets(TClibStr& strReport);
    void StartProbeThreads(TClibStr& strReport);
    // Until enough probes answered (then at least the minimum wait) or the
    // budget is spent; the count of sites found.
    int WaitForProbes(TClibStr& strReport, int nWant);
    // Joins a signalled probe thread; true when its site answered well.
    bool ReapProbe(TClibStr& strReport, int nIndex);
    // Stops the search: threads still running are left to SafeClose, or the
    // sockets close now.
    void EndSearch(TClibStr& strReport, int nFound, int nWant);
    // The found site of the lowest metric, or -1.
    int ChooseSite();
    static void* ProbeThread(void* pParam);
    int ProbeOneSite(FIND_INFO* pInfo);
    static void* DelayedCloseThread(void* pParam);
    void RunDelayedClose();
    void Log(TClibStr& strReport, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
    int Since() const;  // ms since the search started

    int m_nSiteNum;
    SITE_RECORD m_aSites[kMaxSites];
    FIND_INFO m_aFindInfos[kMaxSites];  // guarded by m_csInfos while probe threads run
    CRITICAL_SECTION m_csInfos;
    int64_t m_tSearchStart;
    std::unique_ptr<CSiteSignals> m_pCompletedEvent;  // made at each search
    std::atomic<BYTE> m_bAtFinding;
    std::atomic<BYTE> m_bCanSafeClose;
};

// The HTTP probe: a request to the path, its answer judged by the derived
// class.
class CWebSiteFinder : public CSiteFinder {
public:
    explicit CWebSiteFinder(DWORD_PTR nOwner);
    // CopyProxySettings and the three texts (defined by the session layer,
    // net/transport/skep/, with CopyProxySettings).
    void Setup(CSkepCliModel* pModel, const char* pszPath, const char* pszMethod,
               const char* pszHostValue);
    void SetRequest(const char* pszPath, const char* pszMethod, const char* pszHostValue);

    BOOL ProbeSite(const clibIPAddr* pLocal, const BYTE* pMac, FIND_INFO* pInfo) override;
    int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) override;
    int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) override;
    virtual BOOL ParseProbeAnswer(const char* pAnswer, int nLength, FIND_INFO* pInfo) = 0;

protected:
    TClibStr m_strPath;
    TClibStr m_strMethod;
    TClibStr m_strHostValue;
};
