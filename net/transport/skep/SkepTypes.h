// Constants of the SKEP session layer: record kinds, request flags, result
// states, error types and session error codes, completion events, peer
// states and proxy kinds.
#pragma once

#include "base/sys/Types.h"

// Kinds of transaction record.
enum {
    SKEPK_PLAIN = 0,
    SKEPK_SIGNAL = 1,   // an internal signal to an I/O thread
    SKEPK_MESSAGE = 2,  // a message posted to a caller
    SKEPK_CONNECT = 3,
    SKEPK_LISTEN = 4,
    SKEPK_RECEIVE = 5,  // the receive record of a connection
    SKEPK_REQUEST = 6,
    SKEPK_SSL_OUTPUT = 7,   // handshake bytes of the SSL session
    SKEPK_UNMATCHED = 8,    // a packet that matched no waiting request
    SKEPK_ESTABLISHED = 9,  // delivered when the connection is lost
};

// Request flags.
enum {
    SKEPF_STEPWISE = 1,    // also notified when sent and for every partial answer
    SKEPF_NO_ANSWER = 2,   // not kept waiting once sent
    SKEPF_COMPRESS = 4,    // always compress the body
    SKEPF_NO_ENCRYPT = 8,  // never encipher the body
    SKEPF_URGENT =
        16,  // ahead of every non-urgent request, sent even when the waiting list is full
};

// Result states.
enum {
    SKEPS_NONE = 0,              // not finished
    SKEPS_DONE = 1,              // finished (set at delivery)
    SKEPS_FAILED_DELIVERED = 2,  // failed after an earlier delivery
    SKEPS_FAILED_WAITING = 3,    // failed while waiting for its answer
    SKEPS_FAILED_SENDING = 4,    // failed before completely sent; a failed connect or listen
    SKEPS_CANCELLED = 5,
    SKEPS_TIMED_OUT = 6,
};

// Error types of a result.
enum {
    SKEPE_NONE = 0,
    SKEPE_SYSTEM = 1,   // a system error number or a transport code
    SKEPE_SESSION = 2,  // a session code below
    SKEPE_JOB = 7,      // a communication error of a job
};

// Session error codes (error type 2).
enum {
    SKEPC_OK = 0,
    SKEPC_BAD_REQUEST = 1,  // proxy request too long; partial answer for a plain request
    SKEPC_SOCKET_OPEN = 2,
    SKEPC_PROXY_TYPE = 3,
    SKEPC_PROXY_NO_AUTH = 4,
    SKEPC_SHUTDOWN = 5,
    SKEPC_PROXY_UNEXPECTED = 8,
    SKEPC_PROXY_REFUSED = 9,
    SKEPC_SOCKS5_REPLY = 10,
    SKEPC_SOCKS5_METHOD = 11,
    SKEPC_MALFORMED = 12,
    SKEPC_NOT_CONNECTED = 13,
    SKEPC_REFUSED = 14,
    SKEPC_CANCELLED = 19,
    SKEPC_TIMED_OUT = 20,
    SKEPC_NO_MEMORY = 22,
    SKEPC_NO_SSL_SESSION = 24,
};

// What a completed operation or post means (eOvlEvt).
enum {
    SKEPEVT_ACCEPT = 7,
    SKEPEVT_CONNECT = 9,
    SKEP_FIRST_PROXYEVT = 10,  // 10 + 23 x hop + step
    SKEP_LAST_PROXYEVT = 55,
    SKEP_PROXYEVT_HOP = 23,
    SKEPEVT_SEND = 56,
    SKEPEVT_RECV = 57,
    SKEPEVT_DELIVER = 58,   // deliver a peer's finished transactions
    SKEPEVT_JOBS = 59,      // deliver completed jobs
    SKEPEVT_MESSAGES = 60,  // deliver caller messages
};

// Peer states.
enum {
    SKEPPEER_NEW = 0,
    SKEPPEER_CLOSED = 1,  // connect or listen failed, or closed while connecting
    SKEPPEER_CONNECTED = 2,
    SKEPPEER_BROKEN = 3,  // failed or closed after it was connected
};

// Proxy kinds of a hop.
enum {
    PROXY_NONE = 0,
    PROXY_HTTP = 1,
    PROXY_SOCKS4 = 2,
    PROXY_SOCKS4A = 3,
    PROXY_SOCKS5 = 4,
    PROXY_TUNNEL = 5,  // "CONNECT"
    PROXY_RELAY = 6,   // "PROXYTO"
};

constexpr DWORD kSkepFinalStep = 100;  // steps of 100 and above are final answers
constexpr int kSkepConnSsl = 3;        // connection type through the SSL provider
