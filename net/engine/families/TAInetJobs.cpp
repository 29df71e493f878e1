#include "net/engine/families/TAInetJobs.h"

#include <cstring>
#include <utility>

#include "base/clib/Alloc.h"
#include "base/clib/IpAddr.h"
#include "base/clib/TextFunc.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TAHostFinder.h"

TA_IMPLEMENT_RTCLASS(CTAJob_InetTouch, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_InetSSLShake, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_InetTQL, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_InetTJS, CTAJob_InetTQL)
TA_IMPLEMENT_RTCLASS(CTAJob_IX, CTAJob_InetTQL)
TA_IMPLEMENT_RTCLASS(CTAJob_CheckACC, CTAJob_InetTQL)
TA_IMPLEMENT_RTCLASS(CTAJob_Redirect, CTABinaryJob)
TA_IMPLEMENT_RTCLASS_ABSTRACT(CTAJob_InetSimple, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_Version, CTAJob_InetSimple)
TA_IMPLEMENT_RTCLASS(CTAJob_Patch, CTAJob_InetSimple)
TA_IMPLEMENT_RTCLASS(CTAJob_Download, CTAJob_InetSimple)
TA_IMPLEMENT_RTCLASS(CTAJob_Publish, CTAJob_InetSimple)

namespace {

using tafamily::IsKey;
using tafamily::kOptionCodePage;

using tabytes::Get16;
using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

constexpr WORD kCmdTouch = 9901;
constexpr BYTE kAddressQueryKind = 2;  // the touch asks the terminal to learn its address
constexpr WORD kCmdShake = 9902;
constexpr WORD kCmdCall = 9803;
constexpr WORD kCmdRedirect = 9908;
constexpr WORD kCmdRedirectNoTouch = 9918;
constexpr int kProposedKey = 16;
constexpr int kPublicArea = 1024;
constexpr int kPrivateArea = 3072;
constexpr int kExportArea = 8192;
constexpr int kSealedArea = 1024;

// A reader of length-prefixed blocks that never leaves its bytes.
class BlockReader {
public:
    BlockReader(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
    bool Block16(const BYTE** pp, size_t* pn) {
        if (m_n - m_at < 2) return false;
        size_t n = Get16(m_p + m_at);
        if (m_n - m_at - 2 < n) return false;
        *pp = m_p + m_at + 2;
        *pn = n;
        m_at += 2 + n;
        return true;
    }
    bool Bytes(size_t n, const BYTE** pp) {
        if (m_n - m_at < n) return false;
        *pp = m_p + m_at;
        m_at += n;
        return true;
    }
    size_t Left() const { return m_n - m_at; }

private:
    const BYTE* m_p;
    size_t m_n;
    size_t m_at = 0;
};

CTAIdentity* IdentityOf(CTAClient* pClient) {
    return pClient != nullptr ? pClient->GetIdentity() : nullptr;
}

}  // namespace

// CTAJob_InetTouch.

CTAJob_InetTouch::CTAJob_InetTouch() {
    TALogPrintf(kTALogDebug, "CTAJob_InetTouch(),0x%p", static_cast<void*>(this));
}

CTAJob_InetTouch::~CTAJob_InetTouch() {
    TALogPrintf(kTALogDebug, "~CTAJob_InetTouch(),0x%p", static_cast<void*>(this));
}

void CTAJob_InetTouch::_get(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "ServerNow")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(m_nServerNow);
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_InetTouch::OnExecute() {
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = IdentityOf(pClient);
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    if (pClient->IsSecured()) {
        CompleteEx(kTAErrClient, kTACodeInsecure, "%s", kTATextNotAllowed);
        return;
    }
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, kCmdTouch, 0, 0, TACipherMode::kNone);
    BYTE* pBody = pTrans != nullptr ? CTABinaryJob::RequestBody(pPeer, pTrans, kBodySize) : nullptr;
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    std::memset(pBody, 0, kBodySize);
    FillTouchHead(pBody, pId, pPeer);
    Put16(pBody + 60, pId->m_wEntryPointID);
    pBody[62] = pId->m_bPersistentFlag;
    char szKey[kProposedKey + 1] = "";
    if (pId->m_bWeakAlgoRirm) {
        clibRandomStr(szKey, kProposedKey);
        szKey[kProposedKey] = '\0';
        std::memcpy(pBody + 63, szKey, kProposedKey);
    }
    pBody[80] = pId->m_bEncryptLv;
    pBody[81] = pId->m_bIdealPKIType;
    SetRequestLength(pTrans, pBody, kBodySize);
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
    if (pId->m_bWeakAlgoRirm) pPeer->SetBlowfishKey(szKey);
    clibSecureZero(szKey, sizeof(szKey));
}

