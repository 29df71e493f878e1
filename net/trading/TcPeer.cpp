#include "net/trading/TcPeer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/clib/Alloc.h"
#include "base/clib/Md5.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "data/Polymer.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcAnswer.h"
#include "net/trading/TcBranchCache.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcJob.h"
#include "net/transport/skep/SkepPeerKeys.h"

namespace {

constexpr DWORD kTcZeroedRequest = 4096;

// Items of the host cache.
constexpr BYTE kItemSites = 0;
constexpr BYTE kItemNames = 1;
constexpr BYTE kItemRules = 2;
constexpr BYTE kItemValue1 = 4;
constexpr BYTE kItemValue2 = 5;
constexpr BYTE kItemTexts = 6;  // 6, 7, 8
constexpr BYTE kItemServerKey = 9;
constexpr BYTE kItemExtra = 10;
constexpr BYTE kItemTextCodePage = 224;
constexpr BYTE kItemDictCodePage = 225;

constexpr DWORD kInfoShortBody = 72;
constexpr DWORD kInfoFixedBody = 92;
constexpr DWORD kMaxServerKey = 1024;

using tabytes::Get32;
using tabytes::Put32;

void Digest(const std::vector<BYTE>& data, BYTE* pDigest) {
    if (data.empty()) {
        std::memset(pDigest, 0, 16);
        return;
    }
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, data.data(), static_cast<UINT>(data.size()));
    clibMD5Final(pDigest, &ctx);
}

// A tag's bytes, or false when absent.
bool Tag(const CPolymer& tags, BYTE tag, const BYTE** pp, DWORD* pn) {
    if (!tags.HasItem(tag)) return false;
    int n = tags.GetItemSize(tag);
    *pp = tags.GetItemPtr(tag);
    *pn = n > 0 && *pp != nullptr ? static_cast<DWORD>(n) : 0;
    return true;
}
DWORD TagValue(const CPolymer& tags, BYTE tag, DWORD dwDefault) {
    const BYTE* p = nullptr;
    DWORD n = 0;
    return Tag(tags, tag, &p, &n) && n >= 4 ? Get32(p) : dwDefault;
}
std::string TagText(const CPolymer& tags, BYTE tag, size_t nMax) {
    const BYTE* p = nullptr;
    DWORD n = 0;
    if (!Tag(tags, tag, &p, &n) || n == 0) return std::string();
    const void* pNul = std::memchr(p, 0, n);
    size_t nText = pNul != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(pNul) - p) : n;
    return std::string(reinterpret_cast<const char*>(p), std::min(nText, nMax));
}

// The cached list when its length is a non-zero multiple of the record.
void CachedList(CTcCacheStorage* pCache, BYTE item, DWORD dwRecord, std::vector<BYTE>* pList,
                BYTE* pDigest) {
    pList->clear();
    int n = pCache != nullptr ? pCache->GetItemSize(item) : -1;
    if (n > 0 && static_cast<DWORD>(n) % dwRecord == 0) {
        const BYTE* p = pCache->GetItemPtr(item);
        pList->assign(p, p + n);
    }
    Digest(*pList, pDigest);
}

}  // namespace

CTcPeer::CTcPeer(CTcCliModel* pModel, DWORD dwVersion)
    : CSkepPeer(pModel), m_pTcModel(pModel), m_dwVersion(dwVersion) {
    TALogPrintf(kTALogDebug, "CTcPeer(),0x%p", static_cast<void*>(this));
    SetSecurity(0, 2, 0, 0, 0, 0, 0, nullptr);
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    SetBlowfishKey(szKey);
    clibSecureZero(szKey, sizeof(szKey));
    ClearServerInfo();
}

CTcPeer::~CTcPeer() {
    TALogPrintf(kTALogDebug, "~CTcPeer(),0x%p", static_cast<void*>(this));
}

BOOL CTcPeer::ConnectToSite(const char* pszHost, WORD wPort, DWORD nUserValue,
                            CSkepCaller* pCaller) {
    m_strHost = pszHost != nullptr ? pszHost : "";
    m_wPort = wPort;
    return ConnectTo(m_strHost.c_str(), m_strHost.c_str(), wPort, nUserValue, pCaller);
}

BOOL CTcPeer::SetTunnelMode(int nMode, int, int) {
    CAutoLock lock(&m_csPeer);
    m_nConnectionType = nMode;
    m_szTunnelError[0] = '\0';
    if (nMode != kSkepConnSsl) return TRUE;
    if (m_pSSLSession != nullptr) {
        m_pCliModel->FreeSSLSession(m_pSSLSession, this);
        m_pSSLSession = nullptr;
    }
    BOOL bSystem = FALSE;
    m_pSSLSession = m_pCliModel->NewSSLSession(m_szSite, m_szHost, m_nPort, nMode, &m_connParam,
                                               &m_textParam, &m_pairParam, &bSystem,
                                               m_szTunnelError, sizeof(m_szTunnelError));
    return m_pSSLSession != nullptr ? TRUE : FALSE;
}

BOOL CTcPeer::ConnectSite(const char* pszLabel, const char* pszHost, WORD wPort, int nTunnelMode,
                          const clibConnParam* pConn, const clibTextParam* pText,
                          const clibPairParam* pPair, DWORD nUserValue, CSkepCaller* pCaller) {
    m_strHost = pszHost != nullptr ? pszHost : "";
    m_wPort = wPort;
    return Connect(pszLabel, m_strHost.c_str(), wPort, nTunnelMode, pConn, pText, pPair, nUserValue,
                   pCaller);
}

