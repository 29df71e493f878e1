// One TCP connection of the session layer with everything that travels over
// it. A peer connects (directly, or through the proxy hops of its option
// block, optionally through the model's SSL provider) or listens for one
// incoming connection; once connected it frames requests through the
// engine's hooks, queues them by priority, sends one at a time, keeps sent
// requests waiting, cuts the received stream into packets, matches each to
// its request (or makes an unmatched-packet record) and hands finished
// records to delivery. A failed or closed connection fails every record it
// holds. Engines derive their peers from it and supply the four framing
// hooks.
//
// Locks: the peer lock (recursive) guards everything below; the I/O threads
// call the handlers with it held, and callers may call the operations from
// any thread. Callbacks (OnTransaction) run without it. The model's lock is
// never taken after it except through the model's record operations, which
// take the model lock for a moment only.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/clib/IpAddr.h"
#include "base/clib/ParamRecord.h"
#include "base/coll/ClibList.h"
#include "net/transport/SockTypes.h"
#include "net/transport/skep/SSLProvider.h"
#include "net/transport/skep/SkepCaller.h"
#include "net/transport/skep/SkepPeerKeys.h"
#include "net/transport/skep/SkepPeerOpt.h"
#include "net/transport/skep/SkepRecords.h"
#include "net/transport/skep/SkepTypes.h"
#include "platform/CountedRef.h"

class CSkepClient;

constexpr int kPeerTextSize = 256;         // site name and host: up to 255 characters
constexpr int kPeerAddressTextSize = 128;  // "%s,%d-%s,%d"
constexpr int kPeerAcceptAddrSize = 88;

class CSkepPeer : public CSkepCaller {
    // They name the peer's lock in the lock order.
    friend class CSkepCliModel;
    friend class CTcClient;

public:
    // Copies the model's option block (all zero without a model).
    explicit CSkepPeer(CSkepCliModel* pModel);
    ~CSkepPeer() override;

    LONG AddRefCaller() override { return AddRef(nullptr, 0); }
    LONG DelRefCaller() override { return Release(nullptr, 0); }
    void Delete() override;
    virtual LONG AddRef(const char* pszFile, int nLine);
    // At 0 the peer first drops its reference to its model, then Delete.
    virtual LONG Release(const char* pszFile, int nLine);
    // Sets the model (when none is set) and copies its option block.
    virtual void AttachCliModel(CSkepCliModel* pModel);

    // Options.
    // The first hop of the proxy chain.
    virtual void SetProxy(int nType, const char* pszServer, WORD nPort, BOOL bAuthorization,
                          const char* pszUser, const char* pszPassword);
    virtual void SetCreateTimeout(int nMs);
    virtual void SetLinkValue(int nValue);
    virtual void SetUserData(void* pData);
    virtual void* GetUserData();
    // Passes its arguments to the SSL session's control; 0 without a session.
    virtual int SSLControl(int nOption, void* pIn, void* pOut);
    virtual void SetReportedAddress1(const clibIPAddr* pAddr, WORD nPort);
    virtual void SetReportedAddress2(const clibIPAddr* pAddr, WORD nPort);
    virtual void SetReportedAddress3(const clibIPAddr* pAddr, WORD nPort);
    virtual void* GetExtraArea();  // 128 bytes kept for the engines
    virtual int GetConnectionType();
    virtual BYTE GetKeptFlag1();
    virtual BYTE GetKeptFlag2();
    virtual DWORD GetKeptValue();
    virtual DWORD GetOptionFlags();
    // New flags = the set bits plus the old bits not in the clear mask.
    virtual DWORD ChangeOptionFlags(DWORD nSet, DWORD nClear);
    // "local address,local port-remote address,remote port" of the connection.
    virtual const char* GetAddressText();
    // The host text and port the connection was made to (the target, not a
    // proxy); empty and 0 before a connect.
    const char* GetHostText() const { return m_szHost; }
    WORD GetHostPort() const { return m_nPort; }
    virtual clibIPAddr GetLocalAddress();
    virtual uint64_t GetLocalMac();  // 6 bytes in the low end
    virtual clibIPAddr GetReportedAddress1();
    virtual WORD GetReportedPort1();
    virtual clibIPAddr GetReportedAddress2();
    virtual WORD GetReportedPort2();
    virtual clibIPAddr GetReportedAddress3();
    virtual WORD GetReportedPort3();
    // The first non-zero of reported address 1, 3, 2, with its port.
    virtual clibIPAddr GetReportedAddress(WORD* pnPort);

