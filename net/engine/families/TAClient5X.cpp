#include "net/engine/families/TAClient5X.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/sys/Lock.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/transport/MachineInfo.h"

TA_IMPLEMENT_RTCLASS(CTAIdentity5X, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClient5X, CTAClient)

namespace {

using tabytes::Get32;
using tabytes::Put32;
using tafamily::kTextHostOk;
constexpr WORD kCmdLoad = 3000;
constexpr WORD kCmdLoadByEntry = 3010;
constexpr WORD kCmdHeartBeat = 3001;
constexpr DWORD kLoadQuery = 48;
constexpr DWORD kLoadAnswerMin = 12;
constexpr DWORD kLoadAnswerTunnel = 93;  // by entry point: the tunnel bit at 89
constexpr DWORD kHeartBeatBody = 17;
constexpr DWORD kStatusRefused = 0xFFFFFFFF;
constexpr char kTextRefused[] =
    "\xcd\xf8\xc2\xe7\xcd\xa8\xd1\xb6\xb7\xb1\xc3\xa6,\xb7\xfe\xce\xf1\xb1\xbb\xbe\xdc\xbe\xf8"
    "\xa1\xa3";  // 网络通讯繁忙,服务被拒绝。
constexpr char kTextFinderDone[] =
    "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xcd\xea\xb3\xc9";  // 查找最快完成
constexpr int kTACodeRefused = 10012;
constexpr DWORD kTcProxyVersion = 2;

}  // namespace

CTAIdentity5X::CTAIdentity5X() {
    TALogPrintf(kTALogDebug, "CTAIdentity5X(),0x%p", static_cast<void*>(this));
}

CTAIdentity5X::~CTAIdentity5X() {
    TALogPrintf(kTALogDebug, "~CTAIdentity5X(),0x%p", static_cast<void*>(this));
}

// --- CTcPeerEx -------------------------------------------------------------------

CTcPeerEx::CTcPeerEx(CTcCliModel* pModel, CTAClient5X* pOwner)
    : CTcPeer(pModel, kTcProxyVersion), m_pOwner(pOwner) {}

CTcPeerEx::~CTcPeerEx() {
    SetEnginePeer(nullptr);
}

void CTcPeerEx::SetEnginePeer(CTAPeer* pPeer) {
    CTAPeer* pOld = nullptr;
    {
        CMutexLock lock(m_mutex);
        if (pPeer == m_pEnginePeer) return;
        if (pPeer != nullptr) pPeer->AddRefCaller();
        pOld = m_pEnginePeer;
        m_pEnginePeer = pPeer;
    }
    if (pPeer != nullptr) SetSite(pPeer->GetDestHost(), pPeer->GetDestPort());
    if (pOld != nullptr) pOld->DelRefCaller();
}

CTAPeer* CTcPeerEx::GetEnginePeer() {
    CMutexLock lock(m_mutex);
    if (m_pEnginePeer != nullptr) m_pEnginePeer->AddRefCaller();
    return m_pEnginePeer;
}

bool CTcPeerEx::IsEnginePeer(CSkepPeer* pPeer) {
    CMutexLock lock(m_mutex);
    return pPeer != nullptr && pPeer == m_pEnginePeer;
}

namespace {

// The engine peer for one forwarded call.
class EnginePeerRef {
public:
    explicit EnginePeerRef(CTcPeerEx* pProxy) : m_pPeer(pProxy->GetEnginePeer()) {}
    ~EnginePeerRef() {
        if (m_pPeer != nullptr) m_pPeer->DelRefCaller();
    }
    EnginePeerRef(const EnginePeerRef&) = delete;
    EnginePeerRef& operator=(const EnginePeerRef&) = delete;
    CTAPeer* operator->() const { return m_pPeer; }
    explicit operator bool() const { return m_pPeer != nullptr; }
    CTAPeer* Get() const { return m_pPeer; }

private:
    CTAPeer* m_pPeer;
};

}  // namespace

