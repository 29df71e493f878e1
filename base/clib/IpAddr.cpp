#include "base/clib/IpAddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/clib/HexDigit.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/clib/TextSplit.h"
#include "base/clib/Verify.h"
#include "platform/Random.h"

namespace {

constexpr int kAddrWorkSize = 260;  // texts of at most 259 characters
constexpr int kV4Offset = 12;       // where the IPv4 part lies in the 16-byte form
constexpr int kIPv4Family = 2;

struct V4 {
    BYTE b[4];
};

V4 Bytes(DWORD dw) {
    V4 v;
    std::memcpy(v.b, &dw, 4);
    return v;
}

DWORD FromBytes(const BYTE* p) {
    DWORD dw;
    std::memcpy(&dw, p, 4);
    return dw;
}

clibIPAddr Zero() {
    return clibIPAddr{};
}

bool IsZero(const BYTE* p, int n) {
    for (int i = 0; i < n; ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

bool IsV6Loopback(const clibIPAddr& a) {
    return IsZero(a.b, 15) && a.b[15] == 1;
}

void AddrCopyWork(char* pszWork, const char* psz) {
    size_t n = strnlen(psz, kAddrWorkSize - 1);
    std::memcpy(pszWork, psz, n);
    pszWork[n] = '\0';
}

// A dotted IPv4 text: exactly four parts of 0 to 255 (blanks ignored).
bool ParseIPv4(const char* psz, DWORD* pdwAddr) {
    *pdwAddr = 0;
    if (psz == nullptr) return false;
    char szWork[kAddrWorkSize];
    AddrCopyWork(szWork, psz);
    clibRemoveSpaces(szWork);
    char* items[4];
    if (clibSplitStr(szWork, '.', FALSE, items, 4) != 4) return false;
    BYTE b[4];
    for (int i = 0; i < 4; ++i) {
        long v = std::atol(items[i]);
        if (v < 0 || v > 255) return false;  // refused, never wrapped
        b[i] = static_cast<BYTE>(v);
    }
    *pdwAddr = FromBytes(b);
    return true;
}

// Groups of an IPv6 text without a dotted tail; false for more than 8 groups.
bool ParseIPv6Groups(const char* psz, clibIPAddr* pAddr) {
    *pAddr = Zero();
    char szWork[kAddrWorkSize];
    AddrCopyWork(szWork, psz);
    clibRemoveSpaces(szWork);
    // A "::" at either end stands for one gap, not two empty items: the
    // writer's "::2:3:4:5:6:7:8" and "1:2:3:4:5:6:7::" hold eight groups.
    char* pText = szWork;
    size_t nText = std::strlen(pText);
    if (nText >= 3 && pText[0] == ':' && pText[1] == ':') {
        ++pText;
        --nText;
    }
    if (nText >= 3 && pText[nText - 1] == ':' && pText[nText - 2] == ':') pText[--nText] = '\0';
    char* items[8];
    int n = clibSplitStr(pText, ':', FALSE, items, 8);
    if (n < 0) return false;
    int nShift = 0;
    for (int i = 0; i < n; ++i) {
        const char* pItem = items[i];
        size_t nLen = std::strlen(pItem);
        if (nLen == 0 && nShift == 0) nShift = 8 - n;  // the "::" gap
        char digits[4] = {'0', '0', '0', '0'};
        if (nLen >= 4) {
            std::memcpy(digits, pItem, 4);
        } else {
            std::memcpy(digits + 4 - nLen, pItem, nLen);
        }
        int g = i + nShift;
        if (g > 7) continue;
        pAddr->b[2 * g] = clib::HexPairValue(digits);
        pAddr->b[2 * g + 1] = clib::HexPairValue(digits + 2);
    }
    return true;
}

bool ParseIPAddr(const char* psz, clibIPAddr* pAddr) {
    *pAddr = Zero();
    if (psz == nullptr) return false;
    bool bDot = std::strchr(psz, '.') != nullptr;
    bool bColon = std::strchr(psz, ':') != nullptr;
    if (bDot && !bColon) {
        DWORD dw = 0;
        if (!ParseIPv4(psz, &dw)) return false;
        *pAddr = clibIPv4ToIPAddr(dw);
        return true;
    }
    if (bDot) {
        char szWork[kAddrWorkSize + 16];
        AddrCopyWork(szWork, psz);
        char* pLast = std::strrchr(szWork, ':');
        DWORD dw = 0;
        if (pLast == nullptr || !ParseIPv4(pLast + 1, &dw)) return false;  // ":" cut off
        std::strcpy(pLast + 1, "FFFF:FFFF");
        if (!ParseIPv6Groups(szWork, pAddr)) return false;
        std::memcpy(pAddr->b + kV4Offset, &dw, 4);
        return true;
    }
    return ParseIPv6Groups(psz, pAddr);
}

int Compare(const BYTE* a, const BYTE* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    }
    return 0;
}

void AddBytes(BYTE* pOut, const BYTE* a, const BYTE* b, int n, int* pnOverflow) {
    int nCarry = 0;
    for (int i = n - 1; i >= 0; --i) {
        int s = a[i] + b[i] + nCarry;
        pOut[i] = static_cast<BYTE>(s);
        nCarry = s >> 8;
    }
    if (nCarry != 0 && pnOverflow != nullptr) ++*pnOverflow;
}

void SubBytes(BYTE* pOut, const BYTE* a, const BYTE* b, int n, int* pnOverflow) {
    int nBorrow = 0;
    for (int i = n - 1; i >= 0; --i) {
        int d = a[i] - b[i] - nBorrow;
        nBorrow = d < 0 ? 1 : 0;
        pOut[i] = static_cast<BYTE>(d + (nBorrow << 8));
    }
    if (nBorrow != 0 && pnOverflow != nullptr) --*pnOverflow;
}

// addr + nCount over n bytes: the magnitude as base-256 digits, last byte
// least significant.
void AddInt(BYTE* p, int n, int nCount) {
    unsigned nMag = nCount > 0 ? static_cast<unsigned>(nCount) : 0u - static_cast<unsigned>(nCount);
    BYTE digits[16] = {};
    for (int i = n - 1; i >= 0 && nMag != 0; --i, nMag >>= 8)
        digits[i] = static_cast<BYTE>(nMag);
    int nIgnored = 0;
    if (nCount > 0) {
        AddBytes(p, p, digits, n, &nIgnored);
    } else {
        SubBytes(p, p, digits, n, &nIgnored);
    }
}

int Diff(const BYTE* a, const BYTE* b, int n) {
    constexpr int kMaxMagnitude = 0xFFFFFF;
    int nCmp = Compare(a, b, n);
    BYTE d[16];
    if (nCmp >= 0) {
        SubBytes(d, a, b, n, nullptr);
    } else {
        SubBytes(d, b, a, n, nullptr);
    }
    bool bSmall = IsZero(d, n - 3);
    int nMag = (d[n - 3] << 16) | (d[n - 2] << 8) | d[n - 1];
    if (!bSmall || nMag > kMaxMagnitude) return nCmp >= 0 ? INT_MAX : INT_MIN;
    return nCmp >= 0 ? nMag : -nMag;
}

// Prefix length of a mask: 8 per 0xFF byte, the left shifts that clear any
// other non-zero byte, up to the first zero byte.
int PrefixLength(const BYTE* p, int n) {
    int nBits = 0;
    for (int i = 0; i < n && p[i] != 0; ++i) {
        int k = 0;
        while (static_cast<BYTE>(p[i] << k) != 0)
            ++k;
        nBits += k;
    }
    return nBits;
}

// Mask byte k of a prefix of n bits.
BYTE PrefixByte(int nPrefix, int k) {
    if (nPrefix >= 8 * (k + 1)) return 0xFF;
    if (nPrefix <= 8 * k) return 0;
    return static_cast<BYTE>(0xFF << (8 * (k + 1) - nPrefix));
}

bool IsPrivateV4(const BYTE* b) {
    return b[0] == 10 || (b[0] == 172 && b[1] >= 16 && b[1] <= 31) ||
           (b[0] == 192 && b[1] == 168) || b[0] == 169;
}

bool IsPublicV4(const BYTE* b) {
    if (IsZero(b, 4)) return false;
    if (b[0] == 10 || b[0] == 127 || b[0] == 169) return false;
    if (b[0] == 172 && (b[1] & 0xF0) == 16) return false;
    if (b[0] == 192 && b[1] == 168) return false;
    return b[3] != 255;
}

// The IPv4 part of the 16-byte form: ::1 gives 127.0.0.1.
V4 V4Part(const clibIPAddr& a) {
    if (IsV6Loopback(a)) return V4{{127, 0, 0, 1}};
    V4 v;
    std::memcpy(v.b, a.b + kV4Offset, 4);
    return v;
}

bool IsV6(const clibIPAddr& a) {
    return !IsZero(a.b, kV4Offset);
}

int SockFamily(const struct sockaddr* p) {
    return p->sa_family;
}

}  // namespace

extern "C" BOOL clibIsIPv6Str(const char* psz) {
    return psz != nullptr && std::strchr(psz, ':');
}

extern "C" BOOL clibIsIPv4Str(const char* psz) {
    return psz == nullptr || std::strchr(psz, '.');
}

extern "C" DWORD clibStrToIPv4(const char* psz) {
    DWORD dw = 0;
    ParseIPv4(psz, &dw);
    return dw;
}

extern "C" char* clibIPv4ToStr(DWORD dwAddr, char* pszBuffer, int nSize) {
    V4 v = Bytes(dwAddr);
    clibSafeSprintf(pszBuffer, nSize, "%d.%d.%d.%d", v.b[0], v.b[1], v.b[2], v.b[3]);
    return pszBuffer;
}

extern "C" char* clibIPv4ToCommaStr(DWORD dwAddr, char* pszBuffer, int nSize) {
    V4 v = Bytes(dwAddr);
    clibSafeSprintf(pszBuffer, nSize, "%d,%d,%d,%d", v.b[0], v.b[1], v.b[2], v.b[3]);
    return pszBuffer;
}

extern "C" clibIPAddr clibStrToIPAddr(const char* psz) {
    clibIPAddr a;
    if (!ParseIPAddr(psz, &a)) a = Zero();
    return a;
}

extern "C" char* clibIPv6ToStr(clibIPAddr addr, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    unsigned groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = (addr.b[2 * i] << 8) | addr.b[2 * i + 1];
    // The longest run of zero groups (the first of equal ones) becomes "::".
    int nBest = -1, nBestLen = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        if (j - i > nBestLen) {
            nBest = i;
            nBestLen = j - i;
        }
        i = j;
    }
    pszBuffer[0] = '\0';
    for (int i = 0; i < 8; ++i) {
        if (i == nBest) {
            clibSafeCatPrintf(pszBuffer, nSize, "::");
            i += nBestLen - 1;
            continue;
        }
        bool bAfterGap = nBest >= 0 && i == nBest + nBestLen;
        clibSafeCatPrintf(pszBuffer, nSize, "%s%x", (i == 0 || bAfterGap) ? "" : ":", groups[i]);
    }
    return pszBuffer;
}

