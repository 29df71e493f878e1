#include "net/engine/families/TAConnJobs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "base/clib/DateTime.h"
#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TAHostFinder.h"
#include "net/transport/skep/SkepTypes.h"

TA_IMPLEMENT_RTCLASS(CTAJob_Open, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_HeartBeat, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_Close, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_CloseEx, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_Closed, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_Pushing, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_RAW, CTABinaryJob)

namespace {

using tafamily::kTextHostOk;

constexpr char kTextConnecting[] =
    "\xd5\xfd\xd4\xda\xbd\xa8\xc1\xa2\xc1\xac\xbd\xd3";  // 正在建立连接
constexpr char kTextNoCluster[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xc5\xe4\xd6\xc3\xb4\xed\xce\xf3";  // 服务器配置错误
// 网络故障,连接主站失败 / 网络故障,查找最快主站失败
constexpr char kTextConnectFailed[] =
    "\xcd\xf8\xc2\xe7\xb9\xca\xd5\xcf,\xc1\xac\xbd\xd3\xd6\xf7\xd5\xbe\xca\xa7\xb0\xdc";
constexpr char kTextFindFailed[] =
    "\xcd\xf8\xc2\xe7\xb9\xca\xd5\xcf,\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xd6\xf7\xd5\xbe\xca\xa7\xb0"
    "\xdc";
constexpr char kTextNoHost[] =
    "\xc5\xe4\xd6\xc3\xb4\xed\xce\xf3,\xd5\xd2\xb2\xbb\xb5\xbd\xb5\xb1\xc7\xb0\xd6\xf7\xd5\xbe\xc9"
    "\xe8\xd6\xc3";  // 配置错误,找不到当前主站设置
constexpr char kTextNoPeer[] =
    "\xbb\xb7\xbe\xb3\xb9\xca\xd5\xcf,PEER\xd7\xca\xd4\xb4\xb2\xbb\xd7\xe3";  // 环境故障,PEER资源不足

constexpr int kCodeNoCluster = 10008;
constexpr int kCodeNoSite = 10009;
constexpr int kCodeNoHost = 10010;
constexpr int kCodeNoPeer = 10011;
constexpr DWORD kCloseType = 2;
constexpr DWORD kCloseCode = 6;
constexpr int kParallelHosts = 24;  // more go to the finder
constexpr int64_t kFinderDeadlineMs = 15000;
constexpr int kDefaultConnectMs = 5000;
constexpr BYTE kNoPkiType = 5;
constexpr DWORD kLoaderValue = 1;
constexpr WORD kPriorityFlag = 16;

void ClosePeer(CTAPeer*& pPeer, bool bClose) {
    if (pPeer == nullptr) return;
    if (bClose) pPeer->Close(kCloseType, kCloseCode, nullptr, FALSE);
    pPeer->Release(nullptr, 0);
    pPeer = nullptr;
}

}  // namespace

// CTAJob_Open.

CTAJob_Open::CTAJob_Open() {
    m_bNeedConnection = false;
    TALogPrintf(kTALogDebug, "CTAJob_Open()");
}

CTAJob_Open::~CTAJob_Open() {
    TALogPrintf(kTALogInfo, "Loader Info.0x%p,%s", static_cast<void*>(this),
                m_strLoaderInfo.c_str());
    CloseAttempts(nullptr);
    TALogPrintf(kTALogDebug, "~CTAJob_Open()");
}

void CTAJob_Open::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    if (is("UseCustomHost") || is("UseCustomHostEx")) {
        const char* pszName = va_arg(args, const char*);
        const char* pszAddr = va_arg(args, const char*);
        int nPort = va_arg(args, int) & 0xFFFF;
        int nWeight = va_arg(args, int);
        const char* pszIPv6 = nullptr;
        int nUseIPv6 = 0;
        bool bEx = is("UseCustomHostEx");
        if (bEx) {
            pszIPv6 = va_arg(args, const char*);
            nUseIPv6 = va_arg(args, int);
        }
        if (pszName == nullptr || pszAddr == nullptr || nPort == 0 || (bEx && pszIPv6 == nullptr)) {
            return;
        }
        CTAHost* pHost = m_Private.AddHost(static_cast<int>(m_Private.m_hosts.size()) + 1);
        if (pHost == nullptr) return;
        pHost->m_strName = pszName;
        pHost->m_strAddr = pszAddr;
        pHost->m_nPort = static_cast<WORD>(nPort);
        pHost->m_nWeightFactor = nWeight;
        if (bEx) {
            pHost->m_strAddrIPv6 = pszIPv6;
            pHost->m_bUseIPv6 = nUseIPv6 != 0;
        }
    } else if (is("ConnectOnly")) {
        m_bConnectOnly = va_arg(args, int) != 0;
    } else if (is("UseBalance")) {
        m_bUseBalance = va_arg(args, int) != 0;
    } else if (is("ConnectTimeout")) {
        m_nConnectTimeout = va_arg(args, int);
    } else if (is("YYS")) {
        const char* psz = va_arg(args, const char*);
        m_strYYS = psz != nullptr ? psz : "";
    } else if (is("HostID")) {
        int nId = va_arg(args, int);
        CTAClient* pClient = GetTAClient();
        CTACluster* pCluster = pClient != nullptr ? pClient->GetCluster() : nullptr;
        CTAHost* pFrom = pCluster != nullptr ? pCluster->FindHost(nId) : nullptr;
        if (pFrom == nullptr) return;
        CTAHost* pHost = m_Private.AddHost(static_cast<int>(m_Private.m_hosts.size()) + 1);
        if (pHost == nullptr || m_Private.FindHost(nId) != nullptr) {
            if (pHost != nullptr) m_Private.m_hosts.pop_back();
            return;
        }
        *pHost = *pFrom;
    } else if (is("ConnectSlidWindowSize")) {
        m_nSlidWindow = va_arg(args, int);
    } else if (is("UseIPV6")) {
        m_bIPv6Given = true;
        m_bIPv6 = va_arg(args, int) != 0;
    } else if (is("IPV4ToIPV6")) {
        const char* psz = va_arg(args, const char*);
        m_strIPv6Prefix = psz != nullptr ? psz : "";
    } else if (is("BalanceTimeout")) {
        int nSeconds = va_arg(args, int);
        int nLimit = m_pEngine != nullptr ? m_pEngine->m_Balance.nTimeLimit : 8000;
        m_tBalanceStart = static_cast<int64_t>(std::time(nullptr)) + nSeconds - nLimit / 1000 - 1;
    } else {
        CTAOriginJob::_set(pszKey, args);
    }
}