LONG CTcPeer::AddHeartBeat() {
    LONG nBefore = m_nHeartBeats.fetch_add(1);
    if (nBefore != 0) m_nHeartBeats.fetch_sub(1);
    return nBefore;
}

void CTcPeer::DropHeartBeat() {
    LONG n = m_nHeartBeats.load();
    while (n > 0 && !m_nHeartBeats.compare_exchange_weak(n, n - 1)) {
    }
}

long long CTcPeer::GetLastSendMs() {
    CAutoLock lock(&m_csPeer);
    return m_tLastSend;
}

long long CTcPeer::GetLastReceiveMs() {
    CAutoLock lock(&m_csPeer);
    return m_tLastReceive;
}

void CTcPeer::SetChannelSwitches(bool bSessionCipher, BYTE, BYTE) {
    m_bSessionCipher = bSessionCipher;
}

SKEP_TRANSACTION* CTcPeer::NewRequest(DWORD nValue, WORD wCommand, int nBufferClass,
                                      DWORD nOptionLength, TcCipherKind eCipherKind) {
    SKEP_TRANSACTION* pTrans = CSkepPeer::NewRequest(nValue);
    CLIB_VERIFY_TEXT(pTrans != nullptr, "pTalking != NULL");
    if (pTrans == nullptr) return nullptr;
    CLIB_VERIFY_TEXT(pTrans->m_pReqMsg != nullptr, "pTalking->m_pReqMsg != NULL");
    CLIB_VERIFY_TEXT(pTrans->m_pAnsMsg != nullptr, "pTalking->m_pAnsMsg != NULL");
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    if (pReq == nullptr || pTrans->m_pAnsMsg == nullptr ||
        !m_pCliModel->MoveMsgBuffer(pReq, nBufferClass, 0) || pReq->m_pBuf == nullptr) {
        m_pCliModel->ReleaseMessage(pTrans);
        return nullptr;
    }
    // The session cipher only where the channel allows it; the fixed key
    // and the clear form as asked.
    const int nCipherKind = static_cast<int>(eCipherKind);
    int nCipher = nCipherKind == SKEPB_SESSION && !m_bSessionCipher ? SKEPB_PLAIN : nCipherKind;
    // Every request is built within its first 4 KiB and relies on zeros
    // there; the rest of a large block is only ever written before it is
    // sent (a raw body), so clearing it would cost each call for nothing.
    std::memset(pReq->m_pBuf, 0, std::min<DWORD>(pReq->nCapacity, kTcZeroedRequest));
    pReq->wPacket = wCommand;
    pReq->nLength = 0;
    pTrans->m_pAnsMsg->nLength = 0;
    if (!CTAFamily::BuildRequestHeader(kTAFamilyTrade, pReq->m_pBuf, pReq->nCapacity,
                                       kTcFamilyNibble, nCipher, pTrans->nTransId, nOptionLength,
                                       wCommand)) {
        m_pCliModel->ReleaseMessage(pTrans);
        return nullptr;
    }
    return pTrans;
}

void CTcPeer::ReleaseRequest(SKEP_TRANSACTION* pTrans) {
    if (pTrans != nullptr) m_pCliModel->ReleaseMessage(pTrans);
}

BOOL CTcPeer::EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) {
    TARequestInfo info;
    if (pTrans == nullptr || pMsg == nullptr || pMsg->m_pBuf == nullptr ||
        !CTAFamily::GetRequestHeaderInfo(kTAFamilyTrade, pMsg->m_pBuf, pMsg->nLength, &info)) {
        return FALSE;
    }
    DWORD nPrefix = info.nHeaderLength + info.nOptionLength;
    if (pMsg->nLength <= nPrefix || pMsg->nCapacity < pMsg->nLength) return FALSE;
    DWORD nRaw = pMsg->nLength - nPrefix;
    if (nRaw > 0xFFFF) return FALSE;
    CAutoLock lock(&m_csPeer);
    int nCompress = 0, nCipher = info.nCipher, nCoded = 0;
    if (!EncodeBody(pMsg->m_pBuf + nPrefix, static_cast<int>(nRaw),
                    static_cast<int>(pMsg->nCapacity - nPrefix), pTrans->wFlags, &nCompress,
                    &nCipher, &nCoded) ||
        nCoded < 0 || nCoded > 0xFFFF ||
        !CTAFamily::SetPacketFlags(kTAFamilyTrade, pMsg->m_pBuf, pMsg->nLength, nCompress, nCipher,
                                   static_cast<DWORD>(nCoded), nRaw, 0, 0)) {
        return FALSE;
    }
    pMsg->nLength = nPrefix + static_cast<DWORD>(nCoded);
    return TRUE;
}

