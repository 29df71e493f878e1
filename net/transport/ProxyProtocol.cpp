#include "net/transport/ProxyProtocol.h"

#include <strings.h>

#include <cstring>

#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"

namespace {

const char kProtocolBlankLine[] = "\r\n\r\n";
constexpr DWORD kProtocolBlankLineSize = 4;
const char kEstablished[] = "200 connection established";
constexpr DWORD kSocks5HeadSize = 10;
constexpr DWORD kSocks5IPv6Size = 22;
constexpr DWORD kSocks5NameFixed = 7;  // 5 bytes before the name, 2 of port after it
constexpr DWORD kNoHttpExtra = 5;

// The offset just behind the first blank line at or after nFrom; 0 when
// there is none.
DWORD EndOfBlankLine(const BYTE* p, DWORD nHeld, DWORD nFrom) {
    if (nHeld < nFrom) return 0;
    const char* pFound =
        clibMemFind(p + nFrom, static_cast<int>(nHeld - nFrom), kProtocolBlankLine);
    if (pFound == nullptr) return 0;
    return static_cast<DWORD>(pFound - reinterpret_cast<const char*>(p)) + kProtocolBlankLineSize;
}

bool HoldsEstablished(const BYTE* p, DWORD nLength) {
    return clibMemFindNoCase(p, static_cast<int>(nLength), kEstablished) != nullptr;
}

void PutPort(BYTE* p, WORD nPort) {
    p[0] = static_cast<BYTE>(nPort >> 8);
    p[1] = static_cast<BYTE>(nPort);
}

bool ProtocolIsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

int Socks4Request(BYTE* pBuffer, int nSize, BYTE nCommand, WORD nPort, const clibIPAddr& addr,
                  const char* pszUserId) {
    if (pszUserId == nullptr) pszUserId = "";
    int nUser = static_cast<int>(std::strlen(pszUserId));
    int nLength = nUser + 9;
    if (pBuffer == nullptr || nLength >= nSize) return 0;
    pBuffer[0] = 0x04;
    pBuffer[1] = nCommand;
    PutPort(pBuffer + 2, nPort);
    DWORD dwAddr = clibIPAddrGetIPv4(addr);  // network order
    std::memcpy(pBuffer + 4, &dwAddr, 4);
    std::memcpy(pBuffer + 8, pszUserId, nUser);
    pBuffer[8 + nUser] = 0x00;
    return nLength;
}

int Socks4aRequest(BYTE* pBuffer, int nSize, BYTE nCommand, WORD nPort, const char* pszHost,
                   const char* pszUserId) {
    if (pszUserId == nullptr) pszUserId = "";
    if (pszHost == nullptr) pszHost = "";
    int nUser = static_cast<int>(std::strlen(pszUserId));
    int nHost = static_cast<int>(std::strlen(pszHost));
    int nLength = nUser + nHost + 10;
    if (pBuffer == nullptr || nLength >= nSize) return 0;
    pBuffer[0] = 0x04;
    pBuffer[1] = nCommand;
    PutPort(pBuffer + 2, nPort);
    pBuffer[4] = pBuffer[5] = pBuffer[6] = 0;
    pBuffer[7] = 1;  // 0.0.0.x, x non-zero: the host name follows
    std::memcpy(pBuffer + 8, pszUserId, nUser);
    pBuffer[8 + nUser] = 0x00;
    std::memcpy(pBuffer + 9 + nUser, pszHost, nHost);
    pBuffer[9 + nUser + nHost] = 0x00;
    return nLength;
}

int Socks5Greeting(BYTE* pBuffer, int nSize, int nMethods, const BYTE* pMethods) {
    if (pBuffer == nullptr || nMethods < 0 || nMethods > 255 || nMethods + 2 >= nSize) return 0;
    pBuffer[0] = 0x05;
    pBuffer[1] = static_cast<BYTE>(nMethods);
    if (nMethods > 0) std::memcpy(pBuffer + 2, pMethods, nMethods);
    return nMethods + 2;
}

int Socks5UserPassRequest(BYTE* pBuffer, int nSize, const char* pszUser, const char* pszPassword) {
    if (pszUser == nullptr) pszUser = "";
    if (pszPassword == nullptr) pszPassword = "";
    // A longer name or password cannot be said: cut, it would be another.
    int nUser = static_cast<int>(std::strlen(pszUser));
    int nPassword = static_cast<int>(std::strlen(pszPassword));
    if (nUser > kSocks5MaxName || nPassword > kSocks5MaxName) return 0;
    int nLength = nUser + nPassword + 3;
    if (pBuffer == nullptr || nLength >= nSize) return 0;
    pBuffer[0] = 0x01;
    pBuffer[1] = static_cast<BYTE>(nUser);
    std::memcpy(pBuffer + 2, pszUser, nUser);
    pBuffer[2 + nUser] = static_cast<BYTE>(nPassword);
    std::memcpy(pBuffer + 3 + nUser, pszPassword, nPassword);
    return nLength;
}

int Socks5ConnectRequest(BYTE* pBuffer, int nSize, BYTE nCommand, BYTE nAddrType,
                         const clibIPAddr& addr, const char* pszName, WORD nPort) {
    if (pBuffer == nullptr) return 0;
    int nLength;
    if (nAddrType == kSocks5AddrIPv4) {
        nLength = 10;
    } else if (nAddrType == kSocks5AddrIPv6) {
        nLength = 22;
    } else {
        if (pszName == nullptr) pszName = "";
        int nName = static_cast<int>(std::strlen(pszName));
        if (nName > kSocks5MaxName) return 0;  // cut, it would name another host
        nLength = nName + 7;
        if (nLength >= nSize) return 0;
        pBuffer[4] = static_cast<BYTE>(nName);
        std::memcpy(pBuffer + 5, pszName, nName);
    }
    if (nLength >= nSize) return 0;
    pBuffer[0] = 0x05;
    pBuffer[1] = nCommand;
    pBuffer[2] = 0x00;
    pBuffer[3] = nAddrType;
    if (nAddrType == kSocks5AddrIPv4) {
        DWORD dwAddr = clibIPAddrGetIPv4(addr);
        std::memcpy(pBuffer + 4, &dwAddr, 4);
    }
    if (nAddrType == kSocks5AddrIPv6) std::memcpy(pBuffer + 4, addr.b, 16);
    PutPort(pBuffer + nLength - 2, nPort);
    return nLength;
}

int ProxyRequestLine(char* pszBuffer, int nSize, const char* pszVerb, const char* pszHost,
                     WORD nPort) {
    const char* pszFormat = std::strchr(pszHost, ':') != nullptr ? "%s [%s]:%d %s" : "%s %s:%d %s";
    int nLength = clibSafeSprintf(pszBuffer, nSize, pszFormat, pszVerb, pszHost,
                                  static_cast<int>(nPort), "HTTP/1.1\r\n");
    return nLength < nSize - 1 ? nLength : 0;
}

BOOL ProxyHostTextIsSafe(const char* pszHost) {
    if (pszHost == nullptr || pszHost[0] == '\0') return FALSE;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszHost); *p != 0; ++p) {
        if (*p <= ' ' || *p == 0x7F) return FALSE;
    }
    return TRUE;
}

