#include "net/engine/base/TARpcUser.h"

#include <cstring>

#include "base/clib/IpAddr.h"
#include "base/clib/Sequence.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TALog.h"

TA_IMPLEMENT_RTCLASS(CTARpcUserInfo, CRTObject)

namespace {

bool IsRpcUserKey(const char* pszKey, const char* pszName) {
    return pszKey != nullptr && std::strcmp(pszKey, pszName) == 0;
}

// Copies at most nSize - 1 bytes; null empties the field.
void CopyText(char* pszField, size_t nSize, const char* psz) {
    if (psz == nullptr) psz = "";
    size_t n = std::strlen(psz);
    if (n > nSize - 1) n = nSize - 1;
    std::memcpy(pszField, psz, n);
    pszField[n] = '\0';
}

// The text into (buffer, in/out length) without NUL: at most the length.
void GiveText(const char* pszText, char* pszBuffer, int* pnLength) {
    if (pszBuffer == nullptr || pnLength == nullptr) return;
    int n = static_cast<int>(std::strlen(pszText));
    if (n > *pnLength) n = *pnLength;
    if (n < 0) n = 0;
    std::memcpy(pszBuffer, pszText, static_cast<size_t>(n));
    *pnLength = n;
}

}  // namespace

CTARpcUserInfo::CTARpcUserInfo() {
    TALogPrintf(kTALogDebug, "CTARpcUserInfo(),0x%p", static_cast<void*>(this));
}

CTARpcUserInfo::~CTARpcUserInfo() {
    TALogPrintf(kTALogDebug, "~CTARpcUserInfo(),0x%p", static_cast<void*>(this));
}

void CTARpcUserInfo::AddRef() {
    TALogPrintf(kTALogDebug, "CTARpcUserInfo::AddRef() 0x%p,\trefcount=%u",
                static_cast<void*>(this), m_nRef.load());
    m_nRef.fetch_add(1);
}

void CTARpcUserInfo::DelRef(const char* pszLabel) {
    TALogPrintf(kTALogDebug, "CTARpcUserInfo::DelRef() 0x%p, refcount=%u, %s",
                static_cast<void*>(this), m_nRef.load(), pszLabel != nullptr ? pszLabel : "");
    if (m_nRef.fetch_sub(1) != 1) return;
    if (m_pEngine != nullptr) {
        m_pEngine->FreeRTObject(this);
    } else {
        CRTObject::Delete();
    }
}

void CTARpcUserInfo::_set(const char* pszKey, va_list args) {
    if (IsRpcUserKey(pszKey, "VUserData")) {
        const char* psz = va_arg(args, const char*);
        if (psz != nullptr) CopyText(m_szVUserData, sizeof(m_szVUserData), psz);
    } else if (IsRpcUserKey(pszKey, "UserManage")) {
        const char* psz = va_arg(args, const char*);
        if (m_pEngine != nullptr)
            m_pEngine->CallClientNotify(psz, static_cast<qim::IObject*>(this));
    } else if (IsRpcUserKey(pszKey, "APSocketID")) {
        m_nAPSocketID = va_arg(args, DWORD);
    } else if (IsRpcUserKey(pszKey, "CodePage")) {
        m_nCodePage = va_arg(args, DWORD);
    } else if (IsRpcUserKey(pszKey, "ZoneID")) {
        m_bZoneID = static_cast<BYTE>(va_arg(args, int));
    } else if (IsRpcUserKey(pszKey, "EntryPoint")) {
        m_wEntryPoint = static_cast<WORD>(va_arg(args, int));
    } else if (IsRpcUserKey(pszKey, "UOrgID")) {
        m_nUOrgID = va_arg(args, DWORD);
    } else if (IsRpcUserKey(pszKey, "RoleID")) {
        m_nRoleID = va_arg(args, DWORD);
    } else if (IsRpcUserKey(pszKey, "UOrg")) {
        CopyText(m_szUOrg, sizeof(m_szUOrg), va_arg(args, const char*));
    } else if (IsRpcUserKey(pszKey, "UID")) {
        CopyText(m_szUID, sizeof(m_szUID), va_arg(args, const char*));
    } else if (IsRpcUserKey(pszKey, "UName")) {
        CopyText(m_szUName, sizeof(m_szUName), va_arg(args, const char*));
    } else if (IsRpcUserKey(pszKey, "AccessCode")) {
        m_nAccessCode = va_arg(args, DWORD);
    } else {
        TALogPrintf(kTALogInfo, "CTARpcUserInfo::_set NOT FOUND %s",
                    pszKey != nullptr ? pszKey : "");
    }
}