extern "C" char* clibIPAddrToStr(clibIPAddr addr, char* pszBuffer, int nSize) {
    if (IsV6(addr)) return clibIPv6ToStr(addr, pszBuffer, nSize);
    V4 v = V4Part(addr);
    return clibIPv4ToStr(FromBytes(v.b), pszBuffer, nSize);
}

extern "C" char* clibIPAddrToCommaStr(clibIPAddr addr, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    pszBuffer[0] = '\0';
    for (int i = 0; i < 16; ++i)
        clibSafeCatPrintf(pszBuffer, nSize, i ? ",%d" : "%d", addr.b[i]);
    return pszBuffer;
}

extern "C" DWORD clibSockAddrGetIPv4(const struct sockaddr* pAddr) {
    if (pAddr == nullptr) return 0;
    return reinterpret_cast<const sockaddr_in*>(pAddr)->sin_addr.s_addr;
}

extern "C" char* clibSockAddrIPv4ToStr(const struct sockaddr* pAddr, char* pszBuffer, int nSize) {
    return clibIPv4ToStr(clibSockAddrGetIPv4(pAddr), pszBuffer, nSize);
}

extern "C" char* clibSockAddrToStr(const struct sockaddr* pAddr, char* pszBuffer, int nSize) {
    if (pAddr == nullptr) {
        if (pszBuffer != nullptr && nSize > 0) pszBuffer[0] = '\0';
        return pszBuffer;
    }
    if (SockFamily(pAddr) == kIPv4Family) return clibSockAddrIPv4ToStr(pAddr, pszBuffer, nSize);
    clibIPAddr a;
    std::memcpy(a.b, &reinterpret_cast<const sockaddr_in6*>(pAddr)->sin6_addr, 16);
    return clibIPv6ToStr(a, pszBuffer, nSize);
}

