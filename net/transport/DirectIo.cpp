// The synchronous proxy chain and the blocking I/O routines with deadlines.
#include "net/transport/DirectIo.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "base/clib/Base64.h"
#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/HostAddress.h"
#include "net/transport/SockApi.h"
#include "platform/MonotonicClock.h"

namespace {

constexpr int kHopBufferSize = 4096;
constexpr int kTunnelRequestSize = 2048;
constexpr int kRetrySleepMs = 10;
constexpr int64_t kRecvCapMs = 30000;
const char kTunnelTail[] = "User-Agent: VoreR/0.1\r\n\r\n";

void CopyText(char* pszTarget, int nSize, const char* pszSource) {
    clibSafeSprintf(pszTarget, nSize, "%s", pszSource != nullptr ? pszSource : "");
}

// Overwrites credentials in a way the compiler keeps.
void Wipe(void* p, size_t n) {
    volatile BYTE* pb = static_cast<volatile BYTE*>(p);
    while (n-- > 0)
        *pb++ = 0;
}

DWORD FailureText(int nKind) {
    switch (nKind) {
        case PROXYKIND_HTTP:
            return TEXT_DIRECTIO_HTTP;
        case PROXYKIND_SOCKS4:
            return TEXT_DIRECTIO_SOCKS4;
        case PROXYKIND_SOCKS4A:
            return TEXT_DIRECTIO_SOCKS4A;
        case PROXYKIND_SOCKS5:
            return TEXT_DIRECTIO_SOCKS5;
        case PROXYKIND_TUNNEL:
        case PROXYKIND_RELAY:
            return TEXT_DIRECTIO_TUNNEL;
        default:
            return TEXT_DIRECTIO_KIND;
    }
}

BOOL Fail(DWORD nCode, DWORD nTextId, DWORD* pnError, char* pszError, int nErrorSize) {
    *pnError = nCode;
    if (pszError != nullptr && nErrorSize >= 1)
        CopyText(pszError, nErrorSize, MLangGetString(nullptr, static_cast<WORD>(nTextId)));
    return FALSE;
}

bool IsNoAddress(const clibIPAddr& addr) {
    return IsUnresolvedAddress(addr) != FALSE;
}

}  // namespace

// The receive buffer that the hops share: bytes behind one hop's answer are
// the start of the next one's.
struct CDirectIo::HopBuffer {
    BYTE ab[kHopBufferSize];
    int nHeld = 0;
};

CDirectIo::CDirectIo(DWORD_PTR nOwner)
    : m_nConnectTimeout(kDirectIoTimeoutSec),
      m_nRecvTimeout(kDirectIoTimeoutSec),
      m_nDeadline(0),
      m_nOwner(nOwner),
      m_aProxy{},
      m_szProxyDomain{},
      m_bProxyResolves(0),
      m_szProxyExclude{} {
    clibInitConnParam(&m_connParam);
    clibInitTextParam(&m_textParam);
    clibInitPairParam(&m_pairParam);
}

CDirectIo::~CDirectIo() {
    Wipe(m_aProxy, sizeof(m_aProxy));
}

void CDirectIo::SetProxy(int nKind, const char* pszServer, WORD nPort, BOOL bAuth,
                         const char* pszUser, const char* pszPassword) {
    DIRECTIO_PROXY& entry = m_aProxy[0];
    entry.nKind = nKind;
    CopyText(entry.szServer, sizeof(entry.szServer), pszServer);
    entry.nPort = nPort;
    entry.bAuth = bAuth ? 1 : 0;
    Wipe(entry.szUser, sizeof(entry.szUser));
    Wipe(entry.szPassword, sizeof(entry.szPassword));
    CopyText(entry.szUser, sizeof(entry.szUser), pszUser);
    CopyText(entry.szPassword, sizeof(entry.szPassword), pszPassword);
}

void CDirectIo::SetProxyDNS(BOOL bProxyResolves) {
    m_bProxyResolves = bProxyResolves ? 1 : 0;
}

void CDirectIo::SetProxyDomain(const char* pszDomain) {
    CopyText(m_szProxyDomain, sizeof(m_szProxyDomain), pszDomain);
}

void CDirectIo::SetProxyExclude(const char* pszExclude) {
    CopyText(m_szProxyExclude, sizeof(m_szProxyExclude), pszExclude);
}