void CTARpcUserInfo::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CTARpcUserInfo::_get, %s", pszKey != nullptr ? pszKey : "");
    struct Value32 {
        const char* pszName;
        DWORD CTARpcUserInfo::*pField;
    };
    static const Value32 kValues[] = {{"VUserID", &CTARpcUserInfo::m_nVUserID},
                                      {"Flags", &CTARpcUserInfo::m_nFlags},
                                      {"Data1", &CTARpcUserInfo::m_nData1},
                                      {"Data2", &CTARpcUserInfo::m_nData2},
                                      {"ClientVer", &CTARpcUserInfo::m_nClientVer},
                                      {"ServerID", &CTARpcUserInfo::m_nServerID},
                                      {"SessionID", &CTARpcUserInfo::m_nSessionID},
                                      {"APSocketID", &CTARpcUserInfo::m_nAPSocketID},
                                      {"CodePage", &CTARpcUserInfo::m_nCodePage}};
    for (const Value32& v : kValues) {
        if (!IsRpcUserKey(pszKey, v.pszName)) continue;
        if (DWORD* p = va_arg(args, DWORD*)) *p = this->*v.pField;
        return;
    }
    if (IsRpcUserKey(pszKey, "VUserData") || IsRpcUserKey(pszKey, "Device") ||
        IsRpcUserKey(pszKey, "BuildName")) {
        const char* psz = IsRpcUserKey(pszKey, "VUserData") ? m_szVUserData
                          : IsRpcUserKey(pszKey, "Device")  ? m_szDevice
                                                            : m_szBuildName;
        if (const char** pp = va_arg(args, const char**)) *pp = psz;
    } else if (IsRpcUserKey(pszKey, "ClientType")) {
        if (WORD* p = va_arg(args, WORD*)) *p = m_wClientType;
    } else if (IsRpcUserKey(pszKey, "Engine")) {
        auto** pp = va_arg(args, qim::verav::IEngine**);
        if (m_pEngine == nullptr) {
            TALogPrintf(kTALogDebug, "CTARpcUserInfo::_get %s, Engine = NULL", pszKey);
            return;
        }
        qim::verav::IEngine* pFacade = m_pEngine->GetFacade();
        TALogPrintf(kTALogDebug, "CTARpcUserInfo::_get, Engine = 0x%p",
                    static_cast<void*>(pFacade));
        if (pp != nullptr) *pp = pFacade;
    } else if (IsRpcUserKey(pszKey, "EthernetIp") || IsRpcUserKey(pszKey, "InternetIp")) {
        char* pszBuffer = va_arg(args, char*);
        int* pnLength = va_arg(args, int*);
        clibIPAddr addr{};
        std::memcpy(addr.b, IsRpcUserKey(pszKey, "EthernetIp") ? m_abEthernetIp : m_abInternetIp,
                    16);
        char szText[64] = "";
        clibIPAddrToStr(addr, szText, sizeof(szText));
        GiveText(szText, pszBuffer, pnLength);
    } else if (IsRpcUserKey(pszKey, "MAC")) {
        char* pszBuffer = va_arg(args, char*);
        int* pnLength = va_arg(args, int*);
        clibMacAddr mac{};
        std::memcpy(mac.b, m_abMac, 6);
        char szText[16] = "";
        clibMacToStr(mac, szText, sizeof(szText));
        GiveText(szText, pszBuffer, pnLength);
    } else if (IsRpcUserKey(pszKey, "ObjClsName")) {
        if (const char** pp = va_arg(args, const char**)) *pp = "CTARpcUserInfo";
    } else {
        TALogPrintf(kTALogInfo, "CTARpcUserInfo::_get NOT FOUND %s",
                    pszKey != nullptr ? pszKey : "");
    }
}