extern "C" WORD clibSockAddrGetPort(const struct sockaddr* pAddr) {
    return pAddr == nullptr ? 0 : clibSockAddrPort(pAddr);
}

extern "C" WORD clibSockAddrPort(const struct sockaddr* pAddr) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(pAddr)->sin_port);
}

extern "C" clibIPAddr clibSockAddrToIPAddr(const struct sockaddr* pAddr) {
    if (pAddr == nullptr) return Zero();
    if (SockFamily(pAddr) == kIPv4Family) return clibIPv4ToIPAddr(clibSockAddrGetIPv4(pAddr));
    clibIPAddr a;
    std::memcpy(a.b, &reinterpret_cast<const sockaddr_in6*>(pAddr)->sin6_addr, 16);
    return a;
}

extern "C" DWORD clibAddrRecGetIPv4(const void* pRec) {
    if (pRec == nullptr) return 0;
    const BYTE* p = static_cast<const BYTE*>(pRec);
    return p[1] == kIPv4Family ? FromBytes(p + 2) : 0;
}

extern "C" clibIPAddr clibAddrRecToIPAddr(const void* pRec) {
    if (pRec == nullptr) return Zero();
    const BYTE* p = static_cast<const BYTE*>(pRec);
    if (p[1] == kIPv4Family) return clibIPv4ToIPAddr(FromBytes(p + 2));
    clibIPAddr a;
    std::memcpy(a.b, p + 2, 16);
    return a;
}