void CTAJob_Open::_get(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "LoaderInfo") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = m_strLoaderInfo.c_str();
        return;
    }
    if (pszKey != nullptr && std::strcmp(pszKey, "UseIPV6") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_bIPv6Given && m_bIPv6 ? 1 : 0;
        return;
    }
    if (pszKey != nullptr && std::strcmp(pszKey, "IPV4ToIPV6") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = m_strIPv6Prefix.c_str();
        return;
    }
    CTAOriginJob::_get(pszKey, args);
}

void CTAJob_Open::OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) {
    if (nCode == kTAMsgBalanceDue) {
        CTAClient* pClient = GetTAClient();
        if (!bFlag && !IsCompleted() && pClient != nullptr &&
            pClient->GetState() != kTAStateConnected) {
            SetHostID(true);
        }
        return;
    }
    CTAOriginJob::OnMessage(bFlag, nCode, nParam1, nParam2);
}

CTACluster* CTAJob_Open::ClusterInUse() {
    if (!m_Private.m_hosts.empty()) return &m_Private;
    CTAClient* pClient = GetTAClient();
    return pClient != nullptr ? pClient->GetCluster() : nullptr;
}

bool CTAJob_Open::UseIPv6(const CTAHost& host) const {
    return m_bIPv6Given ? m_bIPv6 : host.m_bUseIPv6;
}

std::string CTAJob_Open::HostAddress(const CTAHost& host, bool bUseIPv6,
                                     const std::string& prefix) {
    if (!bUseIPv6) return host.m_strAddr.Str();
    if (prefix.empty()) return host.m_strAddrIPv6.Str();
    DWORD nAddr = clibStrToIPv4(host.m_strAddr.Str());
    char szTail[32];
    clibSafeSprintf(szTail, sizeof(szTail), "%02x%02x:%02x%02x", nAddr & 0xFF, (nAddr >> 8) & 0xFF,
                    (nAddr >> 16) & 0xFF, (nAddr >> 24) & 0xFF);
    return prefix + szTail;
}

bool CTAJob_Open::MatchYYS(const CTAHost& host) const {
    return !m_strYYS.empty() && std::strstr(host.m_strYYS.Str(), m_strYYS.c_str()) != nullptr;
}

bool CTAJob_Open::CarrierRejects(const CTAHost& host, const CTACluster& cluster) const {
    return !m_strYYS.empty() && cluster.m_bOnlyMatchYYS && !MatchYYS(host);
}

void CTAJob_Open::Fail(int nCode, const char* pszText) {
    CompleteEx(kTAErrClient, nCode, "%s", pszText);
}

CTAPeer* CTAJob_Open::PreparePeer(CTAClient* pClient) {
    CTAPeer* pPeer = m_pEngine != nullptr ? m_pEngine->NewPeer(pClient) : nullptr;
    if (pPeer == nullptr) Fail(kCodeNoPeer, kTextNoPeer);
    return pPeer;
}

