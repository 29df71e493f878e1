// CTcCliModel: the root of the trading-protocol client stack, one per
// process. A resource manager and a session-layer client model at once, it
// owns the threads, pools and root certificates on which the trading
// clients, peers and jobs run, and holds what they share: the home, work
// and cache folders, the client defaults, the protocol options, the open
// cache files, the job and request counters and the hooks through which
// the embedding application hears of events.
//
// Options are set by the owner before Startup and read afterwards without a
// lock. The cache files keep their own lock (TcCacheFiles.h); counters are
// atomic; hooks are set once before use.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/clib/ParamRecord.h"

#include "base/rsm/SysRSManager.h"
#include "base/sys/Types.h"
#include "data/xml/XmlCore.h"
#include "net/trading/TcCacheFiles.h"
#include "net/trading/TcSiteFinder.h"
#include "net/transport/MachineInfo.h"
#include "net/transport/skep/SkepCliModel.h"

class CTcCliModel;
class CTcClient;
class CTcPeer;

// One trading site of a site group.
struct TcSiteRecord {
    DWORD dwGroupID = 0;
    DWORD dwSiteID = 0;
    char szLabel[260] = "";
    char szAddress[260] = "";  // host name or address text
    WORD wPort = 0;
    DWORD dwValue1 = 0;
    DWORD dwValue2 = 0;  // handed to the site finder
    DWORD dwReserved = 0;
    DWORD dwTunnelMode = 0;
    ULONGLONG qwValue4 = 0;
    ULONGLONG qwValue5 = 0;
};

// What a site filter is shown of a site.
struct TcSiteFilterInfo {
    int nSize;
    DWORD dwGroupID;
    BYTE cFlag;
    DWORD dwSiteID;
    const char* pszLabel;
    const char* pszAddress;
    WORD wPort;
    DWORD dwValue1, dwValue2, dwTunnelMode;
    ULONGLONG qwValue4, qwValue5;
};
// True when the site may be offered to the client.
typedef bool (*PFN_TCSITEFILTER)(CTcCliModel* pModel, CTcClient* pClient,
                                 const TcSiteFilterInfo* pSite, ULONGLONG qwUser,
                                 ULONGLONG qwSecond);

// A site group; copied in and out as a whole.
struct TcGroupRecord {
    char szName[260] = "";
    DWORD dwGroupID = 0;
    int nValue = -1;
    BYTE cFlag = 0;
    int nChosenSite = -1;
    long long llChosenTime = 0;
    DWORD dwTunnelMode = 1;
    PFN_TCSITEFILTER pfnFilter = nullptr;
    ULONGLONG qwFilterUser = 0;
    ULONGLONG qwSecond = 0;
    clibConnParam conn;
};

// "a.b.c": version a + b/10 for one digit of b, else a + b/100, and build
// c; false, with nothing changed, for any other text.
bool TcParseVersionText(const char* pszText, float* pfVersion, WORD* pwBuild);
// The version as the word major << 8 | minor.
WORD TcVersionWord(float fVersion);
// The language pack of the language ID: "<module folder>LangPack/<program
// name without extension>.<cht|chs|enu|ID in decimal>"; empty for ID 0.
std::string TcLanguagePackPath(DWORD dwLanguageID);
// The code page of texts in the language: 1252 for English (primary
// language 9), 950 for Chinese (4) other than 2052, else 936.
DWORD TcLanguageCodePage(DWORD dwLanguageID);
// True when, for each of the five 4-bit fields of the capability word, the
// record's field has none of its bits 1 to 3 set, or the mask's field is 0,
// or the two are equal.
bool TcMatchCapabilities(DWORD dwRecord, DWORD dwMask);

// The engine configuration's element of the trading model and its two
// attributes that turn the model's safety checks off: only "0", "NO" or
// "FALSE" (any case) does; another value, or none, keeps the check on.
constexpr char kTcSettingsElement[] = "TCAPI";
constexpr char kTcSettingVerifyServerKey[] = "VerifyServerKey";
constexpr char kTcSettingSecureChannel[] = "RequireSecureChannel";

