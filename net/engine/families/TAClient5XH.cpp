#include "net/engine/families/TAClient5XH.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/clib/Base64.h"
#include "base/clib/Escape.h"
#include "base/clib/Md5.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "crypto/pki/Pki.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/transport/skep/SkepCliModel.h"

TA_IMPLEMENT_RTCLASS(CTAIdentity5XH, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClient5XH, CTAClient)

namespace {

using tafamily::IsKey;
using tafamily::kTextHostOk;

constexpr DWORD kHttpFamilyParam = 0;
constexpr BYTE kHttpKind = 14;
constexpr WORD kCmdPlain = 3000;
constexpr int kDesMode = 3;
constexpr DWORD kHookReserve = 20;  // the connection hooks leave this much free
constexpr DWORD kLoadAnswerMin = 23;
constexpr int kKeyTextArea = 64;
constexpr int kPinDigits = 32;
constexpr char kPathBalance[] = "/Session.dll?CMD=sslbalance";
constexpr char kPathPlain[] = "/Trade.dll?FUNCTYPE=0&FUNCID=0";
constexpr char kTextProtocol[] =
    "\xd0\xad\xd2\xe9\xca\xfd\xbe\xdd\xb4\xed\xce\xf3\xa1\xa3";  // 协议数据错误。
constexpr char kTextUnsupported[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb2\xbb\xd6\xa7\xb3\xd6";        // 数据包不支持
constexpr char kTextBalance[] = "SSLBalance\xb4\xed\xce\xf3";  // SSLBalance错误
constexpr char kTextAlive[] = "Alive";

// Sizes of the key texts as they travel.
constexpr int kUrlKeyArea = 512;      // URL-decoded key text
constexpr int kServerKeyArea = 1024;  // decoded server key
constexpr int kSessionKeyArea = 512;  // decoded, enciphered session key
constexpr int kExchangeArea = 1024;   // each step of the key-exchange text

void Wipe(void* p, size_t n) {
    volatile BYTE* q = static_cast<volatile BYTE*>(p);
    while (n-- > 0)
        *q++ = 0;
}

// A bounded reader with the conversions of a scan pattern.
class TextScan {
public:
    TextScan(const char* p, size_t n) : m_p(p), m_n(p != nullptr ? n : 0) {
        const void* pNul = m_p != nullptr ? std::memchr(m_p, 0, m_n) : nullptr;
        if (pNul != nullptr) m_n = static_cast<size_t>(static_cast<const char*>(pNul) - m_p);
    }
    bool Char(char* pch) {
        if (m_at >= m_n) return false;
        *pch = m_p[m_at++];
        return true;
    }
    bool Literal(const char* psz) {
        size_t nLen = std::strlen(psz);
        if (m_n - m_at < nLen || std::memcmp(m_p + m_at, psz, nLen) != 0) return false;
        m_at += nLen;
        return true;
    }
    bool Literal(char ch) {
        const char sz[2] = {ch, '\0'};
        return ch != '\0' && Literal(sz);
    }
    // A decimal with optional sign after blanks; clamped to int.
    bool Int(int* pn) {
        size_t at = m_at;
        while (at < m_n && (m_p[at] == ' ' || (m_p[at] >= '\t' && m_p[at] <= '\r')))
            ++at;
        bool bNeg = false;
        if (at < m_n && (m_p[at] == '-' || m_p[at] == '+')) bNeg = m_p[at++] == '-';
        if (at >= m_n || m_p[at] < '0' || m_p[at] > '9') return false;
        long long n = 0;
        while (at < m_n && m_p[at] >= '0' && m_p[at] <= '9') {
            n = std::min<long long>(n * 10 + (m_p[at] - '0'), static_cast<long long>(INT_MAX) + 1);
            ++at;
        }
        n = bNeg ? -n : n;
        *pn = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
        m_at = at;
        return true;
    }
    std::string Rest(size_t nMax) const {
        return std::string(m_p + m_at, std::min(m_n - m_at, nMax));
    }
    const char* Data() const { return m_p; }
    size_t Size() const { return m_n; }

private:
    const char* m_p;
    size_t m_n;
    size_t m_at = 0;
};

bool HexToPin(const std::string& text, BYTE abPin[16]) {
    if (text.size() != static_cast<size_t>(kPinDigits)) return false;
    for (int i = 0; i < 16; ++i) {
        int n = 0;
        for (int j = 0; j < 2; ++j) {
            char ch = text[static_cast<size_t>(2 * i + j)];
            int nDigit = ch >= '0' && ch <= '9'   ? ch - '0'
                         : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                         : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                  : -1;
            if (nDigit < 0) return false;
            n = n * 16 + nDigit;
        }
        abPin[i] = static_cast<BYTE>(n);
    }
    return true;
}

void CopyOut(const std::string& text, va_list args) {
    char* pBuffer = va_arg(args, char*);
    int* pnLength = va_arg(args, int*);
    if (pBuffer == nullptr || pnLength == nullptr) return;
    size_t n = std::min(text.size(), static_cast<size_t>(std::max(0, *pnLength)));
    std::memcpy(pBuffer, text.data(), n);
    *pnLength = static_cast<int>(n);
}

void Fail(TAConnectAttempt* pAttempt, const char* pszText) {
    pAttempt->bSuccess = false;
    pAttempt->nErrType = kTAErrClient;
    pAttempt->nErrCode = kTACodeUnpack;
    clibSafeSprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", pszText);
}

}  // namespace

CTAIdentity5XH::CTAIdentity5XH() {
    TALogPrintf(kTALogDebug, "CTAIdentity5XH(),0x%p", static_cast<void*>(this));
}

CTAIdentity5XH::~CTAIdentity5XH() {
    TALogPrintf(kTALogDebug, "~CTAIdentity5XH(),0x%p", static_cast<void*>(this));
}

CTAClient5XH::CTAClient5XH() {
    m_nFamily = kTAFamilyHttp;
    m_nFamilyParam = kHttpFamilyParam;
    m_bKind = kHttpKind;
    TALogPrintf(kTALogDebug, "CTAClient5XH(),0x%p", static_cast<void*>(this));
}

CTAClient5XH::~CTAClient5XH() {
    TALogPrintf(kTALogDebug, "~CTAClient5XH(),0x%p", static_cast<void*>(this));
}

void CTAClient5XH::_set(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    if (IsKey(pszKey, "SessionID")) {
        m_nSessionID.store(va_arg(args, uint64_t));
    } else if (IsKey(pszKey, "BranchID")) {
        m_nBranchID = va_arg(args, int);
    } else if (IsKey(pszKey, "HttpReqIP") || IsKey(pszKey, "HttpReqMAC")) {
        const char* psz = va_arg(args, const char*);
        (IsKey(pszKey, "HttpReqIP") ? m_strReqIP : m_strReqMAC) = psz != nullptr ? psz : "";
    } else if (IsKey(pszKey, "Separator")) {
        m_chSeparator = static_cast<char>(va_arg(args, int) & 0xFF);
    } else if (IsKey(pszKey, "ServerKeyPin")) {
        const char* psz = va_arg(args, const char*);
        std::string pin = psz != nullptr ? psz : "";
        BYTE abPin[16];
        if (!pin.empty() && !HexToPin(pin, abPin)) {
            TALogPrintf(kTALogWarning, "CTAClient5XH ServerKeyPin refused: not %d hex digits",
                        kPinDigits);
            return;
        }
        m_strPin = pin;
    } else {
        CTAClient::_set(pszKey, args);
    }
}

void CTAClient5XH::_get(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    TALogPrintf(kTALogDebug, "CTAClient5XH::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "SessionID")) {
        if (uint64_t* p = va_arg(args, uint64_t*)) *p = m_nSessionID.load();
    } else if (IsKey(pszKey, "BranchID")) {
        if (int* p = va_arg(args, int*)) *p = m_nBranchID;
    } else if (IsKey(pszKey, "Separator")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<BYTE>(m_chSeparator);
    } else if (IsKey(pszKey, "HttpReqIP")) {
        CopyOut(m_strReqIP, args);
    } else if (IsKey(pszKey, "HttpReqMAC")) {
        CopyOut(m_strReqMAC, args);
    } else {
        CTAClient::_get(pszKey, args);
    }
}

void CTAClient5XH::ResetConnection() {
    m_nSessionID.store(0);
    CTAClient::ResetConnection();
}

char CTAClient5XH::GetSeparator() {
    CAutoLock lock(GetStateLock());
    return m_chSeparator;
}

bool CTAClient5XH::SSLBalanceOn() {
    if (m_pEngine != nullptr && m_pEngine->m_Balance.bSSLBalance) return true;
    CTACluster* pCluster = GetCluster();
    return pCluster != nullptr && pCluster->m_bSSLBalance;
}

bool CTAClient5XH::GetPin(BYTE abPin[16]) {
    std::string pin;
    {
        CAutoLock lock(GetStateLock());
        pin = m_strPin;
    }
    if (pin.empty()) {
        CTACluster* pCluster = GetCluster();
        if (pCluster != nullptr) pin = pCluster->m_strServerKeyPin.Str();
    }
    if (pin.empty()) return false;
    if (HexToPin(pin, abPin)) return true;
    // A pin that does not read pins nothing that could match: refuse every key.
    std::memset(abPin, 0, 16);
    return true;
}

SKEP_TRANSACTION* CTAClient5XH::BuildRequest(CTAPeer* pPeer, DWORD nValue, WORD wCommand,
                                             int nBufferClass, const char* pszPath,
                                             const BYTE* pBody, DWORD nBody, DWORD nReserve) {
    if (pPeer == nullptr || pszPath == nullptr || (pBody == nullptr && nBody > 0)) return nullptr;
    bool bKeepAlive = true;
    char chSep = '|';
    {
        CAutoLock lock(GetStateLock());
        bKeepAlive = m_bKeepAlive;
        chSep = m_chSeparator;
    }
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(nValue, wCommand, nBufferClass, 0, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    char* pszHead = reinterpret_cast<char*>(pReq->m_pBuf);
    const DWORD nCapacity = pReq->nCapacity;
    const int nHead = FormatHead(pszHead, nCapacity, pszPath, pPeer->GetHostText(),
                                 pPeer->GetHostPort(), bKeepAlive, kHeader + nBody);
    if (nHead < 1 || static_cast<uint64_t>(nHead) + kHeader + nBody + nReserve >= nCapacity) {
        pPeer->FreeTransaction(pTrans);
        return nullptr;
    }
    BYTE* p = pReq->m_pBuf + nHead;
    std::memset(p, 0, kHeader);
    p[1] = 1;
    p[3] = 1;
    for (int i = 0; i < 4; ++i)
        p[5 + i] = static_cast<BYTE>(pTrans->nTransId >> (8 * i));
    const uint64_t nSession = m_nSessionID.load();
    for (int i = 0; i < 8; ++i)
        p[9 + i] = static_cast<BYTE>(nSession >> (8 * i));
    p[17] = static_cast<BYTE>(chSep);
    if (nBody > 0) std::memcpy(p + kHeader, pBody, nBody);
    pReq->nLength = static_cast<DWORD>(nHead) + kHeader + nBody;
    return pTrans;
}

int CTAClient5XH::FormatHead(char* pszBuffer, DWORD nCapacity, const char* pszPath,
                             const char* pszHost, WORD wPort, bool bKeepAlive, DWORD nContent) {
    if (pszBuffer == nullptr || pszPath == nullptr || pszHost == nullptr) return -1;
    const bool bBrackets = std::strchr(pszHost, ':') != nullptr;
    return std::snprintf(
        pszBuffer, nCapacity,
        "POST %s HTTP/1.1\r\nHOST:%s%s%s:%d\r\nConnection:%s\r\nContent-Length:%d\r\n\r\n", pszPath,
        bBrackets ? "[" : "", pszHost, bBrackets ? "]" : "", static_cast<int>(wPort),
        bKeepAlive ? "Keep-Alive" : "Close", static_cast<int>(nContent));
}

std::string CTAClient5XH::BuildQuery(WORD wFuncType, WORD wFuncID) {
    constexpr size_t kQueryMax = 1023;
    int nBranch = 1;
    std::string ip, mac;
    {
        CAutoLock lock(GetStateLock());
        nBranch = m_nBranchID;
        ip = m_strReqIP;
        mac = m_strReqMAC;
    }
    char szQuery[kQueryMax + 1];
    int n = std::snprintf(szQuery, sizeof(szQuery), "FUNCTYPE=%d&FUNCID=%d&BRANCHID=%d",
                          static_cast<int>(wFuncType), static_cast<int>(wFuncID), nBranch);
    if (n <= 0) return std::string();
    std::string query(szQuery);
    if (!ip.empty()) query += "&" + ip;
    if (!mac.empty()) query += "&" + mac;
    query += "&";
    if (query.size() > kQueryMax) query.resize(kQueryMax);
    return query;
}

SKEP_TRANSACTION* CTAClient5XH::LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) {
    TALogPrintf(kTALogDebug, "CTAClient5XH::LoaderRequestBuilderAS,0x%p", static_cast<void*>(this));
    return BuildRequest(pPeer, nValue, kCmdPlain, 0, SSLBalanceOn() ? kPathBalance : kPathPlain,
                        nullptr, 0, kHookReserve);
}

SKEP_TRANSACTION* CTAClient5XH::HeartBeatRequestBuilder(CTAPeer* pPeer) {
    TALogPrintf(kTALogDebug, "CTAClient5XH::HeartBeatRequestBuilder,0x%p",
                static_cast<void*>(this));
    return BuildRequest(pPeer, 0, kCmdPlain, 0, kPathPlain, nullptr, 0, kHookReserve);
}

int CTAClient5XH::ScanLoad(const char* p, size_t n, char chSep, char* pchKind, int* pnCode,
                           int* pnNow, int* pnMax) {
    TextScan scan(p, n);
    int nRead = 0;
    if (!scan.Char(pchKind)) return nRead;
    ++nRead;
    if (!scan.Literal(chSep) || !scan.Int(pnCode)) return nRead;
    ++nRead;
    if (!scan.Literal(chSep) || !scan.Literal("now=") || !scan.Int(pnNow)) return nRead;
    ++nRead;
    if (!scan.Literal("&max=") || !scan.Int(pnMax)) return nRead;
    return nRead + 1;
}

TA5xhText CTAClient5XH::ScanText(const char* p, size_t n, char chSep, size_t nMaxRest) {
    TA5xhText text;
    TextScan scan(p, n);
    if (!scan.Char(&text.chKind)) return text;
    text.nRead = 1;
    if (!scan.Literal(chSep) || !scan.Int(&text.nCode)) return text;
    text.nRead = 2;
    if (!scan.Literal(chSep)) return text;
    text.strRest = scan.Rest(nMaxRest);
    if (!text.strRest.empty()) text.nRead = 3;
    return text;
}

bool CTAClient5XH::ReadTouchText(const char* p, size_t n, TA5xhTouch* pTouch) {
    if (pTouch == nullptr) return false;
    *pTouch = TA5xhTouch{};
    TextScan whole(p, n);
    const std::string text(whole.Data() != nullptr ? whole.Data() : "", whole.Size());
    const std::string first = text.substr(0, text.find('|'));
    pTouch->chKind = first.empty() ? '\0' : first[0];
    if (text.size() > 2) {
        std::string code = text.substr(2);
        code = code.substr(0, code.find('|'));
        TextScan number(code.data(), code.size());
        if (!number.Int(&pTouch->nCode)) pTouch->nCode = 0;
    }
    size_t nFirst = text.find('|');
    size_t nSecond = nFirst == std::string::npos ? nFirst : text.find('|', nFirst + 1);
    if (nSecond == std::string::npos) return false;
    const std::string params = text.substr(nSecond + 1);
    size_t nAt = 0;
    while (nAt <= params.size()) {
        size_t nEnd = params.find('&', nAt);
        if (nEnd == std::string::npos) nEnd = params.size();
        const std::string item = params.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        size_t nEq = item.find('=');
        if (nEq == std::string::npos) continue;
        const std::string name = item.substr(0, nEq);
        const std::string value = item.substr(nEq + 1);
        if (name == "type" || name == "spki") {
            UINT nValue = 0;
            for (char ch : value) {
                if (ch < '0' || ch > '9') break;
                nValue = nValue * 10 + static_cast<UINT>(ch - '0');
            }
            (name == "type" ? pTouch->nType : pTouch->nSpki) = nValue;
        } else if (name == "pkey") {
            pTouch->strKey = value.substr(0, kMaxAnswer - 1);
        }
    }
    return true;
}

void CTAClient5XH::ReadLoadAnswer(const BYTE* pBody, DWORD nBody, char chSep, bool bBalance,
                                  TAConnectAttempt* pAttempt) {
    if (pAttempt == nullptr) return;
    pAttempt->bSuccess = true;
    clibSafeSprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTextHostOk);
    pAttempt->nCurrent = 0;
    pAttempt->nCapacity = 100;
    pAttempt->nMetric = 100;
    pAttempt->bException = false;
    if (!bBalance) return;
    if (pBody == nullptr) nBody = 0;
    if (nBody >= 1 && pBody[0] != 0) {
        Fail(pAttempt, kTextProtocol);
    } else if (nBody >= 4 && pBody[3] == 1) {
        Fail(pAttempt, kTextUnsupported);
    } else if (nBody >= kLoadAnswerMin) {
        char chKind = 0;
        int nCode = -1, nNow = 0, nMax = 0;
        int nRead = ScanLoad(reinterpret_cast<const char*>(pBody) + kHeader, nBody - kHeader, chSep,
                             &chKind, &nCode, &nNow, &nMax);
        if (nRead == 4 && chKind == 'I' && nCode == 0) {
            pAttempt->bSuccess = true;
            pAttempt->nErrType = kTAErrClient;
            pAttempt->nErrCode = kTACodeUnpack;
            pAttempt->nCurrent = static_cast<DWORD>(nNow);
            pAttempt->nCapacity = static_cast<DWORD>(nMax);
            pAttempt->nMetric = 100;
        } else {
            Fail(pAttempt, kTextBalance);
        }
    } else {
        Fail(pAttempt, kTATextMalformed);
    }
}