bool CTARpcUserInfo::SerializeUserW(BYTE* pBuffer, UINT nCapacity, UINT* pnLength) {
    CSequence out(pBuffer, nCapacity, 0);
    out.WriteString(m_szDevice);
    out.Write(m_abEthernetIp, 16);
    out.Write(m_abMac, 6);
    out.WriteString(m_szBuildName);
    out.Write(&m_wClientType, 2);
    out.Write(&m_nClientVer, 4);
    out.Write(&m_wEntryPoint, 2);
    out.Write(&m_bZoneID, 1);
    out.Write(&m_nUOrgID, 4);
    out.WriteString(m_szUOrg);
    out.WriteString(m_szUID);
    out.Write(&m_nRoleID, 4);
    out.WriteString(m_szUName);
    out.Write(&m_nAccessCode, 4);
    out.Write(m_abInternetIp, 16);
    out.Write(&m_nServerID, 4);
    out.Write(&m_nSessionID, 4);
    out.Write(&m_nAPSocketID, 4);
    if (out.IsOverflow()) return false;
    if (pnLength != nullptr) *pnLength = out.GetDataLength();
    return true;
}

bool CTARpcUserInfo::SerializeUserR(CSequence& in, UINT* pnLength) {
    if (pnLength != nullptr) *pnLength = in.GetDataLength();
    // Read into a copy: a record cut short changes none of the user's fields.
    struct Record {
        char szDevice[sizeof(m_szDevice)];
        BYTE abEthernetIp[16];
        BYTE abMac[6];
        char szBuildName[sizeof(m_szBuildName)];
        WORD wClientType;
        DWORD nClientVer;
        WORD wEntryPoint;
        BYTE bZoneID;
        DWORD nUOrgID;
        char szUOrg[sizeof(m_szUOrg)];
        char szUID[sizeof(m_szUID)];
        DWORD nRoleID;
        char szUName[sizeof(m_szUName)];
        DWORD nAccessCode;
        BYTE abInternetIp[16];
        DWORD nServerID;
        DWORD nSessionID;
    } r{};
    if (!(in.ReadString(r.szDevice, sizeof(r.szDevice)) && in.Read(r.abEthernetIp, 16) &&
          in.Read(r.abMac, 6) && in.ReadString(r.szBuildName, sizeof(r.szBuildName)) &&
          in.Read(&r.wClientType, 2) && in.Read(&r.nClientVer, 4) && in.Read(&r.wEntryPoint, 2) &&
          in.Read(&r.bZoneID, 1) && in.Read(&r.nUOrgID, 4) &&
          in.ReadString(r.szUOrg, sizeof(r.szUOrg)) && in.ReadString(r.szUID, sizeof(r.szUID)) &&
          in.Read(&r.nRoleID, 4) && in.ReadString(r.szUName, sizeof(r.szUName)) &&
          in.Read(&r.nAccessCode, 4) && in.Read(r.abInternetIp, 16) && in.Read(&r.nServerID, 4) &&
          in.Read(&r.nSessionID, 4))) {
        return false;
    }
    std::memcpy(m_szDevice, r.szDevice, sizeof(m_szDevice));
    std::memcpy(m_abEthernetIp, r.abEthernetIp, 16);
    std::memcpy(m_abMac, r.abMac, 6);
    std::memcpy(m_szBuildName, r.szBuildName, sizeof(m_szBuildName));
    m_wClientType = r.wClientType;
    m_nClientVer = r.nClientVer;
    m_wEntryPoint = r.wEntryPoint;
    m_bZoneID = r.bZoneID;
    m_nUOrgID = r.nUOrgID;
    std::memcpy(m_szUOrg, r.szUOrg, sizeof(m_szUOrg));
    std::memcpy(m_szUID, r.szUID, sizeof(m_szUID));
    m_nRoleID = r.nRoleID;
    std::memcpy(m_szUName, r.szUName, sizeof(m_szUName));
    m_nAccessCode = r.nAccessCode;
    std::memcpy(m_abInternetIp, r.abInternetIp, 16);
    m_nServerID = r.nServerID;
    m_nSessionID = r.nSessionID;
    return true;
}