    // Keys, ciphers and body encoding (SkepPeerKeys.cpp), under the peer
    // lock. Buffer operations work in place; on failure the buffer's
    // contents are undefined and the caller refuses the packet.
    //
    // Stores the security fields; with a key file, loads the own pair from
    // it, or generates one and saves it there. Selects the session cipher
    // type and makes the digest object when a digest switch is on.
    virtual BOOL SetSecurity(int nPkiType, BYTE bSizeIndex, BYTE bCipherType, BYTE bKept,
                             BYTE bDigestBefore, BYTE bDigestAfter, BYTE bHashType,
                             const char* pszKeyFile);
    virtual void SetBlowfishKey(const char* pszKey);
    virtual void SetDesKey(const char* pszKey, int nMode);
    // A blob of 1 to 1024 bytes is kept with its MD5; anything else clears
    // it. Always TRUE.
    virtual BOOL SetPeerPublicKey(const BYTE* pBlob, int nLength);
    virtual const BYTE* GetPeerKeyDigest();  // 16 bytes
    virtual const BYTE* GetOwnKeys();        // public blob area, then private blob area
    // The own public blob with its whole 8-byte blocks Blowfish-enciphered,
    // and, when pSealed is given, its SHA-512 digest text sealed with the
    // other side's key. Needs the Blowfish key, the own pair and the other
    // side's key; the lengths are capacities in and lengths out.
    virtual BOOL ExportPublicKey(BYTE* pOut, int* pnLength, BYTE* pSealed, int* pnSealedLength);
    // Deciphers the key with the own private key and keys the session
    // cipher; FALSE unless it gives 1 to 255 bytes. NULL drops the key.
    virtual BOOL SetSessionKey(const BYTE* pKey, int nLength);
    // The own pair from a key file that matches the peer's key type and size.
    virtual BOOL LoadKeyFile(const char* pszPath);
    // Replaces the file with the own pair, owner-only, whole or not at all.
    virtual BOOL SaveKeyFile(const char* pszPath);
    virtual BOOL GenerateKeyPair();
    // Both blobs (areas of 1024 and 3072 bytes) become the own pair,
    // unchecked; a missing one clears it.
    virtual void SetKeyPair(const BYTE* pPublic, const BYTE* pPrivate);
    // Public-key blocks (PkiPublicEncrypt/PkiPrivateDecrypt): the new length,
    // or -1, also when the key is not set.
    virtual int PeerPublicEncrypt(BYTE* pBuffer, int nLength, int nCapacity);
    virtual int PrivateDecrypt(BYTE* pBuffer, int nLength, int nCapacity);
    virtual int OwnPublicEncrypt(BYTE* pBuffer, int nLength, int nCapacity);
    // The session cipher with the digest switches: the new length or -1.
    virtual int SessionEncrypt(BYTE* pBuffer, int nLength, int nCapacity);
    virtual int SessionDecrypt(BYTE* pBuffer, int nLength, int nCapacity);
    // Whole 8-byte (Blowfish) or 48-byte (DES) units; FALSE without the key.
    virtual BOOL BlowfishEncrypt(BYTE* pBuffer, int nLength);
    virtual BOOL BlowfishDecrypt(BYTE* pBuffer, int nLength);
    virtual BOOL DesEncrypt(BYTE* pBuffer, int nLength);
    virtual BOOL DesDecrypt(BYTE* pBuffer, int nLength);
    // The DES cipher's own unit (24 bytes in mode 3), 0 when it was never
    // keyed; the unit forms work in whole units of that size.
    virtual int GetDesBlockSize();
    virtual BOOL DesEncryptUnits(BYTE* pBuffer, int nLength);
    virtual BOOL DesDecryptUnits(BYTE* pBuffer, int nLength);
    // Compresses (SKEPZ_) by the compress mode or SKEPF_COMPRESS, then
    // enciphers by the cipher kind (SKEPB_; SKEPF_NO_ENCRYPT makes it plain),
    // padding with zeros to the cipher's unit. The header must carry the
    // plain length: *pnOutLength includes the padding.
    virtual BOOL EncodeBody(BYTE* pBody, int nLength, int nCapacity, DWORD nFlags, int* pnCompress,
                            int* pnCipher, int* pnOutLength);
    virtual BOOL DecodeBody(BYTE* pBody, int nLength, int nCapacity, int nCompress, int nCipher,
                            int* pnOutLength);
    // FALSE when the second is 5 or 6 and the first is not 1.
    virtual BOOL CheckKindPair(int nFirst, int nSecond);
    virtual int GetPkiType();
    virtual BYTE GetPkiSizeIndex();
    virtual BYTE GetSessionCipherType();
    virtual BYTE GetKeptByte();
    virtual BYTE GetDigestBefore();
    virtual BYTE GetDigestAfter();
    virtual BYTE GetHashType();

