#include "ui/quote/QuoteAddress.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/clib/Base64.h"
#include "net/transport/HostAddress.h"

namespace {

// Names this long are not looked up.
constexpr size_t kMaxNameLength = 256;
constexpr int kMaxAnswers = 32;
constexpr int kMaxPort = 65535;

struct Answers {
    clibIPAddr addrs[kMaxAnswers];
    BYTE bIPv6[kMaxAnswers];
    int nCount = 0;
};

Answers Lookup(const std::string& strHost) {
    Answers a;
    if (strHost.empty() || strHost.size() >= kMaxNameLength) return a;
    a.nCount = ResolveHostAddresses(strHost.c_str(), a.addrs, a.bIPv6, kMaxAnswers);
    return a;
}

std::string IPv4Text(const clibIPAddr& addr) {
    char sz[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, addr.b + 12, sz, sizeof(sz));
    return sz;
}

std::string IPv6Text(const clibIPAddr& addr) {
    char sz[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, addr.b, sz, sizeof(sz));
    return sz;
}

}  // namespace

std::string GetAddrFromDomain(const std::string& strHost) {
    Answers a = Lookup(strHost);
    for (int i = 0; i < a.nCount; ++i)
        if (!a.bIPv6[i]) return IPv4Text(a.addrs[i]);
    return "";
}

std::string getProperIPWithAddress(const std::string& strAddr, int /*nPort*/) {
    Answers a = Lookup(strAddr);
    if (a.nCount == 0) return "";
    std::string proper = strAddr;
    for (int i = 0; i < a.nCount; ++i)
        if (a.bIPv6[i]) proper = IPv6Text(a.addrs[i]);
    return proper;
}

bool IsIpV6Addr(const std::string& strAddr, int /*nPort*/) {
    Answers a = Lookup(strAddr);
    for (int i = 0; i < a.nCount; ++i)
        if (a.bIPv6[i]) return true;
    return false;
}

bool IsDottedIPv4Literal(const std::string& strText) {
    if (strText.empty()) return false;
    int nDots = 0;
    for (size_t i = 0; i + 1 < strText.size(); ++i) {
        char c = strText[i];
        if (c == '.') {
            if (++nDots > 3) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (strText.back() == '.') ++nDots;
    return nDots == 3;
}

bool MakeNat64Text(const std::string& strText, std::string* pOut) {
    int nParts[4];
    size_t nStart = 0;
    for (int i = 0; i < 4; ++i) {
        size_t nEnd = i < 3 ? strText.find('.', nStart) : strText.size();
        if (nEnd == std::string::npos || nEnd == nStart || nEnd - nStart > 3) return false;
        int n = 0;
        for (size_t k = nStart; k < nEnd; ++k) {
            if (strText[k] < '0' || strText[k] > '9') return false;
            n = n * 10 + (strText[k] - '0');
        }
        if (n > 255) return false;
        nParts[i] = n;
        nStart = nEnd + 1;
    }
    char sz[64];
    std::snprintf(sz, sizeof(sz), "64:ff9b::%02x%02x:%02x%02x", nParts[0], nParts[1], nParts[2],
                  nParts[3]);
    *pOut = sz;
    return true;
}

bool MakeSockAddr(int nFamily, const std::string& strText, int nPort, sockaddr_storage* pAddr,
                  socklen_t* pnLength) {
    std::memset(pAddr, 0, sizeof(*pAddr));
    if (nPort < 1 || nPort > kMaxPort) return false;
    if (nFamily == AF_INET6) {
        auto* p = reinterpret_cast<sockaddr_in6*>(pAddr);
        p->sin6_family = AF_INET6;
        p->sin6_port = htons(static_cast<uint16_t>(nPort));
        if (inet_pton(AF_INET6, strText.c_str(), &p->sin6_addr) != 1) return false;
        *pnLength = sizeof(sockaddr_in6);
        return true;
    }
    auto* p = reinterpret_cast<sockaddr_in*>(pAddr);
    p->sin_family = AF_INET;
    p->sin_port = htons(static_cast<uint16_t>(nPort));
    if (inet_pton(AF_INET, strText.c_str(), &p->sin_addr) != 1) return false;
    *pnLength = sizeof(sockaddr_in);
    return true;
}

EProxyReply JudgeProxyReply(const std::string& reply, size_t* pnHeaderLength) {
    size_t nEnd = reply.find("\r\n\r\n");
    size_t nEndLength = 4;
    size_t nBare = reply.find("\n\n");
    if (nBare != std::string::npos && (nEnd == std::string::npos || nBare < nEnd)) {
        nEnd = nBare;
        nEndLength = 2;
    }
    if (nEnd == std::string::npos || nEnd + nEndLength > kMaxProxyReply)
        return reply.size() >= kMaxProxyReply ? EProxyReply::kRefused : EProxyReply::kNeedMore;
    if (pnHeaderLength != nullptr) *pnHeaderLength = nEnd + nEndLength;
    // "HTTP/1.x 200" and then the end of the code.
    static const char kPrefix[] = "HTTP/1.";
    if (reply.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0 || reply.size() < 13)
        return EProxyReply::kRefused;
    char cMinor = reply[7];
    if (cMinor < '0' || cMinor > '9' || reply[8] != ' ' || reply.compare(9, 3, "200") != 0)
        return EProxyReply::kRefused;
    char cAfter = reply[12];
    return cAfter == ' ' || cAfter == '\r' || cAfter == '\n' ? EProxyReply::kOpen
                                                             : EProxyReply::kRefused;
}

std::string BuildProxyConnect(const std::string& strHost, int nPort, const std::string& strUser,
                              const std::string& strPassword) {
    std::string text = "CONNECT " + strHost + ":" + std::to_string(nPort) + " HTTP/1.1\r\n";
    text += "User-Agent: Mozilla/4.0\r\n";
    text += "Connection: Keep-Alive\r\n";
    if (!strUser.empty()) {
        std::string pair = strUser + ":" + strPassword;
        std::vector<char> buffer(pair.size() * 4 / 3 + 8);
        clibBase64Encode(pair.data(), static_cast<int>(pair.size()), buffer.data(),
                         static_cast<int>(buffer.size()));
        text += "Proxy-Authorization:Basic " + std::string(buffer.data()) + "\r\n";
        std::fill(buffer.begin(), buffer.end(), '\0');
        std::fill(pair.begin(), pair.end(), '\0');
    }
    text += "\r\n";
    return text;
}
