// Synchronous connections, directly or through a chain of at most two
// proxies, and blocking socket I/O with deadlines. CDirectIo is the base of
// the transport's synchronous connectors (the fastest-site finder and the
// single-site accessor): it holds a client's proxy chain (entry 1 from the
// "Proxy" settings, entry 2 from "QimProxy"), three session option blocks and
// the time-outs of its blocking I/O, and opens a TCP connection on a
// caller's socket end to end with each hop's handshake.
//
// Threads: ConnectViaProxies keeps its buffers local and only reads the
// settings, so one object serves many threads at once; the setters belong to
// the time before such use. The proxy passwords and the Basic credentials
// never appear in a log or an error text, and are wiped when the object
// goes.
#pragma once

#include <cstdint>

#include "base/clib/IpAddr.h"
#include "base/clib/ParamRecord.h"
#include "base/str/ClibStr.h"
#include "net/transport/ProxyProtocol.h"
#include "net/transport/SockTypes.h"

class CSkepCliModel;

constexpr int kDirectIoTimeoutSec = 7;
constexpr int kDirectIoServerSize = 64;
constexpr int kDirectIoCredentialSize = 32;
constexpr int kDirectIoDomainSize = 128;
constexpr int kDirectIoExcludeSize = 260;
constexpr int kDirectIoErrorTextSize = 260;

// Language-pack ids of the chain's failure texts.
enum {
    TEXT_DIRECTIO_BAD_SOCKET = 20090,
    TEXT_DIRECTIO_CONNECT_HOST = 20091,
    TEXT_DIRECTIO_CONNECT_TUNNEL = 20092,
    TEXT_DIRECTIO_CONNECT_PROXY = 20093,
    TEXT_DIRECTIO_KIND = 20094,
    TEXT_DIRECTIO_HTTP = 20095,
    TEXT_DIRECTIO_SOCKS4 = 20096,
    TEXT_DIRECTIO_SOCKS4A = 20097,
    TEXT_DIRECTIO_SOCKS5 = 20098,
    TEXT_DIRECTIO_TUNNEL = 20099,
};

struct DIRECTIO_PROXY {
    int nKind;  // PROXYKIND_
    char szServer[kDirectIoServerSize];
    WORD nPort;
    BYTE bAuth;  // send the credentials
    char szUser[kDirectIoCredentialSize];
    char szPassword[kDirectIoCredentialSize];
};

class CDirectIo {
public:
    explicit CDirectIo(DWORD_PTR nOwner);
    virtual ~CDirectIo();
    CDirectIo(const CDirectIo&) = delete;
    CDirectIo& operator=(const CDirectIo&) = delete;

    // Setters copy texts within their limits (longer texts are cut, NULL or
    // "" clears).
    void SetProxy(int nKind, const char* pszServer, WORD nPort, BOOL bAuth, const char* pszUser,
                  const char* pszPassword);
    void SetProxyDNS(BOOL bProxyResolves);
    void SetProxyDomain(const char* pszDomain);
    void SetProxyExclude(const char* pszExclude);
    // Entry 2, without credentials.
    void SetQimProxy(int nKind, const char* pszServer, WORD nPort);
    void SetSessionOptions(const clibConnParam* pConn, const clibTextParam* pText,
                           const clibPairParam* pPair);
    // The owner becomes the model; entry 1 is its first proxy hop with
    // credentials, entry 2 its second without. Defined by the session layer
    // (net/transport/skep/), which every caller holding a model links.
    void CopyProxySettings(CSkepCliModel* pModel);

    // The first hop (the first entry in use, else the host) resolved, with
    // its port, family and entry index (-1 for none). Always TRUE.
    BOOL ResolveFirstHop(const char* pszHost, WORD nPort, clibIPAddr* pAddr, WORD* pnPort,
                         BOOL* pbIPv6, int* pnProxyIndex);
    // Connects the socket to the host through the chain; FALSE with the code
    // (21000 and up, or a socket code) and the language-pack text. The
    // socket is left non-blocking and never closed here.
    BOOL ConnectViaProxies(SOCKET* ps, const char* pszHost, WORD nPort, DWORD* pnError,
                           char* pszError, int nErrorSize);