SKEP_TRANSACTION* CTcPeerEx::NewRequest(DWORD nValue, WORD wCommand, int nBufferClass,
                                        DWORD nOptionLength, TcCipherKind eCipherKind) {
    EnginePeerRef peer(this);
    if (!peer) return nullptr;
    SKEP_TRANSACTION* pTrans =
        peer->NewRequest(nValue, wCommand, nBufferClass, nOptionLength, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    // The trading stack's cipher rule: the session cipher only where the
    // channel allows it.
    const int nCipherKind = static_cast<int>(eCipherKind);
    const int nCipher =
        nCipherKind == SKEPB_SESSION && !IsSessionCipherOn() ? SKEPB_PLAIN : nCipherKind;
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    if (!CTAFamily::BuildRequestHeader(kTAFamilyTrade, pReq->m_pBuf, pReq->nCapacity,
                                       kTcFamilyNibble, nCipher, pTrans->nTransId, nOptionLength,
                                       wCommand)) {
        peer->FreeTransaction(pTrans);
        return nullptr;
    }
    return pTrans;
}

void CTcPeerEx::ReleaseRequest(SKEP_TRANSACTION* pTrans) {
    if (pTrans == nullptr) return;
    // The transaction belongs to the engine's model, whatever peer made it.
    CTAEngineBase* pEngine = m_pOwner != nullptr ? m_pOwner->GetEngine() : nullptr;
    if (pEngine != nullptr) pEngine->ReleaseMessage(pTrans);
}

int CTcPeerEx::UpdateServerInfo(BYTE* pBody, DWORD dwLength, DWORD dwBrokerID,
                                int nKeyCheckOverride) {
    const int nCode = CTcPeer::UpdateServerInfo(pBody, dwLength, dwBrokerID, nKeyCheckOverride);
    if (nCode != 0) return nCode;
    return m_pOwner == nullptr || m_pOwner->AfterUpdateServerInfo() ? 0 : kTcCodeUnpack;
}

BOOL CTcPeerEx::EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) {
    EnginePeerRef peer(this);
    return peer ? peer->EncodeRequest(pTrans, pMsg) : FALSE;
}

BOOL CTcPeerEx::DecodeAnswer(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) {
    EnginePeerRef peer(this);
    return peer ? peer->DecodeAnswer(pTrans, pMsg) : FALSE;
}

DWORD CTcPeerEx::GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) {
    EnginePeerRef peer(this);
    return peer ? peer->GetPacketSize(nCapacity, pBuffer, nHeld)
                : CTcPeer::GetPacketSize(nCapacity, pBuffer, nHeld);
}

BOOL CTcPeerEx::MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                            int* pnValue, DWORD* pnStep) {
    EnginePeerRef peer(this);
    return peer ? peer->MatchPacket(pRecv, ppTrans, pwPacket, pnValue, pnStep) : FALSE;
}

BOOL CTcPeerEx::SendRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller) {
    EnginePeerRef peer(this);
    if (!peer) {
        ReleaseRequest(pTrans);
        return FALSE;
    }
    return peer->SendRequest(pTrans, pCaller);
}

void CTcPeerEx::Close(DWORD nType, DWORD nCode, const char* pszText, BOOL bSilent) {
    EnginePeerRef peer(this);
    if (peer) peer->Close(nType, nCode, pszText, bSilent);
}

BOOL CTcPeerEx::SetSecurity(int nPkiType, BYTE bSizeIndex, BYTE bCipherType, BYTE bKept,
                            BYTE bDigestBefore, BYTE bDigestAfter, BYTE bHashType,
                            const char* pszKeyFile) {
    CTcPeer::SetSecurity(nPkiType, bSizeIndex, bCipherType, bKept, bDigestBefore, bDigestAfter,
                         bHashType, pszKeyFile);
    EnginePeerRef peer(this);
    return peer ? peer->SetSecurity(nPkiType, bSizeIndex, bCipherType, bKept, bDigestBefore,
                                    bDigestAfter, bHashType, pszKeyFile)
                : FALSE;
}

BOOL CTcPeerEx::SetPeerPublicKey(const BYTE* pBlob, int nLength) {
    EnginePeerRef peer(this);
    return peer ? peer->SetPeerPublicKey(pBlob, nLength) : FALSE;
}