extern "C" void clibIPv4ToSockAddrEx(DWORD dwAddr, WORD nPort, int nFamily, struct sockaddr* pAddr,
                                     int* pnLen) {
    if (pAddr == nullptr) return;
    sockaddr_in* p = reinterpret_cast<sockaddr_in*>(pAddr);
    p->sin_family = static_cast<sa_family_t>(nFamily == 0 ? AF_INET : nFamily);
    p->sin_port = htons(nPort);
    p->sin_addr.s_addr = dwAddr;
    if (pnLen != nullptr) *pnLen = static_cast<int>(sizeof(sockaddr_in));
}

extern "C" void clibIPv4ToSockAddr(DWORD dwAddr, WORD nPort, struct sockaddr* pAddr, int* pnLen) {
    clibIPv4ToSockAddrEx(dwAddr, nPort, AF_INET, pAddr, pnLen);
}

extern "C" void clibIPAddrToSockAddr(clibIPAddr addr, WORD nPort, int nFamily,
                                     struct sockaddr* pAddr, int* pnLen) {
    if (pAddr == nullptr) return;
    bool bV4 = nFamily == AF_INET || (nFamily == 0 && !IsV6(addr));
    if (bV4) {
        DWORD dw = IsV6(addr) ? 0 : FromBytes(V4Part(addr).b);
        clibIPv4ToSockAddrEx(dw, nPort, AF_INET, pAddr, pnLen);
        return;
    }
    sockaddr_in6* p = reinterpret_cast<sockaddr_in6*>(pAddr);
    p->sin6_family = static_cast<sa_family_t>(nFamily == 0 ? AF_INET6 : nFamily);
    p->sin6_port = htons(nPort);
    std::memcpy(&p->sin6_addr, addr.b, 16);
    if (pnLen != nullptr) *pnLen = static_cast<int>(sizeof(sockaddr_in6));
}

