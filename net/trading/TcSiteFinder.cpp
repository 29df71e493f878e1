#include "net/trading/TcSiteFinder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/clib/TextFunc.h"
#include "base/clib/Verify.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAFamily.h"
#include "net/trading/TcAnswer.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcPeer.h"

namespace {

// clang-format off
constexpr char kTextNotSent[] = "\xb7\xa2\xcb\xcd\xb8\xba\xd4\xd8\xc7\xeb\xc7\xf3\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc!";  // 发送负载请求数据失败!
constexpr char kTextNoAnswer[] = "\xbd\xd3\xca\xd5\xb8\xba\xd4\xd8\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc!";  // 接收负载应答数据失败!
constexpr char kTextAnswered[] = "\xb4\xa6\xc0\xed\xb3\xc9\xb9\xa6!";  // 处理成功!
// clang-format on
constexpr char kTextFinderError[] = "InitializeFinder Error";
constexpr char kTextAccessError[] = "InitializeAccess Error";

constexpr DWORD kProbeBody = kTcLoadProbeSize - kTARequestHeader14;
constexpr DWORD kAtBranchID = 12;
constexpr DWORD kAtTunnelMode = 52;
constexpr DWORD kAtProbeOne = 56;
constexpr DWORD kAtCur = 16;
constexpr DWORD kAtMax = 20;
constexpr DWORD kAtFlags = 24;  // the back-end delay of a branch probe
constexpr DWORD kAtDelay = 105;
constexpr DWORD kMinLoadAnswer = kTcAnswerHeadSize + 12;
constexpr DWORD kDelayBody = 93;  // plain bodies from this length carry the delay
constexpr BYTE kCompressedBit = 0x10;
constexpr DWORD kRefused = 0xFFFFFFFF;
constexpr int kLoadTextSize = 32;

using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

// The sites of the group as the filter lets them through, each with the
// tunnel mode it is reached with.
int AddSitesOf(CSiteFinder* pFinder, CTcCliModel* pModel, CTcClient* pClient, DWORD dwGroupID) {
    TcGroupRecord record;
    std::vector<TcSiteRecord> sites;
    if (pModel == nullptr || !pModel->GetGroupSites(pClient, dwGroupID, &record, &sites)) return 0;
    int nAdded = 0;
    for (const TcSiteRecord& site : sites) {
        DWORD dwMode = pModel->PickTunnelMode(site.dwTunnelMode, record.dwTunnelMode);
        if (pFinder->AddSite(site.szAddress, site.wPort, site.dwValue2, static_cast<int>(dwMode))) {
            ++nAdded;
        }
    }
    return nAdded;
}

}  // namespace

std::string TcHostValue(const char* pszAddress, WORD wPort) {
    std::string address = pszAddress != nullptr ? pszAddress : "";
    std::string port = std::to_string(wPort);
    return address.find(':') != std::string::npos ? "[" + address + "]:" + port
                                                  : address + ":" + port;
}

int TcSiteWantCount(int nSites) {
    if (nSites <= 0) return 0;
    int c;
    if (nSites < 3) {
        c = 2;
    } else if (nSites < 8) {
        c = 2 * nSites / 3;
    } else if (nSites < 18) {
        c = nSites / 2;
    } else if (nSites <= 56) {
        c = nSites / 3;
    } else {
        c = 18;
    }
    return std::min(nSites, c);
}

DWORD TcSiteWeight(DWORD dwWeight, DWORD dwBackendDelay, DWORD dwDelay, DWORD dwCur, DWORD dwMax) {
    DWORD w1 = std::min<DWORD>(dwWeight & 0xFF, 100);
    DWORD w3 = (dwWeight >> 8) & 0xFF;
    DWORD w2 = std::min<DWORD>((dwWeight >> 16) & 0xFF, 100);
    DWORD c = dwBackendDelay + dwDelay;
    if (w3 != 0) c = std::max(c, w3) - w3;
    double x = c / 10.0;
    DWORD u = dwCur * 100 / (dwMax != 0 ? dwMax : 1);
    double s;
    if (u >= 91) {
        s = 3.0 * u + 7.0 * x;
    } else if (c >= 81) {
        s = 2.0 * u + 8.0 * x;
    } else {
        s = u + 9.0 * x;
    }
    // A figure beyond 32 bits would make the conversion undefined.
    DWORD t = s >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(s);
    return (100 - w2) * ((100 - w1) * t / 100) / 100;
}

// --- CTcSiteFinder ------------------------------------------------------------