// The protocol options shared by every client, peer and job.
struct TcModelOptions {
    BYTE cLoginQuery = 1;  // query 1122 and 908 after login function 100
    DWORD dwSiteProbeMode = 2;
    BYTE cReconnectOnLoss = 0;
    BYTE cReconnectOnDemand = 1;
    DWORD dwRetryInterval = 5;   // seconds
    DWORD dwReconnectLimit = 3;  // 0: no limit
    BYTE cManagedReconnect = 0;
    BYTE cLoginFlag = 1;        // bit 23 of the server-information head word
    DWORD dwProtocolLevel = 1;  // bits 28-29 of that word
    BYTE cHeadBit30 = 0;
    BYTE cHeadBit31 = 0;
    char szServerInfoText[129] = "";
    DWORD dwServerInfoValue = 332;
    // The server's public key must carry a signature that one of the local
    // root certificates verifies. On unless the owner turns it off
    // (kTcSettingVerifyServerKey). Any thread may read or change it.
    std::atomic<BYTE> cVerifyServerKey{1};
    // A login or a request with protected fields may go out without a
    // session cipher or secure tunnel. Off unless the owner turns the
    // secure channel off (kTcSettingSecureChannel). Any thread may read or
    // change it.
    std::atomic<BYTE> cAllowClearCredentials{0};
    BYTE cAnswerTiming = 1;
    DWORD adwAnswerTiming[2] = {8000, 0};
    BYTE cSiteFinderMode = 0;
    BYTE cConnectionStep = 1;
    DWORD dwHeartBeatInterval = 20;
    BYTE cNoTimeout = 0;
    BYTE cMillisecondClock = 1;
    BYTE cIdleOnly = 0;
    BYTE cLogoutCall = 0;
    BYTE cMachineInfo = 0;  // 0: the machine information text is sent
    BYTE cRerunEvent = 0;
    BYTE cLoginHook = 0;
    DWORD dwLocalCodePage = 936;
    DWORD dwLanguageCodePage = 936;
    BYTE acSweep[4] = {1, 0, 0, 1};
    DWORD dwDefaultTunnelMode = 1;  // for sites and groups that name none
};

// What a hook call carries beside the model, the object and the event.
struct TcEventArgs {
    long long anValues[4];
    const char* pszText;            // may be NULL
    const void* pRecord = nullptr;  // the event's record, where it has one
};
typedef int (*PFN_TCHOOK)(CTcCliModel* pModel, void* pObject, int nEvent, DWORD dwUser,
                          const TcEventArgs* pArgs);

class CTcCliModel : public CSysRSManager, public CSkepCliModel {
public:
    // pszHome: the root certificates ("Certificate/") and resources
    // ("resx/") below it; empty: the program's folder. pszWork: the cache
    // folder "TcApi_Cache/" below it (created here); NULL: no cache folder,
    // caches are kept in memory only. Relative paths are taken from the
    // program's folder.
    CTcCliModel(const char* pszHome, const char* pszWork, const char* pszOrganisation,
                const char* pszUserID, int nIoThreads, WORD wClientType, BYTE cRequestCipher);
    ~CTcCliModel() override;
    CTcCliModel(const CTcCliModel&) = delete;
    CTcCliModel& operator=(const CTcCliModel&) = delete;

    // Starts the pools, the session layer (with the root certificates of
    // "Certificate/") and the daemon thread; false with the reason.
    BOOL Startup(char* pszError, int nSize) override;
    // Stops everything Startup started and closes the cache files.
    void Close();
    bool IsStarted() const { return m_bStarted.load(); }

    TcModelOptions& Options() { return m_Options; }
    const TcModelOptions& Options() const { return m_Options; }
    const char* GetHomeFolder() const { return m_strHome.c_str(); }
    const char* GetWorkFolder() const { return m_strWork.c_str(); }
    const char* GetCacheFolder() const { return m_Cache.GetFolder(); }
    CTcCacheFiles& CacheFiles() { return m_Cache; }
    const char* GetOrganisation() const { return m_strOrganisation.c_str(); }
    const char* GetUserID() const { return m_strUserID.c_str(); }

    // Client defaults.
    BYTE GetRequestCipher() const { return m_cRequestCipher; }
    WORD GetClientType() const { return m_wClientType; }
    float GetClientVersion() const { return m_fClientVersion; }
    WORD GetVersionWord() const;  // major << 8 | minor
    WORD GetBuild() const { return m_wBuild; }
    BYTE GetTerminalKind() const { return m_cTerminalKind; }
    BYTE GetLoginOption() const { return m_cLoginOption; }
    // "a.b.c": version a + b/10 for one digit of b, else a + b/100; build c.
    void SetClientVersion(WORD wClientType, const char* pszVersion);
    // Nothing: the model keeps no local configuration file.
    void SetLocalConfig(const char*, DWORD) {}
    // Loads the language pack of the ID into the text manager (none for 0)
    // and sets the language code page.
    void SetLanguage(DWORD dwLanguageID);
    static bool MatchCapabilities(DWORD dwRecord, DWORD dwMask) {
        return TcMatchCapabilities(dwRecord, dwMask);
    }