void CTAClient5XH::LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer,
                                      TAConnectAttempt* pAttempt) {
    if (pPeer == nullptr || pAttempt == nullptr) return;
    // Every connection of the family starts with the fixed key.
    char szKey[kKeyTextArea];
    TAGetHttpDesKeyText(szKey, sizeof(szKey));
    pPeer->SetDesKey(szKey, kDesMode);
    Wipe(szKey, sizeof(szKey));
    pPeer->SetKeyPair(nullptr, nullptr);
    const bool bBalance = m_pEngine != nullptr && m_pEngine->m_Balance.bSSLBalance;
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (bBalance && (pAnswer == nullptr ||
                     !CTAFamily::LocateAnswer(kTAFamilyHttp, pAnswer->m_pBuf, pAnswer->nLength,
                                              &nOption, &nBody, &pOption, &pBody))) {
        pBody = nullptr;
        nBody = 0;
    }
    ReadLoadAnswer(pBody, nBody, GetSeparator(), bBalance, pAttempt);
}

bool CTAClient5XH::ReadHeartBeatAnswer(const BYTE* pBody, DWORD nBody, int* pnCode,
                                       std::string* pText) {
    if (pBody != nullptr && nBody >= kHeader && pBody[0] == 0) {
        TA5xhText text = ScanText(reinterpret_cast<const char*>(pBody) + kHeader, nBody - kHeader,
                                  '|', kMaxAnswer - 1);
        if (text.nRead >= 1) {
            if (text.nRead >= 2 && text.chKind == 'I' && text.nCode == 0) return true;
            *pnCode = text.nRead >= 2 ? text.nCode : 1;
            *pText = text.strRest.substr(0, kErrorText);
            return false;
        }
    }
    *pnCode = kTACodeMalformed;
    *pText = kTextAlive;
    return false;
}

