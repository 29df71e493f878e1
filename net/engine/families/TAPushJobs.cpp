#include "net/engine/families/TAPushJobs.h"

#include <cstring>

#include "base/clib/IpAddr.h"
#include "base/clib/Sequence.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/base/TARpcUser.h"
#include "net/engine/families/TAClientRPC.h"
#include "net/engine/families/TAFamilyShared.h"

TA_IMPLEMENT_RTCLASS(CTAJob_PushingX7, CTAJob_Pushing)
TA_IMPLEMENT_RTCLASS(CTAJob_PushingX7ByRoute, CTAJob_PushingX7)
TA_IMPLEMENT_RTCLASS(CTAJob_PushingX7ByRoam, CTAJob_PushingX7)
TA_IMPLEMENT_RTCLASS(CTAJob_PushingX7ByChain, CTAJob_PushingX7)

namespace {

using tabytes::Get32;
using tafamily::IsKey;

constexpr DWORD kTypeUnknown = 0;
constexpr DWORD kTypeKickOut = 102;
constexpr DWORD kTypeMsg = 103;
constexpr DWORD kTypeIX = 104;
constexpr DWORD kTypeTQL = 105;
constexpr DWORD kTypeTJS = 106;
constexpr DWORD kTypeFallDown = 107;
constexpr DWORD kTypeCallBoard = 108;
constexpr DWORD kTypeUrgent = 109;
constexpr DWORD kTypeS2S = 600;
constexpr DWORD kTypeUserManage = 601;
constexpr DWORD kTypePermission = 603;
constexpr DWORD kTypeSSManage = 605;
constexpr DWORD kTypeMax = 613;
constexpr DWORD kTypeNoParse = 41205;
constexpr DWORD kMaxPushingLevel = 31;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The job's client when it is a remote-call client with an engine.
CTAClientRPC* RpcClientOf(CTAJob_PushingX7* pJob) {
    if (pJob == nullptr) return nullptr;
    auto* pClient = dynamic_cast<CTAClientRPC*>(pJob->GetTAClient());
    return pClient != nullptr && pClient->GetEngine() != nullptr ? pClient : nullptr;
}

DWORD ServerIdOf(CTAClientRPC* pClient) {
    CAutoLock lock(pClient->GetStateLock());
    return pClient->m_nServerID;
}

}  // namespace

// CPushParse.

void CPushParse::ParseAccessPoint(const char* pszText, DWORD* pnServerID, DWORD* pnVUserID) {
    DWORD nServer = 0, nUser = 0;
    if (pszText != nullptr) {
        size_t i = 0;
        bool bStop = false;
        for (int n = 0; n < 4; ++n) {
            int d = bStop ? -1 : HexDigit(pszText[i]);
            if (d < 0)
                bStop = true;
            else
                ++i;
            nServer = (nServer << 4) | static_cast<DWORD>(d < 0 ? 0 : d);
        }
        for (int n = 0; n < 8; ++n) {
            int d = bStop ? -1 : HexDigit(pszText[i]);
            if (d < 0)
                bStop = true;
            else
                ++i;
            nUser = (nUser << 4) | static_cast<DWORD>(d < 0 ? 0 : d);
        }
    }
    *pnServerID = nServer;
    *pnVUserID = nUser;
}

bool CPushParse::_set(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CPushParse::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "PushCmdDesc")) {
        const char* psz = va_arg(args, const char*);
        m_strPushCmdDesc = psz != nullptr ? psz : "";
    } else if (IsKey(pszKey, "PushTQL")) {
        m_pBody = va_arg(args, const BYTE*);
        m_nBody = va_arg(args, DWORD);
    } else if (IsKey(pszKey, "PushType")) {
        m_nPushType = va_arg(args, DWORD);
    } else {
        return false;
    }
    return true;
}