    // Connection. The outcome arrives as the delivery of the connect or
    // listen record to the caller: state 1 when connected, else state 4 with
    // the error. FALSE only when no record could be made.
    virtual BOOL ConnectTo(const char* pszSite, const char* pszHost, WORD nPort, DWORD nUserValue,
                           CSkepCaller* pCaller);
    virtual BOOL Connect(const char* pszSite, const char* pszHost, WORD nPort, int nType,
                         const clibConnParam* pConn, const clibTextParam* pText,
                         const clibPairParam* pPair, DWORD nUserValue, CSkepCaller* pCaller);
    // Listens on the address literal and port (family 0: IPv4) and takes over
    // the first incoming connection.
    virtual BOOL Listen(const char* pszAddress, WORD nPort, int nFamily, DWORD nUserValue,
                        CSkepCaller* pCaller);

    // Transactions.
    // A request record (kind 6) of the current connection; NULL when none
    // could be had. Its request message has no buffer yet: the caller grows
    // it (CSkepCliModel::GrowMsgBuffer) and writes the header area and body.
    virtual SKEP_TRANSACTION* NewRequest(DWORD nUserValue);
    // Fails a request that was never queued (state 3) and releases it.
    virtual void DropRequest(SKEP_TRANSACTION* pTrans, DWORD nType, DWORD nCode,
                             const char* pszText);
    virtual void QueueRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller, BOOL bBound);
    // Binds, frames (EncodeRequest) and queues the request; FALSE when the
    // hook refused it (delivered with state 4, error type 2, code 14).
    virtual BOOL SendRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller);
    virtual void FailRequest(SKEP_TRANSACTION* pTrans, DWORD nType, DWORD nCode,
                             const char* pszText, CSkepCaller* pCaller);
    // Cancels a queued or waiting request (state 5); the request being sent
    // is not cancelled. FALSE when none has the id.
    virtual BOOL CancelRequest(DWORD nTransId);
    // For MatchPacket (peer lock held): the request with the id, referenced;
    // with bFinal a waiting one leaves the waiting list.
    virtual SKEP_TRANSACTION* FindWaiting(DWORD nTransId, BOOL bFinal);
    // Detaches the leading run of complete messages of the answer (or
    // request) chain; NULL when the first is not complete. The caller frees
    // the chain (CSkepCliModel::FreeMsgChain).
    virtual SKEP_MSG* TakeCompleteMessages(SKEP_TRANSACTION* pTrans, BOOL bFromRequest);
    // Times out queued and waiting requests older than their time-out.
    virtual void CheckTimeouts(int64_t nNowMs);
    // Closes: state 1 while connecting, else 3 when a socket is open; every
    // record fails with the error. bSilent: records waiting for delivery are
    // not handed to OnTransaction.
    virtual void Close(DWORD nType, DWORD nCode, const char* pszText, BOOL bSilent);
    // The size of the first packet of the message (GetPacketSize), the buffer
    // grown when it needs more room; 0xFFFFFFFF when it cannot grow.
    virtual DWORD NeedBytes(SKEP_MSG* pMsg);

    // Error texts of the language pack.
    virtual char* ProtocolErrorText(int nIndex, char* pszBuffer, int nSize);
    virtual const char* TextOfIndex(int nIndex);
    virtual char* ErrorText(DWORD nType, DWORD nCode, const char* pszText, char* pszBuffer,
                            int nSize);

    // Framing hooks of the engine.
    // Writes the header over the message's header area, encodes the body in
    // place and sets the message length to the packet length; FALSE refuses.
    virtual BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) = 0;
    // Decodes a received packet in place; called by the engine's jobs.
    virtual BOOL DecodeAnswer(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) = 0;
    // The size of the first packet when its header is complete, else the
    // bytes needed to read the header; 0 for a malformed stream.
    virtual DWORD GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) = 0;
    // For the complete packet at the start of the receive buffer: the waiting
    // record it answers (through FindWaiting, referenced) or none, its packet
    // word and value and its step (preset to 100); FALSE for a malformed one.
    virtual BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                             int* pnValue, DWORD* pnStep) = 0;
    virtual void SetMark(SKEP_HEAD* pRecord, DWORD nValue);
    // Passes the heartbeat tick to the client.
    virtual void OnHeartBeatTimer(void* pArg);

    // The client with one reference added, or NULL.
    CSkepClient* GetClient();
    // The same reference in a holder.
    platform::TCountedRef<CSkepClient> HoldClient();
    // Under the peer lock; used by CSkepClient::AttachPeer.
    void SetClientLink(CSkepClient* pClient);

    int GetState();
    SOCKET GetSocket();
    DWORD GetConnectionSerial();
    LPCRITICAL_SECTION GetLock() { return &m_csPeer; }
    // Serial delivery: one delivery pass at a time.
    void SetSerialDelivery(BOOL bSerial);
    // Records on the delivery list, not yet handed to their callers.
    int GetPendingNotifyCount() const { return m_nPendingNotify.load(); }
    int GetWaitingCount();
    int GetQueuedCount();
    // Whether part of a packet has been received, the rest not yet, for at
    // least nForMs since its first bytes: a connection cut there cannot find
    // the start of the next packet. A packet that came in a read moments ago
    // (another call's answer on a busy connection) is not counted.
    BOOL IsReceivingPacket(int64_t nForMs);
    // A connect (proxy hops included) not done within the create time-out
    // fails with SKEPC_TIMED_OUT and its socket is closed; the model's
    // timer asks once a second.
    void CheckConnectTimeout(int64_t nNowMs);
    int GetBoundRecordCount();  // records bound to the peer (model lock)

    // I/O handlers, called by the model's I/O threads with the peer lock held.
    virtual void OnConnectDone(SKEP_TRANSACTION* pTrans, BOOL bSuccess, DWORD nError);
    virtual void OnAcceptDone(BOOL bSuccess, DWORD nError);
    virtual void OnSendDone(BOOL bSuccess, DWORD nBytes, DWORD nError);
    virtual void OnRecvDone(BOOL bSuccess, DWORD nBytes, DWORD nError);
    // The proxy chain (SkepPeerProxy.cpp): each hop's handshake runs on the
    // connect record, its request buffer for what goes out and its answer
    // buffer for what comes back; the record's event names hop and step.
    // Every failure closes the peer (state 1) with the record failed.
    virtual DWORD StartProxyHop(SKEP_TRANSACTION* pTrans, int nHop);
    // Sends a hop's message as the step of the current hop; 0 or the error.
    virtual DWORD SendProxyRequest(SKEP_TRANSACTION* pTrans, DWORD nStep, const BYTE* pData,
                                   DWORD nLength);
    virtual void OnProxySendDone(BOOL bSuccess, DWORD nBytes, DWORD nError);
    virtual void OnProxyRecvDone(BOOL bSuccess, DWORD nBytes, DWORD nError);
    // A listen record came back discarded: its accept record goes, with any
    // connection it took.
    void OnAcceptDiscarded(SockAccepter* pAccepter);
    // Runs a delivery pass (event 58) on an I/O thread.
    void DeliverPass(IThdCtx* pCtx);
    // During the model's shutdown, on the calling thread: delivers the
    // delivery list with unfinished records failed (state 3, type 2, code 5).
    void DeliverAtShutdown();

