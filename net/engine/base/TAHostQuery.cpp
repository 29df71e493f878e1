#include "net/engine/base/TAHostQuery.h"
#include "net/engine/base/TABytes.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clib/DateTime.h"
#include "base/clib/PathFunc.h"
#include "base/sys/Profile.h"
#include "net/transport/DirectIo.h"
#include "net/transport/HostAddress.h"
#include "net/transport/SockApi.h"
#include "platform/NoSigPipe.h"

namespace {

using tabytes::Get16;
using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

constexpr BYTE kQueryKind = 0x0C;
constexpr WORD kQueryLength = 6;
constexpr DWORD kQueryValue = 1;
constexpr int kPackedOffset = 12;
constexpr int kKindOffset = 14;
constexpr int kCfgTextSize = 260;

bool Fail(clibIPAddr* pAddr, WORD* pnPort) {
    std::memset(pAddr->b, 0, sizeof(pAddr->b));
    *pnPort = 0;
    return false;
}

}  // namespace

void TABuildHostQueryRequest(BYTE* pRequest) {
    std::memset(pRequest, 0, kHostQueryRequestSize);
    pRequest[0] = kQueryKind;
    Put16(pRequest + 6, kQueryLength);
    Put16(pRequest + 8, kQueryLength);
    Put16(pRequest + 10, kHostQueryCommand);
    Put32(pRequest + 12, kQueryValue);
}

bool TAHostQueryBodyLength(const BYTE* pHeader, DWORD* pnBody) {
    *pnBody = Get16(pHeader + kPackedOffset);
    return *pnBody <= kHostQueryMaxBody;
}

bool TAParseHostQueryAnswer(const BYTE* pAnswer, DWORD nLength, clibIPAddr* pAddr, WORD* pnPort) {
    Fail(pAddr, pnPort);
    DWORD nBody = 0;
    if (pAnswer == nullptr || nLength < kHostQueryHeaderSize ||
        !TAHostQueryBodyLength(pAnswer, &nBody) || nLength - kHostQueryHeaderSize < nBody) {
        return false;
    }
    // The body is text up to its first zero byte, whatever its length says.
    const char* pText = reinterpret_cast<const char*>(pAnswer + kHostQueryHeaderSize);
    const void* pZero = std::memchr(pText, 0, nBody);
    std::string text(pText, pZero != nullptr ? static_cast<const char*>(pZero) - pText : nBody);
    const WORD wKind = Get16(pAnswer + kKindOffset);
    if (wKind == kHostQueryTextWithPort) {
        size_t nComma = text.find(',');
        std::string address = text.substr(0, nComma);
        *pAddr = clibStrToIPAddr(address.c_str());
        if (nComma != std::string::npos) {
            std::string port = text.substr(nComma + 1);
            port = port.substr(0, port.find(','));
            *pnPort = static_cast<WORD>(std::strtoul(port.c_str(), nullptr, 10));
        }
        return true;
    }
    if (wKind == kHostQueryAddressOnly) {
        *pAddr = clibStrToIPAddr(text.c_str());
        return true;
    }
    return false;
}

bool TAReadConnectCfgHost(const char* pszFile, unsigned nRandom, TClibStr* pHost, WORD* pnPort) {
    const int nHosts = GetPrivateProfileInt(kConnectCfgSection, "HostNum", 0, pszFile);
    if (nHosts <= 0) return false;
    int nPrimary = GetPrivateProfileInt(kConnectCfgSection, "PrimaryHost", 0, pszFile);
    int nIndex = nPrimary >= 0 && nPrimary < nHosts ? nPrimary : static_cast<int>(nRandom % nHosts);
    char szKey[32];
    char szAddress[kCfgTextSize] = "";
    std::snprintf(szKey, sizeof(szKey), "IPAddress%02d", nIndex + 1);
    GetPrivateProfileString(kConnectCfgSection, szKey, "", szAddress, sizeof(szAddress), pszFile);
    if (szAddress[0] == '\0') return false;
    std::snprintf(szKey, sizeof(szKey), "Port%02d", nIndex + 1);
    *pnPort = static_cast<WORD>(
        GetPrivateProfileInt(kConnectCfgSection, szKey, kHostQueryDefaultPort, pszFile));
    *pHost = szAddress;
    return true;
}

TClibStr TAConnectCfgPath() {
    char szFolder[kCfgTextSize] = "";
    clibGetModuleDir(nullptr, szFolder, sizeof(szFolder));
    TClibStr path = szFolder;
    path += kConnectCfgName;
    return path;
}

bool TAQueryHostAddress(CDirectIo* pIo, const char* pszHost, WORD nPort, clibIPAddr* pAddr,
                        WORD* pnPort) {
    Fail(pAddr, pnPort);
    if (pIo == nullptr) return false;
    const int64_t nDeadline = clibGetTimeMs() + kHostQueryDeadlineMs;
    pIo->m_nDeadline = nDeadline;
    TClibStr host = pszHost != nullptr ? pszHost : "";
    BOOL bIPv6 = FALSE;
    if (!clibIsPublicAddr(ResolveHostAddress(host.Str(), TRUE, &bIPv6))) {
        TClibStr cfgHost;
        WORD nCfgPort = 0;
        if (TAReadConnectCfgHost(TAConnectCfgPath().Str(), static_cast<unsigned>(std::rand()),
                                 &cfgHost, &nCfgPort)) {
            host = cfgHost;
            nPort = nCfgPort;
        }
    }
    clibIPAddr hop;
    WORD nHopPort = 0;
    int nProxy = -1;
    pIo->ResolveFirstHop(host.Str(), nPort, &hop, &nHopPort, &bIPv6, &nProxy);
    DWORD nError = 0;
    SOCKET s = SockCreate(bIPv6 ? AF_INET6 : AF_INET, TRUE, 0, &nError);
    if (s == INVALID_SOCKET) return false;
    int nOne = 1;
    SockSetOpt(s, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nError);
    bool bOk = false;
    char szError[kDirectIoErrorTextSize] = "";
    if (pIo->ConnectViaProxies(&s, host.Str(), nPort, &nError, szError, sizeof(szError))) {
        BYTE abRequest[kHostQueryRequestSize];
        TABuildHostQueryRequest(abRequest);
        // Header and body in one zeroed buffer, so that the text always ends.
        std::string answer(kHostQueryHeaderSize + kHostQueryBodyCapacity, '\0');
        BYTE* pAnswer = reinterpret_cast<BYTE*>(answer.data());
        DWORD nBody = 0;
        const int nHeader = static_cast<int>(kHostQueryHeaderSize);
        if (SockSendAll(s, abRequest, sizeof(abRequest), nDeadline, &nError) ==
                static_cast<int>(sizeof(abRequest)) &&
            SockRecvUntil(s, pAnswer, nHeader, 0, nHeader, kHostQueryWaitSec, nDeadline, &nError) ==
                nHeader &&
            TAHostQueryBodyLength(pAnswer, &nBody)) {
            const int nTotal = nHeader + static_cast<int>(nBody);
            if (nBody == 0 || SockRecvUntil(s, pAnswer, nTotal, nHeader, nTotal, kHostQueryWaitSec,
                                            nDeadline, &nError) == nTotal) {
                bOk = TAParseHostQueryAnswer(pAnswer, static_cast<DWORD>(nTotal), pAddr, pnPort);
            }
        }
    }
    SockClose(s);
    return bOk;
}