bool CTAJob_Open::StartAttempt(CTAClient* pClient, CTAHost* pHost, int nTimeoutMs) {
    TAConnectAttempt attempt{};
    attempt.nCapacity = 100;
    attempt.nMetric = 100;
    m_attempts.push_back(attempt);
    if (ConnectAttempt(pClient, &m_attempts.back(), pHost, nTimeoutMs)) return true;
    m_attempts.pop_back();
    return false;
}

bool CTAJob_Open::ConnectAttempt(CTAClient* pClient, TAConnectAttempt* pAttempt, CTAHost* pHost,
                                 int nTimeoutMs) {
    CTAPeer* pPeer = PreparePeer(pClient);
    if (pPeer == nullptr) return false;
    pAttempt->pHost = pHost;
    pAttempt->pPeer = pPeer;
    pAttempt->tStart = clibGetTimeMs();
    if (nTimeoutMs > 0) pPeer->SetCreateTimeout(nTimeoutMs);
    std::string addr = HostAddress(*pHost, UseIPv6(*pHost), m_strIPv6Prefix);
    TALogPrintf(kTALogInfo, "Connect Start.0x%p,%s:%s:%u", static_cast<void*>(this),
                pHost->m_strName.Str(), addr.c_str(), static_cast<unsigned>(pHost->m_nPort));
    pPeer->ConnectTo(pHost->m_strName.Str(), addr.c_str(), pHost->m_nPort, 0, this);
    return true;
}

void CTAJob_Open::CloseAttempts(TAConnectAttempt* pKeep) {
    for (TAConnectAttempt& attempt : m_attempts)
        ClosePeer(attempt.pPeer, &attempt != pKeep);
    m_attempts.clear();
    m_pChosen = nullptr;
}

void CTAJob_Open::OnExecute() {
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr || !pClient->ChangeState(kTAStateClosed, kTAStateConnecting)) {
        Fail(kTACodeConnected, kTextConnecting);
        return;
    }
    m_bOwnsConnecting = true;
    if (pClient->IsPeerless()) m_bConnectOnly = true;
    if (GetPeer() != nullptr) {
        pClient->AttachPeer(nullptr, nullptr);
        SetCaller(pClient, nullptr);
    }
    CloseAttempts(nullptr);
    CTACluster* pCluster = ClusterInUse();
    if (pCluster == nullptr) {
        Fail(kCodeNoCluster, kTextNoCluster);
        return;
    }
    if (!m_bUseBalance && pCluster->m_bBalance) m_bUseBalance = true;
    const TABalanceSettings& balance = m_pEngine->m_Balance;
    int nHosts = static_cast<int>(pCluster->m_hosts.size());
    if (!m_bUseBalance) {
        m_nTaskMode = TASK_DIRECT_CONNECT;
    } else {
        m_nTaskMode =
            balance.bUseMT || nHosts > kParallelHosts ? TASK_FIND_NEAR_SITE : TASK_PARALLEL_CONNECT;
    }
    if (m_tBalanceStart == 0) m_tBalanceStart = static_cast<int64_t>(std::time(nullptr));
    m_pEngine->AddOpenJob(this);
    if (m_nTaskMode == TASK_DIRECT_CONNECT && nHosts > 0) {
        CTAHost* pHost = pCluster->FindHost(pCluster->m_nDefHost);
        if (pHost == nullptr) pHost = &pCluster->m_hosts.front();
        StartAttempt(pClient, pHost, m_nConnectTimeout);
        return;
    }
    if (m_nTaskMode == TASK_DIRECT_CONNECT) {
        m_nTaskMode = balance.bUseMT ? TASK_FIND_NEAR_SITE : TASK_PARALLEL_CONNECT;
    }
    if (m_nTaskMode == TASK_FIND_NEAR_SITE && nHosts >= 2) {
        FindNearHost(pClient, pCluster);
        return;
    }
    m_nTaskMode = TASK_PARALLEL_CONNECT;
    int nTimeout = m_nConnectTimeout > 0         ? m_nConnectTimeout
                   : balance.nBalanceTimeout > 0 ? balance.nBalanceTimeout
                   : balance.nCreateTimeout > 0  ? balance.nCreateTimeout
                                                 : kDefaultConnectMs;
    int nStarted = 0;
    for (CTAHost& host : pCluster->m_hosts) {
        if (CarrierRejects(host, *pCluster)) continue;
        if (!pCluster->FilterAccepts(m_pEngine->GetFacade(),
                                     static_cast<qim::verav::IClient*>(pClient), host)) {
            continue;
        }
        if (!StartAttempt(pClient, &host, nTimeout)) return;
        ++nStarted;
    }
    if (nStarted == 0) Fail(kCodeNoHost, kTextNoHost);
}