protected:
    // The following run with the peer lock held.
    void Established();
    // Closes the socket and fails every record (see Close); then signals.
    void FailAll(DWORD nType, DWORD nCode, const char* pszText);
    // State 3 and FailAll.
    void Break(DWORD nType, DWORD nCode, const char* pszText = nullptr);
    // State 1 and FailAll: a connect or listen that did not come about.
    void FailConnect(DWORD nType, DWORD nCode, const char* pszText = nullptr);
    void CloseSocket();
    // Connect or listen on an open socket: a record of the kind fails with
    // error type 2, code 2, and the connection stays as it is.
    BOOL RefuseWhileOpen(DWORD nKind, DWORD nUserValue, CSkepCaller* pCaller);
    // Delivers one record without the peer lock: a record still unfinished
    // gets the state (and, with a code, error type 2 and the code).
    void DeliverOne(IThdCtx* pCtx, SKEP_TRANSACTION* pTrans, DWORD nUnfinishedState,
                    DWORD nUnfinishedCode);
    void SetResult(SKEP_TRANSACTION* pTrans, DWORD nState, DWORD nType, DWORD nCode,
                   const char* pszText);
    void AppendDelivery(SKEP_TRANSACTION* pTrans);
    // Takes the first entry of the delivery list whose record no other pass
    // is handing over; NULL when there is none.
    SKEP_TRANSACTION* TakeDeliverable();
    void Signal();
    void Pump(BOOL bAfterSend, BOOL bAfterRecv);
    void PumpReceive();
    void PumpSend(BOOL bAfterSend);
    // Cuts the complete packets out of the receive buffer (*pbTook set when
    // it took any); FALSE when the peer broke.
    BOOL TakePackets(BOOL* pbTook);
    BOOL IssueReceive(BOOL bTookPackets);
    // The SSL steps of the pump (SkepPeerTls.cpp); each breaks the peer with
    // the session's code and text when the session fails.
    // One step of the session (the handshake); FALSE when the peer broke.
    BOOL SslStep(BOOL bAfterSend, BOOL bAfterRecv);
    // Received bytes from the ready mark on are replaced by their plaintext.
    BOOL SslReceive(SKEP_MSG* pMsg);
    // The request's plaintext from the ready mark on is replaced by the
    // session's output. While the session takes none of it (handshake), the
    // request goes back to the head of the queue and the handshake data, if
    // any, becomes m_pSending instead. TRUE when m_pSending has bytes to go;
    // FALSE when nothing goes now or the peer broke.
    BOOL SslSend(SKEP_MSG* pMsg);
    // Makes the session's pending output m_pSending as an SSL-output record
    // (kind 7); FALSE when there is none or the peer broke.
    BOOL TakeSslOutput();
    // Sends the ready bytes of m_pSending.
    void StartSend();
    // Sets the socket options of the option block; FALSE with the error.
    BOOL ApplySocketOptions(SOCKET s, BOOL bAlways, DWORD* pError);
    void RecordAddresses(const struct sockaddr* pLocal, const struct sockaddr* pRemote);
    // The head of the send queue may go out now.
    BOOL MaySendHead();
    int PortId() const { return m_nId; }
    void ClearTrack();
    // Proxy chain helpers (SkepPeerProxy.cpp), peer lock held.
    // The host and port that hop nHop's request names.
    const char* ProxyDestination(int nHop, WORD* pnPort);
    BOOL SendProxyChunk(SKEP_TRANSACTION* pTrans);
    BOOL ReceiveProxyAnswer(SKEP_TRANSACTION* pTrans);
    void ExamineProxyAnswer(SKEP_TRANSACTION* pTrans);
    void SendSocks5Connect(SKEP_TRANSACTION* pTrans);
    // Drops the answer's first bytes and starts the next hop or establishes.
    void ProxyHopDone(SKEP_TRANSACTION* pTrans, DWORD nConsumed);
    int m_nProxyHop = 0;  // the hop whose handshake runs

    std::atomic<LONG> m_nRef;
    // Recursive; taken after a session client's lock and before the model's
    // (ACQUIRED_BEFORE/AFTER at those locks).
    CRITICAL_SECTION m_csPeer;
    CSkepClient* m_pClient;  // held
    SKEP_PEEROPT m_PeerOpt;
    char m_szSite[kPeerTextSize];
    char m_szHost[kPeerTextSize];
    WORD m_nPort;
    int m_nRequestedType;
    int m_nConnectionType;
    clibConnParam m_connParam;
    clibTextParam m_textParam;
    clibPairParam m_pairParam;
    void* m_pUserData;
    BYTE m_abExtra[128];
    BYTE m_bKeptFlag1;
    BYTE m_bKeptFlag2;
    DWORD m_nKeptValue;
    SOCKET m_hSocket;
    char m_szAddressText[kPeerAddressTextSize];
    clibIPAddr m_localAddr;
    BYTE m_abLocalMac[6];
    clibIPAddr m_aReportedAddr[3];
    WORD m_anReportedPort[3];
    int m_nState;  // SKEPPEER_
    DWORD m_nOptionFlags;
    SockAccepter* m_pAccepter;  // owned while listening
    BYTE m_abAcceptAddr[kPeerAcceptAddrSize];
    ISSLSession* m_pSSLSession;  // from the model; NULL when plain
    int64_t m_tLastActivity;
    int64_t m_tLastReceive;
    int64_t m_tLastSend;
    int64_t m_tPacketStart;           // the read that brought the first bytes of the partial packet
    SKEP_TRANSACTION* m_pConnecting;  // the connect or listen record
    SKEP_TRANSACTION* m_pSending;     // the request being sent
    SKEP_TRANSACTION* m_pRecv;        // the receive record (one reference)
    SKEP_TRANSACTION* m_pEstablished;
    TClibList<SKEP_TRANSACTION*> m_lstSendQueue;  // urgent records first
    TClibList<SKEP_TRANSACTION*> m_lstWaiting;
    TClibList<SKEP_TRANSACTION*> m_lstDelivery;
    int64_t m_tCreated;       // seconds
    int64_t m_tConnectStart;  // ms; 0 while no connect runs
    BOOL m_bSerialDelivery;
    int m_nRunningDeliveries;
    DWORD m_nConnSerial;
    std::atomic<int> m_nPendingNotify;
    SKEP_PEERKEYS m_Keys GUARDED_BY(m_csPeer);  // key material

public:
    // Kept by the model under its lock: records bound to the peer.
    int m_nBoundRecords = 0;
};