CTcSiteFinder::CTcSiteFinder() : CSiteFinder(0) {}

bool CTcSiteFinder::InitializeFinder(CTcCliModel* pModel, CTcClient* pClient) {
    m_strError = "";
    CopyProxySettings(pModel);
    CLIB_VERIFY_TEXT(pClient != nullptr, "pTcClient != NULL");
    clibConnParam conn;
    clibTextParam text;
    clibPairParam pair;
    DWORD dwGroupID = 0;
    WORD wBranchID = 0;
    bool bReady = false;
    if (pModel != nullptr && pClient != nullptr) {
        dwGroupID = pClient->GetIDGroup();
        wBranchID = pClient->GetBranchID();
        bReady = pModel->GetGroupOptions(dwGroupID, &conn) &&
                 pModel->GetClientSessionTexts(pClient, &text, &pair);
    }
    if (!bReady) {
        m_strError = kTextFinderError;
        return false;
    }
    SetSessionOptions(&conn, &text, &pair);
    AddGroupSites(pModel, pClient, dwGroupID, wBranchID);
    return true;
}

bool CTcSiteFinder::InitializeFinder(CTcCliModel* pModel, DWORD dwGroupID,
                                     const clibTextParam* pText, const clibPairParam* pPair,
                                     WORD wBranchID) {
    m_strError = "";
    CopyProxySettings(pModel);
    clibConnParam conn;
    if (pModel == nullptr || !pModel->GetGroupOptions(dwGroupID, &conn)) {
        m_strError = kTextFinderError;
        return false;
    }
    SetSessionOptions(&conn, pText, pPair);
    AddGroupSites(pModel, nullptr, dwGroupID, wBranchID);
    return true;
}

int CTcSiteFinder::AddGroupSites(CTcCliModel* pModel, CTcClient* pClient, DWORD dwGroupID,
                                 WORD wBranchID) {
    m_dwGroupID = dwGroupID;
    m_bBranchProbe = pModel != nullptr && pModel->Options().cSiteFinderMode != 0;
    m_wBranchID = wBranchID;
    return AddSitesOf(this, pModel, pClient, dwGroupID);
}

void CTcSiteFinder::BuildLoadProbe(BYTE* pBuffer, bool bBranchProbe, WORD wBranchID,
                                   DWORD dwTunnelMode) {
    WORD wCommand = bBranchProbe ? kTcCmdBranchLoad : kTcCmdSiteLoad;
    std::memset(pBuffer, 0, kTcLoadProbeSize);
    CTAFamily::BuildRequestHeader(kTAFamilyTrade, pBuffer, kTcLoadProbeSize, kTcFamilyNibble, 0, 0,
                                  0, wCommand);
    CTAFamily::SetPacketFlags(kTAFamilyTrade, pBuffer, kTcLoadProbeSize, 0, 0, kProbeBody,
                              kProbeBody, 0, 0);
    if (bBranchProbe) Put16(pBuffer + kAtBranchID, wBranchID);
    Put32(pBuffer + kAtTunnelMode, dwTunnelMode);
    Put32(pBuffer + kAtProbeOne, 1);
}

BOOL CTcSiteFinder::ProbeSite(const clibIPAddr*, const BYTE*, FIND_INFO* pInfo) {
    const SITE_RECORD& site = GetSite(pInfo->nIndex);
    BYTE abProbe[kTcLoadProbeSize];
    BuildLoadProbe(abProbe, m_bBranchProbe, m_wBranchID, static_cast<DWORD>(site.nKind));
    SOCKET s = pInfo->hSocket;
    DWORD nError = 0;
    if (SendToSite(&s, abProbe, kTcLoadProbeSize, &nError) != static_cast<int>(kTcLoadProbeSize)) {
        SetStatus(pInfo, nError, kTextNotSent);
        return FALSE;
    }
    std::vector<BYTE> answer(kTcProbeAnswerSize);
    int nHeld = RecvFromSite(&s, answer.data(), kTcProbeAnswerSize, &nError);
    if (nHeld < 0) {
        SetStatus(pInfo, nError, kTextNoAnswer);
        return FALSE;
    }
    // The three counts lie in the first 12 bytes of the body.
    if (static_cast<DWORD>(nHeld) < kMinLoadAnswer) {
        SetStatus(pInfo, kTcProbeTooLong, kTextNoAnswer);
        return FALSE;
    }
    const BYTE* p = answer.data();
    TcAnswerHead head;
    TcReadAnswerHead(p, static_cast<DWORD>(nHeld), &head);
    DWORD dwCur = Get32(p + kAtCur);
    DWORD dwMax = Get32(p + kAtMax);
    DWORD dwDelay = 0;
    BYTE bFront = 0;
    if (m_bBranchProbe) {
        dwDelay = Get32(p + kAtFlags);
    } else {
        bFront = static_cast<BYTE>(Get32(p + kAtFlags) & 1);
        if (head.wPlainLength >= kDelayBody && static_cast<DWORD>(nHeld) >= kAtDelay + 4) {
            dwDelay = Get32(p + kAtDelay);
        }
    }
    SetStatus(pInfo, 0, kTextAnswered);
    SetExceptions(pInfo, bFront, dwDelay == kRefused ? 1 : 0);
    SetLoads(pInfo, static_cast<int>(dwDelay), static_cast<int>(dwCur), static_cast<int>(dwMax));
    return TRUE;
}