void CTAJob_InetTouch::FillTouchHead(BYTE* pBody, const CTAIdentity* pId, CTAPeer* pPeer) {
    tabytes::PutText(pBody, pId->GetDevice(), 15);
    clibIPAddr local = pPeer->GetLocalAddress();
    std::memcpy(pBody + 16, local.b, 16);
    uint64_t nMac = pPeer->GetLocalMac();
    for (int i = 0; i < 6; ++i)
        pBody[32 + i] = static_cast<BYTE>(nMac >> (8 * i));
    tabytes::PutText(pBody + 38, pId->GetBuildName(), 15);
    Put16(pBody + 54, pId->m_wClientType);
    Put32(pBody + 56, pId->m_nClientVer);
}

bool CTAJob_InetTouch::ReadKeyBlock(const BYTE* pAnswer, DWORD nLength, KeyBlock* pBlock) {
    if (pAnswer == nullptr || pBlock == nullptr || nLength < kMinAnswer) return false;
    BlockReader answer(pAnswer + kMinAnswer, nLength - kMinAnswer);
    const BYTE* pKeyBlock = nullptr;
    size_t nKeyBlock = 0;
    if (!answer.Block16(&pKeyBlock, &nKeyBlock)) return false;
    BlockReader block(pKeyBlock, nKeyBlock);
    const BYTE* p = nullptr;
    size_t n = 0;
    if (!block.Bytes(kSessionParams, &p)) return false;
    std::memcpy(pBlock->abParams, p, kSessionParams);
    if (!block.Block16(&pBlock->pServerKey, &n)) return false;
    pBlock->nServerKey = static_cast<int>(n);
    if (!block.Block16(&pBlock->pSign, &n)) return false;
    pBlock->nSign = static_cast<int>(n);
    pBlock->bKind = 0;
    pBlock->strHost.clear();
    pBlock->wQueryPort = 0;
    pBlock->wPort = 0;
    if (block.Left() == 0) return true;
    // The address-query item: a kind byte, "host,port" (or "host:port")
    // with its NUL, then perhaps a 16-bit port.
    block.Bytes(1, &p);
    pBlock->bKind = p[0];
    size_t nLeft = block.Left();
    const BYTE* pText = nullptr;
    block.Bytes(0, &pText);
    const void* pEnd = std::memchr(pText, 0, nLeft);
    if (pEnd == nullptr) return true;  // no text: nothing to learn
    std::string text(reinterpret_cast<const char*>(pText), static_cast<const BYTE*>(pEnd) - pText);
    block.Bytes(text.size() + 1, &p);
    size_t nSep = text.find(',');
    if (nSep == std::string::npos) nSep = text.rfind(':');
    if (nSep != std::string::npos) {
        pBlock->strHost = text.substr(0, nSep);
        pBlock->wQueryPort = static_cast<WORD>(std::atoi(text.c_str() + nSep + 1));
    }
    if (block.Bytes(2, &p)) pBlock->wPort = Get16(p);
    return true;
}

bool CTAJob_InetTouch::ServerSignatureAccepted(CTAClient* pClient, CTAIdentity* pId,
                                               const KeyBlock& block, bool bKeyed) const {
    if (!pClient->VerifySignOfServ()) return true;
    // Below level 2 the key block carries the signed key all the same, and the
    // signature is all that tells the host from any other; an identity that
    // names no root has nothing to check it with.
    if (!bKeyed && pId->GetOEMName()[0] == '\0') return true;
    CSkepCliModel* pModel = m_pCliModel;
    return pModel != nullptr &&
           pModel->VerifyByRootCert(pId->GetOEMName(), block.pServerKey, block.nServerKey,
                                    block.pSign, block.nSign) != FALSE;
}