extern "C" void clibIPAddrToSockAddrAuto(clibIPAddr addr, WORD nPort, struct sockaddr* pAddr,
                                         int* pnLen) {
    clibIPAddrToSockAddr(addr, nPort, 0, pAddr, pnLen);
}

extern "C" clibIPAddr clibIPv4ToIPAddr(DWORD dwAddr) {
    clibIPAddr a = Zero();
    std::memcpy(a.b + kV4Offset, &dwAddr, 4);
    return a;
}

extern "C" DWORD clibIPAddrGetIPv4(clibIPAddr addr) {
    return IsV6(addr) ? 0 : FromBytes(V4Part(addr).b);
}

extern "C" BOOL clibIsIPv4Addr(clibIPAddr addr) {
    return !IsV6(addr);
}

extern "C" BOOL clibIsIPv4Mapped(clibIPAddr addr) {
    return IsZero(addr.b, 10) && addr.b[10] == 0xFF && addr.b[11] == 0xFF;
}

extern "C" void clibCopyIPv4(const DWORD* pSource, DWORD* pTarget) {
    if (pTarget != nullptr && pSource != nullptr) *pTarget = *pSource;
}

extern "C" void clibCopyIPAddr(const clibIPAddr* pSource, clibIPAddr* pTarget) {
    if (pTarget != nullptr && pSource != nullptr) *pTarget = *pSource;
}

extern "C" DWORD clibIPv4Value(DWORD dwAddr) {
    return dwAddr;
}

extern "C" clibIPAddr clibIPAddrValue(clibIPAddr addr) {
    return addr;
}

extern "C" DWORD clibIPv4ToHostOrder(DWORD dwAddr) {
    return ntohl(dwAddr);
}

extern "C" int clibCompareIPv4(DWORD dwA, DWORD dwB) {
    return Compare(Bytes(dwA).b, Bytes(dwB).b, 4);
}

extern "C" int clibCompareIPAddr(clibIPAddr a, clibIPAddr b) {
    return Compare(a.b, b.b, 16);
}

extern "C" BOOL clibIsLoopbackIPv4(DWORD dwAddr) {
    return Bytes(dwAddr).b[0] == 127;
}

extern "C" BOOL clibIsBroadcastIPv4(DWORD dwAddr) {
    return Bytes(dwAddr).b[3] == 255;
}

extern "C" BOOL clibIsPrivateIPv4(DWORD dwAddr) {
    return IsPrivateV4(Bytes(dwAddr).b);
}

extern "C" BOOL clibIsPublicIPv4(DWORD dwAddr) {
    return IsPublicV4(Bytes(dwAddr).b);
}

extern "C" BOOL clibIsIPv6Loopback(clibIPAddr addr) {
    return IsV6Loopback(addr);
}

extern "C" BOOL clibIsLoopbackAddr(clibIPAddr addr) {
    if (IsV6Loopback(addr)) return TRUE;
    return !IsV6(addr) && addr.b[kV4Offset] == 127;
}

extern "C" BOOL clibIsBroadcastAddr(clibIPAddr addr) {
    return !IsV6(addr) && !IsV6Loopback(addr) && addr.b[15] == 255;
}

extern "C" BOOL clibIsPrivateAddr(clibIPAddr addr) {
    if (IsV6(addr)) {
        return (addr.b[0] == 0xFE && addr.b[1] >= 0x80) || addr.b[0] == 0xFC || addr.b[0] == 0xFD;
    }
    return IsPrivateV4(V4Part(addr).b);
}

