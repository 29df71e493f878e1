// CTcClient: one session of one customer with a broker's trading centre, a
// session-layer client owned by the trading client model. It holds what
// belongs to the session rather than to one connection: the customer's and
// the terminal's identity, the login secrets in a protected in-memory store
// (never in clear), the session state with its reconnect bookkeeping, the
// values the server information and the login leave behind, the broker's
// function dictionaries with their digests, and the session profile.
//
// Clients may form a chain of site nodes: identity reads go to the last
// node (the one without a next link); chain setters write every node.
//
// One recursive lock per client guards the state, the bookkeeping, the
// protected store and the peer link. SetState raises the model's client
// event 0 while holding it. Chain setters never hold two client locks.
#pragma once

#include <atomic>
#include <string>

#include "base/clib/ParamRecord.h"
#include "base/sys/SysApi.h"
#include "base/sys/Types.h"
#include "crypto/symmetric/SandBox.h"
#include "net/trading/TcBranchCache.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcParameterSet.h"
#include "net/trading/TcSessionProfile.h"
#include "net/transport/MachineInfo.h"
#include "net/transport/skep/SkepClient.h"
#include "net/transport/skep/SkepPeer.h"
#include "platform/CountedRef.h"

class CTcCliModel;
class CTcDict;
class CTcPeer;
class CTcResultSet;
class CIXCommon;

// Session states.
enum : DWORD {
    kTcStateLoggedIn = 0,
    kTcStateEmpty = 1,
    kTcStateLost = 2,
    kTcStateClosed = 3,
    kTcStateConnecting = 4,
    kTcStateReconnecting = 5,
    kTcStateLoggingOut = 6,
    kTcStateLoginFailed = 7,
    kTcStateReconnectFailed = 8,
    kTcStateLoggedOut = 9,
    kTcStateLostWhileBusy = 10,
};

// The text (GBK) a call refused in the state reports with 10014; NULL for
// state 0, which lets calls through.
const char* TcStateRefusalText(DWORD dwState);

// Protected slots.
enum { kTcSlotSecondPassword = 0, kTcSlotPassword = 1, kTcSlotAuth = 2, kTcSlotChannel = 3 };

class CTcClient : public CSkepClient {
public:
    CTcClient(CTcCliModel* pModel, DWORD dwOptions);
    ~CTcClient() override;

    CTcCliModel* GetCliModel() const { return m_pTcModel; }
    // The current peer with a reference for the caller, or NULL.
    CTcPeer* GetTcPeer();
    // The same reference in a holder.
    platform::TCountedRef<CTcPeer> HoldTcPeer();
    // Replaces the next site node (the old one released, the new one
    // referenced); NULL ends the chain here.
    void SetNext(CTcClient* pNext);
    // The next and the last site node, each referenced for the caller.
    platform::TCountedRef<CTcClient> NextNode();
    platform::TCountedRef<CTcClient> LastNode();

    // --- Identity ------------------------------------------------------------