void CDirectIo::SetQimProxy(int nKind, const char* pszServer, WORD nPort) {
    DIRECTIO_PROXY& entry = m_aProxy[1];
    Wipe(&entry, sizeof(entry));
    entry.nKind = nKind;
    CopyText(entry.szServer, sizeof(entry.szServer), pszServer);
    entry.nPort = nPort;
}

void CDirectIo::SetSessionOptions(const clibConnParam* pConn, const clibTextParam* pText,
                                  const clibPairParam* pPair) {
    clibCopyConnParam(&m_connParam, pConn);
    clibCopyTextParam(&m_textParam, pText);
    clibCopyPairParam(&m_pairParam, pPair);
}

BOOL CDirectIo::ResolveFirstHop(const char* pszHost, WORD nPort, clibIPAddr* pAddr, WORD* pnPort,
                                BOOL* pbIPv6, int* pnProxyIndex) {
    int nIndex = -1;
    for (int i = 0; i < 2 && nIndex < 0; ++i) {
        if (m_aProxy[i].nKind != PROXYKIND_NONE) nIndex = i;
    }
    const char* pszHop = nIndex < 0 ? pszHost : m_aProxy[nIndex].szServer;
    *pnPort = nIndex < 0 ? nPort : m_aProxy[nIndex].nPort;
    *pnProxyIndex = nIndex;
    *pAddr = ResolveHostAddress(pszHop != nullptr ? pszHop : "", TRUE, pbIPv6);
    return TRUE;
}

BOOL CDirectIo::ConnectViaProxies(SOCKET* ps, const char* pszHost, WORD nPort, DWORD* pnError,
                                  char* pszError, int nErrorSize) {
    *pnError = PROXYERR_FAILED;
    if (pszError != nullptr && nErrorSize >= 1) pszError[0] = '\0';
    if (ps == nullptr || *ps == INVALID_SOCKET)
        return Fail(0, TEXT_DIRECTIO_BAD_SOCKET, pnError, pszError, nErrorSize);
    if (pszHost == nullptr) pszHost = "";

    // Every host text that will stand in a request is checked before
    // anything is sent: a proxy must never see a line it did not ask for.
    for (int i = 0; i < 2; ++i) {
        if (m_aProxy[i].nKind == PROXYKIND_NONE) continue;
        const char* pszDest = pszHost;
        if (i == 0 && m_aProxy[1].nKind != PROXYKIND_NONE) pszDest = m_aProxy[1].szServer;
        if (!ProxyHostTextIsSafe(pszDest)) {
            return Fail(PROXYERR_TOO_LONG, FailureText(m_aProxy[i].nKind), pnError, pszError,
                        nErrorSize);
        }
    }

    clibIPAddr addr;
    WORD nHopPort;
    BOOL bIPv6 = FALSE;
    int nFirst;
    ResolveFirstHop(pszHost, nPort, &addr, &nHopPort, &bIPv6, &nFirst);
    DWORD nConnectText = TEXT_DIRECTIO_CONNECT_HOST;
    if (nFirst >= 0) {
        int nKind = m_aProxy[nFirst].nKind;
        nConnectText = nKind == PROXYKIND_TUNNEL || nKind == PROXYKIND_RELAY
                           ? TEXT_DIRECTIO_CONNECT_TUNNEL
                           : TEXT_DIRECTIO_CONNECT_PROXY;
    }
    if (IsNoAddress(addr))
        return Fail(SOCKERR_UNRESOLVED, nConnectText, pnError, pszError, nErrorSize);
    BYTE abAddr[kSockAddrSize] = {};
    int nAddrLen = 0;
    clibIPAddrToSockAddr(addr, nHopPort, bIPv6 ? AF_INET6 : AF_INET,
                         reinterpret_cast<struct sockaddr*>(abAddr), &nAddrLen);
    DWORD nError = 0;
    if (!SockSetNonBlocking(*ps, TRUE, &nError))
        return Fail(nError, nConnectText, pnError, pszError, nErrorSize);
    if (!SockConnect(*ps, reinterpret_cast<struct sockaddr*>(abAddr), nAddrLen, &nError)) {
        if (nError != SOCKERR_WOULDBLOCK)
            return Fail(nError, nConnectText, pnError, pszError, nErrorSize);
        DWORD nWaitError = 0;
        int nReady = SockWaitReady(*ps, TRUE, m_nConnectTimeout * 1000, &nWaitError);
        if (nReady <= 0) {
            // A time-out keeps the in-progress code.
            return Fail(nReady == 0 ? nError : nWaitError, nConnectText, pnError, pszError,
                        nErrorSize);
        }
        nError = SockTakePendingError(*ps);
        if (nError != 0) return Fail(nError, nConnectText, pnError, pszError, nErrorSize);
    }

    HopBuffer buffer;
    for (int i = 0; i < 2; ++i) {
        const DIRECTIO_PROXY& hop = m_aProxy[i];
        if (hop.nKind == PROXYKIND_NONE) continue;
        const char* pszDest = pszHost;
        WORD nDestPort = nPort;
        if (i == 0 && m_aProxy[1].nKind != PROXYKIND_NONE) {
            pszDest = m_aProxy[1].szServer;
            nDestPort = m_aProxy[1].nPort;
        }
        DWORD nCode = Handshake(*ps, hop, pszDest, nDestPort, &buffer);
        if (nCode != 0) return Fail(nCode, FailureText(hop.nKind), pnError, pszError, nErrorSize);
    }
    return TRUE;
}

