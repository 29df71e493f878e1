#include "net/transport/SiteFinder.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <thread>

#include "base/clib/DateTime.h"
#include "base/clib/ProcessFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/HostAddress.h"
#include "net/transport/NetAdapters.h"
#include "net/transport/SockApi.h"
#include "platform/MonotonicClock.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr int kMinWaitMs = 300;
constexpr int kSearchTimeoutSec = 8;
constexpr int kWaitSliceMs = 100;
constexpr int kSleepMoreMs = 10;
constexpr int kSlotPollMs = 10;
constexpr int kDelayedWaitMs = 1000;
constexpr int kProbeBufferSize = 10240;
constexpr int kExtraInitial = 100;
constexpr int kUnset = -1;
constexpr DWORD kUnusable = 0xFFFFFFFF;
constexpr WORD kTextProbeNotSent = 20100;
constexpr WORD kTextProbeNoAnswer = 20101;

// "等待TCPIP.SYS超时", "等待TCPIP.SYS过程查找已经完成", "等待连接过程查找已经完成" in GBK.
const char kTextSlotTimeout[] =
    "\xb5\xc8\xb4\xfd"
    "TCPIP.SYS"
    "\xb3\xac\xca\xb1";
const char kTextSlotFinished[] =
    "\xb5\xc8\xb4\xfd"
    "TCPIP.SYS"
    "\xb9\xfd\xb3\xcc\xb2\xe9\xd5\xd2\xd2\xd1\xbe\xad\xcd\xea\xb3\xc9";
const char kTextConnectFinished[] =
    "\xb5\xc8\xb4\xfd\xc1\xac\xbd\xd3\xb9\xfd\xb3\xcc\xb2\xe9\xd5\xd2\xd2\xd1\xbe\xad\xcd\xea\xb3"
    "\xc9";
const char kTextSslNotSupported[] = "ssl not support";

const char kProbeHeaders[] =
    "Accept-Language: zh-CN,zh;q=0.9\r\n"
    "Cache-Control: no-cache\r\n"
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/68.0.3440.106 Safari/537.36\r\n"
    "Accept: */*\r\n"
    "\r\n";

// The process-wide count of connects in progress under the limit flag.
std::atomic<int> g_nConnectSlots{0};

void TimesPart(char* pszBuffer, int nSize, int64_t tEarlier, int64_t tLater) {
    if (tEarlier == 0) {
        clibSafeCatPrintf(pszBuffer, nSize, "--");
    } else if (tLater == 0) {
        clibSafeCatPrintf(pszBuffer, nSize, "->");
    } else {
        clibSafeCatPrintf(pszBuffer, nSize, "%02d", static_cast<int>((tLater - tEarlier) / 1000));
    }
}

}  // namespace

// Signals.

CSiteSignals::CSiteSignals(int nSites) : m_counts(nSites > 0 ? nSites : 0, 0), m_nPending(0) {
    pthread_mutex_init(&m_mutex, nullptr);
    platform::InitMonotonicCond(&m_cond);
}