extern "C" BOOL clibIsPublicAddr(clibIPAddr addr) {
    if (IsV6(addr)) {
        if (addr.b[0] == 0xFE && addr.b[1] >= 0x80) return FALSE;
        return addr.b[0] != 0xFC && addr.b[0] != 0xFD;
    }
    return IsPublicV4(V4Part(addr).b);
}

extern "C" BOOL clibStrToIPv4Mask(const char* psz, DWORD* pdwAddr, DWORD* pdwMask) {
    BYTE addr[4] = {}, mask[4] = {};
    bool bOk = psz != nullptr;
    if (bOk) {
        char szWork[kAddrWorkSize];
        AddrCopyWork(szWork, psz);
        const char* pSlash = std::strchr(psz, '/');
        char* pPart = szWork;
        for (int k = 0; k < 4 && pPart != nullptr && bOk; ++k) {
            char* pDot = std::strchr(pPart, '.');
            if (pDot != nullptr) *pDot = '\0';
            char* pCut = std::strchr(pPart, '/');
            if (pCut != nullptr) *pCut = '\0';
            if (pPart[0] != '\0' && pPart[0] != '*') {
                long v = std::atol(pPart);
                bOk = v >= 0 && v <= 255;
                addr[k] = static_cast<BYTE>(v);
                mask[k] = 0xFF;
            }
            pPart = pCut == nullptr && pDot != nullptr ? pDot + 1 : nullptr;
        }
        if (bOk && pSlash != nullptr) {
            int nPrefix = std::atoi(pSlash + 1);
            for (int k = 0; k < 4; ++k) {
                mask[k] = PrefixByte(nPrefix, k);
                if (mask[k] != 0 && mask[k] != 0xFF) addr[k] &= mask[k];
            }
        }
    }
    if (!bOk) {
        std::memset(addr, 0, 4);
        std::memset(mask, 0, 4);
    }
    if (pdwAddr != nullptr) *pdwAddr = FromBytes(addr);
    if (pdwMask != nullptr) *pdwMask = FromBytes(mask);
    return bOk;
}

extern "C" BOOL clibStrToIPAddrMask(const char* psz, clibIPAddr* pAddr, clibIPAddr* pMask) {
    clibIPAddr addr = Zero(), mask = Zero();
    bool bOk = psz != nullptr;
    if (bOk && std::strchr(psz, '.') != nullptr) {
        DWORD dwAddr = 0, dwMask = 0;
        bOk = clibStrToIPv4Mask(psz, &dwAddr, &dwMask);
        addr = clibIPv4ToIPAddr(dwAddr);
        std::memset(mask.b, 0xFF, kV4Offset);
        std::memcpy(mask.b + kV4Offset, &dwMask, 4);
    } else if (bOk) {
        char szWork[kAddrWorkSize];
        AddrCopyWork(szWork, psz);
        char* pSlash = std::strchr(szWork, '/');
        if (pSlash != nullptr) *pSlash = '\0';
        bOk = ParseIPAddr(szWork, &addr);
        int nPrefix = pSlash == nullptr ? 0 : std::atoi(pSlash + 1);
        if (bOk && nPrefix > 0) {
            for (int k = 0; k < 16; ++k) {
                mask.b[k] = PrefixByte(nPrefix, k);
                if (mask.b[k] != 0 && mask.b[k] != 0xFF) addr.b[k] &= mask.b[k];
            }
        }
    }
    if (!bOk) addr = mask = Zero();
    if (pAddr != nullptr) *pAddr = addr;
    if (pMask != nullptr) *pMask = mask;
    return bOk;
}

extern "C" DWORD clibIPv4And(DWORD dwAddr, DWORD dwMask) {
    return dwAddr & dwMask;
}

extern "C" clibIPAddr clibIPAddrAnd(clibIPAddr addr, clibIPAddr mask) {
    for (int i = 0; i < 16; ++i)
        addr.b[i] &= mask.b[i];
    return addr;
}

