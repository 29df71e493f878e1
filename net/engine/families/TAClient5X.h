// The client of broker trading over the engine's own connections ("CT_5X"):
// family 14, kind 14. Its connections are chosen by the trading servers'
// load query (command 3000, or 3010 by entry point when the configuration's
// Balance/ByEPID is on) and kept alive by the trading heartbeat (3001); it
// sends no close message.
//
// When the engine has a trading client model ("TCAPI"), the client owns one
// trading session client of that model and a proxy peer (CTcPeerEx) through
// which the session reaches the client's current connection: every trading
// request is a transaction of the engine's connection, framed and ciphered
// by the engine peer, and the session's keys live on that peer.
#pragma once

#include <atomic>
#include <string>

#include "base/str/ClibStr.h"
#include "base/sys/ThreadSafety.h"
#include "net/engine/base/TAClient.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcPeer.h"

class CTAClient5X;
class CTcClient;
class CTcCliModel;

// A server-information callback: false fails the server-information step.
typedef BOOL (*PFN_AFTERUPDATESERVERINFO)(qim::verav::IEngine* pEngine,
                                          qim::verav::IClient* pClient, void* pUserValue);

// The trading stack's view of the engine connection. It opens no socket:
// requests, packets and the session's key operations go to the engine peer
// (held by one caller reference), so that what the trading jobs negotiate
// keys the connection that carries them.
class CTcPeerEx : public CTcPeer {
public:
    CTcPeerEx(CTcCliModel* pModel, CTAClient5X* pOwner);
    ~CTcPeerEx() override;

    // The connection the session rides on (null drops it); the proxy takes
    // its host and port for the host cache.
    void SetEnginePeer(CTAPeer* pPeer);
    // With one reference for the caller, or null.
    CTAPeer* GetEnginePeer();
    bool IsEnginePeer(CSkepPeer* pPeer);
    // The trading protocol version step 3002 tells.
    void SetTradeVer(DWORD dwVersion) { SetProtocolVersion(dwVersion); }

    SKEP_TRANSACTION* NewRequest(DWORD nValue, WORD wCommand, int nBufferClass, DWORD nOptionLength,
                                 TcCipherKind eCipherKind) override;
    using CTcPeer::NewRequest;
    void ReleaseRequest(SKEP_TRANSACTION* pTrans) override;
    int UpdateServerInfo(BYTE* pBody, DWORD dwLength, DWORD dwBrokerID,
                         int nKeyCheckOverride) override;

    BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    BOOL DecodeAnswer(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    DWORD GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) override;
    BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                     int* pnValue, DWORD* pnStep) override;
    BOOL SendRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller) override;
    void Close(DWORD nType, DWORD nCode, const char* pszText, BOOL bSilent) override;
    // Nothing arrives on the proxy itself.
    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION*) override {}

    BOOL SetSecurity(int nPkiType, BYTE bSizeIndex, BYTE bCipherType, BYTE bKept,
                     BYTE bDigestBefore, BYTE bDigestAfter, BYTE bHashType,
                     const char* pszKeyFile) override;
    BOOL SetPeerPublicKey(const BYTE* pBlob, int nLength) override;
    const BYTE* GetPeerKeyDigest() override;
    BOOL ExportPublicKey(BYTE* pOut, int* pnLength, BYTE* pSealed, int* pnSealedLength) override;
    BOOL SetSessionKey(const BYTE* pKey, int nLength) override;
    void SetKeyPair(const BYTE* pPublic, const BYTE* pPrivate) override;
    BOOL BlowfishDecrypt(BYTE* pBuffer, int nLength) override;
    int GetPkiType() override;
    BYTE GetPkiSizeIndex() override;
    int GetConnectionType() override;
    const char* GetAddressText() override;
    clibIPAddr GetLocalAddress() override;
    uint64_t GetLocalMac() override;
    void SetReportedAddress1(const clibIPAddr* pAddr, WORD nPort) override;
    void SetReportedAddress2(const clibIPAddr* pAddr, WORD nPort) override;
    void SetReportedAddress3(const clibIPAddr* pAddr, WORD nPort) override;
    clibIPAddr GetReportedAddress1() override;
    WORD GetReportedPort1() override;
    clibIPAddr GetReportedAddress2() override;
    WORD GetReportedPort2() override;
    clibIPAddr GetReportedAddress3() override;
    WORD GetReportedPort3() override;
    clibIPAddr GetReportedAddress(WORD* pnPort) override;