void CTAJob_InetTouch::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    CTAIdentity* pId = IdentityOf(pClient);
    if (pPeer == nullptr || pId == nullptr) return;
    pClient->SetSessionOpen();
    const BYTE* pAnswer = m_pBody;
    const DWORD nAnswer = m_nBody > 0 ? static_cast<DWORD>(m_nBody) : 0;
    if (pAnswer == nullptr || nAnswer < kMinAnswer) {
        CompleteEx(kTAErrClient, kTACodeMalformed, "%s", kTATextMalformed);
        return;
    }
    m_nServerNow = Get32(pAnswer + 36);
    KeyBlock block{};
    const bool bBlock = ReadKeyBlock(pAnswer, nAnswer, &block);
    const bool bKeyed = pId->m_bEncryptLv >= 2;
    if (bKeyed) {
        if (!bBlock) {
            CompleteEx(kTAErrClient, kTACodeMalformed, "%s", kTATextMalformed);
            return;
        }
        if (block.bKind == kAddressQueryKind && !block.strHost.empty()) {
            TALogPrintf(kTALogDebug, "CTAJob_InetTouch address query %s,%u", block.strHost.c_str(),
                        static_cast<unsigned>(block.wQueryPort));
            clibIPAddr probed{};
            WORD wProbed = 0;
            static const clibIPAddr s_zero{};
            if (CTAHostFinder::QueryHostAddressOnce(m_pEngine, pClient, block.strHost.c_str(),
                                                    block.wQueryPort, &probed, &wProbed) &&
                (std::memcmp(probed.b, s_zero.b, sizeof(probed.b)) != 0 || wProbed != 0)) {
                pPeer->SetReportedAddress3(&probed, wProbed);
            }
        }
        const BYTE* p = block.abParams;
        pPeer->SetSecurity(p[0], p[1], p[2], p[3], p[4], p[5], p[6], nullptr);
        pPeer->SetSessionKey(nullptr, 0);
    }
    if (bBlock && !ServerSignatureAccepted(pClient, pId, block, bKeyed)) {
        CompleteEx(kTAErrClient, kTACodeWrongServer, "%s", kTATextWrongServer);
        return;
    }
    if (bKeyed) {
        pPeer->SetPeerPublicKey(block.pServerKey, block.nServerKey);
        pPeer->SetKeyPair(nullptr, nullptr);
    }
    clibIPAddr internet = pPeer->GetReportedAddress2();
    static const clibIPAddr s_none{};
    if (std::memcmp(internet.b, s_none.b, 16) == 0) {
        std::memcpy(internet.b, pAnswer, 16);
        pPeer->SetReportedAddress2(&internet, bBlock ? block.wPort : 0);
    }
    if (!bKeyed && !bBlock) {
        CompleteEx(kTAErrClient, kTACodeMalformed, "%s", kTATextMalformed);
    }
}

// CTAJob_InetSSLShake.

CTAJob_InetSSLShake::CTAJob_InetSSLShake() {
    TALogPrintf(kTALogDebug, "CTAJob_InetSSLShake(),0x%p", static_cast<void*>(this));
}

CTAJob_InetSSLShake::~CTAJob_InetSSLShake() {
    TALogPrintf(kTALogDebug, "~CTAJob_InetSSLShake(),0x%p", static_cast<void*>(this));
}