void CTAClient5XH::HeartBeatAnswerParser(CTAPeer*, SKEP_MSG* pAnswer) {
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (pAnswer == nullptr ||
        !CTAFamily::LocateAnswer(kTAFamilyHttp, pAnswer->m_pBuf, pAnswer->nLength, &nOption, &nBody,
                                 &pOption, &pBody)) {
        pBody = nullptr;
        nBody = 0;
    }
    int nCode = 0;
    std::string text;
    if (ReadHeartBeatAnswer(pBody, nBody, &nCode, &text)) return;
    if (m_pEngine == nullptr) return;
    const TARuntimeClass* pClass = m_pEngine->FindJobClass("CTAJob_5xhKeepAlive");
    CTAOriginJob* pJob = pClass != nullptr ? m_pEngine->NewJobOfClass(this, pClass, 0) : nullptr;
    if (pJob == nullptr) return;
    pJob->SetErrorFields(kTAErrNone, nCode, text.c_str());
    pJob->Execute();
    pJob->_release();
}

CTAClient5XH::KeyResult CTAClient5XH::SetServerKey(CTAPeer* pPeer, UINT nSpki, UINT nType,
                                                   const std::string& key) {
    if (pPeer == nullptr) return kKeyUndecodable;
    const int nSizeIndex =
        nSpki < static_cast<UINT>(kPkiTypeCount)
            ? PkiGetKeySizeIndex(static_cast<int>(nSpki), static_cast<int>(nType))
            : -1;
    char szBase64Key[kUrlKeyArea];
    int cbBase64Key = clibUrlDecodeForm(key.c_str(), szBase64Key, sizeof(szBase64Key));
    if (!(cbBase64Key > 0 && static_cast<size_t>(cbBase64Key) < sizeof(szBase64Key))) {
        CLIB_VERIFY_TEXT(false, "cbBase64Key>0&&(size_t)cbBase64Key<sizeof(szBase64Key)");
        return kKeyUndecodable;
    }
    std::vector<BYTE> blob(kServerKeyArea + 1);
    int cbSvrPubKey = clibBase64Decode(szBase64Key, blob.data(), static_cast<int>(blob.size()));
    if (!(cbSvrPubKey > 0)) {
        CLIB_VERIFY_TEXT(false, "cbSvrPubKey>0");
        return kKeyUndecodable;
    }
    if (nSizeIndex < 0) return kKeyUndecodable;
    BYTE abPin[16];
    if (GetPin(abPin)) {
        BYTE abDigest[16];
        clibMD5OfBuffer(blob.data(), cbSvrPubKey, abDigest);
        if (std::memcmp(abDigest, abPin, sizeof(abDigest)) != 0) {
            TALogPrintf(kTALogWarning,
                        "CTAClient5XH::SetServerKey,0x%p the server key is not the "
                        "pinned one",
                        static_cast<void*>(this));
            return kKeyPinMismatch;
        }
    }
    pPeer->SetSecurity(static_cast<int>(nSpki), static_cast<BYTE>(nSizeIndex), 0, 0, 0, 0, 0,
                       nullptr);
    pPeer->SetPeerPublicKey(blob.data(), cbSvrPubKey);
    pPeer->SetKeyPair(nullptr, nullptr);
    return kKeyOk;
}