DWORD CDirectIo::SendAll(SOCKET s, const void* pData, int nLength) {
    DWORD nError = 0;
    if (SockSendAll(s, pData, nLength, m_nDeadline, &nError, m_nRecvTimeout) < 0) return nError;
    return 0;
}

template <typename Check>
DWORD CDirectIo::ReceiveAnswer(SOCKET s, HopBuffer* pBuffer, DWORD nTooLong, DWORD* pnLength,
                               int* pnResult, Check check) {
    for (;;) {
        DWORD nNeed = 0;
        int nResult = check(pBuffer->ab, static_cast<DWORD>(pBuffer->nHeld), &nNeed);
        if (nResult != PROXYANS_MORE) {
            *pnResult = nResult;
            *pnLength = nNeed;
            return 0;
        }
        // An answer must end within the buffer (the last byte stays free).
        if (nNeed > static_cast<DWORD>(kHopBufferSize - 1)) return nTooLong;
        DWORD nError = 0;
        int nHeld = SockRecvUntil(s, pBuffer->ab, kHopBufferSize - 1, pBuffer->nHeld,
                                  static_cast<int>(nNeed), m_nRecvTimeout, m_nDeadline, &nError);
        if (nHeld < 0) return nError;
        pBuffer->nHeld = nHeld;
    }
}

DWORD CDirectIo::Handshake(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszHost, WORD nPort,
                           HopBuffer* pBuffer) {
    switch (hop.nKind) {
        case PROXYKIND_HTTP:
            return HandshakeHttp(s, hop, "CONNECT", FALSE, pszHost, nPort, pBuffer);
        case PROXYKIND_SOCKS4:
            return HandshakeSocks4(s, hop, FALSE, pszHost, nPort, pBuffer);
        case PROXYKIND_SOCKS4A:
            return HandshakeSocks4(s, hop, TRUE, pszHost, nPort, pBuffer);
        case PROXYKIND_SOCKS5:
            return HandshakeSocks5(s, hop, pszHost, nPort, pBuffer);
        case PROXYKIND_TUNNEL:
            return HandshakeHttp(s, hop, "CONNECT", TRUE, pszHost, nPort, pBuffer);
        case PROXYKIND_RELAY:
            return HandshakeHttp(s, hop, "PROXYTO", TRUE, pszHost, nPort, pBuffer);
        default:
            return PROXYERR_KIND;
    }
}