void CTAJob_InetSSLShake::OnExecute() {
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = IdentityOf(pClient);
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    if (pId->m_bEncryptLv < 2) {
        CompleteOK("%s", "");
        return;
    }
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(0, kCmdShake, kTARequestBufferClass, 0, TACipherMode::kPacketKey);
    if (pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    std::vector<BYTE> pub(kPublicArea), priv(kPrivateArea);
    CSkepCliModel* pModel = m_pCliModel;
    if (pModel == nullptr || !pModel->LoadPKIKeyPair(pPeer->GetPkiType(), pPeer->GetPkiSizeIndex(),
                                                     pub.data(), priv.data())) {
        pPeer->FreeTransaction(pTrans);
        CompleteEx(kTAErrClient, kTACodeInsecure, "%s", kTATextNoKeyPair);
        return;
    }
    pPeer->SetKeyPair(pub.data(), priv.data());
    clibSecureZero(priv.data(), priv.size());
    std::vector<BYTE> exported(kExportArea), sealed(kSealedArea);
    int nExported = kExportArea, nSealed = kSealedArea;
    if (!pPeer->ExportPublicKey(exported.data(), &nExported, sealed.data(), &nSealed) ||
        nExported < 0 || nSealed < 0) {
        pPeer->FreeTransaction(pTrans);
        CompleteEx(kTAErrClient, kTACodeKeyExchange, "%s", kTATextKeyExchange);
        return;
    }
    // 0, block16 { type, block16 key, block16 sealed digest }, block16 { own address }.
    const DWORD nInner = 1 + 2 + static_cast<DWORD>(nExported) + 2 + static_cast<DWORD>(nSealed);
    const DWORD nTotal = 1 + 2 + nInner + 2 + 16;
    BYTE* pBody = nInner <= 0xFFFF ? CTABinaryJob::RequestBody(pPeer, pTrans, nTotal) : nullptr;
    if (pBody == nullptr) {
        if (nInner > 0xFFFF) pPeer->FreeTransaction(pTrans);
        CompleteEx(kTAErrClient, kTACodeKeyExchange, "%s", kTATextKeyExchange);
        return;
    }
    BYTE* p = pBody;
    *p++ = 0;
    Put16(p, static_cast<WORD>(nInner));
    p += 2;
    *p++ = static_cast<BYTE>(pPeer->GetPkiType());
    Put16(p, static_cast<WORD>(nExported));
    p += 2;
    std::memcpy(p, exported.data(), static_cast<size_t>(nExported));
    p += nExported;
    Put16(p, static_cast<WORD>(nSealed));
    p += 2;
    std::memcpy(p, sealed.data(), static_cast<size_t>(nSealed));
    p += nSealed;
    Put16(p, 16);
    p += 2;
    WORD wPort = 0;
    clibIPAddr own = pPeer->GetReportedAddress(&wPort);
    std::memcpy(p, own.b, 16);
    SetRequestLength(pTrans, pBody, nTotal);
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
}

bool CTAJob_InetSSLShake::ReadSessionKey(const BYTE* pAnswer, DWORD nLength, const BYTE** ppKey,
                                         int* pnKey) {
    if (pAnswer == nullptr || nLength < 1) return false;
    BlockReader answer(pAnswer + 1, nLength - 1);
    const BYTE* pOuter = nullptr;
    size_t nOuter = 0;
    if (!answer.Block16(&pOuter, &nOuter)) return false;
    BlockReader outer(pOuter, nOuter);
    const BYTE* pKey = nullptr;
    size_t nKey = 0;
    if (!outer.Block16(&pKey, &nKey) || nKey == 0) return false;
    *ppKey = pKey;
    *pnKey = static_cast<int>(nKey);
    return true;
}

void CTAJob_InetSSLShake::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    CTAClient* pClient = GetTAClient();
    const BYTE* pKey = nullptr;
    int nKey = 0;
    if (pClient == nullptr || pSkepPeer == nullptr ||
        !ReadSessionKey(m_pBody, m_nBody > 0 ? static_cast<DWORD>(m_nBody) : 0, &pKey, &nKey)) {
        CompleteEx(kTAErrClient, kTACodeMalformed, "%s", kTATextMalformed);
        return;
    }
    if (!pSkepPeer->SetSessionKey(pKey, nKey)) {
        TALogPrintf(kTALogError, "CHECK FAILED: %s",
                    "pPeer->ExchangeSessionKey(pEncrypedSessionKey,(WORD)cbEncrypedSessionKey)");
        // Without a session key nothing may go out as if it were keyed.
        CompleteEx(kTAErrClient, kTACodeKeyExchange, "%s", kTATextKeyExchange);
        return;
    }
    pClient->SetSecured(true);
}