int ProxyCheckConnectAnswer(const BYTE* p, DWORD nHeld, DWORD* pnLength) {
    DWORD nEnd = EndOfBlankLine(p, nHeld, 0);
    if (nEnd == 0) {
        *pnLength = nHeld + 1;
        return PROXYANS_MORE;
    }
    *pnLength = nEnd;
    return ProxyStatusOf(p, nEnd) == 200 ? PROXYANS_OK : PROXYANS_REFUSED;
}

int ProxyStatusOf(const BYTE* p, DWORD nLength) {
    // "HTTP/" version, one blank, three digits, then a blank or the line's end.
    const char* pText = reinterpret_cast<const char*>(p);
    if (nLength < 5 || clibMemFindNoCase(p, 5, "HTTP/") != pText) return -1;
    DWORD i = 5;
    while (i < nLength && pText[i] != ' ' && pText[i] != '\r' && pText[i] != '\n')
        ++i;
    if (i + 4 > nLength || pText[i] != ' ') return -1;
    int nStatus = 0;
    for (DWORD n = i + 1; n < i + 4; ++n) {
        if (pText[n] < '0' || pText[n] > '9') return -1;
        nStatus = nStatus * 10 + (pText[n] - '0');
    }
    const DWORD nAfter = i + 4;
    if (nAfter < nLength && pText[nAfter] != ' ' && pText[nAfter] != '\r') return -1;
    return nStatus;
}

int ProxyCheckTunnelAnswer(const BYTE* p, DWORD nHeld, DWORD* pnLength, DWORD* pnBlock,
                           DWORD* pnBlockLength) {
    *pnBlock = *pnBlockLength = 0;
    DWORD nEnd = EndOfBlankLine(p, nHeld, 0);
    if (nEnd == 0) {
        *pnLength = nHeld + 1;
        return PROXYANS_MORE;
    }
    DWORD nSecond = EndOfBlankLine(p, nHeld, nEnd);
    if (nSecond != 0) {
        *pnBlock = nEnd;
        *pnBlockLength = nSecond - nEnd;
        nEnd = nSecond;
    }
    bool bHttp = nEnd >= 5 && clibMemFindNoCase(p, 5, "HTTP/") == reinterpret_cast<const char*>(p);
    // An HTTP answer grants by its status line; the other form has none.
    if (bHttp ? ProxyStatusOf(p, nEnd) != 200 : !HoldsEstablished(p, nEnd)) {
        *pnLength = nEnd;
        return PROXYANS_REFUSED;
    }
    DWORD nLength = bHttp ? nEnd : nEnd + kNoHttpExtra;
    *pnLength = nLength;
    return nHeld >= nLength ? PROXYANS_OK : PROXYANS_MORE;
}