CSiteSignals::~CSiteSignals() {
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

void CSiteSignals::Set(int nIndex) {
    pthread_mutex_lock(&m_mutex);
    if (nIndex >= 0 && nIndex < static_cast<int>(m_counts.size())) {
        ++m_counts[nIndex];
        ++m_nPending;
        pthread_cond_broadcast(&m_cond);
    }
    pthread_mutex_unlock(&m_mutex);
}

int CSiteSignals::WaitAny(int nTimeoutMs) {
    int64_t nDeadline = platform::DeadlineAfterMs(nTimeoutMs);
    pthread_mutex_lock(&m_mutex);
    while (m_nPending == 0) {
        if (platform::WaitCondUntil(&m_cond, &m_mutex, nDeadline) != 0) break;
    }
    int nIndex = -1;
    for (size_t i = 0; m_nPending > 0 && i < m_counts.size(); ++i) {
        if (m_counts[i] == 0) continue;
        --m_counts[i];
        --m_nPending;
        nIndex = static_cast<int>(i);
        break;
    }
    pthread_mutex_unlock(&m_mutex);
    return nIndex;
}

// The finder.

CSiteFinder::CSiteFinder(DWORD_PTR nOwner)
    : CDirectIo(nOwner),
      m_nMinWaitMs(kMinWaitMs),
      m_nTimeoutSec(kSearchTimeoutSec),
      m_bSleepMore(0),
      m_bLimitConnects(0),
      m_nSiteNum(0),
      m_aSites{},
      m_aFindInfos{},
      m_tSearchStart(0),
      m_bAtFinding(0),
      m_bCanSafeClose(1) {
    clibInitCriticalSection(FALSE, &m_csInfos);
    for (FIND_INFO& info : m_aFindInfos)
        info.hSocket = INVALID_SOCKET;
}

CSiteFinder::~CSiteFinder() {
    DeleteCriticalSection(&m_csInfos);
}

BOOL CSiteFinder::AddSite(const char* pszHost, WORD nPort, DWORD nWeight, int nKind) {
    if (m_nSiteNum >= kMaxSites) return FALSE;
    SITE_RECORD& site = m_aSites[m_nSiteNum++];
    clibSafeSprintf(site.szHost, sizeof(site.szHost), "%s", pszHost != nullptr ? pszHost : "");
    site.nPort = nPort;
    site.nWeight = nWeight;
    site.nKind = nKind;
    return TRUE;
}

FIND_INFO CSiteFinder::GetFindInfo(int nIndex) {
    CAutoLock lock(&m_csInfos);
    return m_aFindInfos[nIndex];
}

void CSiteFinder::SetStatus(FIND_INFO* pInfo, DWORD nError, const char* pszStatus) {
    CAutoLock lock(&m_csInfos);
    pInfo->nError = nError;
    clibSafeSprintf(pInfo->szStatus, sizeof(pInfo->szStatus), "%s",
                    pszStatus != nullptr ? pszStatus : "");
}

void CSiteFinder::SetLoads(FIND_INFO* pInfo, int nBackendDelay, int nCurLoad, int nMaxLoad) {
    CAutoLock lock(&m_csInfos);
    pInfo->nBackendDelay = nBackendDelay;
    pInfo->nCurLoad = nCurLoad;
    pInfo->nMaxLoad = nMaxLoad;
}

void CSiteFinder::SetExceptions(FIND_INFO* pInfo, BYTE bFront, BYTE bBack) {
    CAutoLock lock(&m_csInfos);
    pInfo->bFrontException = bFront;
    pInfo->bBackException = bBack;
}

void CSiteFinder::SetSearchEnded(FIND_INFO* pInfo) {
    SetStatus(pInfo, PROXYERR_FAILED, kTextConnectFinished);
}

int CSiteFinder::Since() const {
    return static_cast<int>(clibGetTimeMs() - m_tSearchStart);
}

void CSiteFinder::Log(TClibStr& strReport, const char* pszFormat, ...) {
    char szLine[1024];
    va_list args;
    va_start(args, pszFormat);
    clibSafeVSprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    strReport += szLine;
}

int CSiteFinder::FindNearSite(TClibStr& strReport) {
    strReport = "";
    // A search while another runs, or while its probe threads remain, would
    // replace the signals those threads still set.
    if (m_bAtFinding.load() || !m_bCanSafeClose.load()) {
        Log(strReport, "FindNearSite refused: a search is running\r\n");
        return -1;
    }
    Log(strReport, "FindNearSite by core(%s %s)\r\n", __DATE__, __TIME__);
    const int nWantAck = ResetSearch(strReport);
    if (m_strError.GetLength() > 0) {
        AbortSearch(strReport);
        return -1;
    }
    CreateSockets(strReport);
    StartProbeThreads(strReport);
    const int nWant = nWantAck < m_nSiteNum ? nWantAck : m_nSiteNum;
    const int nFound = WaitForProbes(strReport, nWant);
    EndSearch(strReport, nFound, nWant);
    return ChooseSite();
}

int CSiteFinder::ResetSearch(TClibStr& strReport) {
    m_pCompletedEvent = std::make_unique<CSiteSignals>(m_nSiteNum);
    m_tSearchStart = clibGetTimeMs();
    char szPole[64];
    clibTimeMsToFullStr(m_tSearchStart, szPole, sizeof(szPole));
    const int nWantAck = GetWantAckNum();
    Log(strReport, "\tT+%dms  Ready,SiteNum=%d,SleepMore=%d,WantAckNum=%d,Pole=%s\r\n", Since(),
        m_nSiteNum, m_bSleepMore, nWantAck, szPole);
    for (int i = 0; i < m_nSiteNum; ++i) {
        FIND_INFO& info = m_aFindInfos[i];
        info = FIND_INFO{};
        info.pFinder = this;
        info.nIndex = i;
        info.hSocket = INVALID_SOCKET;
        info.nMaxLoad = info.nCurLoad = kUnset;
        info.nDelay = 9999;
        info.nExtra = kExtraInitial;
        info.nMetric = 9999;
    }
    return nWantAck;
}

void CSiteFinder::AbortSearch(TClibStr& strReport) {
    Log(strReport, "\tT+%dms  Abort:%s\r\n", Since(), m_strError.Str());
    for (int i = 0; i < m_nSiteNum; ++i)
        clibSafeSprintf(m_aFindInfos[i].szStatus, kSiteStatusSize, "%s", m_strError.Str());
}

void CSiteFinder::CreateSockets(TClibStr& strReport) {
    for (int i = 0; i < m_nSiteNum; ++i) {
        clibIPAddr addr;
        WORD nPort;
        BOOL bIPv6 = FALSE;
        int nProxy;
        ResolveFirstHop(m_aSites[i].szHost, m_aSites[i].nPort, &addr, &nPort, &bIPv6, &nProxy);
        DWORD nError = 0;
        SOCKET s = SockCreate(bIPv6 ? AF_INET6 : AF_INET, TRUE, 0, &nError);
        if (s != INVALID_SOCKET) {
            int nOne = 1;
            SockSetOpt(s, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nError);
        }
        m_aFindInfos[i].hSocket = s;
    }
    Log(strReport, "\tT+%dms  AllSocketsCreated\r\n", Since());
}

void CSiteFinder::StartProbeThreads(TClibStr& strReport) {
    m_bAtFinding = 1;
    m_bCanSafeClose = 0;
    for (int i = 0; i < m_nSiteNum; ++i) {
        FIND_INFO& info = m_aFindInfos[i];
        DWORD_PTR hThread = 0;
        if (clibCreateThread(&ProbeThread, &info, &hThread) == 0) {
            info.nResult = 0;
            SetStatus(&info, PROXYERR_FAILED, "thread");
            m_pCompletedEvent->Set(i);  // accounted for as finished
        } else {
            CAutoLock lock(&m_csInfos);
            info.hThread = hThread;
            info.nThreadId = hThread;
        }
        if (m_bSleepMore) platform::SleepMs(kSleepMoreMs);
    }
    Log(strReport, "\tT+%dms  AllThreadsCreated\r\n", Since());
}

int CSiteFinder::WaitForProbes(TClibStr& strReport, int nWant) {
    const int64_t t0 = clibGetTimeMs();
    int64_t nBudget = static_cast<int64_t>(m_nTimeoutSec) * 1000;
    if (m_nDeadline != 0 && m_nDeadline - t0 < nBudget) nBudget = m_nDeadline - t0;
    int nFound = 0, nFinished = 0;
    int64_t nLastWaitSecond = -1;
    for (;;) {
        if (nFinished >= m_nSiteNum && nFound < nWant) break;  // nothing more can come
        const int64_t nPassed = clibGetTimeMs() - t0;
        const int64_t nEnd =
            nFound < nWant ? nBudget : (m_nMinWaitMs < nBudget ? m_nMinWaitMs : nBudget);
        if (nPassed >= nEnd) break;
        const int64_t nWait = nEnd - nPassed < kWaitSliceMs ? nEnd - nPassed : kWaitSliceMs;
        const int i = m_pCompletedEvent->WaitAny(static_cast<int>(nWait));
        if (i < 0) {
            const int64_t nSecond = clibGetTimeMs() / 1000;
            if (nSecond != nLastWaitSecond) {
                nLastWaitSecond = nSecond;
                Log(strReport, "\tT+%dms  Waiting for Finished...\r\n", Since());
            }
            continue;
        }
        Log(strReport, "\tT+%dms  Thread[%d] Signed,%d/%d Finished,%dms Passed...\r\n", Since(), i,
            nFound, nWant, static_cast<int>(clibGetTimeMs() - t0));
        if (ReapProbe(strReport, i)) ++nFound;
        ++nFinished;
    }
    return nFound;
}

bool CSiteFinder::ReapProbe(TClibStr& strReport, int nIndex) {
    FIND_INFO& info = m_aFindInfos[nIndex];
    DWORD_PTR hThread = 0;
    {
        CAutoLock lock(&m_csInfos);
        hThread = info.hThread;
        info.hThread = 0;
    }
    if (hThread != 0) clibJoinThread(hThread, nullptr);
    Log(strReport, "\tT+%dms  Thread[%d] Finished(%d)\r\n", Since(), nIndex, info.nResult);
    if (info.nResult != 1) return false;
    info.bFound = 1;
    return true;
}

void CSiteFinder::EndSearch(TClibStr& strReport, int nFound, int nWant) {
    m_bAtFinding = 0;
    OnSearchEnded();
    int nDelayed = 0;
    {
        CAutoLock lock(&m_csInfos);
        for (int i = 0; i < m_nSiteNum; ++i) {
            if (m_aFindInfos[i].hThread == 0) continue;
            m_aFindInfos[i].bFound = 0;
            ++nDelayed;
        }
    }
    if (nDelayed == 0) m_bCanSafeClose = 1;
    Log(strReport, "\tT+%dms  Found=%d,Want=%d,DelayCloseNum=%d,Total=%d!\r\n", Since(), nFound,
        nWant, nDelayed, m_nSiteNum);
    if (m_bCanSafeClose.load()) {
        Log(strReport, "\tT+%dms  CloseAllSockets...\r\n", Since());
        CloseAllSockets(strReport);
        Log(strReport, "\tT+%dms  CloseAllSockets Done!\r\n", Since());
    }
}

int CSiteFinder::ChooseSite() {
    int nBest = -1;
    DWORD nBestMetric = kUnusable;
    for (int i = 0; i < m_nSiteNum; ++i) {
        FIND_INFO& info = m_aFindInfos[i];
        if (!info.bFound || info.nError != 0 || info.bFrontException || info.bBackException ||
            info.nBackendDelay == kUnset || info.nMaxLoad == kUnset || info.nCurLoad == kUnset) {
            continue;
        }
        info.nMetric = GetSiteMetric(&m_aSites[i], &info);
        if (info.nMetric != kUnusable && (nBest < 0 || info.nMetric < nBestMetric)) {
            nBest = i;
            nBestMetric = info.nMetric;
        }
    }
    return nBest;
}

void* CSiteFinder::ProbeThread(void* pParam) {
    FIND_INFO* pInfo = static_cast<FIND_INFO*>(pParam);
    CSiteFinder* pFinder = pInfo->pFinder;
    CLIB_VERIFY_TEXT(pFinder != nullptr, "pSiteFinder");
    if (pFinder == nullptr) return nullptr;
    CSiteSignals* pSignals = pFinder->m_pCompletedEvent.get();
    CLIB_VERIFY_TEXT(pSignals != nullptr, "pSiteFinder->m_pCompletedEvent");
    int nResult = pFinder->ProbeOneSite(pInfo);
    {
        CAutoLock lock(&pFinder->m_csInfos);
        pInfo->nResult = nResult;
    }
    if (pSignals != nullptr) pSignals->Set(pInfo->nIndex);
    return nullptr;
}

int CSiteFinder::ProbeOneSite(FIND_INFO* pInfo) {
    const SITE_RECORD& site = m_aSites[pInfo->nIndex];
    int64_t tStart = clibGetTimeMs();
    {
        CAutoLock lock(&m_csInfos);
        pInfo->tThreadStart = tStart;
    }
    if (m_bLimitConnects) {
        int64_t nSlotStart = platform::MonotonicMs();
        for (;;) {
            if (++g_nConnectSlots <= kMaxConnectSlots) break;
            --g_nConnectSlots;
            if (platform::MonotonicMs() - nSlotStart >
                static_cast<int64_t>(m_nConnectTimeout) * 1000) {
                SetStatus(pInfo, PROXYERR_FAILED, kTextSlotTimeout);
                return 0;
            }
            platform::SleepMs(kSlotPollMs);
        }
        if (!m_bAtFinding.load()) {
            --g_nConnectSlots;
            SetStatus(pInfo, PROXYERR_FAILED, kTextSlotFinished);
            return 0;
        }
    }
    {
        CAutoLock lock(&m_csInfos);
        pInfo->tConnectStart = clibGetTimeMs();
    }
    DWORD nError = 0;
    char szText[kSiteStatusSize] = {};
    SOCKET s = pInfo->hSocket;
    BOOL bConnected =
        ConnectViaProxies(&s, site.szHost, site.nPort, &nError, szText, sizeof(szText));
    if (m_bLimitConnects) --g_nConnectSlots;
    {
        CAutoLock lock(&m_csInfos);
        pInfo->tConnectEnd = clibGetTimeMs();
    }
    if (!bConnected) {
        SetStatus(pInfo, nError, szText);
        return 0;
    }
    if (!m_bAtFinding.load()) {
        SetStatus(pInfo, PROXYERR_FAILED, kTextConnectFinished);
        return 0;
    }
    BYTE abLocal[kSockAddrSize] = {}, abPeer[kSockAddrSize] = {};
    SockGetAddrs(s, reinterpret_cast<struct sockaddr*>(abLocal),
                 reinterpret_cast<struct sockaddr*>(abPeer));
    clibIPAddr local = clibSockAddrToIPAddr(reinterpret_cast<struct sockaddr*>(abLocal));
    BYTE abMac[6] = {};
    GetMacForAddressOrAny(&local, abMac);
    if (site.nKind == kSiteKindSsl) {
        SetStatus(pInfo, 0, kTextSslNotSupported);
        return 0;
    }
    int64_t tProbe = clibGetTimeMs();
    BOOL bOk = ProbeSite(&local, abMac, pInfo);
    int64_t tEnd = clibGetTimeMs();
    {
        CAutoLock lock(&m_csInfos);
        pInfo->tProbeEnd = tEnd;
        if (bOk) pInfo->nDelay = static_cast<int>(tEnd - tProbe);
    }
    return bOk ? 1 : 0;
}

void CSiteFinder::CloseAllSockets(TClibStr& strReport) {
    for (int i = 0; i < m_nSiteNum; ++i) {
        Log(strReport, "\tT+%dms  Socket[%d] Closing...\r\n", Since(), i);
        SOCKET s = INVALID_SOCKET;
        {
            CAutoLock lock(&m_csInfos);
            s = m_aFindInfos[i].hSocket;
            m_aFindInfos[i].hSocket = INVALID_SOCKET;
        }
        if (s != INVALID_SOCKET) SockClose(s);
        Log(strReport, "\tT+%dms  Socket[%d] Closed!\r\n", Since(), i);
    }
    Log(strReport, "\tT+%dms  AllClosed!\r\n", Since());
}

void CSiteFinder::SafeClose() {
    if (m_bCanSafeClose.load()) {
        Delete();
        return;
    }
    std::thread(&CSiteFinder::RunDelayedClose, this).detach();
}

void CSiteFinder::RunDelayedClose() {
    for (;;) {
        int i = m_pCompletedEvent->WaitAny(kDelayedWaitMs);
        if (i >= 0) {
            DWORD_PTR hThread = 0;
            {
                CAutoLock lock(&m_csInfos);
                hThread = m_aFindInfos[i].hThread;
                m_aFindInfos[i].hThread = 0;
                m_aFindInfos[i].bFound = 0;
            }
            if (hThread != 0) clibJoinThread(hThread, nullptr);
        }
        int nLeft = 0;
        {
            CAutoLock lock(&m_csInfos);
            for (int n = 0; n < m_nSiteNum; ++n)
                nLeft += m_aFindInfos[n].hThread != 0;
        }
        if (nLeft == 0) break;
    }
    m_bCanSafeClose = 1;
    TClibStr strDiscarded;
    CloseAllSockets(strDiscarded);
    Delete();
}

void CSiteFinder::FormatResultTable(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize < 1) return;
    pszBuffer[0] = '\0';
    clibSafeCatPrintf(pszBuffer, nSize,
                      "%3s %11s %6s %7s %6s %3s %6s %6s %6s %8s %6s %6s %-40s %s\r\n", "ID",
                      "CR|WT|CO|DT", "DELAY", "IDELAY", "METRIC", "FIN", "ERRNO", "F-EXCP",
                      "B-EXCP", "BE-DELAY", "CUR", "MAX", "STATUS", "HOST");
    for (int i = 0; i < m_nSiteNum; ++i) {
        FIND_INFO info = GetFindInfo(i);
        const SITE_RECORD& site = m_aSites[i];
        char szTimes[32] = {};
        TimesPart(szTimes, sizeof(szTimes), m_tSearchStart, info.tThreadStart);
        clibSafeCatPrintf(szTimes, sizeof(szTimes), "|");
        TimesPart(szTimes, sizeof(szTimes), info.tThreadStart, info.tConnectStart);
        clibSafeCatPrintf(szTimes, sizeof(szTimes), "|");
        TimesPart(szTimes, sizeof(szTimes), info.tConnectStart, info.tConnectEnd);
        clibSafeCatPrintf(szTimes, sizeof(szTimes), "|");
        TimesPart(szTimes, sizeof(szTimes), info.tConnectEnd, info.tProbeEnd);
        char szRow[1024];
        clibSafeSprintf(szRow, sizeof(szRow),
                        "%11s %6d %7d %6d %3s %6d %6s %6s %8d %6d %6d %-40s %s,%d(%d)\r\n", szTimes,
                        info.nDelay, static_cast<int>((site.nWeight >> 8) & 0xFF),
                        static_cast<int>(info.nMetric), info.bFound ? "Y" : "-",
                        static_cast<int>(info.nError), info.bFrontException ? "Y" : "-",
                        info.bBackException ? "Y" : "-", info.nBackendDelay, info.nCurLoad,
                        info.nMaxLoad, info.szStatus, site.szHost, site.nPort, site.nKind);
        size_t nRow = std::strlen(szRow);
        clibSafeCatPrintf(pszBuffer, nSize, "%3d %s%s", i, szRow,
                          nRow > 0 && szRow[nRow - 1] == '\n' ? "" : "\r\n");
    }
    clibSafeCatPrintf(pszBuffer, nSize, "\r\n");
}