    // The session layer's proxy settings that every connection of the
    // model uses: the first hop with credentials, the second without. NULL
    // texts are stored empty; longer texts are cut to their fields.
    void SetProxy(int nType, const char* pszServer, WORD wPort, BOOL bAuth, const char* pszUser,
                  const char* pszPassword, const char* pszDomain, BOOL bProxyDNS,
                  const char* pszExclude);
    void SetQimProxy(int nType, const char* pszServer, WORD wPort);
    // The bytes sent and received by the session layer.
    void GetTraffic(uint64_t* pnSent, uint64_t* pnReceived) const;

    // Item names: "Item" children (any case) of the section, attribute
    // "Name" under the 8-bit value of attribute "ID".
    typedef std::map<BYTE, std::string> ItemNames;
    static void LoadItemNames(const CXMLCore* pXml, HXMLITEM hSection, ItemNames* pTable);
    // The name of the ID (cut to nSize - 1), "" when it has none.
    static char* GetItemName(const ItemNames& table, BYTE cID, char* pszBuffer, int nSize);

    // Never 0, also after the counter wraps.
    DWORD NewJobSerial() { return NextSerial(m_dwJobSerial); }
    DWORD NewRequestSerial() { return NextSerial(m_dwRequestSerial); }

    // --- Clients and peers -----------------------------------------------

    // A new session client in the client list (the list holds the
    // reference returned).
    CTcClient* CreateClient(DWORD dwOptions);
    // The same, chained in front of pNext (its next site node).
    CTcClient* CreateChainedClient(DWORD dwOptions, CTcClient* pNext);
    // Takes the client out of the list, detaches its peer and releases the
    // list's reference. NULL is ignored.
    void ReleaseClient(CTcClient* pClient);
    int GetClientCount();
    // A peer of this model with the process-wide packet key (one reference
    // for the caller).
    CTcPeer* CreatePeer(DWORD dwVersion);
    // Closes the peer as a close of this side (kind 2, reason 6) and
    // releases it. NULL is ignored.
    void ClosePeer(CTcPeer* pPeer);

    // --- Site groups ------------------------------------------------------

    // False for an ID in use.
    bool AddGroup(DWORD dwGroupID, const char* pszName, BYTE cFlag, PFN_TCSITEFILTER pfnFilter,
                  ULONGLONG qwFilterUser, ULONGLONG qwSecond);
    bool RemoveGroup(DWORD dwGroupID);
    bool SetGroupOptions(DWORD dwGroupID, DWORD dwTunnelMode, const clibConnParam* pConn);
    bool GetGroupOptions(DWORD dwGroupID, clibConnParam* pConn);
    bool SetGroupValue(DWORD dwGroupID, int nValue);
    int GetGroupValue(DWORD dwGroupID);  // 0 for a missing group
    // False for a missing group or a site ID the group has.
    bool AddSite(DWORD dwGroupID, const TcSiteRecord& site);
    bool RemoveSite(DWORD dwGroupID, DWORD dwSiteID);
    bool SetChosenSite(DWORD dwGroupID, int nSiteID);
    // The record and, when asked, the site list (only the sites the group's
    // filter lets through for the client in GetGroupSites).
    bool GetGroup(DWORD dwGroupID, TcGroupRecord* pRecord, std::vector<TcSiteRecord>* pSites);
    bool GetGroupSites(CTcClient* pClient, DWORD dwGroupID, TcGroupRecord* pRecord,
                       std::vector<TcSiteRecord>* pSites);

    // The client's channel text as a text record and the channel pair of
    // its last site node; false without a client or channel text.
    bool GetClientSessionTexts(CTcClient* pClient, clibTextParam* pText, clibPairParam* pPair);

    // The terminal's address as the quote host of the text (or, for a host
    // that is not public, the one "connect.cfg" names) sees it, queried
    // with command 4072 through the proxies of a site finder prepared for
    // the client; within 8 seconds. False with both outputs zero on any
    // failure.
    bool QueryHostAddress(CTcClient* pClient, const char* pszHost, WORD wPort, BYTE* pAddress,
                          WORD* pwPort);

    // --- Server key -------------------------------------------------------