BOOL CTcPeer::DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG* pMsg) {
    CLIB_VERIFY_TEXT(pMsg != nullptr && pMsg->m_pBuf != nullptr, "pAnsMsg->m_pBuf != NULL");
    TAAnswerInfo info;
    if (pMsg == nullptr || pMsg->m_pBuf == nullptr ||
        !CTAFamily::ParseAnswerHeader(kTAFamilyTrade, pMsg->m_pBuf, pMsg->nLength, &info) ||
        pMsg->nLength < kTcAnswerHeadSize + info.nPackedLength) {
        return FALSE;
    }
    // Room for the larger length and a zero behind the body.
    DWORD nNeed = kTcAnswerHeadSize + std::max(info.nRawLength, info.nPackedLength) + 1;
    if (nNeed > pMsg->nCapacity && !m_pCliModel->GrowMsgBuffer(pMsg, nNeed, pMsg->nLength)) {
        return FALSE;
    }
    CAutoLock lock(&m_csPeer);
    int nDecoded = 0;
    if (info.nPackedLength != 0 &&
        !DecodeBody(pMsg->m_pBuf + kTcAnswerHeadSize, static_cast<int>(info.nPackedLength),
                    static_cast<int>(pMsg->nCapacity - kTcAnswerHeadSize - 1), info.nCompress,
                    info.nCipher, &nDecoded)) {
        return FALSE;
    }
    // Fewer bytes than the head promises would leave bytes of no meaning.
    if (nDecoded < 0 || static_cast<DWORD>(nDecoded) < info.nRawLength || nDecoded > 0xFFFF) {
        return FALSE;
    }
    CTAFamily::SetDecodedLength(kTAFamilyTrade, pMsg->m_pBuf, pMsg->nLength,
                                static_cast<DWORD>(nDecoded));
    pMsg->nLength = kTcAnswerHeadSize + static_cast<DWORD>(nDecoded);
    pMsg->m_pBuf[pMsg->nLength] = 0;
    return TRUE;
}

DWORD CTcPeer::GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) {
    return CTAFamily::GetPacketLength(kTAFamilyTrade, nCapacity, pBuffer, nHeld);
}

BOOL CTcPeer::MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                          int* pnValue, DWORD* pnStep) {
    SKEP_MSG* pMsg = pRecv != nullptr ? pRecv->m_pAnsMsg : nullptr;
    TAAnswerClass cls;
    if (pMsg == nullptr ||
        !CTAFamily::ClassifyAnswer(kTAFamilyTrade, pMsg->m_pBuf, pMsg->nReady, &cls)) {
        return FALSE;
    }
    *pwPacket = cls.wCommand;
    *pnValue = 0;
    *pnStep = cls.bFragment;
    *ppTrans = cls.nTransId != 0 ? FindWaiting(cls.nTransId, TRUE) : nullptr;
    return TRUE;
}

void CTcPeer::OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) {
    if (pTrans == nullptr) return;
    const platform::TCountedRef<CSkepClient> client = HoldClient();
    CTcClient* pClient = dynamic_cast<CTcClient*>(client.Get());
    if (pTrans->nKind == SKEPK_ESTABLISHED) {
        OnConnectionEnded(pClient, pTrans);
    } else if (pTrans->nKind == SKEPK_UNMATCHED) {
        OnServerMessage(pClient, pTrans);
    }
}

void CTcPeer::OnConnectionEnded(CTcClient* pClient, SKEP_TRANSACTION* pTrans) {
    if (pClient == nullptr) return;
    CAutoLock lock(pClient->GetClientLock());
    const bool bCurrent = pClient->HoldPeer(pClient->GetClientLock()).Get() == this;
    if (!bCurrent) return;  // a peer the client no longer uses changes nothing
    const DWORD nKind = pTrans->nErrType;
    const DWORD nReason = pTrans->nErrCode;
    const bool bOwnClose = (nKind == 2 || nKind == 3) && nReason == 6;
    const DWORD dwOld = pClient->GetState();
    pClient->AttachPeer(nullptr);
    if (dwOld != kTcStateLoggedOut) {
        bool bBusy = dwOld == kTcStateConnecting || dwOld == kTcStateReconnecting ||
                     dwOld == kTcStateLoggingOut;
        pClient->SetState(bBusy       ? kTcStateLostWhileBusy
                          : bOwnClose ? kTcStateClosed
                                      : kTcStateLost);
    }
    lock.Unlock();
    TcEventArgs lost = {{nKind, nReason, bOwnClose ? 1 : 0, 0}, nullptr};
    int nValue = m_pTcModel->FireClientEvent(pClient, 1, &lost);
    TcEventArgs closed = {{nReason, bOwnClose ? 1 : 0, nValue, 0}, nullptr};
    m_pTcModel->FireClientEvent(pClient, 2, &closed);
}

