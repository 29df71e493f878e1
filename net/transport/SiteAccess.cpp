#include "net/transport/SiteAccess.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/TextFunc.h"
#include "net/transport/NetAdapters.h"
#include "net/transport/SockApi.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr int kConnectTextSize = 260;
constexpr int kAnswerSlack = 2048;
const char kBrowserHeaders[] =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/68.0.3440.106 Safari/537.36\r\n"
    "Accept: */*\r\n"
    "Accept-Language: zh-CN,zh;q=0.9\r\n"
    "Cache-Control: no-cache\r\n";

}  // namespace

CSiteAccess::CSiteAccess(DWORD_PTR nOwner)
    : CDirectIo(nOwner),
      m_bKeepAlive(0),
      m_localAddr{},
      m_nLocalPort(0),
      m_abLocalMac{},
      m_siteAddr{},
      m_nSitePort(0),
      m_site{},
      m_hSocket(INVALID_SOCKET) {}

void CSiteAccess::SetSite(const char* pszHost, WORD nPort, int nKind) {
    std::memset(&m_site, 0, sizeof(m_site));
    std::strncpy(m_site.szHost, pszHost != nullptr ? pszHost : "", sizeof(m_site.szHost) - 1);
    m_site.nPort = nPort;
    m_site.nKind = nKind;
}

BOOL CSiteAccess::CreateSocket(TClibStr& strError) {
    if (m_hSocket != INVALID_SOCKET) return TRUE;
    clibIPAddr addr;
    WORD nPort;
    BOOL bIPv6 = FALSE;
    int nProxy;
    ResolveFirstHop(m_site.szHost, m_site.nPort, &addr, &nPort, &bIPv6, &nProxy);
    DWORD nError = 0;
    SOCKET s = SockCreate(bIPv6 ? AF_INET6 : AF_INET, TRUE, 0, &nError);
    if (s == INVALID_SOCKET) {
        strError.Format("Socket Create Error:%d", static_cast<int>(nError));
        return FALSE;
    }
    int nOne = 1;
    SockSetOpt(s, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nError);
    m_hSocket = s;
    return TRUE;
}

void CSiteAccess::CloseSocket() {
    if (m_hSocket == INVALID_SOCKET) return;
    SockClose(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

BOOL CSiteAccess::Connect(TClibStr& strError) {
    if (m_hSocket != INVALID_SOCKET) return TRUE;
    if (!CreateSocket(strError)) return FALSE;
    DWORD nError = 0;
    char szText[kConnectTextSize] = {};
    if (!ConnectViaProxies(&m_hSocket, m_site.szHost, m_site.nPort, &nError, szText,
                           sizeof(szText))) {
        strError = szText;
        CloseSocket();
        return FALSE;
    }
    BYTE abLocal[kSockAddrSize] = {}, abPeer[kSockAddrSize] = {};
    SockGetAddrs(m_hSocket, reinterpret_cast<struct sockaddr*>(abLocal),
                 reinterpret_cast<struct sockaddr*>(abPeer));
    m_localAddr = clibSockAddrToIPAddr(reinterpret_cast<struct sockaddr*>(abLocal));
    m_nLocalPort = clibSockAddrGetPort(reinterpret_cast<struct sockaddr*>(abLocal));
    GetMacForAddressOrAny(&m_localAddr, m_abLocalMac);
    m_siteAddr = clibStrToIPAddr(m_site.szHost);
    m_nSitePort = m_site.nPort;
    if (m_site.nKind == kSiteKindSsl) {
        strError = "ssl not support";
        CloseSocket();
        return FALSE;
    }
    return TRUE;
}

int CSiteAccess::Exchange(const TClibArray<BYTE>& request, int nAnswerSize,
                          TClibArray<BYTE>& answer, TClibStr& strError, PFN_SITEACCESSHOOK pfnHook,
                          void* pHookArg) {
    if (!Connect(strError)) return -1;
    TClibArray<BYTE> hooked;
    const TClibArray<BYTE>* pRequest = &request;
    if (pfnHook != nullptr) {
        hooked.Copy(request);
        if (!pfnHook(this, pHookArg, hooked, strError)) return -1;
        pRequest = &hooked;
    }
    DWORD nError = 0;
    int nSent = SendToSite(&m_hSocket, pRequest->GetData(), pRequest->GetSize(), &nError);
    if (nSent != pRequest->GetSize()) {
        strError.Format("Socket Send Error: %d", static_cast<int>(nError));
        CloseSocket();
        return -1;
    }
    if (nAnswerSize < 0) nAnswerSize = 0;
    answer.SetSize(nAnswerSize);
    int nHeld = RecvFromSite(&m_hSocket, answer.GetData(), nAnswerSize, &nError);
    if (nHeld <= 0) {
        strError.Format("Socket Recv Error: %d", static_cast<int>(nError));
        answer.RemoveAll();
        CloseSocket();
        return -1;
    }
    answer.SetSize(nHeld);
    if (!m_bKeepAlive) CloseSocket();
    return nHeld;
}

CWebSiteAccess::CWebSiteAccess(DWORD_PTR nOwner) : CSiteAccess(nOwner) {
    SetRequest(nullptr, nullptr, nullptr);
}

void CWebSiteAccess::SetRequest(const char* pszPath, const char* pszMethod,
                                const char* pszHostValue) {
    m_strPath = pszPath != nullptr ? pszPath : "/";
    m_strMethod = pszMethod != nullptr ? pszMethod : "GET";
    m_strHostValue = pszHostValue != nullptr ? pszHostValue : "";
}

int CWebSiteAccess::SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) {
    return SiteSend(ps, pData, nLength, m_nDeadline, pError, m_nRecvTimeout);
}

int CWebSiteAccess::RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) {
    return SiteRecvHttpAnswer(ps, pBuffer, nSize, m_nRecvTimeout, m_nDeadline, pError);
}

