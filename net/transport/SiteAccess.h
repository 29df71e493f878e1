// Single-site access: a synchronous connector to one chosen site (typically
// the one a site finder picked). It keeps one socket to the site, opened
// through the proxy chain of its CDirectIo base, and runs request/answer
// exchanges on it, keeping the connection for the next one when asked to.
// CWebSiteAccess gives the exchange the form of an HTTP request with a
// Content-Length answer; the trading stack derives from it. CHTTPHeaders
// reads the start line of an HTTP request or answer.
//
// Every failure leaves the socket closed, except a hook that refuses. An
// access object is used by one thread at a time. Owners call CloseSocket
// before they destroy it.
#pragma once

#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "net/transport/DirectIo.h"
#include "net/transport/SiteRecord.h"

class CSiteAccess;

// Called once connected, before the request goes, with the request bytes,
// which it may replace; FALSE ends the exchange with -1 and leaves the
// connection open.
typedef BOOL (*PFN_SITEACCESSHOOK)(CSiteAccess* pAccess, void* pArg, TClibArray<BYTE>& request,
                                   TClibStr& strError);

class CSiteAccess : public CDirectIo {
public:
    explicit CSiteAccess(DWORD_PTR nOwner);
    ~CSiteAccess() override = default;

    void SetSite(const char* pszHost, WORD nPort, int nKind);
    // CopyProxySettings and SetSite (defined by the session layer).
    void Setup(CSkepCliModel* pModel, const char* pszHost, WORD nPort, int nKind);
    // TRUE when connected (at once when it already is).
    BOOL Connect(TClibStr& strError);
    BOOL CreateSocket(TClibStr& strError);
    // The bytes received into the answer, or -1 with the error text.
    int Exchange(const TClibArray<BYTE>& request, int nAnswerSize, TClibArray<BYTE>& answer,
                 TClibStr& strError, PFN_SITEACCESSHOOK pfnHook = nullptr,
                 void* pHookArg = nullptr);
    BOOL IsConnected() const { return m_hSocket != INVALID_SOCKET; }
    void CloseSocket();

    virtual int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) = 0;
    virtual int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) = 0;

    const SITE_RECORD& GetSite() const { return m_site; }
    BYTE m_bKeepAlive;  // keep the connection after an exchange and ask for it

    // Connection facts of the last connect, for derived classes.
    clibIPAddr m_localAddr;
    WORD m_nLocalPort;
    BYTE m_abLocalMac[6];
    clibIPAddr m_siteAddr;  // zero when the site's host is a name
    WORD m_nSitePort;

protected:
    SITE_RECORD m_site;
    SOCKET m_hSocket;
};

class CWebSiteAccess : public CSiteAccess {
public:
    explicit CWebSiteAccess(DWORD_PTR nOwner);
    // CSiteAccess::Setup and the texts (NULL path "/", method "GET", Host "").
    void Setup(CSkepCliModel* pModel, const char* pszHost, WORD nPort, int nKind,
               const char* pszPath, const char* pszMethod, const char* pszHostValue);
    void SetRequest(const char* pszPath, const char* pszMethod, const char* pszHostValue);
    // TRUE when a whole HTTP answer arrived: its header through the blank
    // line, and its body (when pBody is given).
    BOOL Request(const char* pszExtraHeaders, const TClibArray<BYTE>* pBody, int nBodySize,
                 TClibStr& strHeader, TClibArray<BYTE>* pAnswerBody, TClibStr& strError,
                 PFN_SITEACCESSHOOK pfnHook = nullptr, void* pHookArg = nullptr);

    int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) override;
    int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) override;

    TClibStr m_strPath;
    TClibStr m_strMethod;
    TClibStr m_strHostValue;
    TClibStr m_strExtraHeaders;  // set by derived classes
};

class CHTTPHeaders {
public:
    virtual ~CHTTPHeaders() = default;
    // Reads the start line (request form: method and path; answer form:
    // status code and reason), then walks the header lines. Always TRUE.
    BOOL Parse(BOOL bRequest, const char* pszText);

    TClibStr m_strMethod;
    TClibStr m_strPath;
    int m_nStatus = 0;
    TClibStr m_strReason;
};