const BYTE* CTcPeerEx::GetPeerKeyDigest() {
    EnginePeerRef peer(this);
    return peer ? peer->GetPeerKeyDigest() : CTcPeer::GetPeerKeyDigest();
}

BOOL CTcPeerEx::ExportPublicKey(BYTE* pOut, int* pnLength, BYTE* pSealed, int* pnSealedLength) {
    EnginePeerRef peer(this);
    return peer ? peer->ExportPublicKey(pOut, pnLength, pSealed, pnSealedLength) : FALSE;
}

BOOL CTcPeerEx::SetSessionKey(const BYTE* pKey, int nLength) {
    EnginePeerRef peer(this);
    return peer ? peer->SetSessionKey(pKey, nLength) : FALSE;
}

void CTcPeerEx::SetKeyPair(const BYTE* pPublic, const BYTE* pPrivate) {
    CTcPeer::SetKeyPair(pPublic, pPrivate);
    EnginePeerRef peer(this);
    if (peer) peer->SetKeyPair(pPublic, pPrivate);
}

BOOL CTcPeerEx::BlowfishDecrypt(BYTE* pBuffer, int nLength) {
    EnginePeerRef peer(this);
    return peer ? peer->BlowfishDecrypt(pBuffer, nLength) : FALSE;
}

int CTcPeerEx::GetPkiType() {
    EnginePeerRef peer(this);
    return peer ? peer->GetPkiType() : CTcPeer::GetPkiType();
}

BYTE CTcPeerEx::GetPkiSizeIndex() {
    EnginePeerRef peer(this);
    return peer ? peer->GetPkiSizeIndex() : CTcPeer::GetPkiSizeIndex();
}

int CTcPeerEx::GetConnectionType() {
    EnginePeerRef peer(this);
    return peer ? peer->GetConnectionType() : 0;
}

const char* CTcPeerEx::GetAddressText() {
    EnginePeerRef peer(this);
    return peer ? peer->GetAddressText() : "";
}

clibIPAddr CTcPeerEx::GetLocalAddress() {
    EnginePeerRef peer(this);
    return peer ? peer->GetLocalAddress() : clibIPAddr{};
}

uint64_t CTcPeerEx::GetLocalMac() {
    EnginePeerRef peer(this);
    return peer ? peer->GetLocalMac() : 0;
}

// The trading stack reads the recorded addresses from the proxy: each
// setter also keeps the engine peer's value here.
void CTcPeerEx::SetReportedAddress1(const clibIPAddr* pAddr, WORD nPort) {
    EnginePeerRef peer(this);
    if (peer) peer->SetReportedAddress1(pAddr, nPort);
    CTcPeer::SetReportedAddress1(pAddr, nPort);
}

void CTcPeerEx::SetReportedAddress2(const clibIPAddr* pAddr, WORD nPort) {
    EnginePeerRef peer(this);
    if (peer) peer->SetReportedAddress2(pAddr, nPort);
    CTcPeer::SetReportedAddress2(pAddr, nPort);
}

void CTcPeerEx::SetReportedAddress3(const clibIPAddr* pAddr, WORD nPort) {
    EnginePeerRef peer(this);
    if (peer) peer->SetReportedAddress3(pAddr, nPort);
    CTcPeer::SetReportedAddress3(pAddr, nPort);
}

clibIPAddr CTcPeerEx::GetReportedAddress1() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedAddress1() : CTcPeer::GetReportedAddress1();
}

WORD CTcPeerEx::GetReportedPort1() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedPort1() : CTcPeer::GetReportedPort1();
}

clibIPAddr CTcPeerEx::GetReportedAddress2() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedAddress2() : CTcPeer::GetReportedAddress2();
}

WORD CTcPeerEx::GetReportedPort2() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedPort2() : CTcPeer::GetReportedPort2();
}

clibIPAddr CTcPeerEx::GetReportedAddress3() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedAddress3() : CTcPeer::GetReportedAddress3();
}

WORD CTcPeerEx::GetReportedPort3() {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedPort3() : CTcPeer::GetReportedPort3();
}

clibIPAddr CTcPeerEx::GetReportedAddress(WORD* pnPort) {
    EnginePeerRef peer(this);
    return peer ? peer->GetReportedAddress(pnPort) : CTcPeer::GetReportedAddress(pnPort);
}