    // Whether the server's key is checked: the client's override when it is
    // not -1, else the model's option.
    bool IsServerKeyCheckOn(int nClientOverride) const {
        return nClientOverride != -1 ? nClientOverride != 0 : m_Options.cVerifyServerKey != 0;
    }
    // The signature of the server key verified with the root named by the
    // broker ID in decimal, else with the root named by the server name.
    bool VerifyServerKey(DWORD dwBrokerID, const char* pszServerName, const BYTE* pKey, int nKey,
                         const BYTE* pSign, int nSign);
    // 0 when the key passes; kTcCodeNoSignature without a signature
    // (pSign NULL); kTcCodeTampered when neither root verifies it.
    int CheckServerKey(DWORD dwBrokerID, const char* pszServerName, const BYTE* pKey, int nKey,
                       const BYTE* pSign, int nSign);

    // The first of the two that is not 0, else the default tunnel mode,
    // else 2.
    DWORD PickTunnelMode(DWORD dwSiteValue, DWORD dwGroupValue) const;

    // --- Hooks --------------------------------------------------------------

    void SetEventCallback(PFN_TCHOOK pfn, DWORD dwUser) { SetHook(m_EventHook, pfn, dwUser); }
    void SetClientHook(PFN_TCHOOK pfn, DWORD dwUser) { SetHook(m_ClientHook, pfn, dwUser); }
    void SetTrafficHook(PFN_TCHOOK pfn, DWORD dwUser) { SetHook(m_TrafficHook, pfn, dwUser); }
    // The log hook gets formatted texts (event 0, the text in pszText).
    void SetLogHook(PFN_TCHOOK pfn, DWORD dwUser) { SetHook(m_LogHook, pfn, dwUser); }
    // Formats at most 10239 characters for the log hook; nothing without one.
    void LogPrintf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // The text as it is (cut to 10239 characters).
    void LogText(const char* pszText);
    // 0 when the hook is not set.
    int FireEvent(void* pObject, int nEvent, const TcEventArgs* pArgs) {
        return Fire(m_EventHook, pObject, nEvent, pArgs);
    }
    int FireClientEvent(void* pObject, int nEvent, const TcEventArgs* pArgs) {
        return Fire(m_ClientHook, pObject, nEvent, pArgs);
    }
    int FireTraffic(void* pObject, int nEvent, const TcEventArgs* pArgs) {
        return Fire(m_TrafficHook, pObject, nEvent, pArgs);
    }

    // Every 100 ms from the session layer's timer thread: once 5 seconds
    // passed since the last sweep, every client is asked to reconnect if it
    // must (trigger 1).
    void OnTimer() override;
    // The client sweep at llNow (seconds); OnTimer's step, for callers with
    // a clock of their own.
    void SweepClients(long long llNow);
    // A started model hands the check to the client (its reconnect rule of
    // the kind) unless the owner manages reconnects.
    void CheckClient(CTcClient* pClient, int nKind, long long llNow);
    // The session layer's two notices both reach the event callback as
    // event 1 with their two values (OnSessionNotify).
    void OnPortError(DWORD nError) override;
    void OnStopTimeout() override;

    // --- Secure-socket provider's requests (TcSSLConnect.cpp) -------------
    //
    // The provider reaches the HTTP sites of a site group through connect
    // objects of this model: each keeps a target (group and channel
    // records), the site chosen for it and a web site access whose socket
    // stays open between requests until the target changes, a reset, the
    // end of a request or an error closes it. One request at a time per
    // connect object (the provider serialises them).

    class CSSLConnect {
    public:
        CSSLConnect();
        virtual ~CSSLConnect() { access.CloseSocket(); }
        CSSLConnect(const CSSLConnect&) = delete;
        CSSLConnect& operator=(const CSSLConnect&) = delete;
        // Target flag 0, group -1, default records, socket closed.
        void Reset();

        int nTarget = 0;
        int nGroupID = -1;
        clibTextParam text;
        clibPairParam pair;
        TcSiteRecord site;
        CTWebSiteAccess access;
    };

    // The provider's view of one request under way.
    class CSSLRequestHookCtx : public ISSLProviderCore::ISSLRequestHookCtx {
    public:
        CSSLRequestHookCtx(CTcCliModel* pModel, CSSLConnect* pConnect)
            : m_pModel(pModel), m_pConnect(pConnect) {}
        virtual ~CSSLRequestHookCtx() = default;
        int GetContextVersion() override { return 1; }
        const BYTE* GetRequestData() override;
        int GetRequestLength() override;
        BOOL GetTerminalInfo(char* pszBuffer, int nSize) override;
        BOOL SetRequestData(const BYTE* pData, int nLength) override;
        void SetErrorText(const char* pszText) override { m_strError = pszText; }