// The option object of named and remote calls.

bool TASetOptionRIJS(CJsonRef* pOption, const char* pszMember, const char* pszValue) {
    if (pszMember == nullptr || pszMember[0] == '\0') {
        CJsonRef hNew(
            JsonParseText(pszValue != nullptr ? pszValue : "", kOptionCodePage, kOptionCodePage));
        if (hNew == nullptr || JsonGetType(hNew) != JT_OBJECT) return false;
        *pOption = std::move(hNew);
        return true;
    }
    JsonSetChild(*pOption, pszMember,
                 CJsonRef(JsonCreateString(pszValue != nullptr ? pszValue : "")));
    return true;
}

void TAGetOptionRIJS(JsonNode* hOption, const char* pszMember, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    TClibStr strText;
    if (pszMember == nullptr || pszMember[0] == '\0') {
        JsonToText(hOption, TRUE, strText);
    } else {
        JsonGetTextInto(CJsonRef(JsonGetChild(hOption, pszMember, FALSE)), strText);
    }
    std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", strText.Str());
}

// CTAJob_InetTQL.

CTAJob_InetTQL::CTAJob_InetTQL() {
    m_bComposite = true;
    m_hOption.Reset(JsonParseText("{}", kOptionCodePage, kOptionCodePage));
    TALogPrintf(kTALogDebug, "CTAJob_InetTQL(),0x%p", static_cast<void*>(this));
}

CTAJob_InetTQL::~CTAJob_InetTQL() {
    m_hOption.Reset();
    TALogPrintf(kTALogDebug, "~CTAJob_InetTQL(),0x%p", static_cast<void*>(this));
}

void CTAJob_InetTQL::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "Name")) {
        const char* psz = va_arg(args, const char*);
        m_strName = psz != nullptr ? psz : "";
        if (CTAClient* pClient = GetTAClient())
            pClient->PrimeRouteInfo(m_hOption, m_strName.c_str());
    } else if (IsKey(pszKey, "OptionRIJS")) {
        const char* pszMember = va_arg(args, const char*);
        const char* pszValue = va_arg(args, const char*);
        if (!TASetOptionRIJS(&m_hOption, pszMember, pszValue))
            TALogPrintf(kTALogInfo, "CTAJob_InetTQL OptionRIJS not an object");
    } else {
        CTABinaryJob::_set(pszKey, args);
    }
}

void CTAJob_InetTQL::_get(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "Name")) {
        if (const char** pp = va_arg(args, const char**)) *pp = m_strName.c_str();
    } else if (IsKey(pszKey, "OptionRIJS")) {
        const char* pszMember = va_arg(args, const char*);
        char* pszBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int);
        TAGetOptionRIJS(m_hOption, pszMember, pszBuffer, nSize);
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_InetTQL::GetJobDesc(TClibStr& strDesc) {
    char szText[320];
    std::snprintf(szText, sizeof(szText), "ReqNO=%u,Name=%s", static_cast<unsigned>(kCmdCall),
                  m_strName.c_str());
    strDesc = szText;
}

int CTAJob_InetTQL::BuildOption(const char* pszName, const char* pszDocument, BYTE* pArea) {
    const size_t nName = std::strlen(pszName);
    const size_t nDocument = pszDocument != nullptr ? std::strlen(pszDocument) : 0;
    const size_t nTotal = nName + 1 + nDocument + 1;
    // The header keeps the length in one byte, and 255 is not a length.
    if (nTotal > kOptionArea || nTotal >= 255) return -1;
    std::memcpy(pArea, pszName, nName + 1);
    if (nDocument > 0) std::memcpy(pArea + nName + 1, pszDocument, nDocument);
    pArea[nName + 1 + nDocument] = 0;
    return static_cast<int>(nTotal);
}