DWORD CTcSiteFinder::GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) {
    return TcSiteWeight(pSite->nWeight, static_cast<DWORD>(pInfo->nBackendDelay),
                        static_cast<DWORD>(pInfo->nDelay), static_cast<DWORD>(pInfo->nCurLoad),
                        static_cast<DWORD>(pInfo->nMaxLoad));
}

int CTcSiteFinder::SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) {
    return SiteSend(ps, pData, nLength, m_nDeadline, pError);
}

int CTcSiteFinder::RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) {
    if (nSize < static_cast<int>(kTcAnswerHeadSize)) {
        *pError = kTcProbeTooLong;
        return -1;
    }
    BYTE* p = static_cast<BYTE*>(pBuffer);
    // A read may bring more than was wanted: nHeld counts it.
    int nHeld = SiteRecv(ps, p, nSize, 0, kTcAnswerHeadSize, m_nRecvTimeout, m_nDeadline, pError);
    if (nHeld < static_cast<int>(kTcAnswerHeadSize)) return -1;
    TcAnswerHead head;
    TcReadAnswerHead(p, kTcAnswerHeadSize, &head);
    DWORD nSent = kTcAnswerHeadSize + head.wBodyLength;
    DWORD nPlain = kTcAnswerHeadSize + head.wPlainLength;
    if (nSent > static_cast<DWORD>(nSize) || nPlain > static_cast<DWORD>(nSize)) {
        *pError = kTcProbeTooLong;
        return -1;
    }
    if (SiteRecv(ps, p, nSize, nHeld, static_cast<int>(nSent), m_nRecvTimeout, m_nDeadline,
                 pError) < static_cast<int>(nSent)) {
        return -1;
    }
    if ((head.cCoding & kCompressedBit) == 0) return static_cast<int>(nSent);
    std::vector<BYTE> plain(head.wPlainLength > 0 ? head.wPlainLength : 1);
    uLongf nOut = head.wPlainLength;
    if (uncompress(plain.data(), &nOut, p + kTcAnswerHeadSize, head.wBodyLength) != Z_OK ||
        nOut != head.wPlainLength) {
        // The body's fields would be read from bytes that never arrived.
        *pError = kTcProbeTooLong;
        return -1;
    }
    std::memcpy(p + kTcAnswerHeadSize, plain.data(), nOut);
    return static_cast<int>(nPlain);
}

// --- CTWebSiteFinder ----------------------------------------------------------

CTWebSiteFinder::CTWebSiteFinder() : CWebSiteFinder(0) {}

bool CTWebSiteFinder::InitializeFinder(CTcCliModel* pModel, const char* pszPath,
                                       const char* pszMethod, const char* pszHostValue,
                                       DWORD dwGroupID, const clibTextParam* pText,
                                       const clibPairParam* pPair) {
    m_strError = "";
    Setup(pModel, pszPath, pszMethod, pszHostValue);
    clibConnParam conn;
    if (pModel == nullptr || !pModel->GetGroupOptions(dwGroupID, &conn)) {
        m_strError = kTextFinderError;
        return false;
    }
    SetSessionOptions(&conn, pText, pPair);
    AddGroupSites(pModel, nullptr, dwGroupID);
    return true;
}

bool CTWebSiteFinder::InitializeFinder(CTcCliModel* pModel, const char* pszPath,
                                       const char* pszMethod, const char* pszHostValue,
                                       DWORD dwGroupID, CTcClient* pClient) {
    CLIB_VERIFY_TEXT(pClient != nullptr, "pTcClient != NULL");
    m_strError = "";
    Setup(pModel, pszPath, pszMethod, pszHostValue);
    clibConnParam conn;
    clibTextParam text;
    clibPairParam pair;
    if (pModel == nullptr || pClient == nullptr || !pModel->GetGroupOptions(dwGroupID, &conn) ||
        !pModel->GetClientSessionTexts(pClient, &text, &pair)) {
        m_strError = kTextFinderError;
        return false;
    }
    SetSessionOptions(&conn, &text, &pair);
    AddGroupSites(pModel, pClient, pClient->GetIDGroup());
    return true;
}