bool CPushParse::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CPushParse::_get, %s", pszKey != nullptr ? pszKey : "");
    struct Value32 {
        const char* pszName;
        DWORD CPushParse::*pField;
    };
    static const Value32 kValues[] = {
        {"PushType", &CPushParse::m_nPushType},   {"VUserID", &CPushParse::m_nVUserID},
        {"PushOrgID", &CPushParse::m_nPushOrgID}, {"PushOption", &CPushParse::m_nPushOption},
        {"APNode", &CPushParse::m_nAPNode},       {"APSession", &CPushParse::m_nAPSession}};
    for (const Value32& v : kValues) {
        if (!IsKey(pszKey, v.pszName)) continue;
        if (DWORD* p = va_arg(args, DWORD*)) *p = this->*v.pField;
        return true;
    }
    if (IsKey(pszKey, "PushUID") || IsKey(pszKey, "PushMsg")) {
        if (const char** pp = va_arg(args, const char**))
            *pp = IsKey(pszKey, "PushUID") ? m_pszPushUID : m_pszPushMsg;
    } else if (IsKey(pszKey, "PushCmdDesc") || IsKey(pszKey, "PushDesc")) {
        if (const char** pp = va_arg(args, const char**)) *pp = m_strPushCmdDesc.Str();
    } else if (IsKey(pszKey, "PushKickOut")) {
        const char** ppOrigin = va_arg(args, const char**);
        const char** ppAddress = va_arg(args, const char**);
        uint64_t* pValue = va_arg(args, uint64_t*);
        if (ppOrigin != nullptr) *ppOrigin = m_pszKickOrigin;
        if (ppAddress != nullptr) *ppAddress = m_szKickAddress;
        if (pValue != nullptr) *pValue = m_nKickValue;
    } else if (IsKey(pszKey, "PushIX")) {
        BYTE* pType = va_arg(args, BYTE*);
        WORD* pId = va_arg(args, WORD*);
        DWORD* pOrg = va_arg(args, DWORD*);
        const BYTE** ppData = va_arg(args, const BYTE**);
        DWORD* pnData = va_arg(args, DWORD*);
        if (pType != nullptr) *pType = m_bIXFuncType;
        if (pId != nullptr) *pId = m_wIXFuncID;
        if (pOrg != nullptr) *pOrg = m_nIXUOrgID;
        if (ppData != nullptr) *ppData = m_pIXData;
        if (pnData != nullptr) *pnData = m_nIXData;
    } else if (IsKey(pszKey, "PushTQL") || IsKey(pszKey, "PushTJS") || IsKey(pszKey, "PushBody")) {
        const BYTE** ppData = va_arg(args, const BYTE**);
        DWORD* pnData = va_arg(args, DWORD*);
        if (ppData != nullptr) *ppData = m_pBody;
        if (pnData != nullptr) *pnData = m_nBody;
    } else if (IsKey(pszKey, "PushFallDown")) {
        DWORD* pId = va_arg(args, DWORD*);
        WORD* pType = va_arg(args, WORD*);
        const char** ppName = va_arg(args, const char**);
        if (pId != nullptr) *pId = m_nFallServID;
        if (pType != nullptr) *pType = m_wFallServType;
        if (ppName != nullptr) *ppName = m_pszFallServName;
    } else {
        return false;
    }
    return true;
}

bool CPushParse::HeaderlessClient(const char* pszParser) {
    CTAClient* pClient = m_pJob != nullptr ? m_pJob->GetTAClient() : nullptr;
    CTAIdentity* pId = pClient != nullptr ? pClient->GetIdentity() : nullptr;
    if (pId != nullptr && pId->m_wClientType < 99) return true;
    TALogPrintf(kTALogDebug, "CPushParse_%s : NULL OR GetClientType", pszParser);
    if (pClient == nullptr) {
        TALogPrintf(kTALogDebug, "CPushParse_%s : NULL == m_pOriginJob->GetClient()", pszParser);
    } else if (pId == nullptr) {
        TALogPrintf(kTALogDebug, "CPushParse_%s : NULL == m_pOriginJob->GetClient()->GetIdentity()",
                    pszParser);
    } else {
        TALogPrintf(kTALogDebug, "CPushParse_%s : %u", pszParser, pId->m_wClientType);
    }
    return false;
}

