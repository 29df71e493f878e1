#include "net/engine/families/TA5XHJobs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClient5XH.h"
#include "net/engine/families/TAFamilyShared.h"

TA_IMPLEMENT_RTCLASS_ABSTRACT(CTAJob_5xhBase, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_5xhSSLTouch, CTAJob_5xhBase)
TA_IMPLEMENT_RTCLASS(CTAJob_5xhSSLShake, CTAJob_5xhBase)
TA_IMPLEMENT_RTCLASS(CTAJob_5xHttp, CTAJob_5xhBase)

namespace {

using tafamily::IsKey;

constexpr WORD kCmdCall = 3012;
constexpr int kBufferClass = 3;
constexpr DWORD kHeader = CTAClient5XH::kHeader;
constexpr size_t kMaxAnswer = CTAClient5XH::kMaxAnswer;
constexpr size_t kKeyTextMax = 4095;
constexpr size_t kShakeArea = 1024;
constexpr char kPathTouch[] = "/Session.dll?CMD=ssltouch";
constexpr char kPathShake[] = "/Session.dll?CMD=sslshake";
constexpr char kPathCall[] = "/Trade.dll?";

constexpr char kTextWrongClient[] =
    "\xb4\xed\xce\xf3\xb5\xc4\xc1\xac\xbd\xd3\xa1\xa3";                 // 错误的连接。
constexpr char kTextNoHttp[] = "\xb9\xb9\xd4\xecHTTP\xca\xa7\xb0\xdc";  // 构造HTTP失败
constexpr char kTextSealFailed[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xb9\xab\xd4\xbf\xbc\xd3\xc3\xdc\xca\xa7\xb0\xdc";  // 服务器公钥加密失败
constexpr char kTextBadQuery[] =
    "\xb2\xce\xca\xfd\xca\xfd\xbe\xdd\xb4\xed\xce\xf3";  // 参数数据错误
constexpr char kTextNoBody[] =
    "\xca\xfd\xbe\xdd\xb3\xa4\xb6\xc8"
    "0";  // 数据长度0
constexpr char kTextNoCipher[] =
    "\xbc\xc6\xcb\xe3\xca\xfd\xbe\xdd\xb3\xa4\xb6\xc8\xb4\xed\xce\xf3";  // 计算数据长度错误
constexpr char kTextUnsupported[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb2\xbb\xd6\xa7\xb3\xd6";          // 数据包不支持
constexpr char kTextTouchFailed[] = "SSLTouch\xb4\xed\xce\xf3";  // SSLTouch错误

DWORD RoundUp(DWORD n, DWORD nUnit) {
    return nUnit == 0 ? 0 : (n + nUnit - 1) / nUnit * nUnit;
}

// The answer's text as a literal error text: its bytes up to a NUL.
std::string BodyText(const BYTE* p, int n) {
    if (p == nullptr || n <= 0) return std::string();
    const void* pNul = std::memchr(p, 0, static_cast<size_t>(n));
    size_t nLen = pNul != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(pNul) - p)
                                  : static_cast<size_t>(n);
    return std::string(reinterpret_cast<const char*>(p), nLen);
}

// Why the family's jobs refuse an answer body (each a 4/10014 failure): too
// short, over 4096 bytes with bLimit, an error text (header byte 0 set; the
// body is the text), or with bForm a form the job does not support (header
// byte 3 set). False when the body may be read.
bool RefuseAnswer(const BYTE* p, int n, bool bLimit, bool bForm, std::string* pText) {
    if (p == nullptr || n < static_cast<int>(kHeader) ||
        (bLimit && static_cast<size_t>(n) > kMaxAnswer)) {
        *pText = kTATextMalformed;
    } else if (p[0] != 0) {
        *pText = BodyText(p, n);
    } else if (bForm && p[3] == 1) {
        *pText = kTextUnsupported;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// CTAJob_5xhBase.

void CTAJob_5xhBase::PostRequest(CTAClient5XH* pClient, CTAPeer* pPeer, const char* pszPath,
                                 const BYTE* pBody, DWORD nBody) {
    SKEP_TRANSACTION* pTrans =
        pClient->BuildRequest(pPeer, 0, kCmdCall, kBufferClass, pszPath, pBody, nBody, 0);
    if (pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextNoHttp);
        return;
    }
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
}

bool CTAJob_5xhBase::TakeAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans, bool bLimit,
                                bool bForm) {
    CTABinaryJob::OnAnswer(pPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return false;
    std::string refused;
    if (RefuseAnswer(m_pBody, m_nBody, bLimit, bForm, &refused)) {
        CompleteEx(kTAErrServer, kTACodeMalformed, "%s", refused.c_str());
        return false;
    }
    return true;
}

// CTAJob_5xhSSLTouch.

CTAJob_5xhSSLTouch::CTAJob_5xhSSLTouch() {
    TALogPrintf(kTALogDebug, "CTAJob_5xhSSLTouch(),0x%p", static_cast<void*>(this));
}

CTAJob_5xhSSLTouch::~CTAJob_5xhSSLTouch() {
    TALogPrintf(kTALogDebug, "~CTAJob_5xhSSLTouch(),0x%p", static_cast<void*>(this));
}

void CTAJob_5xhSSLTouch::OnExecute() {
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pClient == nullptr || pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTextWrongClient);
        return;
    }
    char szPath[64];
    CTAIdentity* pId = pClient->GetIdentity();
    const unsigned nIdeal = pId != nullptr ? pId->m_bIdealPKIType : 0;
    if (nIdeal != 0) {
        std::snprintf(szPath, sizeof(szPath), "%s&spki=%u", kPathTouch, nIdeal);
    } else {
        std::snprintf(szPath, sizeof(szPath), "%s", kPathTouch);
    }
    PostRequest(pClient, pPeer, szPath, nullptr, 0);
}

void CTAJob_5xhSSLTouch::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    if (!TakeAnswer(pSkepPeer, pTrans, true, true)) return;
    if (m_nBody <= static_cast<int>(kHeader) + 2) {
        CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTATextMalformed);
        return;
    }
    TA5xhTouch touch;
    const bool bParams =
        CTAClient5XH::ReadTouchText(reinterpret_cast<const char*>(m_pBody) + kHeader,
                                    static_cast<size_t>(m_nBody) - kHeader, &touch);
    if (touch.chKind != 'I' || touch.nCode != 0) {
        CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTextTouchFailed);
        return;
    }
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    CTAClient5XH::KeyResult result =
        bParams && pClient != nullptr
            ? pClient->SetServerKey(pPeer, touch.nSpki, touch.nType, touch.strKey)
            : CTAClient5XH::kKeyUndecodable;
    if (result == CTAClient5XH::kKeyPinMismatch) {
        CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTextTouchFailed);
    } else if (result != CTAClient5XH::kKeyOk) {
        CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTATextMalformed);
    }
}

