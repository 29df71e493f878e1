#include "net/engine/families/TAHostFinder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/ThreadSafety.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAHostQuery.h"
#include "net/engine/base/TALog.h"

namespace {

constexpr int kZlibKind = 3;
constexpr int kMacBytes = 6;
constexpr DWORD kPercent = 100;

constexpr char kTextProtocol[] = "\xd0\xad\xd2\xe9\xb2\xbb\xd6\xa7\xb3\xd6";  // 协议不支持
constexpr char kTextUnpack[] = "\xbd\xe2\xb0\xfc\xca\xa7\xb0\xdc";            // 解包失败
constexpr char kTextSendFailed[] =  // 查找最快主站发送失败,%d
    "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xd6\xf7\xd5\xbe\xb7\xa2\xcb\xcd\xca\xa7\xb0\xdc,%d";
constexpr char kTextRecvFailed[] =  // 查找最快主站接收失败,%d
    "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xd6\xf7\xd5\xbe\xbd\xd3\xca\xd5\xca\xa7\xb0\xdc,%d";

DWORD Fail(TAFinderResult* pResult, DWORD nError, const char* pszText) {
    pResult->nError = nError;
    clibSafeSprintf(pResult->szStatus, sizeof(pResult->szStatus), "%s", pszText);
    return nError;
}

}  // namespace

CTAHostFinder::CTAHostFinder() : CSiteFinder(0) {}

CTAHostFinder::~CTAHostFinder() = default;

void CTAHostFinder::Setup(CTAEngineBase* pEngine, CTAClient* pClient, CTACluster* pCluster) {
    m_pEngine = pEngine;
    {
        CMutexLock lock(m_clientLock);
        m_pClient = pClient;
    }
    if (pEngine != nullptr) CopyProxySettings(pEngine);
    if (pClient == nullptr) return;
    m_nFamily = static_cast<int>(pClient->GetFamily());
    m_nKind = pClient->GetKind();
    if (pCluster == nullptr) pCluster = pClient->GetCluster();
    if (pCluster == nullptr) return;
    void* pContext = pEngine != nullptr ? pEngine->GetFacade() : nullptr;
    for (const CTAHost& host : pCluster->m_hosts) {
        if (!pCluster->FilterAccepts(pContext, static_cast<qim::verav::IClient*>(pClient), host))
            continue;
        if (!AddSite(host.m_strAddr.Str(), host.m_nPort, static_cast<DWORD>(host.m_nWeightFactor),
                     pCluster->TunnelModeOf(host))) {
            break;
        }
        m_hostIds.push_back(host.m_nId);
    }
}

int CTAHostFinder::GetSiteHostId(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_hostIds.size())) return -1;
    return m_hostIds[static_cast<size_t>(nIndex)];
}

int CTAHostFinder::GetWantCount(int nSites) {
    int nWant = nSites < 3     ? 2
                : nSites < 8   ? 2 * nSites / 3
                : nSites < 18  ? nSites / 2
                : nSites <= 56 ? nSites / 3
                               : 18;
    return std::min(nSites, nWant);
}

DWORD CTAHostFinder::CalcWeight(DWORD nFactor, int nBackendDelay, int nDelay, DWORD nCur,
                                DWORD nMax) {
    const DWORD nA = std::min<DWORD>(nFactor & 0xFF, kPercent);
    const DWORD nB = std::min<DWORD>((nFactor >> 16) & 0xFF, kPercent);
    const int64_t nFloor = (nFactor >> 8) & 0xFF;
    int64_t nTotal = static_cast<int64_t>(nBackendDelay) + nDelay;
    if (nFloor != 0) nTotal = std::max(nTotal, nFloor) - nFloor;
    const double m = static_cast<double>(nTotal) / 10.0;
    const DWORD nLoad =
        static_cast<DWORD>(static_cast<uint64_t>(nCur) * kPercent / (nMax == 0 ? 1 : nMax));
    // The middle band looks at the delay here, not at the load.
    const double score = nLoad >= 91   ? 3.0 * nLoad + 7 * m
                         : nTotal < 81 ? nLoad + 9 * m
                                       : 2.0 * nLoad + 8 * m;
    const DWORD nScore = static_cast<DWORD>(score);
    return (kPercent - nB) * ((kPercent - nA) * nScore / kPercent) / kPercent;
}