DWORD CDirectIo::HandshakeHttp(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszVerb,
                               BOOL bTunnel, const char* pszHost, WORD nPort, HopBuffer* pBuffer) {
    char szRequest[kHopBufferSize];
    int nSize = bTunnel ? kTunnelRequestSize : kHopBufferSize;
    int nLength = ProxyRequestLine(szRequest, nSize, pszVerb, pszHost, nPort);
    if (nLength == 0) return PROXYERR_TOO_LONG;
    if (bTunnel) {
        nLength += clibSafeCatPrintf(szRequest, nSize, "%s", kTunnelTail);
    } else {
        if (hop.bAuth) {
            char szPair[kDirectIoCredentialSize * 2];
            char szBase64[kDirectIoCredentialSize * 4];
            clibSafeSprintf(szPair, sizeof(szPair), "%s:%s", hop.szUser, hop.szPassword);
            clibBase64Encode(szPair, -1, szBase64, sizeof(szBase64));
            Wipe(szPair, sizeof(szPair));
            nLength +=
                clibSafeCatPrintf(szRequest, nSize, "Proxy-Authorization: Basic %s\r\n", szBase64);
            Wipe(szBase64, sizeof(szBase64));
        }
        nLength += clibSafeCatPrintf(szRequest, nSize, "\r\n");
    }
    if (nLength >= nSize - 1) {
        Wipe(szRequest, sizeof(szRequest));
        return PROXYERR_TOO_LONG;
    }
    DWORD nCode = SendAll(s, szRequest, nLength);
    Wipe(szRequest, sizeof(szRequest));
    if (nCode != 0) return nCode;
    DWORD nAnswer = 0;
    int nResult = PROXYANS_MORE;
    nCode =
        ReceiveAnswer(s, pBuffer, PROXYERR_TOO_LONG, &nAnswer, &nResult,
                      [bTunnel](const BYTE* p, DWORD nHeld, DWORD* pnLength) {
                          if (!bTunnel) return ProxyCheckConnectAnswer(p, nHeld, pnLength);
                          DWORD nBlock, nBlockLength;
                          return ProxyCheckTunnelAnswer(p, nHeld, pnLength, &nBlock, &nBlockLength);
                      });
    if (nCode != 0) return nCode;
    if (nResult != PROXYANS_OK) return PROXYERR_REFUSED;
    pBuffer->nHeld = ShiftBuffer(pBuffer->ab, pBuffer->nHeld, static_cast<int>(nAnswer));
    return 0;
}

DWORD CDirectIo::HandshakeSocks4(SOCKET s, const DIRECTIO_PROXY& hop, BOOL bNamed,
                                 const char* pszHost, WORD nPort, HopBuffer* pBuffer) {
    BYTE abRequest[kHopBufferSize];
    const char* pszUserId = hop.bAuth ? hop.szUser : "";
    int nLength;
    if (bNamed) {
        nLength =
            Socks4aRequest(abRequest, sizeof(abRequest), kSocksConnect, nPort, pszHost, pszUserId);
    } else {
        BOOL bIPv6 = FALSE;
        clibIPAddr addr = ResolveHostAddress(pszHost, TRUE, &bIPv6);
        if (IsNoAddress(addr)) return PROXYERR_UNRESOLVED;
        nLength =
            Socks4Request(abRequest, sizeof(abRequest), kSocksConnect, nPort, addr, pszUserId);
    }
    if (nLength == 0) return PROXYERR_TOO_LONG;
    DWORD nCode = SendAll(s, abRequest, nLength);
    if (nCode != 0) return nCode;
    DWORD nAnswer = 0;
    int nResult = PROXYANS_MORE;
    nCode =
        ReceiveAnswer(s, pBuffer, PROXYERR_TOO_LONG, &nAnswer, &nResult, &ProxyCheckSocks4Reply);
    if (nCode != 0) return nCode;
    if (nResult != PROXYANS_OK) return PROXYERR_REFUSED;
    pBuffer->nHeld = ShiftBuffer(pBuffer->ab, pBuffer->nHeld, static_cast<int>(nAnswer));
    return 0;
}