    // 0: the options word (decimal); 1: 1023 bytes; 2 to 6: 63 bytes. False
    // for an index above 6.
    bool SetTextItem(int nIndex, const char* pszText);
    // 0 gives the options word as text; 1 to 4 the text; others "".
    std::string GetTextItem(int nIndex);
    // Text item 5 of the last site node: the build text the requests carry.
    std::string GetBuildText();
    // Text item 6 of the client: the extra identity text of the identity calls.
    std::string GetExtraIdentity();
    DWORD GetOptions() const { return m_dwOptions; }
    void SetQSID(DWORD dwBrokerID, const char* pszName);
    void SetPID(const char* pszText);
    void SetIDGroup(DWORD dwValue) { m_dwIDGroup = dwValue; }
    void SetBranchID(WORD wValue) { m_wBranchID = wValue; }
    void SetServerBranchID(WORD wValue) { m_wServerBranchID = wValue; }
    void SetCliType(BYTE cValue) { m_cCliType = cValue; }
    void SetLoginOption(BYTE cValue) { m_cLoginOption = cValue; }
    // The login function the login sequence sends; 0 (the default) lets the
    // server information choose 98 or 100.
    void SetLoginFuncID(WORD wFuncID) { m_wLoginFuncID.store(wFuncID, std::memory_order_relaxed); }
    WORD GetLoginFuncID() const { return m_wLoginFuncID.load(std::memory_order_relaxed); }
    // "a.b.c" as for the model.
    void SetClientVersion(WORD wClientType, const char* pszVersion);
    // Through the chain: UID type and text, the password (slot 1) and the
    // second password (slot 0).
    void SetLoginAccount(BYTE cUIDType, const char* pszUID, const char* pszPassword,
                         const char* pszSecondPassword);
    void SetPassword(const char* pszText);
    void SetSecondPassword(const char* pszText);
    void SetAuthText(BYTE cKind, const char* pszText);  // through the chain
    void SetChannelText(const char* pszText);           // through the chain
    void SetChannelMode(int nMode, int nFlags);         // through the chain
    void SetCertVerify(int nValue);                     // through the chain
    void SetLoginParams(const CTcParameterSet* pSet);
    void SetInternetInfo(const BYTE* pAddress, WORD wPort, const BYTE* pMac);
    // A JSON object (GBK) whose members override items of the machine
    // information text; empty for none.
    void SetMachineInfoItems(const char* pszJson);
    // The terminal's 29-item machine information text for the peer (NULL:
    // the current one), or text item 1 when that is set; cut to nSize - 1.
    char* GetMachineInfo(CTcPeer* pPeer, char* pszBuffer, int nSize);
    // Fills the template's item placeholders (the others stay for the
    // caller) for the current connection and keeps the result.
    void SetMobileMachineInfo(const char* pszTemplate);
    std::string GetMobileMachineInfo();  // the last filled template
    // The default template of the mobile machine information.
    static const char* GetMobileMachineInfoFmt();
    // The 16-byte internet address of the last site node.
    clibIPAddr GetInternetAddress();
    // The terminal's internet address and port as the last site node holds
    // them; when that address is all zero and a peer is given, the address
    // the peer learned for the terminal.
    void GetInternetInfo(CSkepPeer* pPeer, clibIPAddr* pAddress, WORD* pwPort);
    void SetTunnelReport(BYTE cFlag) { m_cTunnelReport = cFlag; }
    void SetServerCounters(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
    void GetServerCounters(DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD* e) const;
    void SetCodePages(DWORD dwTextCodePage, DWORD dwDictCodePage);
    void SetStartupTime(DWORD dwValue) { m_dwStartupTime = dwValue; }
    void AddSessionFlags(BYTE cBits) { m_cSessionFlags |= cBits; }
    BYTE GetSessionFlags() const { return m_cSessionFlags; }

    // Identity reads (the last site node; the model's defaults where the
    // client has none).
    DWORD GetBrokerID();
    DWORD GetIDGroup();  // the site group the client connects to
    WORD GetBranchID();  // the server's branch ID when the own one is 0
    WORD GetClientType();
    WORD GetClientVer();
    WORD GetClientBuild();
    BYTE GetCliType();
    BYTE GetLoginOption();
    BYTE GetUIDType();
    std::string GetUID();
    // -1: the model's setting decides.
    int GetCertVerify();
    clibPairParam GetChannelMode();
    // Each deciphers its slot of the last site node into the buffer.
    char* GetPassword(char* pszBuffer, int nSize);
    char* GetSecondPassword(char* pszBuffer, int nSize);
    char* GetAuthText(char* pszBuffer, int nSize);
    char* GetChannelText(char* pszBuffer, int nSize);
    BYTE GetAuthKind();
    // False with options bit 3 set; else whether the text is the password.
    bool CheckPassword(const char* pszText);
    DWORD GetCodePage() const { return m_dwTextCodePage; }
    DWORD GetDictCodePage() const { return m_dwDictCodePage; }

    // --- State -------------------------------------------------------------

    DWORD GetState();
    // Raises client event 0 (old, new) unless the state stays the same.
    void SetState(DWORD dwState);
    DWORD GetFailedReconnects();
    // A new connection serial, never 0.
    DWORD NextConnectionSerial();
    DWORD GetConnectionSerial();
    void EnableReconnect(bool bEnable);
    // Whether a reconnect of the trigger kind (0 to 5) may start now.
    bool CanReconnect(int nTrigger, long long llNow);
    void MarkReconnectRequest() { ++m_nReconnectRequest; }
    void ResetReconnectRequest(long long llTime);
    // Closes the attached peer as a close of this client (kind 2, reason 6).
    void Disconnect();

    // --- Dictionaries ------------------------------------------------------

    // The login dictionaries (entry cache items 0 and 1) and the function
    // dictionaries of types 0 to 5 (branch cache items 6 to 9 for 0 to 3),
    // each buffer in the raw form a centre sends (TcCreateDict).
    void SetLoginDict(const void* pData, DWORD dwLength);
    void SetLoginDict2(const void* pData, DWORD dwLength);
    bool SetFuncDict(int nFuncType, const void* pData, DWORD dwLength);
    // Restores both login dictionaries from the entry cache; a stale item
    // counts as none (TcCreateCachedDict).
    bool LoadEntryCache();
    // Referenced for the caller; NULL for a type above 5.
    CTcDict* GetLoginDict(bool bSecond);
    CTcDict* GetFuncDict(int nFuncType);
    const BYTE* GetLoginDictDigest(bool bSecond) const {
        return bSecond ? m_abLoginDict2MD5 : m_abLoginDictMD5;
    }
    const BYTE* GetFuncDictDigest(int nFuncType) const;

    // --- What the jobs read and leave in the session -----------------------

    std::string GetBrokerName();
    std::string GetProductID();
    void GetMacAddress(BYTE* pMac);
    // The IPv4 address of the terminal's internet address (0 for IPv6).
    DWORD GetInetIPv4();
    // The 16-byte internet address and the 16-bit port.
    void GetTerminal(BYTE* pTerminal);
    DWORD GetStartupTime() const { return m_dwStartupTime; }
    // The login parameter set of the last site node, or NULL.
    const CTcParameterSet* GetLoginParams();
    DWORD GetFuncDictSize(int nFuncType) const;
    TcServerConfig& ServerConfig() { return m_ServerConfig; }
    // The two server configuration values and, with pszText1, its three
    // texts (NULL ones empty); without pszText1 the texts stay.
    void SetServerConfig(int nValue1, int nValue2, const char* pszText1, const char* pszText2,
                         const char* pszText3);
    void SetDictListFlag(bool bSet) { m_bDictList = bSet; }
    bool GetDictListFlag() const { return m_bDictList; }
    int GetLastSiteIndex() const { return m_nLastSiteIndex; }
    void SetLastSiteIndex(int nIndex) { m_nLastSiteIndex = nIndex; }
    // The quality values of the chosen site.
    void SetQosInfo(DWORD dwSiteID, DWORD dwNetworkDelay, DWORD dwBackEndDelay, DWORD dwCur,
                    DWORD dwMax, DWORD dwMetric);
    const DWORD* GetQosInfo() const { return m_adwQos; }
    // The login answer: login values from its summary and first row, the
    // login answer text and the "Summary" and "UID" sections.
    void TakeLoginAnswer(CIXCommon* pAnswer);
    // Restores the branch's server configuration, "Configs" and function
    // dictionaries from its branch cache (empty ones when it has none);
    // true.
    bool LoadBranchCache();
    // Opens and closes the user cache of the login so that its file exists.
    void TouchUserCache();
    // The login text: field 1248 of the answer's first row.
    void SetLoginText(CTcResultSet* pAnswer);
    // After a successful password change (function 106): parameter 136
    // becomes the password (unless options bit 3) and field 1248 of the
    // answer the login text.
    void OnPasswordChanged(const CTcParameterSet* pParams, CTcResultSet* pAnswer);
    // Starts an asynchronous reconnect job when CanReconnect allows it.
    bool StartReconnect(int nTrigger, long long llNow);
    // An explicit reconnect of a broken client without peer: the login
    // parameters of the last site node take pParams (when it keeps a set and
    // pParams is given) and the model checks the client with trigger 3.
    // False with a peer, with reconnecting off or when not broken.
    bool RequestReconnect(const CTcParameterSet* pParams);

    // Session jobs on this client, running when returned, with the caller's
    // reference; the client's own work (kTcFlagOwnJob) whatever dwFlags says.
    // The first four are synchronous: their creator waits for them.
    CTcJob* CreateConnectJob(DWORD_PTR nUserValue, DWORD dwFlags);
    CTcJob* CreateLoginJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwFlags);
    // NULL unless the client is broken, has no peer and may reconnect.
    CTcJob* CreateReconnectJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwFlags);
    CTcJob* CreateLogoutJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwFlags);
    // An asynchronous reconnect job.
    CTcJob* StartReconnectJob();
    // The heartbeat tick of the attached peer: a heartbeat job when the
    // peer was quiet for the interval, and a close (reason 21) when it
    // received nothing for twice the interval and a second.
    void OnHeartBeatTimer(void* pArg) override;

    CRITICAL_SECTION* GetClientLock() { return &m_csClient; }
    // Makes the peer (or none) the current one under the client's lock,
    // taken before the peers' locks: the order of every trading path that
    // builds, sends or closes on a peer while it holds the client's lock.
    void AttachPeer(CSkepPeer* pPeer);
    // The model's shutdown detaches through the client's own lock too.
    void DetachPeer() override;
    CTcSessionProfile& Profile() { return m_Profile; }
    TcLoginValues& LoginValues() { return m_Login; }