void CTAJob_Open::FindNearHost(CTAClient* pClient, CTACluster* pCluster) {
    const TABalanceSettings& balance = m_pEngine->m_Balance;
    auto* pFinder = new CTAHostFinder();
    pFinder->Setup(m_pEngine, pClient, pCluster);
    // A limit below one second would end the search before any answer.
    const int nSeconds = std::max(1, balance.nTimeLimit / 1000);
    pFinder->m_nConnectTimeout = nSeconds;
    pFinder->m_nTimeoutSec = nSeconds;
    pFinder->m_nDeadline = clibGetTimeMs() + kFinderDeadlineMs;
    TClibStr report;
    const int nNearest = pFinder->FindNearSite(report);
    TALogPrintf(kTALogDebug, "FindNearSite::%s", report.Str());
    for (int i = 0; i < pFinder->GetSiteCount(); ++i) {
        CTAHost* pHost = pCluster->FindHost(pFinder->GetSiteHostId(i));
        if (pHost == nullptr) continue;
        const FIND_INFO info = pFinder->GetFindInfo(i);
        TALogPrintf(kTALogDebug, "FindNearSite::%d,%u,%s", i, static_cast<unsigned>(info.nError),
                    info.szStatus);
        if (CarrierRejects(*pHost, *pCluster)) continue;
        TAConnectAttempt attempt{};
        attempt.pHost = pHost;
        attempt.tStart = attempt.tConnect = info.tConnectStart;
        attempt.tLoader = attempt.tEnd = info.tProbeEnd;
        attempt.bFinished = true;
        attempt.bSuccess = info.bFound != 0;
        if (!attempt.bSuccess) attempt.nErrType = 1;
        attempt.nErrCode = static_cast<int>(info.nError);
        clibSafeSprintf(attempt.szText, sizeof(attempt.szText), "%s", info.szStatus);
        attempt.nCurrent = static_cast<DWORD>(info.nCurLoad);
        attempt.nCapacity = static_cast<DWORD>(info.nMaxLoad);
        attempt.nMetric = info.nExtra;
        attempt.bException = info.bFrontException != 0 || info.bBackException != 0;
        attempt.nWeight = info.nMetric;
        m_attempts.push_back(attempt);
    }
    const int nNearestHost = pFinder->GetSiteHostId(nNearest);
    pFinder->SafeClose();
    char szText[96];
    const char* pszWhy = nullptr;
    CTAHost* pHost = nullptr;
    if (nNearest < 0) {
        pszWhy = "LZ";
    } else if (nNearest >= static_cast<int>(m_attempts.size())) {
        pszWhy = "FI";
    } else if ((pHost = pCluster->FindHost(nNearestHost)) == nullptr) {
        pszWhy = "HN";
    }
    if (pszWhy != nullptr) {
        clibSafeSprintf(szText, sizeof(szText), "%s(%s)", kTextFindFailed, pszWhy);
        Fail(kCodeNoSite, szText);
        return;
    }
    ConnectAttempt(pClient, &m_attempts[static_cast<size_t>(nNearest)], pHost, m_nConnectTimeout);
}