DWORD CDirectIo::HandshakeSocks5(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszHost,
                                 WORD nPort, HopBuffer* pBuffer) {
    BYTE abRequest[kHopBufferSize];
    const BYTE abMethods[] = {kSocks5NoAuth, kSocks5UserPass};
    int nLength = Socks5Greeting(abRequest, sizeof(abRequest), hop.bAuth ? 2 : 1, abMethods);
    DWORD nCode = SendAll(s, abRequest, nLength);
    if (nCode != 0) return nCode;
    DWORD nAnswer = 0;
    int nResult = PROXYANS_MORE;
    nCode =
        ReceiveAnswer(s, pBuffer, PROXYERR_TOO_LONG, &nAnswer, &nResult, &ProxyCheckSocks5Choice);
    if (nCode != 0) return nCode;
    if (nResult != PROXYANS_OK) return PROXYERR_REFUSED;
    BYTE nMethod = pBuffer->ab[1];
    pBuffer->nHeld = ShiftBuffer(pBuffer->ab, pBuffer->nHeld, 2);
    if (nMethod == kSocks5UserPass) {
        if (!hop.bAuth) return PROXYERR_NO_AUTH;
        nLength = Socks5UserPassRequest(abRequest, sizeof(abRequest), hop.szUser, hop.szPassword);
        if (nLength == 0) return PROXYERR_TOO_LONG;  // a name or password over 255 bytes
        nCode = SendAll(s, abRequest, nLength);
        Wipe(abRequest, sizeof(abRequest));
        if (nCode != 0) return nCode;
        nCode = ReceiveAnswer(s, pBuffer, PROXYERR_TOO_LONG, &nAnswer, &nResult,
                              &ProxyCheckSocks5AuthStatus);
        if (nCode != 0) return nCode;
        pBuffer->nHeld = ShiftBuffer(pBuffer->ab, pBuffer->nHeld, 2);
        if (nResult != PROXYANS_OK) return PROXYERR_AUTH;
    } else if (nMethod != kSocks5NoAuth) {
        return PROXYERR_METHOD;
    }

    BOOL bIPv6 = FALSE;
    clibIPAddr addr = ResolveHostAddress(pszHost, m_bProxyResolves ? FALSE : TRUE, &bIPv6);
    BYTE nType = IsNoAddress(addr) ? kSocks5AddrName : bIPv6 ? kSocks5AddrIPv6 : kSocks5AddrIPv4;
    nLength = Socks5ConnectRequest(abRequest, sizeof(abRequest), kSocksConnect, nType, addr,
                                   pszHost, nPort);
    if (nLength == 0) return PROXYERR_TOO_LONG;
    nCode = SendAll(s, abRequest, nLength);
    if (nCode != 0) return nCode;
    nCode =
        ReceiveAnswer(s, pBuffer, PROXYERR_TOO_LONG, &nAnswer, &nResult, &ProxyCheckSocks5Reply);
    if (nCode != 0) return nCode;
    if (nResult == PROXYANS_UNSUPPORTED) return PROXYERR_KIND;
    if (nResult != PROXYANS_OK) return PROXYERR_REFUSED;
    pBuffer->nHeld = ShiftBuffer(pBuffer->ab, pBuffer->nHeld, static_cast<int>(nAnswer));
    return 0;
}

// Blocking I/O.

int SockSendAll(SOCKET s, const void* pData, int nLength, int64_t nDeadline, DWORD* pError,
                int nTimeoutSec) {
    *pError = 0;
    const char* p = static_cast<const char*>(pData);
    int nSent = 0;
    int64_t nLastProgress = platform::MonotonicMs();
    while (nSent < nLength) {
        DWORD nError = 0;
        int n = SockSend(s, p + nSent, nLength - nSent, &nError);
        if (n > 0) {
            nSent += n;
            nLastProgress = platform::MonotonicMs();
            continue;
        }
        if (n < 0 && nError != SOCKERR_WOULDBLOCK) {
            *pError = nError;
            return -1;
        }
        // Without a deadline a send that makes no progress must still end.
        if ((nDeadline != 0 && clibGetTimeMs() >= nDeadline) ||
            (nDeadline == 0 &&
             platform::MonotonicMs() - nLastProgress >= static_cast<int64_t>(nTimeoutSec) * 1000)) {
            *pError = SOCKERR_DEADLINE;
            return -1;
        }
        DWORD nWaitError;
        SockWaitReady(s, TRUE, kRetrySleepMs, &nWaitError);
    }
    return nSent;
}