void CTcPeer::OnServerMessage(CTcClient* pClient, SKEP_TRANSACTION* pTrans) {
    SKEP_MSG* pMsg = pTrans->m_pAnsMsg;
    if (pClient == nullptr || pMsg == nullptr || pMsg->m_pBuf == nullptr ||
        !DecodeAnswer(pTrans, pMsg)) {
        return;
    }
    TcAnswerHead head;
    if (!TcReadAnswerHead(pMsg->m_pBuf, pMsg->nLength, &head)) return;
    if (head.wCommand == kTcCmdNotice) {
        TcNotice notice;
        if (!TcParseNotice(pMsg->m_pBuf, pMsg->nLength, &notice)) {
            TALogPrintf(kTALogWarning, "CTcPeer %s:%u dropped a notice of %u bytes",
                        m_strHost.c_str(), m_wPort, pMsg->nLength);
            return;
        }
        // The whole notice goes with the event; its first fields also as values.
        TcEventArgs args = {
            {notice.cKind, static_cast<long long>(notice.qwValue), notice.dwValue1, notice.wValue2},
            notice.szText,
            &notice};
        m_pTcModel->FireClientEvent(pClient, 20, &args);
    } else if (head.wCommand == kTcCmdPushed) {
        // A function answer of the server's own: a job of its own for the
        // model's event callback, whatever its check found.
        CTcJob* pJob = new CTcJob(pClient, pMsg->m_pBuf, pMsg->nLength);
        TcEventArgs args = {
            {pJob->GetErrType(), pJob->GetErrCode(), 0, 0}, pJob->GetErrInfo(), pJob};
        m_pTcModel->FireEvent(pJob, 3, &args);
        pJob->Release(nullptr, 0);
    } else if (head.wCommand == kTcCmdTagged) {
        char szText[4096];
        TcTaggedResult result =
            TcParseTaggedMessage(pMsg->m_pBuf, pMsg->nLength, szText, sizeof(szText));
        if (result == kTcTaggedDropped) {
            TALogPrintf(kTALogWarning, "CTcPeer %s:%u dropped a tagged message of %u bytes",
                        m_strHost.c_str(), m_wPort, pMsg->nLength);
        } else if (result == kTcTaggedEvent) {
            const long long allRecord[2] = {0, 1};
            TcEventArgs args = {{0, 1, 0, 0}, szText, allRecord};
            m_pTcModel->FireClientEvent(pClient, 7, &args);
        }
    }
}

void CTcPeer::ClearServerInfo() {
    m_llClockOffset = 0;
    std::memset(m_adwServerValues, 0, sizeof(m_adwServerValues));
    m_szServerName[0] = '\0';
    m_szDescription[0] = '\0';
    m_cLookupMode = 1;
    m_szLookupHost[0] = '\0';
    m_wLookupPort = 0;
    std::memset(m_abSecurity, 0, sizeof(m_abSecurity));
    m_abSecurity[0] = 2;
    m_wCapFlags = 1 << 4;  // the 4X-style flag
    m_cSwitches = 0;
}

