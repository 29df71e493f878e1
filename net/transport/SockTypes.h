// Types shared by the socket API, the completion ports and their users: the
// socket handle, the buffer and accept records of asynchronous operations,
// the caller-owned operation record, and the transport's own error codes.
#pragma once

#include "base/sys/Types.h"

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr DWORD kWaitForever = 0xFFFFFFFF;  // time-out of a completion wait

// The transport's error codes. System error numbers are passed as they are;
// these lie well above them. Would-block, in-progress and interrupted all
// become SOCKERR_WOULDBLOCK.
enum {
    SOCKERR_WAIT_ENDED = 17000,   // a wait ended without its result (object closed)
    SOCKERR_TIMEOUT = 17001,      // no completion before the time-out
    SOCKERR_NOT_BOUND = 17002,    // socket unknown or unbound, or no port
    SOCKERR_PENDING = 17003,      // started and pending (never raised here)
    SOCKERR_WOULDBLOCK = 17004,   // would block, in progress or interrupted
    SOCKERR_CLOSED = 17005,       // a receive returned 0 bytes
    SOCKERR_ABORTED = 17006,      // a waiting operation was aborted
    SOCKERR_PEER_CLOSED = 17007,  // closed while more bytes were awaited
    SOCKERR_CANCELLED = 17008,    // cancelled because the socket was closed
    SOCKERR_UNRESOLVED = 17009,   // the host name did not resolve
    SOCKERR_DEADLINE = 17010,     // a time-out or deadline passed
    SOCKERR_NO_KQUEUE = 17013,    // a port's kernel event queue was not created
    SOCKERR_NOT_RUNNING = 17014,  // the multiplexed-socket model is not running
    SOCKERR_UNSUPPORTED = 17015,  // the operation is not supported
    SSLERR_SYSTEM = 18005,        // the SSL provider failed with a system error
    PROXYERR_FAILED = 21000,      // a proxy connection failed
    PROXYERR_KIND = 21001,        // unsupported proxy kind or bound address
    PROXYERR_TOO_LONG = 21002,    // a proxy message does not fit its buffer
    PROXYERR_REFUSED = 21004,     // the proxy's answer was not accepted
    PROXYERR_UNRESOLVED = 21005,  // the SOCKS4 destination did not resolve
    PROXYERR_METHOD = 21006,      // the SOCKS5 proxy chose a method not offered
    PROXYERR_NO_AUTH = 21007,     // the SOCKS5 proxy wants credentials, none set
    PROXYERR_AUTH = 21008,        // the SOCKS5 proxy rejected the credentials
    HTTPERR_TOO_LARGE = 21019,    // an HTTP answer exceeds the receive buffer
};

// Kinds of asynchronous operation.
enum {
    SOCKOP_ACCEPT = 2,
    SOCKOP_CONNECT = 4,
    SOCKOP_SEND = 8,
    SOCKOP_RECV = 16,
    SOCKOP_POSTED = 64,
};

// The single buffer of one asynchronous send or receive (not owned).
struct SockBuf {
    DWORD len;
    char* buf;
};

class CIocpInst;
struct SockCntx;

// One asynchronous accept: made by SockCreateAccepter, freed by
// SockFreeAccepter.
struct SockAccepter {
    CIocpInst* pPort;  // not owned
    void* pKey;
    DWORD nValue;      // the caller's
    SOCKET hAccepted;  // INVALID_SOCKET until an accept completes
};

// The record of one asynchronous operation. Owned by the caller, who keeps it
// alive and untouched from the start of the operation until a completion wait
// has handed it back; callers embed it at the start of a record of their own.
struct SockOverlapped {
    SockCntx* pCntx;        // none for a posted record
    SockOverlapped* pNext;  // pending list, then completed list
    DWORD nKind;            // SOCKOP_
    DWORD nBufLen;
    char* pBuf;
    SockAccepter* pAccepter;
    BYTE bCompleted;
    void* pKey;
    BYTE bSuccess;
    DWORD nBytes;
    DWORD nError;
};