private:
    CMutex m_mutex;
    CTAPeer* m_pEnginePeer GUARDED_BY(m_mutex) = nullptr;  // the engine peer link
    CTAClient5X* m_pOwner;                                 // not owned; owns this proxy
};

// A trading job that keeps the request it builds instead of sending it: the
// engine's heartbeat job sends the trading heartbeat it builds.
class CTcJobEx : public CTcJob {
public:
    explicit CTcJobEx(CTcClient* pClient);
    ~CTcJobEx() override;

    void SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, WORD wOptions) override;
    // The trading heartbeat request on the session's peer, or null.
    SKEP_TRANSACTION* BuildHeartBeat();

private:
    SKEP_TRANSACTION* m_pKept = nullptr;
};

class CTAIdentity5X : public CTAIdentity {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentity5X();
    ~CTAIdentity5X() override;
};

// What a trading load answer says of a server.
struct TA5XLoad {
    bool bRefused = false;
    bool bBusy = false;  // plain form: bit 0 of the status
    bool bTunnelReport = false;
    DWORD nCurrent = 0;
    DWORD nCapacity = 0;
    DWORD nStatus = 0;
    int nMetric = 100;
};

class CTAClient5X : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClient5X();
    ~CTAClient5X() override;
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentity5X); }

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    // The trading session client of the engine's model, when it has one.
    void AttachEngine(CTAEngineBase* pEngine, int nId) override;
    // The chosen connection also carries the trading session (state 5).
    void AttachPeer(CSkepPeer* pPeer, LPCRITICAL_SECTION pLock) override;

    // The trading session client and its proxy peer; null without a
    // trading client model.
    CTcClient* GetTcClient() const { return m_pTcClient; }
    CTcPeerEx* GetProxyPeer() const { return m_pProxy; }
    // The server-information callback's verdict (true without one).
    bool AfterUpdateServerInfo();

    SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) override;
    void LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) override;
    SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer* pPeer) override;
    void HeartBeatAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer) override;
    // No close message in this family.
    SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer*) override { return nullptr; }
    void CloseAnswerParser(CTAPeer*, SKEP_MSG*) override {}

    // The load query of the fastest-host finder: 2 bytes by entry point, 48
    // plain; false below 48 bytes of room.
    bool FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer, DWORD nCapacity,
                              WORD* pwCommand, DWORD* pnLength) override;
    // The finder's reading of a load answer body into its site values
    // (plain: busy from status bit 0; by entry point: refused on
    // 0xFFFFFFFF, the status as back-end delay); false below 12 bytes.
    bool FinderAnswerParser(const BYTE* pBody, DWORD nLength, TAFinderResult* pResult) override;

    // Reads a load answer body of the form; false below 12 bytes.
    static bool ReadLoadAnswer(const BYTE* pBody, DWORD nLength, bool bByEntryPoint,
                               TA5XLoad* pLoad);
    // The 48-byte query body of the form; the value at offset 40 is 1 for
    // the finder and the connection's tunnel mode for the loader.
    static void FillLoadQuery(BYTE* pBody, bool bByEntryPoint, WORD wEntryPoint, DWORD nValue40);

    // The engine's Balance/ByEPID, given when the client is created.
    void SetLoadByEntryPoint(bool bOn) { m_bByEntryPoint = bOn; }
    bool IsByEntryPoint() const { return m_bByEntryPoint.load(); }
    // Set by a load answer that asks for the tunnel report.
    bool GetTunnelReportFlag() const { return m_bTunnelReport.load(); }

private:
    // What a load answer says of the channel, for the proxy when the
    // connection is attached.
    void KeepChannel(SKEP_MSG* pAnswer);

    std::atomic<bool> m_bByEntryPoint{false};
    std::atomic<bool> m_bTunnelReport{false};
    // The session cipher is allowed unless a load answer's details say no.
    std::atomic<bool> m_bSessionCipher{true};
    std::atomic<bool> m_bTunnelReportOn{false};  // applied to the session client
    CTcPeerEx* m_pProxy = nullptr;               // one reference
    CTcClient* m_pTcClient = nullptr;            // the model's list holds it
    CTcCliModel* m_pTcModel = nullptr;
    // Read by the login's server-information step under the session
    // client's lock: atomic, never under the state lock.
    std::atomic<PFN_AFTERUPDATESERVERINFO> m_pfnAfterUpdate{nullptr};
    std::atomic<void*> m_pAfterUpdateValue{nullptr};
};