DWORD CTAHostFinder::ReadProbeAnswer(CTAClient* pClient, int nFamily, BYTE* pBuffer, DWORD nLength,
                                     DWORD nCapacity, TAFinderResult* pResult) {
    TAAnswerInfo info{};
    if (!CTAFamily::ParseProbeAnswer(nFamily, pBuffer, nLength, &info) || info.nCipher != 0 ||
        (info.nCompress != 0 && info.nCompress != kZlibKind)) {
        return Fail(pResult, kTAFinderErrUnpack, kTextUnpack);
    }
    // Every length is checked against the buffer before anything is
    // inflated into it.
    const uint64_t nStart = static_cast<uint64_t>(info.nHeaderLength) + info.nOptionLength;
    if (nStart + info.nPackedLength > nLength || nStart + info.nRawLength > nCapacity) {
        return Fail(pResult, kTAFinderErrUnpack, kTextUnpack);
    }
    BYTE* pBody = pBuffer + nStart;
    DWORD nBody = info.nPackedLength;
    if (info.nCompress == kZlibKind) {
        std::vector<BYTE> raw(std::max<DWORD>(info.nRawLength, 1));
        uLongf nRaw = info.nRawLength;
        if (uncompress(raw.data(), &nRaw, pBody, info.nPackedLength) == Z_OK) {
            std::memcpy(pBody, raw.data(), nRaw);
            nBody = static_cast<DWORD>(nRaw);
        }
    }
    if (pClient == nullptr || !pClient->FinderAnswerParser(pBody, nBody, pResult))
        return Fail(pResult, kTAFinderErrProtocol, kTextProtocol);
    return 0;
}

BOOL CTAHostFinder::ProbeSite(const clibIPAddr* pLocal, const BYTE* pMac, FIND_INFO* pInfo) {
    char szLocal[64] = "";
    if (pLocal != nullptr) clibIPAddrToStr(*pLocal, szLocal, sizeof(szLocal));
    TALogPrintf(kTALogDebug, "DoDetectSiteFactor::%d,%s", pInfo->nIndex, szLocal);
    std::vector<BYTE> buffer(kTAProbeBufferSize);
    BYTE* p = buffer.data();
    uint64_t nMac = 0;
    for (int i = 0; pMac != nullptr && i < kMacBytes; ++i)
        nMac |= static_cast<uint64_t>(pMac[i]) << (8 * i);
    DWORD nHeader = 0, nOption = 0, nBody = 0;
    WORD wCommand = 0;
    {
        CMutexLock lock(m_clientLock);
        if (m_pClient == nullptr && !IsFinding()) {
            SetSearchEnded(pInfo);
            return FALSE;
        }
        if (m_pClient == nullptr ||
            !CTAFamily::BuildProbeRequest(m_nFamily, p, kTAProbeBufferSize, m_nKind, &nHeader,
                                          &nOption) ||
            !m_pClient->FinderRequestBuilder(
                pLocal != nullptr ? pLocal->b : nullptr, nMac, p + nHeader + nOption,
                kTAProbeBufferSize - nHeader - nOption, &wCommand, &nBody) ||
            !CTAFamily::SetProbeRequest(m_nFamily, p, kTAProbeBufferSize, wCommand, nBody)) {
            SetStatus(pInfo, kTAFinderErrProtocol, kTextProtocol);
            return FALSE;
        }
    }
    SOCKET s = pInfo->hSocket;
    DWORD nError = 0;
    char szText[kSiteStatusSize];
    const int nRequest = static_cast<int>(nHeader + nOption + nBody);
    if (SendToSite(&s, p, nRequest, &nError) != nRequest) {
        clibSafeSprintf(szText, sizeof(szText), kTextSendFailed, static_cast<int>(nError));
        SetStatus(pInfo, nError, szText);
        return FALSE;
    }
    const int nHeld = RecvFromSite(&s, p, static_cast<int>(kTAProbeBufferSize), &nError);
    if (nHeld <= 0) {
        clibSafeSprintf(szText, sizeof(szText), kTextRecvFailed, static_cast<int>(nError));
        SetStatus(pInfo, nError, szText);
        return FALSE;
    }
    TAFinderResult result{};
    result.nBackendDelay = result.nMax = result.nCur = -1;
    DWORD nResult = 0;
    {
        CMutexLock lock(m_clientLock);
        if (m_pClient == nullptr && !IsFinding()) {
            SetSearchEnded(pInfo);
            return FALSE;
        }
        nResult = ReadProbeAnswer(m_pClient, m_nFamily, p, static_cast<DWORD>(nHeld),
                                  kTAProbeBufferSize, &result);
    }
    SetStatus(pInfo, result.nError, result.szStatus);
    if (nResult != 0) return FALSE;
    SetExceptions(pInfo, result.bFrontException ? 1 : 0, result.bBackException ? 1 : 0);
    SetLoads(pInfo, result.nBackendDelay, result.nCur, result.nMax);
    return TRUE;
}