extern "C" clibIPv4Range clibIPv4MaskToRange(DWORD dwAddr, DWORD dwMask) {
    return clibIPv4Range{dwAddr & dwMask, dwAddr | ~dwMask};
}

extern "C" clibIPRange clibIPAddrMaskToRange(clibIPAddr addr, clibIPAddr mask) {
    clibIPRange r;
    for (int i = 0; i < 16; ++i) {
        r.start.b[i] = addr.b[i] & mask.b[i];
        r.end.b[i] = static_cast<BYTE>(addr.b[i] | ~mask.b[i]);
    }
    return r;
}

extern "C" clibIPv4Range clibStrToIPv4Range(const char* psz) {
    clibIPv4Range r = {0, 0};
    if (psz == nullptr) return r;
    char szWork[kAddrWorkSize];
    AddrCopyWork(szWork, psz);
    char* parts[3];
    int n = clibSplitStr(szWork, '-', FALSE, parts, 3);
    if (n == 2) {
        DWORD a = 0, b = 0;
        if (!ParseIPv4(parts[0], &a) || !ParseIPv4(parts[1], &b)) return r;
        bool bSwap = clibCompareIPv4(a, b) > 0;
        return clibIPv4Range{bSwap ? b : a, bSwap ? a : b};
    }
    if (n != 1 || std::strchr(parts[0], '.') == nullptr) return r;
    if (std::strchr(parts[0], '/') == nullptr) {
        DWORD a = 0;
        if (ParseIPv4(parts[0], &a)) r = clibIPv4Range{a, a};
        return r;
    }
    DWORD dwAddr = 0, dwMask = 0;
    if (!clibStrToIPv4Mask(parts[0], &dwAddr, &dwMask)) return r;
    return clibIPv4MaskToRange(dwAddr, dwMask);
}

extern "C" void clibStrToIPRange(const char* psz, clibIPRange* pRange) {
    if (pRange == nullptr) return;
    *pRange = clibIPRange{};
    if (psz == nullptr) return;
    char szWork[kAddrWorkSize];
    AddrCopyWork(szWork, psz);
    char* parts[3];
    int n = clibSplitStr(szWork, '-', FALSE, parts, 3);
    if (n == 2) {
        clibIPAddr a, b;
        if (!ParseIPAddr(parts[0], &a) || !ParseIPAddr(parts[1], &b)) return;
        bool bSwap = clibCompareIPAddr(a, b) > 0;
        pRange->start = bSwap ? b : a;
        pRange->end = bSwap ? a : b;
        return;
    }
    if (n != 1) return;
    if (std::strchr(parts[0], '/') != nullptr) {
        clibIPAddr addr, mask;
        if (clibStrToIPAddrMask(parts[0], &addr, &mask)) {
            *pRange = clibIPAddrMaskToRange(addr, mask);
        }
        return;
    }
    clibIPAddr a;
    if (ParseIPAddr(parts[0], &a)) pRange->start = pRange->end = a;
}

extern "C" BOOL clibIPv4InRange(DWORD dwAddr, clibIPv4Range range) {
    return clibCompareIPv4(range.dwStart, dwAddr) <= 0 && clibCompareIPv4(dwAddr, range.dwEnd) <= 0;
}

extern "C" BOOL clibIPAddrInRange(clibIPAddr addr, const clibIPRange* pRange) {
    if (pRange == nullptr) return FALSE;
    return clibCompareIPAddr(pRange->start, addr) <= 0 && clibCompareIPAddr(addr, pRange->end) <= 0;
}

extern "C" char* clibIPv4MaskToStr(DWORD dwAddr, DWORD dwMask, char* pszBuffer, int nSize) {
    clibIPv4ToStr(dwAddr, pszBuffer, nSize);
    clibSafeCatPrintf(pszBuffer, nSize, "/%d", PrefixLength(Bytes(dwMask).b, 4));
    return pszBuffer;
}