void CTAJob_Open::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr || pTrans == nullptr) return;
    if (!m_bConnectOnly && pClient->GetState() == kTAStateConnected) {
        if (pClient->HoldPeer(nullptr)) {
            CloseAttempts(nullptr);
            Fail(kTACodeConnected, kTATextConnected);
            return;
        }
    }
    TAConnectAttempt* pAttempt = nullptr;
    for (TAConnectAttempt& attempt : m_attempts) {
        if (attempt.pPeer != nullptr && attempt.pPeer == pSkepPeer) pAttempt = &attempt;
    }
    if (pAttempt == nullptr) return;
    DWORD nValue = pTrans->nUserValue;
    if (nValue != 0 && nValue != kLoaderValue) return;
    int64_t nNow = clibGetTimeMs();
    (nValue == 0 ? pAttempt->tConnect : pAttempt->tLoader) = nNow;
    CTAPeer* pPeer = pAttempt->pPeer;
    if (pTrans->nState != SKEPS_DONE) {
        pAttempt->nErrType = static_cast<int>(pTrans->nErrType);
        pAttempt->nErrCode = static_cast<int>(pTrans->nErrCode);
        clibSafeSprintf(pAttempt->szText, sizeof(pAttempt->szText), kTATextTransport,
                        pAttempt->nErrType, pAttempt->nErrCode);
        pAttempt->bFinished = true;
        pAttempt->tEnd = nNow;
        pAttempt->bSuccess = false;
    } else if (nValue == kLoaderValue) {
        SKEP_MSG* pAnswer = pTrans->m_pAnsMsg;
        char szText[kJobErrInfoSize] = "";
        if (pAnswer != nullptr &&
            !CTABinaryJob::DecodeAndCheck(pTrans, pPeer, pAnswer, &pAttempt->nErrType,
                                          &pAttempt->nErrCode, szText, sizeof(szText))) {
            clibSafeSprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", szText);
            pAttempt->bFinished = true;
            pAttempt->tEnd = nNow;
            pAttempt->bSuccess = false;
        } else {
            TALogPrintf(kTALogInfo, "Loader OK.0x%p,%s:%s:%u", static_cast<void*>(this),
                        pAttempt->pHost->m_strName.Str(), pAttempt->pHost->m_strAddr.Str(),
                        static_cast<unsigned>(pAttempt->pHost->m_nPort));
            pAttempt->bFinished = true;
            pAttempt->tEnd = nNow;
            pAttempt->bSuccess = true;
            pClient->LoaderAnswerParser(pPeer, pAnswer, pAttempt);
        }
    } else {
        TALogPrintf(kTALogInfo, "Connect OK.0x%p,%s:%s:%u", static_cast<void*>(this),
                    pAttempt->pHost->m_strName.Str(), pAttempt->pHost->m_strAddr.Str(),
                    static_cast<unsigned>(pAttempt->pHost->m_nPort));
        if (pClient->HaveBalance()) {
            SKEP_TRANSACTION* pLoad = pClient->LoaderRequestBuilderAS(pPeer, kLoaderValue);
            if (pLoad == nullptr) {
                Fail(kTACodeNoTransaction, kTATextNoTransaction);
                return;
            }
            pPeer->SendRequest(pLoad, this);
            return;
        }
        pAttempt->bFinished = true;
        pAttempt->tEnd = nNow;
        pAttempt->bSuccess = true;
        clibSafeSprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTextHostOk);
        pAttempt->nCurrent = 0;
        pAttempt->nCapacity = 100;
        pAttempt->nMetric = 100;
        pAttempt->bException = false;
    }
    SetHostID(false);
}

DWORD CTAJob_Open::Weigh(DWORD nFactor, int nMetric, int64_t nDelayMs, DWORD nCurrent,
                         DWORD nCapacity) {
    DWORD nA = std::min<DWORD>(nFactor & 0xFF, 100);
    DWORD nB = std::min<DWORD>((nFactor >> 16) & 0xFF, 100);
    DWORD nFloor = (nFactor >> 8) & 0xFF;
    int64_t nTotal = static_cast<int64_t>(nMetric) + nDelayMs;
    if (nFloor != 0) nTotal = std::max<int64_t>(nTotal, nFloor) - nFloor;
    double m = static_cast<double>(nTotal) / 10.0;
    DWORD nLoad = static_cast<DWORD>(static_cast<uint64_t>(nCurrent) * 100 /
                                     (nCapacity == 0 ? 1 : nCapacity));
    double score = nLoad <= 80   ? nLoad + 9 * m
                   : nLoad <= 90 ? 2.0 * nLoad + 8 * m
                                 : 3.0 * nLoad + 7 * m;
    DWORD nScore = static_cast<DWORD>(score);
    return (100 - nB) * ((100 - nA) * nScore / 100) / 100;
}