int CTWebSiteFinder::AddGroupSites(CTcCliModel* pModel, CTcClient* pClient, DWORD dwGroupID) {
    m_nGroupID = static_cast<int>(dwGroupID);
    return AddSitesOf(this, pModel, pClient, dwGroupID);
}

DWORD CTWebSiteFinder::GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) {
    return TcSiteWeight(pSite->nWeight, static_cast<DWORD>(pInfo->nBackendDelay),
                        static_cast<DWORD>(pInfo->nDelay), static_cast<DWORD>(pInfo->nCurLoad),
                        static_cast<DWORD>(pInfo->nMaxLoad));
}

BOOL CTWebSiteFinder::ParseProbeAnswer(const char* pAnswer, int nLength, FIND_INFO* pInfo) {
    SetStatus(pInfo, 0, kTextAnswered);
    SetExceptions(pInfo, 0, 0);
    int nMax = 100, nCur = 0;
    if (pAnswer != nullptr && nLength > 0) {
        const char* pBody = pAnswer;
        const char* pEnd = pAnswer + nLength;
        const char* pBlank = clibMemFind(pAnswer, nLength, "\r\n\r\n");
        if (pBlank != nullptr) pBody = pBlank + 4;
        CIXCommon ix;
        if (ix.LoadFromJSONMIX(false, nullptr, pBody, static_cast<DWORD>(pEnd - pBody)) &&
            ix.MoveToLine(1)) {
            char szMax[kLoadTextSize] = "", szNow[kLoadTextSize] = "";
            if (ix.GetItemValueFromKey("max", szMax, sizeof(szMax)) == nullptr) szMax[0] = '\0';
            if (ix.GetItemValueFromKey("now", szNow, sizeof(szNow)) == nullptr) szNow[0] = '\0';
            // A negative maximum stays: above 2 as an unsigned number.
            int nRead = std::atoi(szMax);
            nMax = static_cast<DWORD>(nRead) > 2 ? nRead : 2;
            nCur = std::atoi(szNow);
        }
    }
    SetLoads(pInfo, 0, nCur, nMax);
    return TRUE;
}

// --- CTWebSiteAccess -----------------------------------------------------------

CTWebSiteAccess::CTWebSiteAccess() : CWebSiteAccess(0) {}

bool CTWebSiteAccess::Initialize(CTcCliModel* pModel, const char* pszHost, WORD wPort, int nKind,
                                 const char* pszPath, const char* pszMethod,
                                 const char* pszHostValue, DWORD dwGroupID,
                                 const clibTextParam* pText, const clibPairParam* pPair) {
    m_strError = "";
    Setup(pModel, pszHost, wPort, nKind, pszPath, pszMethod, pszHostValue);
    m_bInitialized = 0;
    clibConnParam conn;
    if (pModel == nullptr || !pModel->GetGroupOptions(dwGroupID, &conn)) {
        m_strError = kTextAccessError;
        return false;
    }
    SetSessionOptions(&conn, pText, pPair);
    m_nGroupID = static_cast<int>(dwGroupID);
    return true;
}

bool CTWebSiteAccess::Initialize(CTcCliModel* pModel, const char* pszHost, WORD wPort, int nKind,
                                 const char* pszPath, const char* pszMethod,
                                 const char* pszHostValue, DWORD dwGroupID, CTcClient* pClient) {
    CLIB_VERIFY_TEXT(pClient != nullptr, "pTcClient != NULL");
    m_strError = "";
    Setup(pModel, pszHost, wPort, nKind, pszPath, pszMethod, pszHostValue);
    m_bInitialized = 0;
    clibConnParam conn;
    clibTextParam text;
    clibPairParam pair;
    if (pModel == nullptr || pClient == nullptr || !pModel->GetGroupOptions(dwGroupID, &conn) ||
        !pModel->GetClientSessionTexts(pClient, &text, &pair)) {
        m_strError = kTextAccessError;
        return false;
    }
    SetSessionOptions(&conn, &text, &pair);
    m_nGroupID = static_cast<int>(pClient->GetIDGroup());
    return true;
}