extern "C" char* clibIPv6MaskToStr(clibIPAddr addr, clibIPAddr mask, char* pszBuffer, int nSize) {
    clibIPv6ToStr(addr, pszBuffer, nSize);
    clibSafeCatPrintf(pszBuffer, nSize, "/%d", PrefixLength(mask.b, 16));
    return pszBuffer;
}

extern "C" char* clibIPAddrMaskToStr(clibIPAddr addr, clibIPAddr mask, char* pszBuffer, int nSize) {
    if (IsV6(addr)) return clibIPv6MaskToStr(addr, mask, pszBuffer, nSize);
    return clibIPv4MaskToStr(FromBytes(V4Part(addr).b), FromBytes(mask.b + kV4Offset), pszBuffer,
                             nSize);
}

extern "C" DWORD clibIPv4AddBytes(DWORD dwAddr, DWORD dwAdd, int* pnOverflow) {
    V4 a = Bytes(dwAddr), b = Bytes(dwAdd), r;
    AddBytes(r.b, a.b, b.b, 4, pnOverflow);
    return FromBytes(r.b);
}

extern "C" clibIPAddr clibIPAddrAddBytes(clibIPAddr addr, clibIPAddr add, int* pnOverflow) {
    clibIPAddr r;
    AddBytes(r.b, addr.b, add.b, 16, pnOverflow);
    return r;
}

extern "C" DWORD clibIPv4SubBytes(DWORD dwAddr, DWORD dwSub, int* pnOverflow) {
    V4 a = Bytes(dwAddr), b = Bytes(dwSub), r;
    SubBytes(r.b, a.b, b.b, 4, pnOverflow);
    return FromBytes(r.b);
}

extern "C" clibIPAddr clibIPAddrSubBytes(clibIPAddr addr, clibIPAddr sub, int* pnOverflow) {
    clibIPAddr r;
    SubBytes(r.b, addr.b, sub.b, 16, pnOverflow);
    return r;
}

extern "C" DWORD clibIPv4AddInt(DWORD dwAddr, int nCount) {
    V4 a = Bytes(dwAddr);
    AddInt(a.b, 4, nCount);
    return FromBytes(a.b);
}

extern "C" clibIPAddr clibIPAddrAddInt(clibIPAddr addr, int nCount) {
    AddInt(addr.b, 16, nCount);
    return addr;
}

extern "C" int clibIPv4Diff(DWORD dwA, DWORD dwB) {
    return Diff(Bytes(dwA).b, Bytes(dwB).b, 4);
}

extern "C" int clibIPAddrDiff(clibIPAddr a, clibIPAddr b) {
    return Diff(a.b, b.b, 16);
}

extern "C" clibMacAddr clibStrToMac(const char* psz) {
    clibMacAddr mac = {};
    if (psz == nullptr) return mac;
    size_t nLen = std::strlen(psz);
    int nStep = nLen == 12 ? 2 : (nLen == 17 ? 3 : 0);
    if (nStep == 0) return mac;
    for (int i = 0; i < 6; ++i)
        mac.b[i] = clib::HexPairValue(psz + i * nStep);
    return mac;
}

extern "C" char* clibMacToStr(clibMacAddr mac, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    // Appended behind what the buffer holds, so callers can put a label first.
    for (int i = 0; i < 6; ++i)
        clibSafeCatPrintf(pszBuffer, nSize, "%02X", mac.b[i]);
    return pszBuffer;
}

extern "C" clibMacAddr clibMakeMacFromIPv4(DWORD dwAddr, BYTE bKind) {
    V4 v = Bytes(dwAddr);
    return clibMacAddr{{0xFF, bKind, v.b[0], v.b[1], v.b[2], v.b[3]}};
}

extern "C" clibMacAddr clibMakeRandomMac() {
    clibMacAddr mac = {{0xFF, 0xE0, 0, 0, 0, 0}};
    bool bOk = platform::FillRandom(mac.b + 2, 4);
    CLIB_VERIFY(bOk);
    return mac;
}