private:
    // Puts the dictionary (its reference taken over) and its digest in
    // the slot; the second form builds it from a centre's buffer.
    void InstallLoginDict(bool bSecond, CTcDict* pDict, const BYTE* pDigest);
    void InstallLoginDict(bool bSecond, const void* pData, DWORD dwLength);
    void SetSlot(int nSlot, const char* pszText);
    char* GetSlot(int nSlot, char* pszBuffer, int nSize);
    // No peer, reconnecting enabled and the state broken (lost, closed or a
    // failed reconnect).
    bool IsReconnectable();
    // The connection items of the machine information for the peer (NULL:
    // none), with the model's proxy server.
    MachineConnection CollectConnection(CSkepPeer* pConn);

    CTcCliModel* m_pTcModel;
    // After a job's lock, before a peer's (the order of the trading paths).
    CRITICAL_SECTION m_csClient ACQUIRED_AFTER(CTcJob::m_csJob)
        ACQUIRED_BEFORE(CSkepPeer::m_csPeer);
    CTcClient* m_pNext = nullptr;

    DWORD m_dwOptions;
    std::string m_astrTexts[7];  // 1 to 6 used
    std::string m_strMachineItems;
    std::string m_strMobileInfo;  // guarded by m_csClient
    DWORD m_dwBrokerID = 0;
    char m_szBrokerName[32] = "";
    char m_szPID[32];
    DWORD m_dwIDGroup = 0;
    WORD m_wBranchID = 0;
    WORD m_wServerBranchID = 0;
    BYTE m_abInetAddress[16] = {};
    WORD m_wInetPort = 0;
    BYTE m_abMac[6] = {};
    BYTE m_cUIDType = 8;
    char m_szUID[64] = "";
    WORD m_wClientType = 0;
    float m_fClientVersion = 0.0f;
    WORD m_wClientBuild = 0;
    BYTE m_cCliType = 0;
    BYTE m_cLoginOption = 255;
    std::atomic<WORD> m_wLoginFuncID{0};
    int m_nCertVerify = -1;
    clibPairParam m_ChannelMode;
    CTcParameterSet m_LoginParams;
    bool m_bLoginParams = true;
    BYTE m_cAuthKind = 0;
    CSandBox m_Secrets;

    DWORD m_dwState = kTcStateEmpty;
    bool m_bReconnect = true;
    DWORD m_dwConnSerial = 0;
    DWORD m_dwFailedReconnects = 0;
    long long m_llLastDisconnect = 0;
    std::atomic<LONG> m_nReconnectRequest{0};
    BYTE m_cTunnelReport = 0;
    DWORD m_adwServerCounters[5] = {};

    DWORD m_dwTextCodePage;
    DWORD m_dwDictCodePage;
    DWORD m_dwStartupTime = 0;
    BYTE m_cSessionFlags = 0;
    TcLoginValues m_Login;

    CTcDict* m_pLoginDict = nullptr;
    CTcDict* m_pLoginDict2 = nullptr;
    BYTE m_abLoginDictMD5[16] = {};
    BYTE m_abLoginDict2MD5[16] = {};
    TcFuncDicts m_Dicts;
    CTcSessionProfile m_Profile;
    TcServerConfig m_ServerConfig;
    bool m_bDictList = false;
    int m_nLastSiteIndex = -1;
    DWORD m_adwQos[6] = {};
    long long m_llLastHeartBeat = 0;
    long long m_llLastRekey = 0;
};
