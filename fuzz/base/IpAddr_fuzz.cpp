// Socket-address records and compact address records of arbitrary bytes
// through the readers of the IP helpers. The readers take whole records, so
// the input fills a zeroed record of the largest size (the IPv6 socket
// record, 28 bytes; the compact record, 18). Checked: no crash, every text
// terminated within its buffer (buffers of exact size), texts that parse
// back to the address read, and records that the builders make from what was
// read reading back the same.
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/clib/IpAddr.h"

namespace {

constexpr size_t kCompactRecord = 2 + 16;
constexpr int kTextSize = 64;

bool SameAddr(const clibIPAddr& a, const clibIPAddr& b) {
    return std::memcmp(a.b, b.b, sizeof(a.b)) == 0;
}

// Calls the writer with buffers of every size up to the whole text, each of
// exact size, and checks the text is terminated within it and a prefix of
// the whole one.
template <class F>
void CheckCuts(const std::string& whole, F write) {
    for (int nSize = 1; nSize <= static_cast<int>(whole.size()) + 1; ++nSize) {
        std::unique_ptr<char[]> buffer(new char[nSize]);
        std::memset(buffer.get(), 'x', static_cast<size_t>(nSize));
        write(buffer.get(), nSize);
        size_t nLen = strnlen(buffer.get(), static_cast<size_t>(nSize));
        if (nLen >= static_cast<size_t>(nSize)) __builtin_trap();
        if (whole.compare(0, nLen, buffer.get(), nLen) != 0) __builtin_trap();
    }
}

// The 16 decimals of clibIPAddrToCommaStr read back.
clibIPAddr FromCommaText(const char* psz) {
    clibIPAddr a{};
    for (int i = 0; i < 16; ++i) {
        char* pEnd;
        a.b[i] = static_cast<BYTE>(std::strtoul(psz, &pEnd, 10));
        psz = *pEnd == ',' ? pEnd + 1 : pEnd;
    }
    return a;
}

void SocketRecord(const uint8_t* pData, size_t nSize) {
    alignas(sockaddr_in6) unsigned char rec[sizeof(sockaddr_in6)] = {};
    std::memcpy(rec, pData, std::min(nSize, sizeof(rec)));
    const sockaddr* pAddr = reinterpret_cast<const sockaddr*>(rec);

    DWORD dwV4 = clibSockAddrGetIPv4(pAddr);
    WORD nPort = clibSockAddrGetPort(pAddr);
    if (nPort != clibSockAddrPort(pAddr)) __builtin_trap();
    clibIPAddr addr = clibSockAddrToIPAddr(pAddr);
    bool bV4 = pAddr->sa_family == AF_INET;
    if (bV4 && !SameAddr(addr, clibIPv4ToIPAddr(dwV4))) __builtin_trap();

    char szText[kTextSize];
    std::string text = clibSockAddrToStr(pAddr, szText, sizeof(szText));
    if (!SameAddr(clibStrToIPAddr(text.c_str()), addr)) __builtin_trap();
    CheckCuts(text, [&](char* p, int n) { clibSockAddrToStr(pAddr, p, n); });
    std::string v4Text = clibSockAddrIPv4ToStr(pAddr, szText, sizeof(szText));
    if (clibStrToIPv4(v4Text.c_str()) != dwV4) __builtin_trap();
    CheckCuts(v4Text, [&](char* p, int n) { clibSockAddrIPv4ToStr(pAddr, p, n); });

    // What was read, built into a record again, reads back the same.
    alignas(sockaddr_in6) unsigned char out[sizeof(sockaddr_in6)] = {};
    sockaddr* pOut = reinterpret_cast<sockaddr*>(out);
    int nLen = 0;
    clibIPAddrToSockAddr(addr, nPort, bV4 ? AF_INET : AF_INET6, pOut, &nLen);
    // ::1 stands for 127.0.0.1 wherever an IPv4 address is taken out.
    clibIPAddr expected =
        bV4 && clibIsIPv6Loopback(addr) ? clibIPv4ToIPAddr(clibStrToIPv4("127.0.0.1")) : addr;
    if (clibSockAddrGetPort(pOut) != nPort || !SameAddr(clibSockAddrToIPAddr(pOut), expected)) {
        __builtin_trap();
    }
    if (nLen != static_cast<int>(bV4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)))
        __builtin_trap();
}

void CompactRecord(const uint8_t* pData, size_t nSize) {
    unsigned char rec[kCompactRecord] = {};
    std::memcpy(rec, pData, std::min(nSize, sizeof(rec)));
    DWORD dwV4 = clibAddrRecGetIPv4(rec);
    clibIPAddr addr = clibAddrRecToIPAddr(rec);
    if (rec[1] == AF_INET) {
        if (!SameAddr(addr, clibIPv4ToIPAddr(dwV4))) __builtin_trap();
    } else if (dwV4 != 0 || std::memcmp(addr.b, rec + 2, 16) != 0) {
        __builtin_trap();
    }

    char szText[kTextSize];
    std::string v6 = clibIPv6ToStr(addr, szText, sizeof(szText));
    if (!SameAddr(clibStrToIPAddr(v6.c_str()), addr)) __builtin_trap();
    CheckCuts(v6, [&](char* p, int n) { clibIPv6ToStr(addr, p, n); });
    std::string comma = clibIPAddrToCommaStr(addr, szText, sizeof(szText));
    if (!SameAddr(FromCommaText(comma.c_str()), addr)) __builtin_trap();
    CheckCuts(comma, [&](char* p, int n) { clibIPAddrToCommaStr(addr, p, n); });
    std::string any = clibIPAddrToStr(addr, szText, sizeof(szText));
    CheckCuts(any, [&](char* p, int n) { clibIPAddrToStr(addr, p, n); });
    // An IPv6 text names the address; a dotted one its IPv4 part.
    clibIPAddr back = clibStrToIPAddr(any.c_str());
    if (clibIsIPv6Str(any.c_str()) ? !SameAddr(back, addr)
                                   : clibIPAddrGetIPv4(back) != clibIPAddrGetIPv4(addr)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    SocketRecord(pData, nSize);
    CompactRecord(pData, nSize);
    return 0;
}
