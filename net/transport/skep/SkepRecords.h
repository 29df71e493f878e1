// The records of the SKEP session layer: every asynchronous thing it does is
// a transaction record (a connect, a listen, a request with its answer, an
// unmatched packet, a signal, a message to a caller). Records come from the
// model's pools and are reference counted (CSkepCliModel::ReleaseMessage);
// they hold raw bytes and pointers only, and are zeroed when taken.
#pragma once

#include <cstdint>

#include "base/coll/Elements.h"
#include "net/transport/SockTypes.h"

class CSkepCaller;
class CSkepPeer;

// One message of a chain: a request or answer packet and its progress.
struct SKEP_MSG {
    BYTE* m_pBuf;
    DWORD nCapacity;
    int eBufType;   // a buffer class of the resource manager, SPBUFT_NULL or SPBUFT_HEAP
    DWORD nLength;  // bytes of data
    DWORD nReserved;
    WORD wPacket;      // set by the answer matcher
    int nPacketValue;  // set by the answer matcher
    DWORD nStep;       // 100 and above: a final answer
    int64_t tStarted;
    DWORD nDone;   // bytes sent, or bytes received so far
    DWORD nReady;  // bytes ready to send after the SSL layer, or received bytes through it
    BYTE bComplete;
    int64_t tCompleted;
    BYTE bReserved;
    SKEP_MSG* pNext;
};

// The fields every record starts with. The I/O header comes first: a posted
// or completed operation hands the record back through it.
struct SKEP_HEAD {
    SockOverlapped ovl;
    DWORD nKind;  // SKEPK_
    DWORD nUserValue;
    int64_t tCreated;
    DWORD nRef;                 // changed atomically
    DWORD eOvlEvt;              // SKEPEVT_, what the pending operation or post means
    BYTE bDiscard;              // the pending operation's result is to be ignored
    BYTE bSilent;               // not handed to OnTransaction when delivered
    TClibPosition posInFlight;  // on the model's in-flight list
    CSkepPeer* pInFlightPeer;   // held while in flight
};

// A signal to an I/O thread (kind 1).
struct SKEP_SIGNAL : SKEP_HEAD {};

// A message posted to a caller (kind 2).
struct SKEP_CALLERMSG : SKEP_HEAD {
    BYTE bCallerHeld;  // the record holds AddRefCaller on pCaller
    CSkepCaller* pCaller;
    int64_t tPosted;
    int64_t tDelivered;
    DWORD nCode;
    DWORD_PTR nParam1;
    DWORD_PTR nParam2;
};

// A transaction (kinds 0 and 3 to 9).
struct SKEP_TRANSACTION : SKEP_HEAD {
    DWORD nBindCount;      // changed atomically
    CSkepCaller* pCaller;  // held with AddRefCaller while bound
    CSkepPeer* pPeer;      // held with AddRef while bound
    int64_t tBound;
    DWORD nTimeout;  // ms; 0: the peer's transaction time-out
    int64_t tDelivered;
    BYTE bWaiting;    // on its peer's waiting list
    BYTE bAbandoned;  // its answer is no longer wanted
    // A delivery pass is handing it to its caller; its later entries on the
    // delivery list wait for that one (guarded by the peer lock).
    BYTE bDelivering;
    SKEP_MSG* m_pReqMsg;
    SKEP_MSG* m_pAnsMsg;
    DWORD nConnSerial;
    DWORD nTransId;  // never 0 for kinds that have one
    SockBuf ioBuf;   // the bytes handed to the socket
    DWORD nIoLength;
    WORD wFlags;     // SKEPF_
    DWORD nState;    // SKEPS_
    DWORD nErrType;  // SKEPE_
    DWORD nErrCode;
    char* pszErrText;  // owned copy, or NULL
};