BOOL CWebSiteAccess::Request(const char* pszExtraHeaders, const TClibArray<BYTE>* pBody,
                             int nBodySize, TClibStr& strHeader, TClibArray<BYTE>* pAnswerBody,
                             TClibStr& strError, PFN_SITEACCESSHOOK pfnHook, void* pHookArg) {
    TClibStr text = m_strMethod + " " + m_strPath + " HTTP/1.1\r\n";
    if (m_strHostValue.GetLength() > 0) text += "Host: " + m_strHostValue + "\r\n";
    if (m_bKeepAlive) text += "Connection: keep-alive\r\n";
    if (pszExtraHeaders != nullptr) {
        text += pszExtraHeaders;
    } else if (m_strExtraHeaders.GetLength() > 0) {
        text += m_strExtraHeaders;
    } else {
        text += kBrowserHeaders;
    }
    int nBody = pBody != nullptr ? pBody->GetSize() : 0;
    if (nBody > 0) {
        TClibStr length(STRPLH, "Content-Length: %d\r\n", nBody);
        text += length;
    }
    text += "\r\n";
    TClibArray<BYTE> request;
    request.Append(reinterpret_cast<const BYTE*>(text.Str()), static_cast<UINT>(text.GetLength()));
    if (nBody > 0) request.Append(pBody->GetData(), static_cast<UINT>(nBody));

    TClibArray<BYTE> answer;
    int nHeld = Exchange(request, nBodySize + kAnswerSlack, answer, strError, pfnHook, pHookArg);
    if (nHeld < 0) return FALSE;
    const char* pAnswer = reinterpret_cast<const char*>(answer.GetData());
    const char* pEnd = clibMemFind(pAnswer, nHeld, "\r\n\r\n");
    if (pEnd == nullptr) {
        strError = nHeld > 0 ? TClibStr(pAnswer, nHeld) : TClibStr("Bad http response");
        CloseSocket();
        return FALSE;
    }
    int nHeader = static_cast<int>(pEnd - pAnswer) + 4;
    strHeader = TClibStr(pAnswer, nHeader);
    if (pAnswerBody != nullptr) {
        pAnswerBody->RemoveAll();
        pAnswerBody->Append(answer.GetData() + nHeader, static_cast<UINT>(nHeld - nHeader));
    }
    if (clibMemFind(pAnswer, nHeader, "Connection: close") != nullptr) CloseSocket();
    return TRUE;
}

BOOL CHTTPHeaders::Parse(BOOL bRequest, const char* pszText) {
    if (pszText == nullptr) pszText = "";
    const char* pLineEnd = std::strstr(pszText, "\r\n");
    TClibStr line = pLineEnd != nullptr ? TClibStr(pszText, static_cast<int>(pLineEnd - pszText))
                                        : TClibStr(pszText);
    const char* p = line.Str();
    auto token = [&p]() {
        while (*p == ' ')
            ++p;
        const char* pStart = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        return TClibStr(pStart, static_cast<int>(p - pStart));
    };
    if (bRequest) {
        m_strMethod = token();
        m_strPath = token();
    } else {
        token();  // the version
        m_nStatus = std::atoi(token().Str());
        while (*p == ' ')
            ++p;
        m_strReason = p;
    }
    // The header lines are walked (each cut at its first ':'); nothing of
    // them is kept.
    return TRUE;
}