void CPushParse::ParseBody(CSequence& in, bool bLinked, DWORD nLinkId) {
    const UINT nAt = in.GetPosition();
    const UINT nEnd = in.GetDataLength();
    if (nAt < nEnd) {
        m_pBody = in.GetBuffer() + nAt;
        m_nBody = nEnd - nAt;
    }
    CTAClientRPC* pRpc = RpcClientOf(m_pJob);
    switch (m_nPushType) {
        case kTypeUnknown:
            TALogPrintf(kTALogDebug, "CPushParse : UNKNOWN");
            break;
        case kTypeKickOut: {
            const char* pszOrigin = nullptr;
            BYTE abAddress[16];
            uint64_t nValue = 0;
            if (!in.ReadStringPtr(&pszOrigin)) return;
            m_pszKickOrigin = pszOrigin;
            if (!in.Read(abAddress, 16)) return;
            std::memcpy(m_abKickAddress, abAddress, 16);
            clibIPAddr addr{};
            std::memcpy(addr.b, abAddress, 16);
            m_szKickAddress[0] = '\0';
            clibIPAddrToStr(addr, m_szKickAddress, sizeof(m_szKickAddress));
            if (!in.Read(&nValue, 8)) return;
            m_nKickValue = nValue;
            TALogPrintf(kTALogDebug, "CPushParse : KICKOUT, APFrom=%s", pszOrigin);
            if (pRpc == nullptr) break;
            DWORD nServer = 0, nUser = 0;
            ParseAccessPoint(pszOrigin, &nServer, &nUser);
            TALogPrintf(kTALogDebug, "CPushParse : KICKOUT, APFrom=%s,%d,%d", pszOrigin,
                        static_cast<int>(nServer), static_cast<int>(nUser));
            if (nServer != ServerIdOf(pRpc)) break;
            if (CTARpcUserInfo* pUser = pRpc->GetEngine()->FindRpcUser(nUser)) {
                pRpc->GetEngine()->CallClientNotify("KickOut", static_cast<qim::IObject*>(pUser));
                pUser->DelRef("PUSHING_KICKOUT");
            }
            break;
        }
        case kTypeMsg: {
            const char* psz = nullptr;
            if (!in.ReadStringPtr(&psz)) return;
            m_pszPushMsg = psz;
            TALogPrintf(kTALogDebug, "CPushParse : MSG=%s", psz);
            break;
        }
        case kTypeIX: {
            if (!in.Read(&m_bIXFuncType, 1) || !in.Read(&m_wIXFuncID, 2) ||
                !in.Read(&m_nIXUOrgID, 4)) {
                return;
            }
            const UINT nRest = in.GetPosition();
            if (nRest < nEnd) {
                m_pIXData = in.GetBuffer() + nRest;
                m_nIXData = nEnd - nRest;
            }
            TALogPrintf(
                kTALogDebug,
                "CPushParse : IX FuncType=%u,FuncID=%u,dwIXUOrgID=%u, Data=0x%p, DataLen=%u",
                m_bIXFuncType, m_wIXFuncID, m_nIXUOrgID, static_cast<const void*>(m_pIXData),
                m_nIXData);
            break;
        }
        case kTypeTQL:
        case kTypeTJS:
            TALogPrintf(kTALogDebug, "CPushParse : TQL Data=0x%p, DataLen=%u",
                        static_cast<const void*>(m_pBody), m_nBody);
            break;
        case kTypeFallDown: {
            const char* psz = nullptr;
            if (!in.Read(&m_nFallServID, 4) || !in.Read(&m_wFallServType, 2) ||
                !in.ReadStringPtr(&psz)) {
                return;
            }
            m_pszFallServName = psz;
            TALogPrintf(kTALogDebug, "CPushParse : FALLDOWN ServID=%u, ServType=%u, ServName=%s",
                        m_nFallServID, m_wFallServType, psz);
            break;
        }
        case kTypeCallBoard:
            TALogPrintf(kTALogDebug, "CPushParse : CALLBOARD");
            break;
        case kTypeUrgent:
            TALogPrintf(kTALogDebug, "CPushParse : URGENT");
            break;
        case kTypeS2S:
            TALogPrintf(kTALogDebug, "CPushParse : S2S");
            break;
        case kTypeUserManage: {
            TALogPrintf(kTALogDebug, "CPushParse : USERMANAGE");
            // Only a chain push names a remote call, and so a user.
            if (pRpc == nullptr || !bLinked) break;
            CTARpcUserInfo* pUser = pRpc->GetEngine()->FindTransIDUser(nLinkId);
            if (pUser == nullptr) break;
            m_nVUserID = pUser->m_nVUserID;
            UINT nRead = 0;
            if (!pUser->SerializeUserR(in, &nRead)) {
                // A record cut short ends the parse: nothing is announced.
                pUser->DelRef("PUSHING_USERMANAGE");
                return;
            }
            pRpc->GetEngine()->CallClientNotify("UserManage", static_cast<qim::IObject*>(pUser));
            pUser->DelRef("PUSHING_USERMANAGE");
            break;
        }
        case kTypePermission:
            TALogPrintf(kTALogDebug, "CPushParse : PERMISSION");
            break;
        case kTypeSSManage: {
            DWORD a = 0, b = 0, c = 0, d = 0;
            if (!in.Read(&a, 4) || !in.Read(&b, 4) || !in.Read(&c, 4) || !in.Read(&d, 4)) return;
            TALogPrintf(kTALogDebug, "CPushParse : PUSHING_SSMANAGE");
            if (pRpc == nullptr || !bLinked) break;
            CTARpcUserInfo* pUser = pRpc->GetEngine()->FindTransIDUser(nLinkId);
            if (pUser == nullptr) break;
            pUser->SSManager(a, b, c, d);
            pRpc->GetEngine()->CallClientNotify("SSManage", static_cast<qim::IObject*>(pUser));
            pUser->DelRef("PUSHING_SSMANAGE");
            break;
        }
        case kTypeMax:
            TALogPrintf(kTALogDebug, "CPushParse : MAXTYPE");
            break;
        default:
            break;
    }
}