// --- CTcJobEx ---------------------------------------------------------------------

CTcJobEx::CTcJobEx(CTcClient* pClient)
    : CTcJob(pClient, 0, kTcJobHeartBeat, 0, nullptr, 0, kTcFlagNoRun | kTcFlagOwnJob) {}

CTcJobEx::~CTcJobEx() {
    // A request kept and never taken goes back unsent.
    if (m_pKept != nullptr && GetTcPeer() != nullptr) GetTcPeer()->ReleaseRequest(m_pKept);
}

void CTcJobEx::SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer*, WORD wOptions) {
    pTrans->wFlags = static_cast<WORD>(pTrans->wFlags | wOptions);
    m_pKept = pTrans;
}

SKEP_TRANSACTION* CTcJobEx::BuildHeartBeat() {
    if (GetTcPeer() == nullptr) return nullptr;
    SendHeartBeat();
    SKEP_TRANSACTION* pTrans = m_pKept;
    m_pKept = nullptr;
    return pTrans;
}

// --- CTAClient5X ------------------------------------------------------------------

CTAClient5X::CTAClient5X() {
    m_nFamily = kTAFamilyTrade;
    m_bKind = static_cast<BYTE>(kTAFamilyTrade);
    TALogPrintf(kTALogDebug, "CTAClient5X(),0x%p", static_cast<void*>(this));
}

CTAClient5X::~CTAClient5X() {
    TALogPrintf(kTALogDebug, "~CTAClient5X(),0x%p", static_cast<void*>(this));
    if (m_pTcClient != nullptr && m_pTcModel != nullptr) m_pTcModel->ReleaseClient(m_pTcClient);
    m_pTcClient = nullptr;
    if (m_pProxy != nullptr) {
        m_pProxy->SetEnginePeer(nullptr);
        m_pProxy->Release(nullptr, 0);
        m_pProxy = nullptr;
    }
}

void CTAClient5X::AttachEngine(CTAEngineBase* pEngine, int nId) {
    CTAClient::AttachEngine(pEngine, nId);
    CTcCliModel* pModel = pEngine != nullptr ? pEngine->GetTcCliModel() : nullptr;
    if (pModel == nullptr || m_pTcClient != nullptr) return;
    m_pTcModel = pModel;
    m_pProxy = new CTcPeerEx(pModel, this);
    m_pTcClient = pModel->CreateClient(0);
}

void CTAClient5X::AttachPeer(CSkepPeer* pPeer, LPCRITICAL_SECTION pLock) {
    CTAClient::AttachPeer(pPeer, pLock);
    if (m_pTcClient == nullptr) return;
    // The heartbeat rides on the proxy before any trading job ran: the
    // proxy follows the connection from the start.
    auto* pEnginePeer = dynamic_cast<CTAPeer*>(pPeer);
    if (pEnginePeer != nullptr) {
        m_pProxy->SetEnginePeer(pEnginePeer);
        m_pProxy->SetChannelSwitches(m_bSessionCipher.load(), 0, 0);
    }
    m_pTcClient->AttachPeer(pEnginePeer != nullptr ? m_pProxy : nullptr);
    m_pTcClient->SetState(kTcStateReconnecting);
    if (m_bTunnelReport.load() && pEnginePeer != nullptr) {
        m_pTcClient->SetTunnelReport(1);
        m_bTunnelReportOn = true;
    }
}

bool CTAClient5X::AfterUpdateServerInfo() {
    PFN_AFTERUPDATESERVERINFO pfn = m_pfnAfterUpdate.load();
    void* pValue = m_pAfterUpdateValue.load();
    if (pfn == nullptr) return true;
    return pfn(m_pEngine != nullptr ? m_pEngine->GetFacade() : nullptr, this, pValue) != FALSE;
}

