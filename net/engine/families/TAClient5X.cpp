#include "net/engine/families/TAClient5X.h"

#include <cstdio>
#include <cstring>

#include "base/sys/Lock.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"

TA_IMPLEMENT_RTCLASS(CTAIdentity5X, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClient5X, CTAClient)

namespace {
constexpr WORD kCmdLoad = 3000;
constexpr WORD kCmdLoadByEntry = 3010;
constexpr WORD kCmdHeartBeat = 3001;
constexpr DWORD kLoadQuery = 48;
constexpr DWORD kLoadAnswerMin = 12;
constexpr DWORD kLoadAnswerTunnel = 93;  // by entry point: the tunnel bit at 89
constexpr DWORD kHeartBeatBody = 17;
constexpr DWORD kStatusRefused = 0xFFFFFFFF;
constexpr char kTextHostOk[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xc1\xac\xbd\xd3\xd5\xfd\xb3\xa3\xa1\xa3";  // 服务器连接正常。
constexpr char kTextRefused[] =
    "\xcd\xf8\xc2\xe7\xcd\xa8\xd1\xb6\xb7\xb1\xc3\xa6,\xb7\xfe\xce\xf1\xb1\xbb\xbe\xdc\xbe\xf8"
    "\xa1\xa3";  // 网络通讯繁忙,服务被拒绝。
constexpr char kTextFinderDone[] =
    "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xcd\xea\xb3\xc9";  // 查找最快完成
constexpr int kTACodeRefused = 10012;

DWORD Get32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

void Put32(BYTE* p, DWORD n) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}

}  // namespace

CTAIdentity5X::CTAIdentity5X() {
    TALogPrintf(kTALogDebug, "CTAIdentity5X(),0x%p", static_cast<void*>(this));
}

CTAIdentity5X::~CTAIdentity5X() {
    TALogPrintf(kTALogDebug, "~CTAIdentity5X(),0x%p", static_cast<void*>(this));
}

CTAClient5X::CTAClient5X() {
    m_nFamily = kTAFamilyTrade;
    m_bKind = static_cast<BYTE>(kTAFamilyTrade);
    TALogPrintf(kTALogDebug, "CTAClient5X(),0x%p", static_cast<void*>(this));
}

CTAClient5X::~CTAClient5X() {
    TALogPrintf(kTALogDebug, "~CTAClient5X(),0x%p", static_cast<void*>(this));
}

void CTAClient5X::_set(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    CTAClient::_set(pszKey, args);
}

void CTAClient5X::_get(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    CTAClient::_get(pszKey, args);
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

bool CTAClient5X::FinderAnswerParser(const BYTE* pBody, DWORD nLength, TA5XLoad* pLoad,
                                     char* pszText, int nTextSize) {
    if (pszText != nullptr && nTextSize > 0)
        std::snprintf(pszText, nTextSize, "%s", kTextFinderDone);
    if (!ReadLoadAnswer(pBody, nLength, IsByEntryPoint(), pLoad)) return false;
    if (pLoad->bTunnelReport) m_bTunnelReport = true;
    return true;
}

SKEP_TRANSACTION* CTAClient5X::LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) {
    if (pPeer == nullptr) return nullptr;
    const bool bByEntry = IsByEntryPoint();
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(nValue, bByEntry ? kCmdLoadByEntry : kCmdLoad, 0, 0, 0);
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
}

SKEP_TRANSACTION* CTAClient5X::HeartBeatRequestBuilder(CTAPeer* pPeer) {
    if (pPeer == nullptr) return nullptr;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, kCmdHeartBeat, 0, 0, 0);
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
    // The answer only proves the connection alive.
}