void CTAJob_InetTQL::OnExecute() {
    TALogPrintf(kTALogDebug, "CTAJob_InetTQL name=%s", m_strName.c_str());
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = IdentityOf(pClient);
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    TClibStr strDocument;
    if (JsonGetCount(m_hOption) > 0) JsonToText(m_hOption, TRUE, strDocument);
    BYTE abOption[kOptionArea];
    const int nOption = BuildOption(m_strName.c_str(), strDocument.Str(), abOption);
    if (nOption < 0) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTATextTooLarge);
        return;
    }
    const Request request =
        BuildRequest(pPeer, kCmdCall, TACipherModeOf(pId->m_bEncryptLv), abOption,
                     static_cast<DWORD>(nOption), static_cast<DWORD>(m_nBody));
    if (request.eFault == RequestFault::kNoTransaction) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    if (request.pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeOptionTooLarge, "%s", kTATextOptionTooLarge);
        return;
    }
    if (m_nBody > 0) std::memcpy(request.pBody, m_pBody, static_cast<size_t>(m_nBody));
    SendTransaction(request.pTrans, pPeer, 0);
}

void CTAJob_InetTQL::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    if (IsCompleted() && m_nErrType != 0) {
        CTAClient* pClient = GetTAClient();
        if (pClient != nullptr &&
            (m_nErrCode == -7431 || m_nErrCode == -7430 || m_nErrCode == -7429)) {
            pClient->UpdateRouteInfo(m_strName.c_str(), nullptr, 0);
        }
        return;
    }
    KeepAnswerAndFreePackets();
}

bool CTAJob_InetTQL::OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) {
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    CTAClient* pClient = GetTAClient();
    if (LocateFragment(pPeer, pMsg, &pOption, &nOption, &pBody, &nBody) && pOption != nullptr &&
        nOption > 0 && pClient != nullptr) {
        pClient->UpdateRouteInfo(m_strName.c_str(), reinterpret_cast<const char*>(pOption),
                                 static_cast<int>(nOption));
    }
    KeepAndShowFragment(pPeer, pMsg, "CTAJob_InetTQL");
    return true;
}

CTAJob_InetTJS::CTAJob_InetTJS() {
    TALogPrintf(kTALogDebug, "CTAJob_InetTJS(),0x%p", static_cast<void*>(this));
}
CTAJob_InetTJS::~CTAJob_InetTJS() {
    TALogPrintf(kTALogDebug, "~CTAJob_InetTJS(),0x%p", static_cast<void*>(this));
}
CTAJob_IX::CTAJob_IX() {
    TALogPrintf(kTALogDebug, "CTAJob_IX(),0x%p", static_cast<void*>(this));
}
CTAJob_IX::~CTAJob_IX() {
    TALogPrintf(kTALogDebug, "~CTAJob_IX(),0x%p", static_cast<void*>(this));
}

// CTAJob_CheckACC.

CTAJob_CheckACC::CTAJob_CheckACC() {
    m_strName = "checkacc";
    TALogPrintf(kTALogDebug, "CTAJob_CheckACC(),0x%p", static_cast<void*>(this));
}

CTAJob_CheckACC::~CTAJob_CheckACC() {
    TALogPrintf(kTALogDebug, "~CTAJob_CheckACC(),0x%p", static_cast<void*>(this));
}

bool CTAJob_CheckACC::BuildText(const TAAccountText& v, std::string* pText,
                                const char** ppszField) {
    auto decimal = [](const char* psz) {
        if (psz == nullptr) return false;
        if (*psz == '-') ++psz;
        if (*psz == '\0') return false;
        for (; *psz != '\0'; ++psz) {
            if (*psz < '0' || *psz > '9') return false;
        }
        return true;
    };
    if (!decimal(v.pszBType)) {
        *ppszField = "BTYPE";
        return false;
    }
    if (!decimal(v.pszAType)) {
        *ppszField = "ATYPE";
        return false;
    }
    auto quoted = [pText](const char* psz) {
        pText->push_back('\'');
        for (; psz != nullptr && *psz != '\0'; ++psz) {
            if (*psz == '\\' || *psz == '\'') pText->push_back('\\');
            pText->push_back(*psz);
        }
        pText->push_back('\'');
    };
    pText->assign("{'BTYPE':");
    pText->append(v.pszBType);
    pText->append(" ,'ATYPE':");
    pText->append(v.pszAType);
    pText->append(",'AID':");
    quoted(v.pszAID);
    pText->append(",'SID':");
    quoted(v.pszSID);
    pText->append(",'PSWD':");
    quoted(v.pszPassword);
    pText->append(",'RYYB':");
    quoted(v.pszRYYB);
    pText->append(",'LYYB':");
    quoted(v.pszLYYB);
    pText->push_back('}');
    return true;
}