// CTAJob_5xhSSLShake.

CTAJob_5xhSSLShake::CTAJob_5xhSSLShake() {
    TALogPrintf(kTALogDebug, "CTAJob_5xhSSLShake(),0x%p", static_cast<void*>(this));
}

CTAJob_5xhSSLShake::~CTAJob_5xhSSLShake() {
    TALogPrintf(kTALogDebug, "~CTAJob_5xhSSLShake(),0x%p", static_cast<void*>(this));
}

void CTAJob_5xhSSLShake::OnExecute() {
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pClient == nullptr || pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTextWrongClient);
        return;
    }
    std::string text;
    const DWORD nUnit = static_cast<DWORD>(pPeer->GetDesBlockSize());
    std::vector<BYTE> body;
    bool bOk = pClient->BuildSessionKeyRequest(pPeer, m_pCliModel, &text) && nUnit > 0;
    if (bOk) {
        const DWORD nPadded = RoundUp(static_cast<DWORD>(text.size()), nUnit);
        bOk = nPadded <= kShakeArea;
        if (bOk) {
            body.assign(nPadded, 0);
            std::memcpy(body.data(), text.data(), text.size());
            bOk = pPeer->DesEncryptUnits(body.data(), static_cast<int>(nPadded)) != FALSE;
        }
    }
    if (!bOk) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextSealFailed);
        return;
    }
    PostRequest(pClient, pPeer, kPathShake, body.data(), static_cast<DWORD>(body.size()));
}

void CTAJob_5xhSSLShake::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    if (!TakeAnswer(pSkepPeer, pTrans, true, true)) return;
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    const char chSep = pClient != nullptr ? pClient->GetSeparator() : '|';
    TA5xhText text =
        CTAClient5XH::ScanText(reinterpret_cast<const char*>(m_pBody) + kHeader,
                               static_cast<size_t>(m_nBody) - kHeader, chSep, kKeyTextMax);
    if (text.nRead >= 2 && text.chKind == 'I' && text.nCode == 0) {
        std::string key;
        if (text.strRest.rfind("Key=", 0) == 0) {
            key = text.strRest.substr(4);
            key = key.substr(0, key.find_first_of(" \t\r\n\v\f"));
        }
        if (pClient == nullptr || key.empty() || !pClient->SetSessionKey(pPeer, key)) {
            CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTATextMalformed);
            return;
        }
        pClient->SetSecured(true);
        return;
    }
    CompleteEx(kTAErrServer, text.nRead >= 2 ? text.nCode : 0, "%s",
               text.strRest.substr(0, CTAClient5XH::kErrorText).c_str());
}