void CTcPeer::LoadFromHostCache(DWORD* pdwTextCodePage, DWORD* pdwDictCodePage) {
    CTcCacheStorage* pCache = m_pTcModel->CacheFiles().OpenHostCache(m_strHost.c_str(), m_wPort);
    DWORD dwText = pdwTextCodePage != nullptr ? *pdwTextCodePage : 936;
    DWORD dwDict = pdwDictCodePage != nullptr ? *pdwDictCodePage : 936;
    if (pCache != nullptr) {
        dwText = static_cast<DWORD>(pCache->GetInt(kItemTextCodePage, static_cast<int>(dwText)));
        dwDict = static_cast<DWORD>(pCache->GetInt(kItemDictCodePage, static_cast<int>(dwDict)));
    }
    if (pdwTextCodePage != nullptr) *pdwTextCodePage = dwText;
    if (pdwDictCodePage != nullptr) *pdwDictCodePage = dwDict;
    ClearServerInfo();
    CachedList(pCache, kItemSites, kTcSiteRecordSize, &m_sites, m_abSiteMD5);
    CachedList(pCache, kItemNames, kTcNameRecordSize, &m_names, m_abNameMD5);
    CachedList(pCache, kItemRules, kTcMarketRuleSize, &m_rules, m_abRuleMD5);
    m_dwSessionValue = 0;
    m_dwConfigValue2 = 0;
    for (std::string& text : m_astrConfig)
        text.clear();
    if (pCache != nullptr && pCache->HasItem(kItemValue1)) {
        m_dwSessionValue = static_cast<DWORD>(pCache->GetInt(kItemValue1, 0));
        m_dwConfigValue2 = static_cast<DWORD>(pCache->GetInt(kItemValue2, 0));
        for (int i = 0; i < 3; ++i) {
            int n = pCache->GetItemSize(static_cast<BYTE>(kItemTexts + i));
            const BYTE* p = pCache->GetItemPtr(static_cast<BYTE>(kItemTexts + i));
            if (n > 0 && p != nullptr) {
                m_astrConfig[i].assign(
                    reinterpret_cast<const char*>(p),
                    strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
            }
        }
    }
    SetSecurity(0, 2, 0, 0, 0, 0, 0, nullptr);
    SetSessionKey(nullptr, 0);
    m_bSessionKeyed = false;
    SetKeyPair(nullptr, nullptr);
    m_serverKey.clear();
    int nKey = pCache != nullptr ? pCache->GetItemSize(kItemServerKey) : 0;
    if (nKey > 0 && static_cast<DWORD>(nKey) <= kMaxServerKey) {
        const BYTE* p = pCache->GetItemPtr(kItemServerKey);
        m_serverKey.assign(p, p + nKey);
    }
    SetPeerPublicKey(m_serverKey.empty() ? nullptr : m_serverKey.data(),
                     static_cast<int>(m_serverKey.size()));
    Digest(m_serverKey, m_abKeyMD5);
    m_extra.clear();
    int nExtra = pCache != nullptr ? pCache->GetItemSize(kItemExtra) : 0;
    if (nExtra > 0) {
        const BYTE* p = pCache->GetItemPtr(kItemExtra);
        m_extra.assign(p, p + nExtra);
    }
    Digest(m_extra, m_abExtraMD5);
    m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
}

SKEP_TRANSACTION* CTcPeer::BuildServerInfoRequest(const TcServerInfoRequest& request) {
    DWORD dwText = m_pTcModel->Options().dwLanguageCodePage;
    DWORD dwDict = dwText;
    LoadFromHostCache(&dwText, &dwDict);
    SKEP_TRANSACTION* pTrans = NewRequest(1, kTcCmdServerInfo, 0, 0, TcCipherKind::kPlain);
    if (pTrans == nullptr) return nullptr;
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    const DWORD nHeader = kTARequestHeader14;
    if (pReq->nCapacity < nHeader + kInfoFixedBody + 105) {
        ReleaseRequest(pTrans);
        return nullptr;
    }
    BYTE* pBody = pReq->m_pBuf + nHeader;
    const TcModelOptions& opts = m_pTcModel->Options();
    DWORD dwWord = 27u | (static_cast<DWORD>(request.wClientType) << 5);
    if ((request.dwOptions & 1) == 0) dwWord |= 1u << 21;
    if (opts.cLoginFlag != 0 && request.bLoginJob && (request.dwOptions & 2) != 0) {
        dwWord |= 1u << 23;
    }
    dwWord |= 1u << 24;
    if ((request.dwOptions & 4) != 0) dwWord |= 1u << 25;
    dwWord |= (1u << 26) | (1u << 27);
    dwWord |= (opts.dwProtocolLevel & 3) << 28;
    if (opts.cHeadBit30 != 0) dwWord |= 1u << 30;
    if (opts.cHeadBit31 != 0) dwWord |= 1u << 31;
    Put32(pBody, dwWord);
    std::memcpy(pBody + 4, m_abSiteMD5, 16);
    std::memcpy(pBody + 20, m_abNameMD5, 16);
    std::memcpy(pBody + 36, m_abKeyMD5, 16);
    Put32(pBody + 68, m_dwSessionValue);
    std::memcpy(pBody + 72, m_abExtraMD5, 16);
    DWORD dwBody = kInfoShortBody;
    if (m_dwVersion != 1) {
        CPolymer tags;
        UINT nRoom = pReq->nCapacity - 105;
        if (!tags.Create(pBody + kInfoFixedBody, nRoom, 0)) {
            CLIB_VERIFY_TEXT(false, "Polymer.Create(reqp->m_szExtData, dwMaxDynSize, 0)");
            ReleaseRequest(pTrans);
            return nullptr;
        }
        BYTE cKeyForm = m_dwVersion < 2 || (request.dwOptions & 16) != 0 ? 0 : 3;
        DWORD dw505 = 505;
        DWORD dwVersion =
            (static_cast<DWORD>(m_pTcModel->GetBuild()) << 16) | m_pTcModel->GetVersionWord();
        WORD wType = request.wClientType;
        bool bOk = tags.SetItem(4, &dwText, 4) && tags.SetItem(5, &dwDict, 4) &&
                   tags.SetItem(6, &cKeyForm, 1) && tags.SetItem(7, &dw505, 4) &&
                   tags.SetItemText(8, 0, opts.szServerInfoText) && tags.SetItemText(14, 0, ",,") &&
                   tags.SetItem(15, &opts.dwServerInfoValue, 4) && tags.SetItem(9, &wType, 2) &&
                   tags.SetItem(10, &dwVersion, 4) &&
                   tags.SetItemText(11, 0, request.pszProductName) &&
                   tags.SetItemText(12, 0, request.pszUserName) &&
                   tags.SetItemText(13, 0, request.pszUserToken) &&
                   tags.SetItemText(18, 0, request.pszDevice);
        if (!bOk) {
            ReleaseRequest(pTrans);
            return nullptr;
        }
        Put32(pBody + 88, tags.GetUsedSize());
        dwBody = kInfoFixedBody + tags.GetUsedSize();
    }
    pReq->nLength = nHeader + dwBody;
    return pTrans;
}

bool CTcPeer::DecipherAnswerBody(BYTE* pBody, DWORD dwLength, DWORD dwPlainLength) {
    DWORD n = std::min(dwLength, dwPlainLength) & ~7u;
    return BlowfishDecrypt(pBody, static_cast<int>(n)) != FALSE;
}

SKEP_TRANSACTION* CTcPeer::BuildKeyExchangeRequest(const TcKeyExchangeRequest& request,
                                                   int nKeyCheckOverride, int* pnCode) {
    *pnCode = 0;
    SKEP_TRANSACTION* pTrans = NewRequest(2, kTcCmdKeyExchange, 3, 2, TcCipherKind::kPlain);
    if (pTrans == nullptr) {
        *pnCode = kTcCodeNoTransaction;
        return nullptr;
    }
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    constexpr DWORD kAt = kTARequestHeader14;  // the option bytes, then the body
    constexpr DWORD kFixed = 590;              // body bytes before the tag area
    if (pReq->nCapacity < kAt + 2 + kFixed + 1024 + 64) {
        ReleaseRequest(pTrans);
        *pnCode = kTcCodeNoTransaction;
        return nullptr;
    }
    BYTE* pPacket = pReq->m_pBuf;
    WORD wBranch = request.wBranchID != 0 ? request.wBranchID : m_wBranchID;
    pPacket[kAt] = static_cast<BYTE>(wBranch);
    pPacket[kAt + 1] = static_cast<BYTE>(wBranch >> 8);
    BYTE* pBody = pPacket + kAt + 2;
    Put32(pBody, request.dwInetIP);
    std::memcpy(pBody + 4, request.abMac, 6);
    pBody[10] = static_cast<BYTE>(request.wClientType);
    pBody[11] = static_cast<BYTE>(request.wClientType >> 8);
    WORD wVersion = m_pTcModel->GetVersionWord();
    pBody[12] = static_cast<BYTE>(wVersion);
    pBody[13] = static_cast<BYTE>(wVersion >> 8);
    WORD wBuild = m_pTcModel->GetBuild();
    pBody[14] = static_cast<BYTE>(wBuild);
    pBody[15] = static_cast<BYTE>(wBuild >> 8);
    const bool bCheckKey = m_pTcModel->IsServerKeyCheckOn(nKeyCheckOverride);
    BYTE abSealed[1024] = {};
    int nSealed = 0;
    if (request.bNegotiate && m_bSessionCipher) {
        BYTE abPublic[1024], abPrivate[3072];
        if (!m_pTcModel->LoadPKIKeyPair(GetPkiType(), GetPkiSizeIndex(), abPublic, abPrivate)) {
            ReleaseRequest(pTrans);
            *pnCode = kTcCodeUnpack;
            return nullptr;
        }
        SetKeyPair(abPublic, abPrivate);
        std::memset(abPrivate, 0, sizeof(abPrivate));
        int nBlock = static_cast<int>(kTcMaxKeyMaterial);
        nSealed = static_cast<int>(sizeof(abSealed));
        if (!ExportPublicKey(pBody + 22, &nBlock, bCheckKey ? abSealed : nullptr,
                             bCheckKey ? &nSealed : nullptr)) {
            ReleaseRequest(pTrans);
            *pnCode = kTcCodeUnpack;
            return nullptr;
        }
        Put32(pBody + 16, 1);
        pBody[20] = static_cast<BYTE>(nBlock);
        pBody[21] = static_cast<BYTE>(nBlock >> 8);
    }
    std::memcpy(pBody + 554, request.abEntryDictMD5, 16);
    std::memcpy(pBody + 570, request.abEntryDict2MD5, 16);
    DWORD dwBody = 570;
    if ((m_cSwitches & 4) != 0) dwBody = 586;  // the server reads "Scntr"
    if ((m_cSwitches & 4) != 0 && (m_wCapFlags & (1 << 6)) != 0) {
        CPolymer tags;
        UINT nRoom = pReq->nCapacity - (kAt + 2 + kFixed);
        if (!tags.Create(pBody + kFixed, nRoom, 0) ||
            !tags.SetItemText(0, 260, request.pszBrokerName) ||
            !tags.SetItemText(1, 260, request.pszProductID) ||
            (bCheckKey && !tags.SetItem(3, abSealed, nSealed > 0 ? nSealed : sizeof(abSealed))) ||
            !tags.SetItem(17, request.abTerminal, sizeof(request.abTerminal))) {
            ReleaseRequest(pTrans);
            *pnCode = kTcCodeNoTransaction;
            return nullptr;
        }
        Put32(pBody + 586, tags.GetUsedSize());
        dwBody = kFixed + tags.GetUsedSize();
    }
    pReq->nLength = kAt + 2 + dwBody;
    return pTrans;
}

int CTcPeer::TakeKeyExchangeAnswer(BYTE* pMsg, DWORD dwLength, TcKeyExchangeAnswer* pAnswer) {
    TcAnswerHead head;
    if (!TcReadAnswerHead(pMsg, dwLength, &head) ||
        !DecipherAnswerBody(pMsg + kTcAnswerHeadSize, dwLength - kTcAnswerHeadSize,
                            head.wPlainLength)) {
        return kTcCodeUnpack;
    }
    int nCode = TcParseKeyExchangeAnswer(pMsg, dwLength, (m_wCapFlags & (1 << 11)) != 0, pAnswer);
    if (nCode != 0) return nCode;
    if (m_bSessionCipher) {
        m_bSessionKeyed =
            pAnswer->wKeyLength > 0 && SetSessionKey(pAnswer->pKey, pAnswer->wKeyLength) != FALSE;
        if (!m_bSessionKeyed) return kTcCodeUnpack;
    }
    return 0;
}

int CTcPeer::CheckCredentialChannel(bool bSecureTunnel) const {
    if ((m_bSessionCipher && m_bSessionKeyed) || bSecureTunnel ||
        m_pTcModel->Options().cAllowClearCredentials != 0) {
        return 0;
    }
    return kTcCodeClearCredentials;
}

void CTcPeer::TakeList(const CPolymer& tags, BYTE tag, DWORD dwRecord, std::vector<BYTE>* pList,
                       BYTE* pDigest) {
    const BYTE* p = nullptr;
    DWORD n = 0;
    if (!Tag(tags, tag, &p, &n)) return;
    n -= n % dwRecord;  // whole records only
    pList->assign(p, p + n);
    Digest(*pList, pDigest);
}

void CTcPeer::SaveServerInfo(const CPolymer& tags, CTcCacheStorage* pCache) {
    if (static_cast<DWORD>(pCache->GetInt(kItemTextCodePage, 0)) != m_dwTextCodePage)
        pCache->SetInt(kItemTextCodePage, static_cast<int>(m_dwTextCodePage));
    if (static_cast<DWORD>(pCache->GetInt(kItemDictCodePage, 0)) != m_dwDictCodePage)
        pCache->SetInt(kItemDictCodePage, static_cast<int>(m_dwDictCodePage));
    const BYTE* p = nullptr;
    DWORD n = 0;
    const struct {
        BYTE tag;
        const std::vector<BYTE>& list;
        BYTE item;
    } lists[] = {{4, m_sites, kItemSites}, {5, m_names, kItemNames}, {7, m_rules, kItemRules}};
    for (const auto& l : lists) {
        if (Tag(tags, l.tag, &p, &n))
            pCache->SetItem(l.item, l.list.data(), static_cast<UINT>(l.list.size()));
    }
    if (Tag(tags, 6, &p, &n))
        pCache->SetItem(kItemServerKey, m_serverKey.data(), static_cast<UINT>(m_serverKey.size()));
    if (Tag(tags, 14, &p, &n)) pCache->SetItem(kItemExtra, p, n);
    if (tags.HasItem(8)) {
        pCache->SetInt(kItemValue1, static_cast<int>(m_dwSessionValue));
        pCache->SetInt(kItemValue2, static_cast<int>(m_dwConfigValue2));
        for (int i = 0; i < 3; ++i) {
            pCache->SetItem(static_cast<BYTE>(kItemTexts + i), m_astrConfig[i].c_str(),
                            static_cast<UINT>(m_astrConfig[i].size() + 1));
        }
    }
}

void CTcPeer::SetServerConfig(DWORD dwSessionValue, DWORD dwValue2, const char* pszText1,
                              const char* pszText2, const char* pszText3) {
    m_dwSessionValue = dwSessionValue;
    m_dwConfigValue2 = dwValue2;
    TcSetConfigTexts(m_astrConfig, pszText1, pszText2, pszText3);
}

int CTcPeer::UpdateServerInfo(BYTE* pBody, DWORD dwLength, DWORD dwBrokerID,
                              int nKeyCheckOverride) {
    TcServerInfo info;
    int nCode = TcParseServerInfo(pBody, dwLength, &info);
    if (nCode != 0) return nCode;
    CTcCacheStorage* pCache = m_pTcModel->CacheFiles().OpenHostCache(m_strHost.c_str(), m_wPort);
    CPolymer tags;
    if (info.dwTagsLength > 0 && !tags.Create(info.pTags, info.dwTagsLength, info.dwTagsLength)) {
        CLIB_VERIFY_TEXT(false,
                         "Polymer.Create(ansp->m_szExtData, ansp->m_dwExtSize, "
                         "ansp->m_dwExtSize)");
    }
    const TcModelOptions& opts = m_pTcModel->Options();
    m_dwTextCodePage = TagValue(tags, 33, opts.dwLanguageCodePage);
    m_dwDictCodePage = TagValue(tags, 34, opts.dwLanguageCodePage);
    // Nothing of the answer reaches the host cache before the server key
    // check below has passed.
    const BYTE* p = nullptr;
    DWORD n = 0;
    if (Tag(tags, 30, &p, &n) && n >= 8) {
        long long llServer =
            static_cast<long long>(Get32(p) | (static_cast<ULONGLONG>(Get32(p + 4)) << 32));
        m_llClockOffset = llServer - static_cast<long long>(std::time(nullptr));
    } else {
        m_llClockOffset = 0;
    }
    const BYTE abValueTags[5] = {31, 32, 45, 46, 47};
    for (int i = 0; i < 5; ++i)
        m_adwServerValues[i] = TagValue(tags, abValueTags[i], 0);
    std::snprintf(m_szServerName, sizeof(m_szServerName), "%s", info.szServerName);
    std::snprintf(m_szDescription, sizeof(m_szDescription), "%s", info.szServerName);
    if (tags.HasItem(24)) {
        std::snprintf(m_szDescription, sizeof(m_szDescription), "%s",
                      TagText(tags, 24, sizeof(m_szDescription) - 1).c_str());
    }
    m_cLookupMode = info.cLookupMode;
    m_szLookupHost[0] = '\0';
    m_wLookupPort = 0;
    if (Tag(tags, 3, &p, &n)) {
        TcSplitLookupEndpoint(reinterpret_cast<const char*>(p), n, m_szLookupHost,
                              sizeof(m_szLookupHost), &m_wLookupPort);
    }
    clibIPAddr addr = {};
    addr.b[10] = 0xFF;
    addr.b[11] = 0xFF;
    std::memcpy(addr.b + 12, &info.dwInetIP, 4);
    SetReportedAddress1(&addr, 0);
    if (Tag(tags, 48, &p, &n) && n >= 18) {
        std::memcpy(addr.b, p, 16);
        SetReportedAddress1(&addr, static_cast<WORD>(p[16] | (p[17] << 8)));
    }
    TakeList(tags, 4, kTcSiteRecordSize, &m_sites, m_abSiteMD5);
    m_wBranchID = info.wBranchID;
    TakeList(tags, 5, kTcNameRecordSize, &m_names, m_abNameMD5);
    TakeList(tags, 7, kTcMarketRuleSize, &m_rules, m_abRuleMD5);

    BYTE cKeyType = Tag(tags, 42, &p, &n) && n >= 1 ? p[0] : 0;
    static const char* const kKeyTexts[] = {"(RSA-%d)", "(RSA2-%d)", "(ECC1-%d)", "(SM2-%d)",
                                            "(ECC2-%d)"};
    if (cKeyType < 5) {
        char szKind[32];
        std::snprintf(szKind, sizeof(szKind), kKeyTexts[cKeyType], info.cKeySizeIndex);
        size_t nUsed = std::strlen(m_szDescription);
        std::snprintf(m_szDescription + nUsed, sizeof(m_szDescription) - nUsed, "%s", szKind);
    }
    SetSecurity(cKeyType, info.cKeySizeIndex, info.cCipherType, info.cCipherMode,
                info.cSwitches & 1, (info.cSwitches >> 1) & 1, info.cDigestType, nullptr);
    SetSessionKey(nullptr, 0);
    m_bSessionKeyed = false;
    if (Tag(tags, 6, &p, &n)) {
        m_serverKey.clear();
        if (n > 0 && n <= kMaxServerKey) m_serverKey.assign(p, p + n);
        SetPeerPublicKey(m_serverKey.empty() ? nullptr : m_serverKey.data(),
                         static_cast<int>(m_serverKey.size()));
        Digest(m_serverKey, m_abKeyMD5);
    }
    SetKeyPair(nullptr, nullptr);
    std::memcpy(m_abSecurity, info.abSecurity, 7);
    m_cSwitches = info.cSwitches;
    m_wCapFlags = info.wCapFlags;
    if (Tag(tags, 14, &p, &n)) {
        m_extra.assign(p, p + n);
        Digest(m_extra, m_abExtraMD5);
    }
    std::string astrTexts[3];
    if (tags.HasItem(8)) {
        for (int i = 0; i < 3; ++i)
            astrTexts[i] = TagText(tags, static_cast<BYTE>(8 + i), 4095);
    }
    SetServerConfig(info.dwSessionValue, info.dwValue2,
                    tags.HasItem(8) ? astrTexts[0].c_str() : nullptr, astrTexts[1].c_str(),
                    astrTexts[2].c_str());
    // A server-sent archive is never written or unpacked: the channel that
    // carries it is protected by the fixed key alone.
    if (Tag(tags, 28, &p, &n) && n > 0) {
        TALogPrintf(kTALogWarning, "CTcPeer %s:%u offered a patch of %u bytes; not installed",
                    m_strHost.c_str(), m_wPort, n);
    }
    nCode = 0;
    if (m_pTcModel->IsServerKeyCheckOn(nKeyCheckOverride)) {
        const BYTE* pSign = nullptr;
        DWORD nSign = 0;
        if (!Tag(tags, 29, &pSign, &nSign)) {
            nCode = kTcCodeNoSignature;
        } else {
            // The key the answer brings, else the one the cache kept.
            int nKey = pCache != nullptr ? pCache->GetItemSize(kItemServerKey) : -1;
            const BYTE* pKey = nKey > 0 ? pCache->GetItemPtr(kItemServerKey) : nullptr;
            if (pCache == nullptr || Tag(tags, 6, &p, &n)) {
                pKey = m_serverKey.empty() ? nullptr : m_serverKey.data();
                nKey = static_cast<int>(m_serverKey.size());
            }
            nCode = m_pTcModel->CheckServerKey(dwBrokerID, m_szServerName, pKey, nKey,
                                               pSign != nullptr ? pSign : pBody,
                                               static_cast<int>(nSign));
        }
    }
    if (nCode == 0 && pCache != nullptr) SaveServerInfo(tags, pCache);
    m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
    return nCode;
}

bool CTcPeer::FindMarketRule(const char* pszCode, BYTE* pcMarket, WORD* pwKind, BYTE* pcRule1,
                             BYTE* pcRule2) const {
    const BYTE* pRecord = TcFindMarketRule(
        m_rules.data(), static_cast<DWORD>(m_rules.size() / kTcMarketRuleSize), pszCode);
    if (pcMarket != nullptr) *pcMarket = pRecord != nullptr ? pRecord[0] : 0;
    if (pwKind != nullptr) {
        *pwKind = pRecord != nullptr ? static_cast<WORD>(pRecord[26] | (pRecord[27] << 8)) : 2;
    }
    if (pcRule1 != nullptr) *pcRule1 = pRecord != nullptr ? pRecord[38] : 0;
    if (pcRule2 != nullptr) *pcRule2 = pRecord != nullptr ? pRecord[39] : 255;
    return pRecord != nullptr;
}

bool CTcPeer::FindMarketRuleRecord(const char* pszCode, BYTE* pRecord) const {
    if (pRecord == nullptr) return false;
    std::memset(pRecord, 0, kTcMarketRuleSize);
    const BYTE* pFound = TcFindMarketRule(
        m_rules.data(), static_cast<DWORD>(m_rules.size() / kTcMarketRuleSize), pszCode);
    if (pFound == nullptr) return false;
    std::memcpy(pRecord, pFound, kTcMarketRuleSize);
    return true;
}
