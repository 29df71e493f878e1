// The synchronous HTTP/1.1 client of the core: one call sends one request
// over a multiplexed socket, reads the whole answer (Content-Length, chunked,
// or until the server closes), follows redirects (at most
// kWebMaxRedirects) and returns the body or an error text. Only "http" is
// served. A CWebSession, when given, supplies and takes the cookies.
//
// Threads: a CWebSocket holds no per-call state and may serve several
// threads at once; the model is not owned and must outlive it.
#pragma once

#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "net/transport/HttpAnswer.h"
#include "net/transport/PlexSock.h"
#include "net/transport/WebSession.h"

constexpr int kWebMaxRedirects = 10;
constexpr int kWebErrorTextSize = 1024;

class CWebSocket {
public:
    // Time-outs in seconds for every request's socket (receive -1: none).
    CWebSocket(IPlexSockModel* pModel, int nConnectTimeout, int nSendTimeout, int nRecvTimeout);
    virtual ~CWebSocket() = default;
    CWebSocket(const CWebSocket&) = delete;
    CWebSocket& operator=(const CWebSocket&) = delete;

    // The most an answer may hold (default 16 MiB); beyond it -10081.
    void SetAnswerLimit(DWORD nBytes) { m_nAnswerLimit = nBytes; }
    // The most an answer's header may hold (default 64 KiB); beyond it
    // -10089.
    void SetHeaderLimit(DWORD nBytes) { m_nHeaderLimit = nBytes; }
    // One deadline for each request: connect, send, header and body
    // together, in seconds; 0 (the default) is the sum of the three
    // time-outs, and with no receive limit there is none. Past it -10088.
    void SetRequestTimeout(int nSeconds) { m_nRequestTimeout = nSeconds; }

    // 0 or a negative code (HttpAnswer.h); the answer holds the body or an
    // error text. pszBody NULL: GET, else POST. A non-NULL referrer (even "")
    // sends a "Refer:" line.
    int DoRequest(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                  BOOL bBrowserHeaders, const char* pszReferrer, const char* pszBody,
                  TClibArray<BYTE>& answer, BOOL bFollowRedirects);
    int Request(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer,
                BOOL bFollowRedirects);
    int Get(CWebSession* pSession, const char* pszUrl, const char* pszPath, const char* pszReferrer,
            TClibArray<BYTE>& answer);
    int Post(CWebSession* pSession, const char* pszUrl, const char* pszPath,
             const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer);
    int GetPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                 const char* pszReferrer, TClibArray<BYTE>& answer);
    int PostPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                  const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer);
    // The text forms: the body, or the error text ("未知错误!" without one);
    // success without a body gives -10083.
    int HttpGet(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                const char* pszReferrer, TClibStr& strResult);
    int HttpPost(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                 const char* pszReferrer, const char* pszBody, TClibStr& strResult);
    int HttpGetPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                     const char* pszReferrer, TClibStr& strResult);
    int HttpPostPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                      const char* pszReferrer, const char* pszBody, TClibStr& strResult);

    // Formats at most 1023 bytes as the whole answer (no zero behind);
    // an empty text leaves the answer as it is.
    static void SetErrorAnswer(TClibArray<BYTE>& answer, const char* pszFormat, ...)
        __attribute__((format(printf, 2, 3)));

private:
    int DoRequestHop(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                     BOOL bBrowserHeaders, const char* pszReferrer, const char* pszBody,
                     TClibArray<BYTE>& answer, BOOL bFollowRedirects, int nRedirects);
    int TextResult(int nCode, const TClibArray<BYTE>& answer, TClibStr& strResult);

    IPlexSockModel* m_pModel;  // not owned
    int m_nConnectTimeout;
    int m_nSendTimeout;
    int m_nRecvTimeout;
    int m_nRequestTimeout = 0;
    DWORD m_nAnswerLimit;
    DWORD m_nHeaderLimit = kHttpHeaderLimit;
};
