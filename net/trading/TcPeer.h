// CTcPeer: one connection of the trading protocol to one trading server, a
// session-layer peer with the trading framing (family 14: 12-byte request
// and 16-byte answer headers) and the state the server hands over when the
// channel comes up (step 3002): its identity and clock, its capabilities,
// the session cipher's parameters, its public key, the lists for the client
// and a server configuration block. What a server sends in step 3002 is
// also kept in the host cache of its host and port, so that the next step
// 3002 can tell it, by digests, what the client already has.
//
// The packet hooks run on the session layer's I/O threads under the peer's
// lock; the server information is written by the job that runs step 3002
// and read afterwards.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/sys/Types.h"
#include "net/trading/TcAnswer.h"
#include "net/transport/skep/SkepPeer.h"

class CTcCliModel;
class CPolymer;
class CTcCacheStorage;

constexpr BYTE kTcFamilyNibble = 14;
constexpr DWORD kTcSiteRecordSize = 48;
constexpr DWORD kTcNameRecordSize = 43;

// What a step 3002 request says of the client beside the model's values.
struct TcServerInfoRequest {
    WORD wClientType = 0;
    DWORD dwOptions = 0;              // the session client's option bits
    bool bLoginJob = false;           // the job is a login job
    const char* pszProductName = "";  // "QimPName"
    const char* pszUserName = "";     // "QimUName"
    const char* pszUserToken = "";    // "QimUToken"
    const char* pszDevice = ",";      // "manufacturer,model"
};

// What a step 3005 request says of the client.
struct TcKeyExchangeRequest {
    WORD wBranchID = 0;
    DWORD dwInetIP = 0;  // the terminal's IPv4 address
    BYTE abMac[6] = {};
    WORD wClientType = 0;
    bool bNegotiate = true;  // send the key block when the channel allows
    const char* pszBrokerName = "";
    const char* pszProductID = "";
    BYTE abEntryDictMD5[16] = {};
    BYTE abEntryDict2MD5[16] = {};
    BYTE abTerminal[18] = {};  // 16-byte address and port
};

// The cipher of a trading request: clear, the fixed key, or the session
// cipher (clear while the channel does not allow it).
enum class TcCipherKind : int {
    kPlain = SKEPB_PLAIN,
    kPacketKey = SKEPB_BLOWFISH,
    kSession = SKEPB_SESSION
};
inline TcCipherKind TcCipherKindOf(int nKind) {
    return static_cast<TcCipherKind>(nKind);
}

class CTcPeer : public CSkepPeer {
public:
    CTcPeer(CTcCliModel* pModel, DWORD dwVersion);
    ~CTcPeer() override;

    CTcCliModel* GetCliModel() const { return m_pTcModel; }

    // Connects to the site's host and port, which also name its host cache.
    BOOL ConnectToSite(const char* pszHost, WORD wPort, DWORD nUserValue, CSkepCaller* pCaller);
    // The same with the connection type (the tunnel mode), the group's
    // settings and the client's connection-hook texts.
    BOOL ConnectSite(const char* pszLabel, const char* pszHost, WORD wPort, int nTunnelMode,
                     const clibConnParam* pConn, const clibTextParam* pText,
                     const clibPairParam* pPair, DWORD nUserValue, CSkepCaller* pCaller);
    const char* GetHost() const { return m_strHost.c_str(); }
    // The tunnel host name of the site's load answer.
    void SetHostName(const char* pszName) { m_strTunnelHost = pszName != nullptr ? pszName : ""; }
    const std::string& GetTunnelHost() const { return m_strTunnelHost; }
    void SetTunnelReport(BYTE cFlag) { m_cTunnelReport = cFlag; }
    BYTE GetTunnelReport() const { return m_cTunnelReport; }
    // Heartbeats in flight: AddHeartBeat gives the count before it (a
    // heartbeat is sent only at 0, and then the count stays 1).
    LONG AddHeartBeat();
    void DropHeartBeat();
    // When the connection last sent or received (ms since 1970).
    long long GetLastSendMs();
    long long GetLastReceiveMs();
    WORD GetPort() const { return m_wPort; }