void CTAJob_Open::SetHostID(bool bForce) {
    if (IsCompleted()) return;
    CTACluster* pCluster = ClusterInUse();
    int64_t nNow = clibGetTimeMs();
    int64_t nLongest = 0;
    for (const TAConnectAttempt& attempt : m_attempts) {
        if (attempt.tEnd >= attempt.tConnect)
            nLongest = std::max(nLongest, attempt.tEnd - attempt.tConnect);
    }
    TAConnectAttempt* pBest = nullptr;
    DWORD nBest = UINT_MAX;
    int nAnswered = 0, nValid = 0;
    for (TAConnectAttempt& attempt : m_attempts) {
        if (!attempt.bFinished || attempt.pPeer == nullptr || attempt.pHost == nullptr ||
            !attempt.bSuccess) {
            continue;
        }
        ++nAnswered;
        if (attempt.bException || attempt.nMetric == -1) continue;
        ++nValid;
        const CTAHost& host = *attempt.pHost;
        DWORD nFactor = static_cast<DWORD>(host.m_nWeightFactor);
        if (MatchYYS(host) && pCluster != nullptr) {
            nFactor += static_cast<DWORD>(pCluster->m_nMatchYYSWeight);
        }
        int64_t nDelay = attempt.tEnd >= attempt.tConnect ? attempt.tEnd - attempt.tConnect
                         : nLongest != 0                  ? nLongest
                                                          : nNow - attempt.tConnect;
        attempt.nWeight =
            Weigh(nFactor, attempt.nMetric, nDelay, attempt.nCurrent, attempt.nCapacity);
        DWORD nOwn = static_cast<DWORD>(host.m_nWeightFactor);
        char szLine[160];
        clibSafeSprintf(szLine, sizeof(szLine), "%u|%u|%u|%u|%u|%u|%u|%u|%u\r\n",
                        static_cast<unsigned>(host.m_nId), nOwn & 0xFF, (nOwn >> 16) & 0xFF,
                        (nOwn >> 8) & 0xFF, static_cast<unsigned>(nDelay), attempt.nCurrent,
                        attempt.nCapacity, static_cast<unsigned>(attempt.nMetric), attempt.nWeight);
        m_strLoaderInfo += szLine;
        if (attempt.nWeight < nBest) {
            nBest = attempt.nWeight;
            pBest = &attempt;
        }
    }
    int nCount = static_cast<int>(m_attempts.size());
    if (!bForce && m_nTaskMode == TASK_PARALLEL_CONNECT && nAnswered < nCount) {
        const TABalanceSettings& balance = m_pEngine->m_Balance;
        int nNeed = balance.nReachLimit != 0 ? std::min(std::max(balance.nReachLimit, 3), nCount)
                                             : std::min(nCount > 5 ? nCount / 2 : 3, nCount);
        bool bDecide = false;
        if (pBest == nullptr) {
            bDecide = static_cast<int64_t>(std::time(nullptr)) - m_tBalanceStart >
                      balance.nTimeLimit / 1000;
        } else if (balance.bJustNet) {
            bDecide = true;
        } else if (balance.nTimeLimit == 0) {
            bDecide = nValid >= nNeed;
        } else {
            bDecide = nValid > nNeed || nNow - GetStartTime() >= balance.nTimeLimit;
        }
        if (!bDecide) return;
    } else if (!bForce && nAnswered < nCount && m_nTaskMode == TASK_DIRECT_CONNECT &&
               pBest == nullptr) {
        // The one attempt has no result yet.
        bool bAllFinished = std::all_of(m_attempts.begin(), m_attempts.end(),
                                        [](const TAConnectAttempt& a) { return a.bFinished; });
        if (!bAllFinished) return;
    }
    m_pChosen = pBest;
    bool bSmall = pCluster == nullptr || pCluster->m_hosts.size() < 2;
    char szText[96];
    if (nCount == 1 && m_pChosen == nullptr) {
        const TAConnectAttempt& only = m_attempts.front();
        if (only.nErrType != 0 && only.nErrCode != 0) {
            CompleteEx(only.nErrType, only.nErrCode, "%s", only.szText);
        } else {
            clibSafeSprintf(szText, sizeof(szText), "%s(NE)",
                            bSmall ? kTextConnectFailed : kTextFindFailed);
            Fail(kCodeNoSite, szText);
        }
        CloseAttempts(nullptr);
        return;
    }
    if (m_pChosen == nullptr || m_pChosen->pPeer == nullptr || m_pChosen->nCapacity == 0) {
        clibSafeSprintf(szText, sizeof(szText), "%s(NIL)",
                        bSmall ? kTextConnectFailed : kTextFindFailed);
        Fail(kCodeNoSite, szText);
        CloseAttempts(nullptr);
        return;
    }
    CTAClient* pClient = GetTAClient();
    CTAHost* pHost = m_pChosen->pHost;
    if (m_bConnectOnly) {
        ClosePeer(m_pChosen->pPeer, true);
        if (pClient != nullptr && pClient->CheckOpenHost(this, pHost->m_nId)) {
            CloseAttempts(nullptr);
            return;
        }
        // Nothing attached: the client is not left connecting.
        if (pClient != nullptr) pClient->ChangeState(kTAStateConnecting, kTAStateClosed);
    } else if (pClient != nullptr) {
        pClient->AttachPeer(m_pChosen->pPeer, nullptr);
        SetCaller(pClient, m_pChosen->pPeer);
        pClient->SetState(kTAStateConnected);
        pClient->SetHostId(pHost->m_nId);
        if (pHost->m_bPkiType != kNoPkiType && pClient->GetIdentity() != nullptr) {
            pClient->GetIdentity()->m_bIdealPKIType = pHost->m_bPkiType;
        }
        TALogPrintf(kTALogInfo, "CTAJob_Open::SetHostID().0x%p,0x%p,%s,%s:%u",
                    static_cast<void*>(this), static_cast<void*>(m_pChosen->pPeer),
                    pHost->m_strName.Str(), pHost->m_strAddr.Str(),
                    static_cast<unsigned>(pHost->m_nPort));
    }
    m_pEngine->RemoveOpenJob(this);
    CompleteOK("%s", "");
    CloseAttempts(m_bConnectOnly ? nullptr : m_pChosen);
}

