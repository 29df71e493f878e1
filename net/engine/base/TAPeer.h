// The engine's session peer: one connection of one client to one host. It
// frames the packets of its client's family (TAFamily.h) for the session
// layer, builds request transactions for the job classes, turns transactions
// the server starts (pushes, the close notice) into jobs, and runs the
// heartbeat and the dead-connection check of its connection.
//
// Encoding and decoding run under the peer lock; server transactions and
// decoding on the I/O threads; the heartbeat on the timer thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "net/engine/base/RTObject.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/transport/skep/SkepPeer.h"

// How an engine request is enciphered (a client's EncryptLv): none, the
// packet key (Blowfish) when the peer has it, or the session cipher when
// negotiated (else as the packet key).
enum class TACipherMode : int { kNone = 0, kPacketKey = 1, kSession = 2 };
// The mode of an EncryptLv (2 and above: the session cipher).
inline TACipherMode TACipherModeOf(int nLevel) {
    return nLevel <= 0   ? TACipherMode::kNone
           : nLevel == 1 ? TACipherMode::kPacketKey
                         : TACipherMode::kSession;
}

// The buffer class of the engine's requests that carry an option or a body
// (64 KiB), and the most bytes such a body may hold: the packet's length
// fields are 16 bits wide.
constexpr int kTARequestBufferClass = 3;
constexpr DWORD kTARequestBodyLimit = 0xFFFF;

class CTAPeer : public CSkepPeer, public CRTObject {
    TA_DECLARE_RTCLASS()

public:
    CTAPeer();
    ~CTAPeer() override;

    // The client's family values, copied when the engine makes the peer.
    void SetFamily(DWORD nFamily, DWORD nParam, BYTE bKind);
    DWORD GetFamily() const { return m_nFamily; }
    BYTE GetKind() const { return m_bKind; }
    // The destination of the connection as it was asked for: site name,
    // host text and port (set before the connect; read only after).
    const char* GetDestName() const { return m_szSite; }
    const char* GetDestHost() const { return m_szHost; }
    WORD GetDestPort() const { return m_nPort; }

    // A request transaction (kind 6) whose request header is written: the
    // expected answer command is wCommand, the request buffer of the buffer
    // class is zeroed, the cipher follows the mode (0 none; 1 Blowfish when
    // the peer has its key; 2 or more the session cipher when negotiated,
    // else as 1). Null on any failure.
    SKEP_TRANSACTION* NewRequest(DWORD nValue, WORD wCommand, int nBufferClass, DWORD nOptionLength,
                                 TACipherMode eCipherMode);
    using CSkepPeer::NewRequest;
    // Gives back a transaction that was not sent.
    void FreeTransaction(SKEP_TRANSACTION* pTrans);
    int ChooseCipher(int nCipherMode);
    bool HasBlowfishKey();
    bool HasSessionKey();

    // The session layer's four packet operations. A request packet's length
    // is header + option + body when it is encoded, header + option + coded
    // body afterwards; a decoded answer keeps one byte free behind its body.
    BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    BOOL DecodeAnswer(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    DWORD GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) override;
    BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                     int* pnValue, DWORD* pnStep) override;

    // Pushes and the close notice become jobs.
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    void OnHeartBeatTimer(void* pArg) override;
    void Delete() override;

    // What the heartbeat decides at one tick, from explicit times.
    struct HeartBeatTick {
        bool bDue;
        bool bDead;
    };
    static HeartBeatTick DecideHeartBeat(const TAHeartBeatSettings& settings, int64_t nNowMs,
                                         int64_t nLastSendMs, int64_t nLastReceiveMs,
                                         int64_t nLastBeatSec, int nInFlight);
    // Called by the heartbeat job when it ends.
    void EndHeartBeat() { --m_nBeatsInFlight; }
    int GetBeatsInFlight() const { return m_nBeatsInFlight.load(); }

    // The close of a dead connection.
    static constexpr DWORD kDeadType = 2;
    static constexpr DWORD kDeadCode = 21;

private:
    CTAEngineBase* Engine();
    // Makes a job of the class for this peer's client when the client's
    // current peer is this one, and hands it the transaction.
    void RunServerJob(const TARuntimeClass* pClass, SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer);

    DWORD m_nFamily = 0xFFFF;
    DWORD m_nFamilyParam = 0;
    BYTE m_bKind = 0;
    int64_t m_tLastBeat;  // seconds
    std::atomic<int> m_nBeatsInFlight{0};
};
