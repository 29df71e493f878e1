// Virtual users of the remote-call family: the end users the core serves
// through the engine. Each has a record (CTARpcUserInfo) that remote calls
// carry to the server and user-management pushes rewrite, and the engine
// keeps two tables: the users by virtual-user id, and the user of each
// remote call in flight by transaction id, so that a push naming a call
// finds its user again.
//
// Records are reference counted (atomic): each table entry, each running
// call and each caller of the engine's CreateRpcUser holds one; the last
// release gives the memory back to the engine's pool.
#pragma once

#include <atomic>
#include <map>

#include "base/sys/SysApi.h"
#include "net/engine/base/RTObject.h"
#include "net/engine/base/TAInterfaces.h"

class CSequence;
class CTAEngineBase;

class CTARpcUserInfo : public qim::IObject, public CRTObject {
    TA_DECLARE_RTCLASS()

public:
    CTARpcUserInfo();
    ~CTARpcUserInfo() override;
    CTARpcUserInfo(const CTARpcUserInfo&) = delete;
    CTARpcUserInfo& operator=(const CTARpcUserInfo&) = delete;

    // IObject. Release does nothing: references go through DelRef.
    void _release() override {}
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;

    void AddRef();
    // The label names the holder in the log.
    void DelRef(const char* pszLabel);
    unsigned GetRefCount() const { return m_nRef.load(); }

    // The wire form (fields 1 to 18) into the buffer; false on overflow (a
    // write must leave one byte of the capacity free).
    bool SerializeUserW(BYTE* pBuffer, UINT nCapacity, UINT* pnLength);
    // Fields 1 to 17 from the cursor; false at the first missing field,
    // the fields read before it keep their new values.
    bool SerializeUserR(CSequence& cursor, UINT* pnLength);
    // Flags = a | (b & Flags), Data1 = c, Data2 = d.
    void SSManager(DWORD a, DWORD b, DWORD c, DWORD d);

    std::atomic<unsigned> m_nRef{1};
    CTAEngineBase* m_pEngine = nullptr;  // not owned
    DWORD m_nServerID = 0;
    DWORD m_nSessionID = 0;
    DWORD m_nAPSocketID = 0;
    char m_szDevice[16] = "";
    char m_szBuildName[16] = "";
    WORD m_wClientType = 0;
    DWORD m_nClientVer = 0;
    BYTE m_abInternetIp[16] = {};
    BYTE m_abEthernetIp[16] = {};
    BYTE m_abMac[6] = {};
    BYTE m_bZoneID = 0;
    WORD m_wEntryPoint = 0;
    DWORD m_nUOrgID = 0;
    DWORD m_nRoleID = 0;
    char m_szUOrg[128] = "";
    char m_szUID[128] = "";
    char m_szUName[128] = "";
    DWORD m_nAccessCode = 0;
    char m_szVUserData[128] = "";
    DWORD m_nFlags = 0;
    DWORD m_nData1 = 0;
    DWORD m_nData2 = 0;
    DWORD m_nVUserID = 0;
    DWORD m_nCodePage = 936;
};

// The engine's two tables of virtual users. The user lock guards the user
// map and the id counter, the transaction lock the transaction map; the two
// are never held together.
class CTARpcUserTables {
public:
    CTARpcUserTables();
    ~CTARpcUserTables();
    CTARpcUserTables(const CTARpcUserTables&) = delete;
    CTARpcUserTables& operator=(const CTARpcUserTables&) = delete;

    // Enters a new record under the wanted id (0: the next free one) with
    // the table's reference, binding it to the id under the lock first; the
    // id, or 0 when the wanted id is taken.
    DWORD Insert(CTARpcUserInfo* pUser, DWORD nWanted, void (*pfnBind)(CTARpcUserInfo*, DWORD));
    // The record with one reference added, or null.
    CTARpcUserInfo* Find(DWORD nVUserID);
    // Takes the record out of the user map; null when absent. The table's
    // reference passes to the caller.
    CTARpcUserInfo* Take(DWORD nVUserID);
    // Drops every reference of both tables; takes no lock (engine clean-up).
    void Clear();

    void AddTransID(DWORD nTransId, CTARpcUserInfo* pUser);
    void RemoveTransID(DWORD nTransId);
    CTARpcUserInfo* FindTransIDUser(DWORD nTransId);
    size_t TransCount();

private:
    CRITICAL_SECTION m_csUsers;
    std::map<DWORD, CTARpcUserInfo*> m_users GUARDED_BY(m_csUsers);
    DWORD m_nNextId GUARDED_BY(m_csUsers) = 0;
    CRITICAL_SECTION m_csTrans;
    std::map<DWORD, CTARpcUserInfo*> m_trans GUARDED_BY(m_csTrans);
};