void CTAClient5X::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    CAutoLock lock(GetStateLock());
    CTcClient* pTc = m_pTcClient;
    if (pTc == nullptr) {
        CTAClient::_set(pszKey, args);
        return;
    }
    auto is = [pszKey](const char* pszName) { return std::strcmp(pszKey, pszName) == 0; };
    if (is("BranchID") || is("EntryPointID")) {
        pTc->SetBranchID(static_cast<WORD>(va_arg(args, int)));
    } else if (is("QSID")) {
        int nBroker = va_arg(args, int);
        pTc->SetQSID(static_cast<DWORD>(nBroker), va_arg(args, const char*));
    } else if (is("PID")) {
        pTc->SetPID(va_arg(args, const char*));
    } else if (is("IDGRP")) {
        pTc->SetIDGroup(static_cast<DWORD>(va_arg(args, int)));
    } else if (is("InitQueryOn")) {
        m_pTcModel->Options().cLoginQuery = va_arg(args, int) != 0 ? 1 : 0;
    } else if (is("ClientType")) {
        int nType = va_arg(args, int);
        pTc->SetClientVersion(static_cast<WORD>(nType), va_arg(args, const char*));
    } else if (is("ClientLong")) {
        int nIndex = va_arg(args, int);
        if (nIndex == 0) {
            char szValue[16];
            std::snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(va_arg(args, int)));
            pTc->SetTextItem(0, szValue);
        } else {
            pTc->SetTextItem(nIndex, va_arg(args, const char*));
        }
    } else if (is("CliType")) {
        pTc->SetCliType(static_cast<BYTE>(va_arg(args, int)));
    } else if (is("FuncID_KHJY")) {
        pTc->SetLoginFuncID(static_cast<WORD>(va_arg(args, int) & 0xFF));
    } else if (is("MachineInfoItem")) {
        const char* pszText = va_arg(args, const char*);
        TALogPrintf(kTALogDebug, "CTAClient5X::_set %s,%s", pszKey,
                    pszText != nullptr ? pszText : "");
        pTc->SetMachineInfoItems(pszText);
        m_strMachineInfoItem = pszText != nullptr ? pszText : "";
    } else if (is("MobileMachineInfo")) {
        const char* pszText = va_arg(args, const char*);
        TALogPrintf(kTALogDebug, "CTAClient5X::_set %s,%s", pszKey,
                    pszText != nullptr ? pszText : "");
        pTc->SetMobileMachineInfo(pszText);
    } else if (is("AfterUpdateServerInfo")) {
        TALogPrintf(kTALogDebug, "CTAClient5X::_set %s", pszKey);
        PFN_AFTERUPDATESERVERINFO pfn = va_arg(args, PFN_AFTERUPDATESERVERINFO);
        m_pAfterUpdateValue.store(va_arg(args, void*));
        m_pfnAfterUpdate.store(pfn);
    } else if (is("Options")) {
        char szValue[16];
        std::snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(va_arg(args, int)));
        pTc->SetTextItem(0, szValue);
    } else if (is("TradeVer")) {
        m_pProxy->SetTradeVer(static_cast<DWORD>(va_arg(args, int)));
    } else {
        CTAClient::_set(pszKey, args);
        if (is("IdentityInfo") && m_pIdentity != nullptr) {
            const DWORD nVer = m_pIdentity->m_nClientVer;
            char szVersion[64];
            std::snprintf(szVersion, sizeof(szVersion), "%d.%02d.%d",
                          static_cast<int>((nVer >> 8) & 0xFF), static_cast<int>(nVer & 0xFF),
                          static_cast<int>(nVer >> 16));
            pTc->SetClientVersion(m_pIdentity->m_wClientType, szVersion);
        } else if (is("QimPName")) {
            pTc->SetTextItem(2, m_szQimPName);
        } else if (is("QimUName")) {
            pTc->SetTextItem(3, m_szQimUName);
        } else if (is("QimUToken")) {
            pTc->SetTextItem(4, m_szQimUToken);
        }
    }
}