int ProxyCheckSocks4Reply(const BYTE* p, DWORD nHeld, DWORD* pnLength) {
    *pnLength = kSocks4ReplySize;
    if (nHeld < kSocks4ReplySize) return PROXYANS_MORE;
    return p[1] == kSocks4Granted ? PROXYANS_OK : PROXYANS_REFUSED;
}

int ProxyCheckSocks5Choice(const BYTE* p, DWORD nHeld, DWORD* pnLength) {
    *pnLength = 2;
    if (nHeld < 2) return PROXYANS_MORE;
    return p[0] == 0x05 ? PROXYANS_OK : PROXYANS_REFUSED;
}

int ProxyCheckSocks5AuthStatus(const BYTE* p, DWORD nHeld, DWORD* pnLength) {
    *pnLength = 2;
    if (nHeld < 2) return PROXYANS_MORE;
    return p[0] == 0x01 && p[1] == 0 ? PROXYANS_OK : PROXYANS_REFUSED;
}

int ProxyCheckSocks5Reply(const BYTE* p, DWORD nHeld, DWORD* pnLength) {
    *pnLength = kSocks5HeadSize;
    if (nHeld < 4) return PROXYANS_MORE;
    // Version, reserved byte and address type first: an answer of another
    // form has no length to trust.
    if (p[0] != 0x05 || p[2] != 0 ||
        (p[3] != kSocks5AddrIPv4 && p[3] != kSocks5AddrName && p[3] != kSocks5AddrIPv6)) {
        return PROXYANS_REFUSED;
    }
    if (nHeld < kSocks5HeadSize) return PROXYANS_MORE;
    if (p[3] == kSocks5AddrIPv6) {
        *pnLength = kSocks5IPv6Size;
        if (nHeld < kSocks5IPv6Size) return PROXYANS_MORE;
        return p[1] != 0 ? PROXYANS_REFUSED : PROXYANS_UNSUPPORTED;
    }
    if (p[3] == kSocks5AddrName) {
        // The bound address is a name: a length byte, the name, the port.
        *pnLength = kSocks5NameFixed + p[4];
        if (nHeld < *pnLength) return PROXYANS_MORE;
    }
    return p[1] == 0 ? PROXYANS_OK : PROXYANS_REFUSED;
}

BOOL ProxyReadAddressBlock(const BYTE* p, DWORD nLength, char* pszIp, int nIpSize, WORD* pnPort) {
    if (nIpSize > 0) pszIp[0] = '\0';
    *pnPort = 0;
    const char* pText = reinterpret_cast<const char*>(p);
    DWORD nPos = 0;
    while (nPos < nLength) {
        DWORD nLineEnd = nPos;
        while (nLineEnd < nLength && pText[nLineEnd] != '\r' && pText[nLineEnd] != '\n')
            ++nLineEnd;
        const char* pColon =
            static_cast<const char*>(std::memchr(pText + nPos, ':', nLineEnd - nPos));
        if (pColon != nullptr) {
            DWORD nKeyStart = nPos, nKeyEnd = static_cast<DWORD>(pColon - pText);
            DWORD nValueStart = nKeyEnd + 1, nValueEnd = nLineEnd;
            while (nKeyStart < nKeyEnd && ProtocolIsBlank(pText[nKeyStart]))
                ++nKeyStart;
            while (nKeyEnd > nKeyStart && ProtocolIsBlank(pText[nKeyEnd - 1]))
                --nKeyEnd;
            while (nValueStart < nValueEnd && ProtocolIsBlank(pText[nValueStart]))
                ++nValueStart;
            while (nValueEnd > nValueStart && ProtocolIsBlank(pText[nValueEnd - 1]))
                --nValueEnd;
            DWORD nKey = nKeyEnd - nKeyStart, nValue = nValueEnd - nValueStart;
            if (nKey == 2 && strncasecmp(pText + nKeyStart, "IP", 2) == 0) {
                clibSafeSprintf(pszIp, nIpSize, "%.*s", static_cast<int>(nValue),
                                pText + nValueStart);
            } else if (nKey == 4 && strncasecmp(pText + nKeyStart, "Port", 4) == 0) {
                int nPort = 0;
                for (DWORD i = nValueStart; i < nValueEnd && pText[i] >= '0' && pText[i] <= '9';
                     ++i) {
                    nPort = nPort * 10 + (pText[i] - '0');
                    if (nPort > 65535) break;
                }
                *pnPort = nPort <= 65535 ? static_cast<WORD>(nPort) : 0;
            }
        }
        nPos = nLineEnd + 1;
    }
    return nIpSize > 0 && pszIp[0] != '\0';
}