bool CTAClient5XH::BuildSessionKeyRequest(CTAPeer* pPeer, CSkepCliModel* pModel,
                                          std::string* pText) {
    if (pPeer == nullptr || pModel == nullptr || pText == nullptr) return false;
    const int nType = pPeer->GetPkiType();
    const int nSizeIndex = pPeer->GetPkiSizeIndex();
    std::vector<BYTE> pub(kPkiPublicBlobArea), priv(kPkiPrivateBlobArea);
    if (!pModel->LoadPKIKeyPair(nType, nSizeIndex, pub.data(), priv.data())) return false;
    pPeer->SetKeyPair(pub.data(), priv.data());
    Wipe(priv.data(), priv.size());
    const int nBlob = PkiGetKeyBlobSize(nType, nSizeIndex, TRUE);
    if (nBlob <= 0 || nBlob > kPkiPublicBlobArea) return false;
    std::vector<char> szBase64Key(kExchangeArea);
    int cbTemp = clibBase64Encode(pub.data(), nBlob, szBase64Key.data(), kExchangeArea);
    if (!(cbTemp > 0 && cbTemp < kExchangeArea)) {
        CLIB_VERIFY_TEXT(false, "cbTemp>0&&static_cast<size_t>(cbTemp)<size_of(szBase64Key)");
        return false;
    }
    std::vector<BYTE> sealed(kExchangeArea);
    std::memcpy(sealed.data(), szBase64Key.data(), static_cast<size_t>(cbTemp));
    cbTemp = pPeer->PeerPublicEncrypt(sealed.data(), cbTemp, kExchangeArea);
    if (!(cbTemp > 0)) {
        CLIB_VERIFY_TEXT(false, "cbTemp>0");
        return false;
    }
    cbTemp = clibBase64Encode(sealed.data(), cbTemp, szBase64Key.data(), kExchangeArea);
    if (!(cbTemp > 0 && cbTemp < kExchangeArea)) {
        CLIB_VERIFY_TEXT(false, "cbTemp>0&&static_cast<size_t>(cbTemp)<size_of(szBase64Key)");
        return false;
    }
    std::vector<char> url(kExchangeArea);
    if (clibUrlEncode(szBase64Key.data(), url.data(), kExchangeArea) <= 0) return false;
    *pText = std::string("skey=") + url.data();
    return pText->size() < static_cast<size_t>(kExchangeArea);
}