void CTAHostFinder::OnSearchEnded() {
    // Waits for a probe that is using the client.
    CMutexLock lock(m_clientLock);
    m_pClient = nullptr;
}

DWORD CTAHostFinder::GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) {
    TALogPrintf(kTALogDebug, "DoCalcSiteWeight::%d,%s:%u", pInfo->nIndex, pSite->szHost,
                static_cast<unsigned>(pSite->nPort));
    return CalcWeight(pSite->nWeight, pInfo->nBackendDelay, pInfo->nDelay,
                      static_cast<DWORD>(pInfo->nCurLoad), static_cast<DWORD>(pInfo->nMaxLoad));
}

int CTAHostFinder::SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) {
    return SiteSend(ps, pData, nLength, m_nDeadline, pError, m_nRecvTimeout);
}

int CTAHostFinder::RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) {
    *pError = 0;
    const BYTE* p = static_cast<const BYTE*>(pBuffer);
    int nHeld = 0;
    for (;;) {
        const DWORD nLength = CTAFamily::ProbeAnswerLength(m_nFamily, static_cast<DWORD>(nSize), p,
                                                           static_cast<DWORD>(nHeld));
        if (nLength == 0 || nLength >= static_cast<DWORD>(nSize)) {
            if (*pError == 0) *pError = kTAFinderErrUnpack;
            return -1;
        }
        const int nWanted = static_cast<int>(nLength);
        if (nHeld >= nWanted) return nWanted;
        const int n =
            SiteRecv(ps, pBuffer, nWanted, nHeld, nWanted, m_nRecvTimeout, m_nDeadline, pError);
        if (n <= nHeld) return -1;
        nHeld = n;
    }
}

bool CTAHostFinder::QueryHostAddress(CTAEngineBase* pEngine, CTAClient* pClient,
                                     const char* pszHost, WORD nPort, clibIPAddr* pAddr,
                                     WORD* pnPort) {
    // Only the engine's proxies are wanted: no site is probed.
    (void)pClient;
    auto* pFinder = new CTAHostFinder();
    if (pEngine != nullptr) pFinder->CopyProxySettings(pEngine);
    const bool bOk = TAQueryHostAddress(pFinder, pszHost, nPort, pAddr, pnPort);
    pFinder->SafeClose();
    return bOk;
}

bool CTAHostFinder::QueryHostAddressOnce(CTAEngineBase* pEngine, CTAClient* pClient,
                                         const char* pszHost, WORD nPort, clibIPAddr* pAddr,
                                         WORD* pnPort) {
    static CMutex s_lock;
    static bool s_bAsked GUARDED_BY(s_lock) = false;
    static bool s_bLearned = false;
    static clibIPAddr s_addr{};
    static WORD s_nPort = 0;
    CMutexLock lock(s_lock);
    if (!s_bAsked) {
        s_bAsked = true;
        s_bLearned = QueryHostAddress(pEngine, pClient, pszHost, nPort, &s_addr, &s_nPort);
    }
    *pAddr = s_addr;
    *pnPort = s_nPort;
    return s_bLearned;
}