void CTAClient5X::_get(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    CAutoLock lock(GetStateLock());
    CTcClient* pTc = m_pTcClient;
    if (pTc == nullptr) {
        CTAClient::_get(pszKey, args);
        return;
    }
    auto is = [pszKey](const char* pszName) { return std::strcmp(pszKey, pszName) == 0; };
    if (is("ClientType")) {
        if (int* p = va_arg(args, int*)) *p = pTc->GetClientType();
    } else if (is("ClientVer")) {
        if (int* p = va_arg(args, int*)) *p = pTc->GetClientVer();
    } else if (is("SessionID")) {
        // Tag 45 of the server information.
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(m_pProxy->GetServerValues()[2]);
    } else if (is("ProtocolFlags")) {
        const BYTE cFlags = pTc->LastNode()->GetSessionFlags();
        if (int* p = va_arg(args, int*)) *p = m_bTunnelReportOn.load() ? cFlags : cFlags & 0xF8;
    } else if (is("MobileMachineInfoFmt") || is("MobileMachineInfo")) {
        char* pszBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int);
        if (pszBuffer != nullptr && nSize > 0) {
            const std::string strFilled =
                is("MobileMachineInfoFmt") ? "" : pTc->GetMobileMachineInfo();
            std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s",
                          is("MobileMachineInfoFmt") ? CTcClient::GetMobileMachineInfoFmt()
                                                     : strFilled.c_str());
        }
    } else {
        CTAClient::_get(pszKey, args);
    }
}

void CTAClient5X::FillLoadQuery(BYTE* pBody, bool bByEntryPoint, WORD wEntryPoint, DWORD nValue40) {
    std::memset(pBody, 0, kLoadQuery);
    if (bByEntryPoint) {
        pBody[0] = static_cast<BYTE>(wEntryPoint);
        pBody[1] = static_cast<BYTE>(wEntryPoint >> 8);
    }
    Put32(pBody + 40, nValue40);
}

bool CTAClient5X::FinderRequestBuilder(const BYTE*, uint64_t, BYTE* pBuffer, DWORD nCapacity,
                                       WORD* pwCommand, DWORD* pnLength) {
    if (pBuffer == nullptr || nCapacity < kLoadQuery) return false;
    const bool bByEntry = IsByEntryPoint();
    FillLoadQuery(pBuffer, bByEntry, m_pIdentity != nullptr ? m_pIdentity->m_wEntryPointID : 0, 1);
    if (pwCommand != nullptr) *pwCommand = bByEntry ? kCmdLoadByEntry : kCmdLoad;
    if (pnLength != nullptr) *pnLength = bByEntry ? 2 : kLoadQuery;
    return true;
}

bool CTAClient5X::ReadLoadAnswer(const BYTE* pBody, DWORD nLength, bool bByEntryPoint,
                                 TA5XLoad* pLoad) {
    if (pBody == nullptr || pLoad == nullptr || nLength < kLoadAnswerMin) return false;
    *pLoad = TA5XLoad{};
    pLoad->nCurrent = Get32(pBody);
    pLoad->nCapacity = Get32(pBody + 4);
    pLoad->nStatus = Get32(pBody + 8);
    if (bByEntryPoint) {
        pLoad->bRefused = pLoad->nStatus == kStatusRefused;
        pLoad->nMetric = static_cast<int>(pLoad->nStatus);
        pLoad->bTunnelReport = nLength >= kLoadAnswerTunnel && (pBody[89] & 1) != 0;
    } else {
        pLoad->bRefused = (pLoad->nStatus & 1) != 0;
        pLoad->bBusy = pLoad->bRefused;
        pLoad->nMetric = 100;
        pLoad->bTunnelReport = (pLoad->nStatus & 2) != 0;
    }
    return true;
}

bool CTAClient5X::FinderAnswerParser(const BYTE* pBody, DWORD nLength, TAFinderResult* pResult) {
    if (pResult == nullptr) return false;
    pResult->nError = 0;
    std::snprintf(pResult->szStatus, sizeof(pResult->szStatus), "%s", kTextFinderDone);
    const bool bByEntry = IsByEntryPoint();
    TA5XLoad load;
    if (!ReadLoadAnswer(pBody, nLength, bByEntry, &load)) return false;
    pResult->bBackException = bByEntry && load.bRefused;
    pResult->bFrontException = !bByEntry && (load.nStatus & 1) != 0;
    pResult->nBackendDelay = bByEntry ? static_cast<int>(load.nStatus) : 0;
    pResult->nMax = static_cast<int>(load.nCapacity);
    pResult->nCur = static_cast<int>(load.nCurrent);
    if (load.bTunnelReport) m_bTunnelReport = true;
    return true;
}