        const ISSLProviderCore::SSL_REQUEST* pRequest = nullptr;
        ISSLProviderCore::SSL_RESPONSE* pResponse = nullptr;
        int64_t nDeadline = 0;
        char* pszError = nullptr;
        int nErrorSize = 0;
        TClibArray<BYTE>* pBytes = nullptr;  // set while the hook runs
        BYTE bReplaced = 0;
        TClibStr m_strError;
        CTcCliModel* m_pModel;
        CSSLConnect* m_pConnect;
    };

    int GetSiteCount(int nGroupID) override;
    // The address (cut to nSize - 1) and port of site nIndex of the group.
    BOOL GetSite(int nGroupID, int nIndex, char* pszAddress, int nSize, WORD* pnPort) override;
    void* NewSSLConnect() override;
    void SetSSLConnectKeepAlive(void* pConnect, BOOL bKeep) override;
    void ResetSSLConnect(void* pConnect) override;
    BOOL SetSSLConnectTarget(void* pConnect, int nGroupID, const clibTextParam* pText,
                             const clibPairParam* pPair, int nFlag) override;
    // The client's channel text and the channel pair of its last site node;
    // FALSE without a connect object, a client or a channel text.
    BOOL SetSSLConnectClient(void* pConnect, int nGroupID, CSkepClient* pClient,
                             const clibPairParam* pPair, int nFlag) override;
    // One HTTP request to the group's nearest site (found again when the
    // socket is closed); NULL uses the model's own connect object. FALSE
    // with the reason in the buffer.
    BOOL PreSSLRequest(void* pConnect, const SSL_REQUEST* pRequest, int nTimeoutSec,
                       SSL_RESPONSE* pResponse, char* pszError, int nSize) override;
    void PostSSLRequest(void* pConnect) override;
    void DeleteSSLConnect(void* pConnect) override;
    int GetSharedFolder(char* pszBuffer, int nSize) override;
    // The per-user installation identifier.
    BOOL GetInstallId(char* pszBuffer, int nSize) override;
    CSSLConnect* GetDefaultSSLConnect() { return m_pSSLConnect; }

    // The site of the group to use: the group's chosen site while it is at
    // most 600 seconds old (llNow: seconds, 0 for the current time), else
    // the one an HTTP probe of the group's sites selects; the first site
    // when the chosen one left the list. False with the failure text.
    bool FindNearSite(int nGroupID, const clibTextParam* pText, const clibPairParam* pPair,
                      TcSiteRecord* pSite, int64_t nDeadline, char* pszError, int nSize,
                      long long llNow = 0);

    // The machine and installation, collected at the first use.
    const MachineValues& TerminalIdentity();

private:
    struct Hook {
        PFN_TCHOOK pfn = nullptr;
        DWORD dwUser = 0;
    };
    static void SetHook(Hook& hook, PFN_TCHOOK pfn, DWORD dwUser) {
        hook.pfn = pfn;
        hook.dwUser = dwUser;
    }
    int Fire(const Hook& hook, void* pObject, int nEvent, const TcEventArgs* pArgs);
    // Event 1 of the event callback with a session-layer notice's values.
    void OnSessionNotify(long long nFirst, long long nSecond);
    static DWORD NextSerial(std::atomic<DWORD>& counter) {
        DWORD n = ++counter;
        return n != 0 ? n : ++counter;
    }

    struct Group {
        TcGroupRecord record;
        std::vector<TcSiteRecord> sites;
    };

    TcModelOptions m_Options;
    CRITICAL_SECTION m_csList;    // the client list
    CRITICAL_SECTION m_csGroups;  // the site groups
    std::list<CTcClient*> m_clients GUARDED_BY(m_csList);
    std::map<DWORD, Group> m_groups GUARDED_BY(m_csGroups);
    std::string m_strHome;  // with its final '/'
    std::string m_strWork;  // with its final '/', or empty
    CTcCacheFiles m_Cache;
    std::string m_strOrganisation;
    std::string m_strUserID;
    BYTE m_cRequestCipher;
    WORD m_wClientType;
    float m_fClientVersion = 5.12f;
    WORD m_wBuild = 0;
    BYTE m_cTerminalKind = 12;
    BYTE m_cLoginOption = 0;
    std::atomic<DWORD> m_dwJobSerial{0};
    std::atomic<DWORD> m_dwRequestSerial{0};
    std::atomic<bool> m_bStarted{false};
    std::atomic<long long> m_llLastSweep{0};  // seconds

    Hook m_EventHook;
    Hook m_ClientHook;
    Hook m_TrafficHook;
    Hook m_LogHook;
    CSSLConnect* m_pSSLConnect = nullptr;  // owned; the default connect object
    std::once_flag m_identityOnce;
    MachineValues m_Identity{};
};