// CPushParse_X7Route.

bool CPushParse_X7Route::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CPushParse_X7Route::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "PushAP")) {
        if (const char** pp = va_arg(args, const char**)) *pp = m_pszPushAP;
        return true;
    }
    return CPushParse::_get(pszKey, args);
}

void CPushParse_X7Route::Set(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength <= 8 || m_pJob == nullptr) return;
    m_nPushType = Get32(pData);
    m_nPushOption = Get32(pData + 4);
    TALogPrintf(kTALogDebug, "CPushParse_X7Route : type=%u,option=%u", m_nPushType, m_nPushOption);
    CSequence in(const_cast<BYTE*>(pData) + 8, nLength - 8, nLength - 8);
    if (!HeaderlessClient("X7Route")) {
        CSequence a, b;
        const char* pszAP = nullptr;
        if (!in.ReadBlock16Seq(a) || !a.ReadStringPtr(&pszAP)) return;
        m_pszPushAP = pszAP;
        TALogPrintf(kTALogDebug, "CPushParse_X7Route : ap=%s", pszAP);
        if (!a.ReadBlock16Seq(b)) return;
        BYTE bKind = 0;
        if (b.Read(&bKind, 1)) {
            if (bKind != 0) {
                DWORD nOrg = 0;
                const char* pszUID = nullptr;
                if (!b.Read(&nOrg, 4)) return;
                m_nPushOrgID = nOrg;
                if (!b.ReadStringPtr(&pszUID)) return;
                m_pszPushUID = pszUID;
                TALogPrintf(kTALogDebug, "CPushParse_X7Route : OrgID=%u, UID=%s", nOrg, pszUID);
            } else if (auto* pClient = dynamic_cast<CTAClientRPC*>(m_pJob->GetTAClient())) {
                CTAEngineBase* pEngine = pClient->GetEngine();
                if (pEngine == nullptr) return;
                DWORD nServer = 0, nUser = 0;
                ParseAccessPoint(pszAP, &nServer, &nUser);
                if (nServer == ServerIdOf(pClient)) {
                    if (CTARpcUserInfo* pUser = pEngine->FindRpcUser(nUser)) {
                        UINT nRead = 0;
                        pUser->SerializeUserR(b, &nRead);
                        pUser->DelRef("CPushParse_X7Route::Set()");
                    }
                }
            }
        }
        const char* pszDesc = nullptr;
        DWORD nLevel = 0;
        if (!a.ReadStringPtr(&pszDesc)) return;
        m_strPushCmdDesc = pszDesc;
        if (!a.Read(&nLevel, 4)) return;
        TALogPrintf(kTALogDebug, "CPushParse_X7Route : PushingLv=%u, Desc=%s", nLevel, pszDesc);
    }
    ParseBody(in, false, 0);
}