// The HTTP probe.

CWebSiteFinder::CWebSiteFinder(DWORD_PTR nOwner) : CSiteFinder(nOwner) {
    SetRequest(nullptr, nullptr, nullptr);
}

void CWebSiteFinder::SetRequest(const char* pszPath, const char* pszMethod,
                                const char* pszHostValue) {
    m_strPath = pszPath != nullptr ? pszPath : "/";
    m_strMethod = pszMethod != nullptr ? pszMethod : "GET";
    m_strHostValue = pszHostValue != nullptr ? pszHostValue : "";
}

BOOL CWebSiteFinder::ProbeSite(const clibIPAddr*, const BYTE*, FIND_INFO* pInfo) {
    const SITE_RECORD& site = GetSite(pInfo->nIndex);
    TClibStr request = m_strMethod + " " + m_strPath + " HTTP/1.1\r\nHost: ";
    if (m_strHostValue.GetLength() > 0) {
        request += m_strHostValue;
    } else {
        TClibStr hostPort(STRPLH, std::strchr(site.szHost, ':') != nullptr ? "[%s]:%d" : "%s:%d",
                          site.szHost, static_cast<int>(site.nPort));
        request += hostPort;
    }
    request += "\r\n";
    request += kProbeHeaders;
    SOCKET s = pInfo->hSocket;
    DWORD nError = 0;
    if (SendToSite(&s, request.Str(), request.GetLength(), &nError) != request.GetLength()) {
        SetStatus(pInfo, nError, MLangGetString(nullptr, kTextProbeNotSent));
        return FALSE;
    }
    std::vector<char> answer(kProbeBufferSize);
    const int nHeld = RecvFromSite(&s, answer.data(), kProbeBufferSize, &nError);
    if (nHeld <= 0) {
        SetStatus(pInfo, nError, MLangGetString(nullptr, kTextProbeNoAnswer));
        return FALSE;
    }
    return ParseProbeAnswer(answer.data(), nHeld, pInfo);
}

int CWebSiteFinder::SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) {
    return SiteSend(ps, pData, nLength, m_nDeadline, pError, m_nRecvTimeout);
}

int CWebSiteFinder::RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) {
    return SiteRecvHttpAnswer(ps, pBuffer, nSize, m_nRecvTimeout, m_nDeadline, pError);
}