void CTAJob_CheckACC::SetAccount(const TAAccountText& values) {
    std::string text;
    const char* pszField = "";
    if (BuildText(values, &text, &pszField)) {
        m_strRefused.clear();
        SetBody(text.data(), static_cast<int>(text.size()));
    } else {
        m_strRefused = pszField;
        SetBody(nullptr, 0);
    }
    // The text held the password: nothing of it stays behind.
    clibSecureZero(text.data(), text.size());
}

void CTAJob_CheckACC::OnExecute() {
    if (!m_strRefused.empty()) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s must be a decimal number",
                   m_strRefused.c_str());
        return;
    }
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr ||
        (!pClient->IsSecured() && !(m_pEngine != nullptr && m_pEngine->m_bPlainAccountCheck))) {
        CompleteEx(kTAErrClient, kTACodeInsecure, "%s", kTATextNotAllowed);
        return;
    }
    CTAJob_InetTQL::OnExecute();
}

const char* CTAJob_CheckACC::CheckAnswer(const BYTE* pBody, int nLength) {
    static const char kGood[] = "[[0, '";
    if (pBody == nullptr || nLength <= 0) return kTATextBadPacket;
    if (nLength < 4 || static_cast<uint64_t>(Get32(pBody)) + 4 != static_cast<uint64_t>(nLength)) {
        return kTATextBadLength;
    }
    if (static_cast<size_t>(nLength - 4) < sizeof(kGood) - 1 ||
        std::memcmp(pBody + 4, kGood, sizeof(kGood) - 1) != 0) {
        return kTATextCheckAccFailed;
    }
    return nullptr;
}

void CTAJob_CheckACC::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTAJob_InetTQL::OnAnswer(pSkepPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    if (const char* pszFailure = CheckAnswer(m_pBody, m_nBody)) {
        CompleteEx(kTAErrClient, kTACodeMalformed, "%s", pszFailure);
    }
}

// CTAJob_Redirect.

CTAJob_Redirect::CTAJob_Redirect() {
    m_bNoEncrypt = true;
    TALogPrintf(kTALogDebug, "CTAJob_Redirect(),0x%p", static_cast<void*>(this));
}

CTAJob_Redirect::~CTAJob_Redirect() {
    TALogPrintf(kTALogDebug, "~CTAJob_Redirect(),0x%p", static_cast<void*>(this));
}

void CTAJob_Redirect::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "ReqNo")) {
        m_wReqNo = static_cast<WORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "Target")) {
        m_bTarget = static_cast<BYTE>(va_arg(args, int));
    } else if (IsKey(pszKey, "UseBridge")) {
        m_bUseBridge = va_arg(args, int) != 0;
    } else if (IsKey(pszKey, "NoTouch")) {
        m_bNoTouch = va_arg(args, int) != 0;
    } else {
        CTABinaryJob::_set(pszKey, args);
    }
}