// CTAJob_HeartBeat.

CTAJob_HeartBeat::CTAJob_HeartBeat() {
    TALogPrintf(kTALogDebug, "CTAJob_HeartBeat(),0x%p", static_cast<void*>(this));
}

CTAJob_HeartBeat::~CTAJob_HeartBeat() {
    // A heartbeat that never reached its answer still ends.
    if (!m_bEnded) {
        if (auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer())) pPeer->EndHeartBeat();
    }
    TALogPrintf(kTALogDebug, "~CTAJob_HeartBeat(),0x%p", static_cast<void*>(this));
}

void CTAJob_HeartBeat::OnExecute() {
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    SKEP_TRANSACTION* pTrans =
        pClient != nullptr && pPeer != nullptr ? pClient->HeartBeatRequestBuilder(pPeer) : nullptr;
    if (pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    int nSpan = m_pEngine != nullptr ? m_pEngine->m_HeartBeat.nTimeSpan : 20;
    pTrans->nTimeout = static_cast<DWORD>(nSpan * 2000 + 2000);
    pTrans->wFlags |= kPriorityFlag;
    pPeer->SendRequest(pTrans, this);
}

void CTAJob_HeartBeat::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    if (pPeer != nullptr && !m_bEnded) {
        pPeer->EndHeartBeat();
        m_bEnded = true;
    }
    if (!CheckTransaction(pTrans, nullptr, nullptr, nullptr, 0)) {
        CompleteTransactionError(pTrans);
        return;
    }
    int nType = 0, nCode = 0;
    char szText[kJobErrInfoSize] = "";
    if (!CTABinaryJob::DecodeAndCheck(pTrans, pPeer, pTrans->m_pAnsMsg, &nType, &nCode, szText,
                                      sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    if (CTAClient* pClient = GetTAClient())
        pClient->HeartBeatAnswerParser(pPeer, pTrans->m_pAnsMsg);
    m_bAnswerDone = true;
}

// CTAJob_Close and CTAJob_CloseEx.

CTAJob_Close::CTAJob_Close() {
    TALogPrintf(kTALogDebug, "CTAJob_Close(),0x%p", static_cast<void*>(this));
}

CTAJob_Close::~CTAJob_Close() {
    TALogPrintf(kTALogDebug, "~CTAJob_Close(),0x%p", static_cast<void*>(this));
}

void CTAJob_Close::OnExecute() {
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pClient == nullptr || pPeer == nullptr) return;
    if (!pClient->IsSessionOpen()) {
        pPeer->Close(kCloseType, kCloseCode, nullptr, FALSE);
        CompleteOK("%s", "");
        return;
    }
    SKEP_TRANSACTION* pTrans = pClient->CloseRequestBuilder(pPeer);
    if (pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    pPeer->SendRequest(pTrans, this);
}

void CTAJob_Close::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    int nType = 0, nCode = 0;
    char szText[kJobErrInfoSize] = "";
    bool bOk = CheckTransaction(pTrans, &nType, &nCode, szText, sizeof(szText)) &&
               CTABinaryJob::DecodeAndCheck(pTrans, pPeer, pTrans->m_pAnsMsg, &nType, &nCode,
                                            szText, sizeof(szText));
    if (bOk) {
        if (CTAClient* pClient = GetTAClient())
            pClient->CloseAnswerParser(pPeer, pTrans->m_pAnsMsg);
    }
    if (pPeer != nullptr) pPeer->Close(kCloseType, kCloseCode, nullptr, FALSE);
    if (bOk) {
        CompleteOK("%s", "");
    } else {
        CompleteEx(nType, nCode, "%s", szText);
    }
}

void CTAJob_Close::OnJobTimeOut() {
    if (CSkepPeer* pPeer = GetPeer()) pPeer->Close(kCloseType, kCloseCode, nullptr, FALSE);
}

CTAJob_CloseEx::CTAJob_CloseEx() {
    TALogPrintf(kTALogDebug, "CTAJob_CloseEx(),0x%p", static_cast<void*>(this));
}

CTAJob_CloseEx::~CTAJob_CloseEx() {
    TALogPrintf(kTALogDebug, "~CTAJob_CloseEx(),0x%p", static_cast<void*>(this));
}

void CTAJob_CloseEx::OnExecute() {
    if (CSkepPeer* pPeer = GetPeer()) pPeer->Close(kCloseType, kCloseCode, nullptr, FALSE);
    CompleteOK("%s", "");
}

// CTAJob_Closed and CTAJob_Pushing.

CTAJob_Closed::CTAJob_Closed() {
    TALogPrintf(kTALogDebug, "CTAJob_Closed(),0x%p", static_cast<void*>(this));
}

CTAJob_Closed::~CTAJob_Closed() {
    TALogPrintf(kTALogDebug, "~CTAJob_Closed(),0x%p", static_cast<void*>(this));
}

void CTAJob_Closed::OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer) {
    if (pTrans != nullptr) {
        CTAOriginJob::OnServerTransaction(pTrans, pAnswer);
    } else {
        CompleteOK("%s", "");
    }
    if (CTAClient* pClient = GetTAClient()) {
        pClient->ResetConnection();
        // The closed peer is let go, so that client and peer, which hold
        // each other, both end.
        const platform::TCountedRef<CSkepPeer> current = pClient->HoldPeer(nullptr);
        if (current && current.Get() == GetPeer()) pClient->DetachPeer();
    }
}