void CTARpcUserInfo::SSManager(DWORD a, DWORD b, DWORD c, DWORD d) {
    TALogPrintf(kTALogDebug, "CTARpcUserInfo::SSManager() 0x%08X, 0x%08X, 0x%08X, 0x%08X", a, b, c,
                d);
    m_nFlags = a | (b & m_nFlags);
    m_nData1 = c;
    m_nData2 = d;
}

// The tables.

CTARpcUserTables::CTARpcUserTables() {
    clibInitCriticalSection(TRUE, &m_csUsers);
    clibInitCriticalSection(TRUE, &m_csTrans);
}

CTARpcUserTables::~CTARpcUserTables() {
    Clear();
    DeleteCriticalSection(&m_csTrans);
    DeleteCriticalSection(&m_csUsers);
}

DWORD CTARpcUserTables::Insert(CTARpcUserInfo* pUser, DWORD nWanted,
                               void (*pfnBind)(CTARpcUserInfo*, DWORD)) {
    CAutoLock lock(&m_csUsers);
    DWORD nId = nWanted;
    if (nId != 0) {
        if (m_users.count(nId) != 0) {
            TALogPrintf(kTALogDebug, "CreateRpcUser(), APSessionID Exist, %u", nId);
            return 0;
        }
    } else {
        while (m_nNextId == 0 || m_users.count(m_nNextId) != 0)
            ++m_nNextId;
        nId = m_nNextId;
    }
    if (pfnBind != nullptr) pfnBind(pUser, nId);
    m_users[nId] = pUser;
    return nId;
}

CTARpcUserInfo* CTARpcUserTables::Find(DWORD nVUserID) {
    CAutoLock lock(&m_csUsers);
    auto it = m_users.find(nVUserID);
    if (it == m_users.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

CTARpcUserInfo* CTARpcUserTables::Take(DWORD nVUserID) {
    CAutoLock lock(&m_csUsers);
    auto it = m_users.find(nVUserID);
    if (it == m_users.end()) return nullptr;
    CTARpcUserInfo* pUser = it->second;
    m_users.erase(it);
    return pUser;
}

void CTARpcUserTables::Clear() {
    // Taken out under the locks, let go outside them.
    std::map<DWORD, CTARpcUserInfo*> users, trans;
    {
        CAutoLock lock(&m_csUsers);
        users.swap(m_users);
    }
    {
        CAutoLock lock(&m_csTrans);
        trans.swap(m_trans);
    }
    for (auto& entry : users)
        entry.second->DelRef("ClearRpcUser::RPCUserMap");
    for (auto& entry : trans)
        entry.second->DelRef("ClearRpcUser::TransIDMap");
}

void CTARpcUserTables::AddTransID(DWORD nTransId, CTARpcUserInfo* pUser) {
    if (pUser == nullptr) return;
    CAutoLock lock(&m_csTrans);
    if (m_trans.count(nTransId) != 0) return;
    pUser->AddRef();
    m_trans[nTransId] = pUser;
}

void CTARpcUserTables::RemoveTransID(DWORD nTransId) {
    CTARpcUserInfo* pUser = nullptr;
    {
        CAutoLock lock(&m_csTrans);
        auto it = m_trans.find(nTransId);
        if (it == m_trans.end()) return;
        pUser = it->second;
        m_trans.erase(it);
    }
    pUser->DelRef("CTAEngine::RemoveTransID");
}

CTARpcUserInfo* CTARpcUserTables::FindTransIDUser(DWORD nTransId) {
    CAutoLock lock(&m_csTrans);
    auto it = m_trans.find(nTransId);
    if (it == m_trans.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

size_t CTARpcUserTables::TransCount() {
    CAutoLock lock(&m_csTrans);
    return m_trans.size();
}