// CPushParse_X7Roam.

bool CPushParse_X7Roam::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CPushParse_X7Roam::_get, %s", pszKey != nullptr ? pszKey : "");
    return CPushParse::_get(pszKey, args);
}

void CPushParse_X7Roam::Set(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength <= 8) return;
    m_nPushType = Get32(pData);
    m_nPushOption = Get32(pData + 4);
    TALogPrintf(kTALogDebug, "CPushParse_X7Roam : type=%u,option=%u", m_nPushType, m_nPushOption);
    CSequence in(const_cast<BYTE*>(pData) + 8, nLength - 8, nLength - 8);
    if (!HeaderlessClient("X7Roam")) {
        CSequence a;
        const char *pszUID = nullptr, *pszDesc = nullptr;
        DWORD nLevel = 0;
        if (!in.ReadBlock16Seq(a) || !a.Read(&m_nAPNode, 4) || !a.Read(&m_nAPSession, 4) ||
            !a.Read(&m_nPushOrgID, 4) || !a.ReadStringPtr(&pszUID)) {
            return;
        }
        m_pszPushUID = pszUID;
        if (!a.ReadStringPtr(&pszDesc)) return;
        m_strPushCmdDesc = pszDesc;
        if (!a.Read(&nLevel, 4)) return;
        TALogPrintf(kTALogDebug, "CPushParse_X7Roam : %u, %u,%u,%s,%s,%u", m_nAPNode, m_nAPSession,
                    m_nPushOrgID, pszUID, pszDesc, nLevel);
        TALogPrintf(kTALogDebug, "CPushParse_X7Roam : PushingLv=%u", nLevel);
        if (nLevel > kMaxPushingLevel) return;
    }
    ParseBody(in, false, 0);
}

// CPushParse_X7Chain.

bool CPushParse_X7Chain::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CPushParse_X7Chain::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "PushLinkAsyncID")) {
        if (DWORD* p = va_arg(args, DWORD*)) *p = m_nLinkAsyncID;
        return true;
    }
    if (IsKey(pszKey, "PushCmdDesc")) {
        if (const char** pp = va_arg(args, const char**)) *pp = m_strPushCmdDesc.Str();
        return true;
    }
    return CPushParse::_get(pszKey, args);
}

void CPushParse_X7Chain::Set(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength <= 12) return;
    m_nLinkAsyncID = Get32(pData);
    m_nPushType = Get32(pData + 4);
    m_nPushOption = Get32(pData + 8);
    TALogPrintf(kTALogDebug, "CPushParse_X7Chain : type=%u,option=%u", m_nPushType, m_nPushOption);
    CSequence in(const_cast<BYTE*>(pData) + 12, nLength - 12, nLength - 12);
    if (!HeaderlessClient("X7Chain")) {
        CSequence a, b;
        BYTE bKind = 0;
        if (!in.ReadBlock16Seq(a) || !a.ReadBlock16Seq(b) || !b.Read(&bKind, 1)) return;
        if (bKind != 0) {
            const char* pszUID = nullptr;
            if (!a.Read(&m_nPushOrgID, 4) || !a.ReadStringPtr(&pszUID)) return;
            m_pszPushUID = pszUID;
            TALogPrintf(kTALogDebug, "CPushParse_X7Chain : OrgID=%u, UID=%s", m_nPushOrgID, pszUID);
            return;
        }
        const char* pszDesc = nullptr;
        DWORD nLevel = 0;
        if (!a.ReadStringPtr(&pszDesc)) return;
        m_strPushCmdDesc = pszDesc;
        if (!a.Read(&nLevel, 4)) return;
        TALogPrintf(kTALogDebug, "CPushParse_X7Chain : CmdDesc=%s, PushingLv=%u", pszDesc, nLevel);
        if (nLevel > kMaxPushingLevel) return;
    }
    ParseBody(in, true, m_nLinkAsyncID);
}

