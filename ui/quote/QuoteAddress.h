// The address side of a quote channel's connection set-up: name look-ups
// through the transport's resolver seam, the address choice between IPv6,
// NAT64 and IPv4, and the judge of an HTTP proxy's reply to CONNECT.
//
// clang-format off
// Selectors and functions: GetAddrFromDomain: GetAddrFromDomain,
// getProperIPWithAddress:port: getProperIPWithAddress, IsIpV6Addr:port:
// IsIpV6Addr. Any thread.
// clang-format on
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

// The first IPv4 address of the name in dotted form; empty for an empty
// name, a name of 256 bytes or more, or one that does not resolve.
std::string GetAddrFromDomain(const std::string& strHost);
// Empty when the text does not resolve; else the text of the last IPv6
// address among the results, or the text itself when there is none.
std::string getProperIPWithAddress(const std::string& strAddr, int nPort);
// Whether the text resolves to at least one IPv6 address.
bool IsIpV6Addr(const std::string& strAddr, int nPort);

// A text with exactly three dots and only digits and dots before its last
// character (which is not examined).
bool IsDottedIPv4Literal(const std::string& strText);
// The NAT64 text "64:ff9b::%02x%02x:%02x%02x" of a dotted literal; false
// when a part is not a number from 0 to 255.
bool MakeNat64Text(const std::string& strText, std::string* pOut);

// A socket address (IPv4 or IPv6) of a text and a port; false when the text
// does not convert or the port lies outside 1 to 65,535, so that a text that
// is no address never becomes the zero address of this machine.
bool MakeSockAddr(int nFamily, const std::string& strText, int nPort, sockaddr_storage* pAddr,
                  socklen_t* pnLength);

// The judge of a proxy's reply to CONNECT, given every byte so far.
enum class EProxyReply {
    kNeedMore,  // the header has not ended yet
    kOpen,      // status line "HTTP/1.x 200"
    kRefused,   // any other reply, or a header over kMaxProxyReply bytes
};
constexpr size_t kMaxProxyReply = 8192;
// *pnHeaderLength: bytes of the reply's header (tunnel bytes follow it).
EProxyReply JudgeProxyReply(const std::string& reply, size_t* pnHeaderLength);

// The CONNECT request for the host, with a Basic line when strUser is not
// empty. It holds the password: never log it.
std::string BuildProxyConnect(const std::string& strHost, int nPort, const std::string& strUser,
                              const std::string& strPassword);