int SockRecvUntil(SOCKET s, void* pBuffer, int nSize, int nHeld, int nWanted, int nTimeoutSec,
                  int64_t nDeadline, DWORD* pError) {
    *pError = 0;
    if (nSize < 0) nSize = 0;
    if (nHeld < 0) nHeld = 0;
    if (nWanted < 0) nWanted = 0;
    if (nWanted > nSize) nWanted = nSize;
    if (nHeld > nSize) nHeld = nSize;
    if (nWanted != 0 && nHeld >= nWanted) return nHeld;
    char* pb = static_cast<char*>(pBuffer);
    int64_t nStart = platform::MonotonicMs();
    int64_t nLimitMs = static_cast<int64_t>(nTimeoutSec) * 1000;
    for (;;) {
        int64_t nNow = clibGetTimeMs();
        int64_t nSpent = platform::MonotonicMs() - nStart;
        if (nSpent >= kRecvCapMs || (nDeadline != 0 && nNow >= nDeadline)) {
            *pError = SOCKERR_DEADLINE;
            return -1;
        }
        if (nHeld >= nSize) return nHeld;  // no room: nothing more can be read
        int64_t nWait = nLimitMs - nSpent;
        if (nWait < 1) nWait = 1;
        if (nDeadline != 0 && nWait > nDeadline - nNow) nWait = nDeadline - nNow;
        DWORD nError = 0;
        if (SockWaitReady(s, FALSE, static_cast<int>(nWait), &nError) <= 0) {
            *pError = SOCKERR_DEADLINE;
            return -1;
        }
        int n = SockRecv(s, pb + nHeld, nSize - nHeld, &nError);
        if (n < 0) {
            if (nError == SOCKERR_WOULDBLOCK) {
                platform::SleepMs(kRetrySleepMs);
                continue;
            }
            *pError = nError;
            return -1;
        }
        if (n == 0) {
            *pError = SOCKERR_PEER_CLOSED;
            return -1;
        }
        nHeld += n;
        if (nWanted == 0 || nHeld >= nWanted) return nHeld;
    }
}

int SiteSend(SOCKET* ps, const void* pData, int nLength, int64_t nDeadline, DWORD* pError,
             int nTimeoutSec) {
    return SockSendAll(*ps, pData, nLength, nDeadline, pError, nTimeoutSec);
}

int SiteRecv(SOCKET* ps, void* pBuffer, int nSize, int nHeld, int nWanted, int nTimeoutSec,
             int64_t nDeadline, DWORD* pError) {
    return SockRecvUntil(*ps, pBuffer, nSize, nHeld, nWanted, nTimeoutSec, nDeadline, pError);
}

int SiteRecvHttpAnswer(SOCKET* ps, void* pBuffer, int nSize, int nTimeoutSec, int64_t nDeadline,
                       DWORD* pError) {
    *pError = 0;
    const char* pb = static_cast<const char*>(pBuffer);
    int nHeld = 0;
    int64_t nTotal = -1;
    for (;;) {
        if (nHeld >= nSize) {
            *pError = HTTPERR_TOO_LARGE;
            return -1;
        }
        int nWanted = nTotal >= 0 ? static_cast<int>(nTotal) : nHeld + 1;
        nHeld = SockRecvUntil(*ps, pBuffer, nSize, nHeld, nWanted, nTimeoutSec, nDeadline, pError);
        if (nHeld < 0) return -1;
        if (nTotal >= 0 && nHeld >= nTotal) return nHeld;
        if (nTotal >= 0) continue;
        const char* pEnd = clibMemFind(pb, nHeld, "\r\n\r\n");
        if (pEnd == nullptr) continue;
        int nHeader = static_cast<int>(pEnd - pb) + 4;
        const char* pLength = clibMemFind(pb, nHeader, "Content-Length:");
        if (pLength == nullptr) continue;
        int64_t nValue = 0;
        const char* p = pLength + 15;
        while (p < pb + nHeader && (*p == ' ' || *p == '\t'))
            ++p;
        for (; p < pb + nHeader && *p >= '0' && *p <= '9' && nValue <= nSize; ++p)
            nValue = nValue * 10 + (*p - '0');
        nTotal = nHeader + nValue;
        if (nTotal > nSize) {
            *pError = HTTPERR_TOO_LARGE;
            return -1;
        }
        if (nHeld >= nTotal) return nHeld;
    }
}

int ShiftBuffer(void* pBuffer, int nLength, int nCount) {
    if (nCount <= 0) return nLength;
    if (nCount < nLength) {
        char* pb = static_cast<char*>(pBuffer);
        std::memmove(pb, pb + nCount, static_cast<size_t>(nLength - nCount));
        return nLength - nCount;
    }
    return 0;
}