// The pushing jobs.

CTAJob_PushingX7::CTAJob_PushingX7() {
    TALogPrintf(kTALogDebug, "CTAJob_PushingX7(),0x%p", static_cast<void*>(this));
}

CTAJob_PushingX7::~CTAJob_PushingX7() {
    TALogPrintf(kTALogDebug, "~CTAJob_PushingX7(),0x%p", static_cast<void*>(this));
}

void CTAJob_PushingX7::_set(const char* pszKey, va_list args) {
    if (m_pParser != nullptr) {
        va_list copy;
        va_copy(copy, args);
        bool bDone = m_pParser->_set(pszKey, copy);
        va_end(copy);
        if (bDone) return;
    }
    CTAJob_Pushing::_set(pszKey, args);
}

void CTAJob_PushingX7::_get(const char* pszKey, va_list args) {
    if (m_pParser != nullptr) {
        va_list copy;
        va_copy(copy, args);
        bool bDone = m_pParser->_get(pszKey, copy);
        va_end(copy);
        if (bDone) return;
    }
    CTAJob_Pushing::_get(pszKey, args);
}

void CTAJob_PushingX7::PrepareResult() {
    if (m_pParser == nullptr || m_pParser->m_nPushType == kTypeNoParse || m_pBody == nullptr ||
        m_nBody <= 0) {
        return;
    }
    m_pParser->Set(m_pBody, static_cast<DWORD>(m_nBody));
}

void CTAJob_PushingX7::OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer) {
    if (pAnswer != nullptr) m_wLastCmd = pAnswer->wPacket;
    CTAClient* pClient = GetTAClient();
    const platform::TCountedRef<CSkepPeer> peer =
        pClient != nullptr ? pClient->HoldPeer(nullptr) : platform::TCountedRef<CSkepPeer>();
    auto* pPeer = dynamic_cast<CTAPeer*>(peer.Get());
    int nType = 0, nCode = 0;
    char szText[kTAErrInfoMax + 1] = "";
    if (!CheckTransaction(pTrans, &nType, &nCode, szText, sizeof(szText)) ||
        !DecodeAndCheck(pTrans, pPeer, pAnswer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
    } else {
        DWORD nOption = 0, nBody = 0;
        BYTE *pOption = nullptr, *pBody = nullptr;
        if (pAnswer != nullptr && pPeer != nullptr &&
            CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pAnswer->m_pBuf,
                                    pAnswer->nLength, &nOption, &nBody, &pOption, &pBody)) {
            SetOption(pOption, static_cast<int>(nOption));
            SetBody(pBody, static_cast<int>(nBody));
        }
        CompleteOK("%s", "");
    }
}

CTAJob_PushingX7ByRoute::CTAJob_PushingX7ByRoute() {
    m_pParser = &m_parser;
    TALogPrintf(kTALogDebug, "CTAJob_PushingX7ByRoute(),0x%p", static_cast<void*>(this));
}

CTAJob_PushingX7ByRoute::~CTAJob_PushingX7ByRoute() {
    m_pParser = nullptr;
    TALogPrintf(kTALogDebug, "~CTAJob_PushingX7ByRoute(),0x%p", static_cast<void*>(this));
}

CTAJob_PushingX7ByRoam::CTAJob_PushingX7ByRoam() {
    m_pParser = &m_parser;
    TALogPrintf(kTALogDebug, "CTAJob_PushingX7ByRoam()");
}

CTAJob_PushingX7ByRoam::~CTAJob_PushingX7ByRoam() {
    m_pParser = nullptr;
    TALogPrintf(kTALogDebug, "~CTAJob_PushingX7ByRoam()");
}

CTAJob_PushingX7ByChain::CTAJob_PushingX7ByChain() {
    m_pParser = &m_parser;
    TALogPrintf(kTALogDebug, "CTAJob_PushingX7ByChain(),0x%p", static_cast<void*>(this));
}

CTAJob_PushingX7ByChain::~CTAJob_PushingX7ByChain() {
    m_pParser = nullptr;
    TALogPrintf(kTALogDebug, "~CTAJob_PushingX7ByChain(),0x%p", static_cast<void*>(this));
}
