// The option block every session peer copies from its model: socket
// switches, segment sizes, compression, the proxy hops (with their user names
// and passwords) and the time-outs. The block holds credentials: it is never
// logged or shown, and its copies are wiped when they go.
#pragma once

#include "base/sys/Types.h"

constexpr int kProxyHops = 2;
constexpr int kProxyServerSize = 64;
constexpr int kProxyCredentialSize = 32;

struct SKEP_PEEROPT {
    BYTE bLinger;       // SO_LINGER on, 0 seconds (abortive close)
    BYTE bReuseAddr;    // SO_REUSEADDR
    BYTE bNoDelay;      // asks for TCP_NODELAY (accepted and ignored by the socket layer)
    BYTE bFourth;       // asks for the option the socket layer ignores
    int nSendBuf;       // asks for SO_SNDBUF when above 0 (ignored likewise)
    int nRecvBuf;       // asks for SO_RCVBUF when above 0 (ignored likewise)
    int nLargestSend;   // bytes handed to one send at most; -1 no limit
    int nLargestRecv;   // bytes asked of one receive at most; -1 no limit
    int nCompressMode;  // 0 never, 1 from the minimum size, 2 always
    int nCompressMin;
    int m_naProxyType[kProxyHops];  // PROXY_ of the first and the second hop
    char m_szaProxyServer[kProxyHops][kProxyServerSize];
    WORD m_waProxyPort[kProxyHops];
    BYTE m_baProxyAuth[kProxyHops];  // the hop needs user name and password
    char m_szaProxyUser[kProxyHops][kProxyCredentialSize];
    char m_szaProxyPassword[kProxyHops][kProxyCredentialSize];
    char m_szProxyDomain[128];  // extra lines of the HTTP CONNECT request
    BYTE bProxyResolves;        // SOCKS5: send host names instead of resolving them
    char m_szProxyExclude[260];
    int nLinkValue;
    int nCreateTimeout;   // ms; socket time-outs while connecting
    int nBalanceTimeout;  // ms; kept for the engines
    int nTransTimeout;    // ms; default time-out of a request
};

// The defaults.
void SkepInitPeerOpt(SKEP_PEEROPT* pOpt);
// Copies a block; the target's old credentials are wiped first.
void SkepCopyPeerOpt(SKEP_PEEROPT* pTarget, const SKEP_PEEROPT* pSource);
// Overwrites the whole block with zeros in a way the compiler keeps.
void SkepWipePeerOpt(SKEP_PEEROPT* pOpt);