void CTAJob_Redirect::_get(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "ReqNo")) {
        if (int* p = va_arg(args, int*)) *p = m_wReqNo;
    } else if (IsKey(pszKey, "Target")) {
        if (int* p = va_arg(args, int*)) *p = m_bTarget;
    } else if (IsKey(pszKey, "UseBridge")) {
        if (int* p = va_arg(args, int*)) *p = m_bUseBridge ? 1 : 0;
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_Redirect::GetJobDesc(TClibStr& strDesc) {
    char szText[96];
    std::snprintf(szText, sizeof(szText), "ReqNO=%u,Target=%u,bUseBridge=%u",
                  static_cast<unsigned>(m_wReqNo), static_cast<unsigned>(m_bTarget),
                  m_bUseBridge ? 1u : 0u);
    strDesc = szText;
}

void CTAJob_Redirect::OnExecute() {
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    const DWORD nOption = m_bUseBridge ? 4 : 3;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, m_bNoTouch ? kCmdRedirectNoTouch : kCmdRedirect,
                                                 3, nOption, TACipherMode::kNone);
    BYTE* pOption = nullptr;
    DWORD nRoom = 0;
    BYTE* pBody = pTrans != nullptr
                      ? CTABinaryJob::RequestBody(pPeer, pTrans, static_cast<DWORD>(m_nBody) + 1,
                                                  &pOption, &nRoom)
                      : nullptr;
    if (pBody != nullptr && (pOption == nullptr || nRoom < nOption)) {
        pPeer->FreeTransaction(pTrans);
        pBody = nullptr;
    }
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    Put16(pOption, m_wReqNo);
    pOption[2] = m_bTarget;
    if (m_bUseBridge) pOption[3] = 1;
    if (m_nBody > 0) std::memcpy(pBody, m_pBody, static_cast<size_t>(m_nBody));
    SetRequestLength(pTrans, pBody, static_cast<DWORD>(m_nBody));
    SendTransaction(pTrans, pPeer, 0);
}

// The small requests.

void CTAJob_InetSimple::OnExecute() {
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    constexpr DWORD kLargest = 42;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, Command(), 0, 0, TACipherMode::kNone);
    BYTE* pBody = pTrans != nullptr ? CTABinaryJob::RequestBody(pPeer, pTrans, kLargest) : nullptr;
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    std::memset(pBody, 0, kLargest);
    DWORD nLength = 0;
    FillBody(pBody, &nLength);
    SetRequestLength(pTrans, pBody, nLength);
    SendTransaction(pTrans, pPeer, 0);
}

CTAJob_Version::CTAJob_Version() {
    TALogPrintf(kTALogDebug, "CTAJob_Version(),0x%p", static_cast<void*>(this));
}
CTAJob_Version::~CTAJob_Version() {
    TALogPrintf(kTALogDebug, "~CTAJob_Version(),0x%p", static_cast<void*>(this));
}
void CTAJob_Version::FillBody(BYTE* pBody, DWORD* pnLength) {
    CTAIdentity* pId = IdentityOf(GetTAClient());
    if (pId != nullptr) {
        tabytes::PutText(pBody, pId->GetBuildName(), 15);
        Put16(pBody + 16, pId->m_wClientType);
        Put32(pBody + 18, pId->m_nClientVer);
    }
    *pnLength = 22;
}

CTAJob_Patch::CTAJob_Patch() {
    TALogPrintf(kTALogDebug, "CTAJob_Patch(),0x%p", static_cast<void*>(this));
}
CTAJob_Patch::~CTAJob_Patch() {
    TALogPrintf(kTALogDebug, "~CTAJob_Patch(),0x%p", static_cast<void*>(this));
}
void CTAJob_Patch::FillBody(BYTE*, DWORD* pnLength) {
    *pnLength = 42;
}

CTAJob_Download::CTAJob_Download() {
    TALogPrintf(kTALogDebug, "CTAJob_Download(),0x%p", static_cast<void*>(this));
}
CTAJob_Download::~CTAJob_Download() {
    TALogPrintf(kTALogDebug, "~CTAJob_Download(),0x%p", static_cast<void*>(this));
}

CTAJob_Publish::CTAJob_Publish() {
    TALogPrintf(kTALogDebug, "CTAJob_Publish(),0x%p", static_cast<void*>(this));
}
CTAJob_Publish::~CTAJob_Publish() {
    TALogPrintf(kTALogDebug, "~CTAJob_Publish(),0x%p", static_cast<void*>(this));
}