    // A request transaction whose 12-byte header is written (lengths 0); the
    // caller writes the option bytes and the body and sets the message
    // length. Cipher kind 1 (the session cipher) goes out in clear while the
    // peer's session-cipher switch is off. NULL when none can be had.
    // Virtual: a peer may build its requests on another connection.
    virtual SKEP_TRANSACTION* NewRequest(DWORD nValue, WORD wCommand, int nBufferClass,
                                         DWORD nOptionLength, TcCipherKind eCipherKind);
    using CSkepPeer::NewRequest;
    virtual void ReleaseRequest(SKEP_TRANSACTION* pTrans);

    BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    BOOL DecodeAnswer(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    DWORD GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) override;
    BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                     int* pnValue, DWORD* pnStep) override;
    // The end of the connection moves the attached session client on; the
    // server's own messages (4305 notices, 4300 tagged messages) reach the
    // model's client hook as events 20 and 7; short ones are dropped.
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The tunnel mode of the connection (3: a secure tunnel through the
    // model's TLS provider). Mode 3 replaces the secure session with a new
    // one for this peer's destination, which then carries every byte that
    // follows; FALSE, with the provider's text (GetTunnelError), when none
    // can be made ("ssl not support" without a provider). The two values
    // are kept for the provider's use and not read.
    BOOL SetTunnelMode(int nMode, int a, int b);
    int GetTunnelMode() { return GetConnectionType(); }
    const char* GetTunnelError() const { return m_szTunnelError; }

    // The three switches of the site probe; the first allows the session
    // cipher on this peer.
    void SetChannelSwitches(bool bSessionCipher, BYTE b, BYTE c);
    bool IsSessionCipherOn() const { return m_bSessionCipher; }

    // --- Step 3002 ----------------------------------------------------------

    // The server configuration of the answer: the session value (sent back
    // with every heartbeat) and a second value, and with pszText1 the three
    // texts (NULL ones empty); without pszText1 the texts stay. The host
    // cache takes them once the server key check has passed.
    void SetServerConfig(DWORD dwSessionValue, DWORD dwValue2, const char* pszText1,
                         const char* pszText2, const char* pszText3);

    // Restores the server information from the host cache (digests, code
    // pages, configuration block, server key); the defaults are the code
    // pages used when the cache has none.
    void LoadFromHostCache(DWORD* pdwTextCodePage, DWORD* pdwDictCodePage);
    // The step 3002 request of this peer's server, or NULL.
    SKEP_TRANSACTION* BuildServerInfoRequest(const TcServerInfoRequest& request);
    // Deciphers an answer body of step 3002 or 3005 in place with the fixed
    // key: as many whole 8-byte units as the plain length names, within the
    // body. False without the key.
    bool DecipherAnswerBody(BYTE* pBody, DWORD dwLength, DWORD dwPlainLength);
    // Takes the deciphered 3002 body: 0, or kTcCodeBadSections for a body
    // that is too short or whose tag area reaches beyond it, or the code of
    // the server-key check (kTcCodeNoSignature, kTcCodeTampered) when it is
    // on: the model's setting unless nKeyCheckOverride is not -1.
    virtual int UpdateServerInfo(BYTE* pBody, DWORD dwLength, DWORD dwBrokerID,
                                 int nKeyCheckOverride);

    // --- Step 3005 ----------------------------------------------------------

    // The key negotiation request, or NULL with *pnCode: kTcCodeUnpack when
    // no key pair can be had or the key block cannot be built,
    // kTcCodeNoTransaction when no transaction can be had. The key block is
    // sent when asked for and the channel allows the session cipher; with
    // the server-key check on it carries the sealed digest in tag 3.
    SKEP_TRANSACTION* BuildKeyExchangeRequest(const TcKeyExchangeRequest& request,
                                              int nKeyCheckOverride, int* pnCode);
    // Takes the whole 3005 answer message (deciphered here): 0, or
    // kTcCodeUnpack when it cannot be deciphered or its key does not key the
    // session cipher, or kTcCodeBadSections (TcAnswer.h). The sections point
    // into the message.
    int TakeKeyExchangeAnswer(BYTE* pMsg, DWORD dwLength, TcKeyExchangeAnswer* pAnswer);
    bool IsSessionKeyed() const { return m_bSessionKeyed; }
    // Whether a login or a request with protected fields may be sent: under
    // a session cipher keyed by step 3005, inside a secure tunnel, or where
    // the model's setting allows clear credentials; else
    // kTcCodeClearCredentials.
    int CheckCredentialChannel(bool bSecureTunnel) const;

    // --- Server information ------------------------------------------------

    const char* GetServerName() const { return m_szServerName; }
    const char* GetServiceDescription() const { return m_szDescription; }
    WORD GetBranchID() const { return m_wBranchID; }
    long long GetClockOffset() const { return m_llClockOffset; }
    // Tags 31, 32, 45, 46 and 47 in this order (45 is the session id).
    const DWORD* GetServerValues() const { return m_adwServerValues; }
    BYTE GetLookupMode() const { return m_cLookupMode; }
    const char* GetLookupHost() const { return m_szLookupHost; }
    WORD GetLookupPort() const { return m_wLookupPort; }
    WORD GetCapFlags() const { return m_wCapFlags; }
    BYTE GetSwitches() const { return m_cSwitches; }
    DWORD GetSessionValue() const { return m_dwSessionValue; }
    DWORD GetConfigValue2() const { return m_dwConfigValue2; }
    const std::string& GetConfigText(int i) const { return m_astrConfig[i]; }
    DWORD GetTextCodePage() const { return m_dwTextCodePage; }
    DWORD GetDictCodePage() const { return m_dwDictCodePage; }
    const std::vector<BYTE>& GetSiteList() const { return m_sites; }
    const std::vector<BYTE>& GetNameList() const { return m_names; }
    const std::vector<BYTE>& GetMarketRules() const { return m_rules; }
    const std::vector<BYTE>& GetServerKey() const { return m_serverKey; }
    const std::vector<BYTE>& GetExtraData() const { return m_extra; }
    const BYTE* GetSiteDigest() const { return m_abSiteMD5; }
    const BYTE* GetNameDigest() const { return m_abNameMD5; }

    // The market of a code: market 0, kind 2, rules 0 and 255 without a
    // match; true when a record's prefix matched (the longest, the first of
    // equally long ones).
    bool FindMarketRule(const char* pszCode, BYTE* pcMarket, WORD* pwKind, BYTE* pcRule1,
                        BYTE* pcRule2) const;
    // The whole record (zeroed without a match).
    bool FindMarketRuleRecord(const char* pszCode, BYTE* pRecord) const;

protected:
    // For a peer that rides on another connection: the site that names its
    // host cache, and the protocol version step 3002 tells.
    void SetSite(const char* pszHost, WORD wPort) {
        m_strHost = pszHost != nullptr ? pszHost : "";
        m_wPort = wPort;
    }
    void SetProtocolVersion(DWORD dwVersion) { m_dwVersion = dwVersion; }

private:
    void OnConnectionEnded(class CTcClient* pClient, SKEP_TRANSACTION* pTrans);
    void OnServerMessage(class CTcClient* pClient, SKEP_TRANSACTION* pTrans);
    void ClearServerInfo();
    void TakeList(const CPolymer& tags, BYTE tag, DWORD dwRecord, std::vector<BYTE>* pList,
                  BYTE* pDigest);
    // Writes what a checked 3002 answer brought into the host cache.
    void SaveServerInfo(const CPolymer& tags, CTcCacheStorage* pCache);

    CTcCliModel* m_pTcModel;  // not owned; outlives its peers
    DWORD m_dwVersion;
    std::string m_strHost;
    WORD m_wPort = 0;
    std::string m_strTunnelHost;
    BYTE m_cTunnelReport = 0;
    std::atomic<LONG> m_nHeartBeats{0};
    bool m_bSessionCipher = false;
    bool m_bSessionKeyed = false;
    char m_szTunnelError[256] = "";

    long long m_llClockOffset = 0;
    DWORD m_adwServerValues[5] = {};
    char m_szServerName[11] = "";
    char m_szDescription[128] = "";
    BYTE m_cLookupMode = 1;
    char m_szLookupHost[256] = "";
    WORD m_wLookupPort = 0;
    WORD m_wBranchID = 0;
    BYTE m_abSecurity[9] = {2};
    WORD m_wCapFlags = 0;
    BYTE m_cSwitches = 0;
    DWORD m_dwSessionValue = 0;
    DWORD m_dwConfigValue2 = 0;
    std::string m_astrConfig[3];
    DWORD m_dwTextCodePage = 936;
    DWORD m_dwDictCodePage = 936;
    std::vector<BYTE> m_sites, m_names, m_rules, m_serverKey, m_extra;
    BYTE m_abSiteMD5[16] = {}, m_abNameMD5[16] = {}, m_abRuleMD5[16] = {};
    BYTE m_abKeyMD5[16] = {}, m_abExtraMD5[16] = {};
};