CTAJob_Pushing::CTAJob_Pushing() {
    TALogPrintf(kTALogDebug, "CTAJob_Pushing(),0x%p", static_cast<void*>(this));
}

CTAJob_Pushing::~CTAJob_Pushing() {
    TALogPrintf(kTALogDebug, "~CTAJob_Pushing(),0x%p", static_cast<void*>(this));
}

// CTAJob_RAW.

CTAJob_RAW::CTAJob_RAW() {
    m_bComposite = true;
    m_bNoEncrypt = true;
    m_bCompress = false;
    TALogPrintf(kTALogDebug, "CTAJob_RAW(),0x%p", static_cast<void*>(this));
}

CTAJob_RAW::~CTAJob_RAW() {
    TALogPrintf(kTALogDebug, "~CTAJob_RAW(),0x%p", static_cast<void*>(this));
}

void CTAJob_RAW::_set(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "CmdNo") == 0) {
        m_wCmdNo = static_cast<WORD>(va_arg(args, int));
    } else if (pszKey != nullptr && std::strcmp(pszKey, "FragList") == 0) {
        m_bFragList = va_arg(args, int) != 0;
    } else {
        CTABinaryJob::_set(pszKey, args);
    }
}

void CTAJob_RAW::_get(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "CmdNo") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_wCmdNo;
    } else if (pszKey != nullptr && std::strcmp(pszKey, "FragCount") == 0) {
        if (int* p = va_arg(args, int*))
            *p = m_bFragList ? static_cast<int>(m_fragSizes.size()) : 0;
    } else if (pszKey != nullptr && std::strcmp(pszKey, "FragDataLen") == 0) {
        int* p = va_arg(args, int*);
        if (p != nullptr && m_bFragList && *p >= 0 && *p < static_cast<int>(m_fragSizes.size())) {
            *p = static_cast<int>(m_fragSizes[static_cast<size_t>(*p)]);
        }
    } else if (pszKey != nullptr && std::strcmp(pszKey, "LastCmdNo") == 0) {
        if (short* p = va_arg(args, short*)) *p = static_cast<short>(m_wLastCmd);
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_RAW::OnExecute() {
    TALogPrintf(kTALogInfo, "ProtolNO = %u", static_cast<unsigned>(m_wCmdNo));
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAClient* pClient = GetTAClient();
    if (pPeer == nullptr) return;
    // The header holds the option length in one byte.
    if (static_cast<DWORD>(m_nOption) > kMaxOption) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTATextTooLarge);
        return;
    }
    int nMode = m_bNoEncrypt ? 0
                : pClient != nullptr && pClient->GetIdentity() != nullptr
                    ? pClient->GetIdentity()->m_bEncryptLv
                    : 0;
    const Request request =
        BuildRequest(pPeer, m_wCmdNo, TACipherModeOf(nMode), m_pOption,
                     static_cast<DWORD>(m_nOption), static_cast<DWORD>(m_nBody));
    if (request.eFault == RequestFault::kNoTransaction) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    if (request.pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeOptionTooLarge, "%s", kTATextOptionTooLarge);
        return;
    }
    TALogPrintf(kTALogDebug, "write option len = %u", static_cast<unsigned>(m_nOption));
    if (m_nBody > 0) std::memcpy(request.pBody, m_pBody, static_cast<size_t>(m_nBody));
    SendTransaction(request.pTrans, pPeer, 0);
}

void CTAJob_RAW::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    if (IsCompleted() && m_nErrType != 0) return;
    KeepAnswerAndFreePackets();
}

bool CTAJob_RAW::OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) {
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (m_bFragList && LocateFragment(pPeer, pMsg, &pOption, &nOption, &pBody, &nBody))
        m_fragSizes.push_back(nBody);
    KeepAndShowFragment(pPeer, pMsg, "\tCTAJob_RAW");
    return true;
}