SKEP_TRANSACTION* CTAClient5X::LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) {
    if (pPeer == nullptr) return nullptr;
    const bool bByEntry = IsByEntryPoint();
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(nValue, bByEntry ? kCmdLoadByEntry : kCmdLoad, 0, 0, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    BYTE* pBody = CTABinaryJob::RequestBody(pPeer, pTrans, kLoadQuery);
    if (pBody == nullptr) return nullptr;
    FillLoadQuery(pBody, bByEntry, m_pIdentity != nullptr ? m_pIdentity->m_wEntryPointID : 0,
                  static_cast<DWORD>(pPeer->GetConnectionType()));
    CTABinaryJob::SetRequestLength(pTrans, pBody, kLoadQuery);
    return pTrans;
}

void CTAClient5X::LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer,
                                     TAConnectAttempt* pAttempt) {
    if (pPeer == nullptr || pAnswer == nullptr || pAttempt == nullptr) return;
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    TA5XLoad load;
    if (!CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pAnswer->m_pBuf,
                                 pAnswer->nLength, &nOption, &nBody, &pOption, &pBody) ||
        !ReadLoadAnswer(pBody, nBody, IsByEntryPoint(), &load)) {
        // A short answer tells nothing of the server: the attempt fails.
        pAttempt->bSuccess = false;
        pAttempt->nErrType = kTAErrClient;
        pAttempt->nErrCode = kTACodeMalformed;
        std::snprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTATextMalformed);
        pAttempt->bException = true;
        return;
    }
    pAttempt->nCurrent = load.nCurrent;
    pAttempt->nCapacity = load.nCapacity;
    pAttempt->nMetric = load.nMetric;
    if (load.bRefused) {
        pAttempt->bSuccess = false;
        pAttempt->nErrType = kTAErrClient;
        pAttempt->nErrCode = kTACodeRefused;
        std::snprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTextRefused);
        pAttempt->bException = true;
    } else {
        pAttempt->bSuccess = true;
        std::snprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTextHostOk);
        pAttempt->bException = false;
    }
    if (load.bTunnelReport) m_bTunnelReport = true;
    KeepChannel(pAnswer);
}

void CTAClient5X::KeepChannel(SKEP_MSG* pAnswer) {
    // The channel switches of the answer (the session cipher allowed unless
    // the answer's details say no), read as the trading stack reads them.
    TcProbeRecord record;
    if (TcReadLoadAnswer(pAnswer->m_pBuf, pAnswer->nLength, &record) == 0 && record.bAnswered) {
        m_bSessionCipher = record.abSwitches[0] != 0;
    }
}

SKEP_TRANSACTION* CTAClient5X::HeartBeatRequestBuilder(CTAPeer* pPeer) {
    if (pPeer == nullptr) return nullptr;
    if (m_pTcClient != nullptr) {
        // The trading heartbeat of the session, built through the proxy on
        // the connection that sends it.
        m_pProxy->SetEnginePeer(pPeer);
        auto* pJob = new (std::nothrow) CTcJobEx(m_pTcClient);
        if (pJob == nullptr) return nullptr;
        SKEP_TRANSACTION* pTrans = pJob->BuildHeartBeat();
        pJob->Release(nullptr, 0);
        return pTrans;
    }
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, kCmdHeartBeat, 0, 0, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    BYTE* pBody = CTABinaryJob::RequestBody(pPeer, pTrans, kHeartBeatBody);
    if (pBody == nullptr) return nullptr;
    // Login branch, session value and server value: zero until a trading
    // session rides on the connection.
    std::memset(pBody, 0, kHeartBeatBody);
    pTrans->m_pReqMsg->nLength =
        static_cast<DWORD>(pBody - pTrans->m_pReqMsg->m_pBuf) + kHeartBeatBody;
    return pTrans;
}

void CTAClient5X::HeartBeatAnswerParser(CTAPeer*, SKEP_MSG*) {
    // The answer only proves the connection alive; the engine's heartbeat
    // job has decoded and checked it, and the trading session keeps no
    // heartbeat count of its own on the proxy.
}