// CTAJob_5xHttp.

CTAJob_5xHttp::CTAJob_5xHttp() {
    TALogPrintf(kTALogDebug, "CTAJob_5xHttp(),0x%p", static_cast<void*>(this));
}

CTAJob_5xHttp::~CTAJob_5xHttp() {
    TALogPrintf(kTALogDebug, "~CTAJob_5xHttp(),0x%p", static_cast<void*>(this));
}

void CTAJob_5xHttp::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "FuncID")) {
        m_wFuncID = static_cast<WORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "FuncType")) {
        m_wFuncType = static_cast<WORD>(va_arg(args, int));
    } else {
        CTABinaryJob::_set(pszKey, args);
    }
}

void CTAJob_5xHttp::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CTAJob_5xHttp::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "SessionID")) {
        if (uint64_t* p = va_arg(args, uint64_t*)) *p = m_nSessionID.load();
    } else if (IsKey(pszKey, "FuncID")) {
        if (int* p = va_arg(args, int*)) *p = m_wFuncID;
    } else if (IsKey(pszKey, "FuncType")) {
        if (int* p = va_arg(args, int*)) *p = m_wFuncType;
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_5xHttp::OnExecute() {
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pClient == nullptr || pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTextWrongClient);
        return;
    }
    const std::string query = pClient->BuildQuery(m_wFuncType, m_wFuncID);
    if (query.empty()) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextBadQuery);
        return;
    }
    if (m_pBody == nullptr || m_nBody <= 0) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextNoBody);
        return;
    }
    const DWORD nPlain = static_cast<DWORD>(query.size()) + static_cast<DWORD>(m_nBody);
    const DWORD nPadded = RoundUp(nPlain, static_cast<DWORD>(pPeer->GetDesBlockSize()));
    if (nPadded == 0) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextNoCipher);
        return;
    }
    std::vector<BYTE> body(nPadded, 0);
    std::memcpy(body.data(), query.data(), query.size());
    std::memcpy(body.data() + query.size(), m_pBody, static_cast<size_t>(m_nBody));
    if (!pPeer->DesEncryptUnits(body.data(), static_cast<int>(nPadded))) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTextSealFailed);
        return;
    }
    PostRequest(pClient, pPeer, kPathCall, body.data(), nPadded);
}

void CTAJob_5xHttp::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    if (!TakeAnswer(pSkepPeer, pTrans, false, false)) return;
    BYTE* pText = m_pBody + kHeader;
    size_t nText = static_cast<size_t>(m_nBody) - kHeader;
    if (m_pBody[3] == 1) {
        auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
        if (pPeer == nullptr || !pPeer->DesDecryptUnits(pText, static_cast<int>(nText))) {
            CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTATextMalformed);
            return;
        }
        const void* pNul = std::memchr(pText, 0, nText);
        if (pNul != nullptr) nText = static_cast<size_t>(static_cast<const BYTE*>(pNul) - pText);
    }
    if (nText > 0 && pText[0] == '0') {
        uint64_t nSession = 0;
        for (int i = 7; i >= 0; --i)
            nSession = (nSession << 8) | m_pBody[9 + i];
        m_nSessionID.store(nSession);
        if (auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient()))
            pClient->SetSessionID(nSession);
        PointBody(pText, static_cast<int>(nText));
        return;
    }
    auto* pClient = dynamic_cast<CTAClient5XH*>(GetTAClient());
    const char chSep = pClient != nullptr ? pClient->GetSeparator() : '|';
    const char* psz = reinterpret_cast<const char*>(pText);
    TA5xhText text = CTAClient5XH::ScanText(psz, nText, chSep, 0);
    if (text.nRead >= 2) {
        std::string whole(psz, nText);
        whole = whole.substr(0, whole.find('\0'));
        size_t nFirst = whole.find('|');
        size_t nSecond = nFirst == std::string::npos ? nFirst : whole.find('|', nFirst + 1);
        std::string message = nSecond == std::string::npos ? whole : whole.substr(nSecond + 1);
        CompleteEx(kTAErrServer, text.nCode, "%s",
                   message.substr(0, CTAClient5XH::kErrorText).c_str());
        return;
    }
    CompleteEx(kTAErrServer, kTACodeMalformed, "%s", kTATextMalformed);
}
