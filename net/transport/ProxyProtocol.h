// The byte level of the proxy handshakes, shared by the synchronous chain
// (CDirectIo) and the session peer's asynchronous one: the SOCKS message
// builders (RFC 1928, RFC 1929 and the SOCKS4/SOCKS4A conventions), the
// request lines of the HTTP CONNECT and tunnel verbs, and the checks of each
// kind of answer. Nothing here keeps state or touches a socket.
#pragma once

#include "base/clib/IpAddr.h"
#include "base/sys/Types.h"

// Proxy kinds (0: the entry is not in use).
enum {
    PROXYKIND_NONE = 0,
    PROXYKIND_HTTP = 1,
    PROXYKIND_SOCKS4 = 2,
    PROXYKIND_SOCKS4A = 3,
    PROXYKIND_SOCKS5 = 4,
    PROXYKIND_TUNNEL = 5,  // verb "CONNECT", User-Agent "VoreR/0.1"
    PROXYKIND_RELAY = 6,   // verb "PROXYTO", User-Agent "VoreR/0.1"
};

constexpr BYTE kSocksConnect = 1;
constexpr BYTE kSocks5NoAuth = 0x00;
constexpr BYTE kSocks5UserPass = 0x02;
constexpr BYTE kSocks5AddrIPv4 = 1;
constexpr BYTE kSocks5AddrName = 3;
constexpr BYTE kSocks5AddrIPv6 = 4;
constexpr int kSocks5MaxName = 255;
constexpr int kSocks4ReplySize = 8;
constexpr BYTE kSocks4Granted = 90;

// Each builder writes into a buffer of nSize bytes and returns the message
// length, or 0 when it does not fit (a message fits only when its length is
// smaller than the size).
// 04, command, port (big-endian), the IPv4 part of the address, user id, 00.
int Socks4Request(BYTE* pBuffer, int nSize, BYTE nCommand, WORD nPort, const clibIPAddr& addr,
                  const char* pszUserId);
// 04, command, port, 0.0.0.1, user id, 00, host name, 00.
int Socks4aRequest(BYTE* pBuffer, int nSize, BYTE nCommand, WORD nPort, const char* pszHost,
                   const char* pszUserId);
// 05, n, the n methods.
int Socks5Greeting(BYTE* pBuffer, int nSize, int nMethods, const BYTE* pMethods);
// 01, user length, user, password length, password (each at most 255 bytes).
int Socks5UserPassRequest(BYTE* pBuffer, int nSize, const char* pszUser, const char* pszPassword);
// 05, command, 00, address type, the address (type 1: 4 bytes, type 4: 16
// bytes, any other: a length byte and at most 255 bytes of pszName), port.
int Socks5ConnectRequest(BYTE* pBuffer, int nSize, BYTE nCommand, BYTE nAddrType,
                         const clibIPAddr& addr, const char* pszName, WORD nPort);

// "VERB host:port HTTP/1.1\r\n" ("[host]:port" when the host holds ':') into
// the buffer; the length, or 0 when it does not fit.
int ProxyRequestLine(char* pszBuffer, int nSize, const char* pszVerb, const char* pszHost,
                     WORD nPort);

// A host text that may stand in a proxy request: not empty, no control
// character, blank or DEL. Host lists come from servers; a CR LF in one
// would add lines to the request.
BOOL ProxyHostTextIsSafe(const char* pszHost);

// Results of the answer checks.
enum {
    PROXYANS_MORE = 0,          // *pnLength: the bytes needed at least
    PROXYANS_OK = 1,            // *pnLength: the bytes the answer takes
    PROXYANS_REFUSED = -1,      // not accepted
    PROXYANS_UNSUPPORTED = -2,  // SOCKS5: a bound IPv6 address with reply code 0
};

// The answer of an HTTP CONNECT: a header ended by a blank line whose status
// line gives 200 (whatever its reason phrase); any other status refuses.
int ProxyCheckConnectAnswer(const BYTE* p, DWORD nHeld, DWORD* pnLength);
// The status of an "HTTP/x.y NNN ..." line at p; -1 when there is none.
int ProxyStatusOf(const BYTE* p, DWORD nLength);
// The answer of a tunnel or relay verb: as the CONNECT answer (without the
// "HTTP/" line: "200 connection established" in its text), but a second
// header block right behind the first belongs to it, and an answer that does
// not begin with "HTTP/" takes 5 bytes more. The second block's offset and
// length are given (0 when there is none) for its IP and Port items.
int ProxyCheckTunnelAnswer(const BYTE* p, DWORD nHeld, DWORD* pnLength, DWORD* pnBlock,
                           DWORD* pnBlockLength);
// The 8-byte SOCKS4 reply: the second byte 90 grants.
int ProxyCheckSocks4Reply(const BYTE* p, DWORD nHeld, DWORD* pnLength);
// The SOCKS5 method choice (version 5, the method) and the user/password
// status (version 1, 0 grants): 2 bytes each.
int ProxyCheckSocks5Choice(const BYTE* p, DWORD nHeld, DWORD* pnLength);
int ProxyCheckSocks5AuthStatus(const BYTE* p, DWORD nHeld, DWORD* pnLength);
// The SOCKS5 connect reply: version 5, reserved 0 and an address type of 1,
// 3 or 4, else refused; 10 bytes for an IPv4 (or unknown) bound address,
// 5 + length + 2 for a domain name, 22 for IPv6 (refused or unsupported).
int ProxyCheckSocks5Reply(const BYTE* p, DWORD nHeld, DWORD* pnLength);
// Reads "IP" and "Port" items (keys of any case, ':' separated, values
// trimmed) of a header block; FALSE when there is no non-empty IP.
BOOL ProxyReadAddressBlock(const BYTE* p, DWORD nLength, char* pszIp, int nIpSize, WORD* pnPort);