    DWORD_PTR GetOwner() const { return m_nOwner; }
    const DIRECTIO_PROXY& GetProxyEntry(int nIndex) const { return m_aProxy[nIndex != 0]; }
    BOOL GetProxyDNS() const { return m_bProxyResolves; }
    const char* GetProxyDomain() const { return m_szProxyDomain; }
    const char* GetProxyExclude() const { return m_szProxyExclude; }

    // Set directly by users and derived classes.
    TClibStr m_strError;    // an abort reason; a site search refuses to run while set
    int m_nConnectTimeout;  // seconds
    int m_nRecvTimeout;     // seconds; also bounds a send that makes no progress
    int64_t m_nDeadline;    // absolute ms since 1970; 0: none
    clibConnParam m_connParam;
    clibTextParam m_textParam;
    clibPairParam m_pairParam;

protected:
    DWORD_PTR m_nOwner;

private:
    struct HopBuffer;
    // One hop's handshake towards the destination; 0 or the failure code.
    DWORD Handshake(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszHost, WORD nPort,
                    HopBuffer* pBuffer);
    DWORD HandshakeHttp(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszVerb, BOOL bTunnel,
                        const char* pszHost, WORD nPort, HopBuffer* pBuffer);
    DWORD HandshakeSocks4(SOCKET s, const DIRECTIO_PROXY& hop, BOOL bNamed, const char* pszHost,
                          WORD nPort, HopBuffer* pBuffer);
    DWORD HandshakeSocks5(SOCKET s, const DIRECTIO_PROXY& hop, const char* pszHost, WORD nPort,
                          HopBuffer* pBuffer);
    // Receives until the check is satisfied; 0 with the answer's length, or
    // the receive's code, or nTooLong when the buffer fills first.
    template <typename Check>
    DWORD ReceiveAnswer(SOCKET s, HopBuffer* pBuffer, DWORD nTooLong, DWORD* pnLength,
                        int* pnResult, Check check);
    DWORD SendAll(SOCKET s, const void* pData, int nLength);

    DIRECTIO_PROXY m_aProxy[2];
    char m_szProxyDomain[kDirectIoDomainSize];
    BYTE m_bProxyResolves;  // host names go to the proxy unresolved (SOCKS5)
    char m_szProxyExclude[kDirectIoExcludeSize];
};

// Blocking I/O on non-blocking sockets. Each returns the bytes sent or held,
// or -1 with the code.
// Sends every byte; 17010 once the deadline has passed, or (without one)
// once the socket accepted nothing for nTimeoutSec seconds.
int SockSendAll(SOCKET s, const void* pData, int nLength, int64_t nDeadline, DWORD* pError,
                int nTimeoutSec = kDirectIoTimeoutSec);
// Appends received bytes behind the nHeld already in the buffer until at
// least nWanted are held (0: after the first read). 17010 when the time-out
// (at most 30 s) or the deadline passes, 17007 when the peer closed.
int SockRecvUntil(SOCKET s, void* pBuffer, int nSize, int nHeld, int nWanted, int nTimeoutSec,
                  int64_t nDeadline, DWORD* pError);
int SiteSend(SOCKET* ps, const void* pData, int nLength, int64_t nDeadline, DWORD* pError,
             int nTimeoutSec = kDirectIoTimeoutSec);
int SiteRecv(SOCKET* ps, void* pBuffer, int nSize, int nHeld, int nWanted, int nTimeoutSec,
             int64_t nDeadline, DWORD* pError);
// Reads an HTTP answer into the buffer, one more byte than held at a time,
// until the header's "Content-Length:" total is held; without one, until the
// buffer is full (21019) or a receive fails. The bytes held, or -1.
int SiteRecvHttpAnswer(SOCKET* ps, void* pBuffer, int nSize, int nTimeoutSec, int64_t nDeadline,
                       DWORD* pError);
// Drops the first nCount bytes of nLength; returns what is left.
int ShiftBuffer(void* pBuffer, int nLength, int nCount);