bool CTAClient5XH::SetSessionKey(CTAPeer* pPeer, const std::string& key) {
    if (pPeer == nullptr) return false;
    char szBase64Key[kUrlKeyArea];
    int cbBase64Key = clibUrlDecodeForm(key.c_str(), szBase64Key, sizeof(szBase64Key));
    if (!(cbBase64Key > 0 && static_cast<size_t>(cbBase64Key) < sizeof(szBase64Key))) {
        CLIB_VERIFY_TEXT(false, "cbBase64Key>0&&(size_t)cbBase64Key<sizeof(szBase64Key)");
        return false;
    }
    std::vector<BYTE> des3(kSessionKeyArea + 1);
    int cbDes3Key = clibBase64Decode(szBase64Key, des3.data(), static_cast<int>(des3.size()));
    if (!(cbDes3Key > 0)) {
        CLIB_VERIFY_TEXT(false, "cbDes3Key>0");
        return false;
    }
    int n = pPeer->PrivateDecrypt(des3.data(), cbDes3Key, kSessionKeyArea);
    bool bOk = n > 0 && n <= kSessionKeyArea;
    if (bOk) {
        des3[static_cast<size_t>(n)] = 0;
        pPeer->SetDesKey(reinterpret_cast<const char*>(des3.data()), kDesMode);
    }
    Wipe(des3.data(), des3.size());
    return bOk;
}
