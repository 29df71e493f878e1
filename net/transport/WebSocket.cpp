#include "net/transport/WebSocket.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/clib/SafeFormat.h"
#include "platform/MonotonicClock.h"

namespace {

// The client's texts, in GBK.
const char kTextException[] =
    "\xb2\xb6\xbb\xf1\xd2\xec\xb3\xa3"
    "!";  // 捕获异常!
const char kTextTooLarge[] =
    "\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xb9\xfd\xb6\xe0"
    "!";  // 应答数据过多!
const char kTextNoHeader[] =
    "\xbb\xf1\xc8\xa1\xcd\xb7\xb2\xbf\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc"
    "!";  // 获取头部信息失败!
const char kTextEmpty[] =
    "\xbd\xd3\xca\xd5\xca\xfd\xbe\xdd\xce\xaa\xbf\xd5"
    "!";  // 接收数据为空!
const char kTextChunkA[] =
    "\xb7\xd6\xbf\xe9\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3"
    "![A]";  // 分块数据格式错误![A]
const char kTextChunkB[] =
    "\xb7\xd6\xbf\xe9\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3"
    "![B]";  // 分块数据格式错误![B]
const char kTextTruncated[] =
    "\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xb2\xbb\xcd\xea\xd5\xfb"
    "!";  // 应答数据不完整!
const char kTextConnect[] =
    "\xc1\xac\xbd\xd3\xba\xf3\xcc\xa8\xca\xa7\xb0\xdc"
    "!";  // 连接后台失败!
const char kTextSend[] =
    "\xb7\xa2\xcb\xcd\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc"
    "!";  // 发送数据失败!
const char kTextRecv[] =
    "\xbd\xd3\xca\xd5\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc"
    "!";  // 接收数据失败!
const char kTextUnknown[] =
    "\xce\xb4\xd6\xaa\xb4\xed\xce\xf3"
    "!";  // 未知错误!

const char kSocketBrowserHeaders[] =
    "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:5.0) Gecko/20100101 Firefox/5.0\r\n"
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "Accept-Language: zh-cn,zh;q=0.5\r\n"
    "Accept-Charset: GB2312,utf-8;q=0.7,*;q=0.7\r\n";

const char* TextOf(int nCode) {
    switch (nCode) {
        case HTTP_TOO_LARGE:
            return kTextTooLarge;
        case HTTP_NO_HEADER:
            return kTextNoHeader;
        case HTTP_BAD_CHUNK:
            return kTextChunkA;
        case HTTP_TRUNCATED:
            return kTextTruncated;
        case HTTP_BIG_HEADER:
            return kTextNoHeader;
        default:
            return kTextException;
    }
}

// Splits "scheme://host:port" into its parts; the port is "80" or "443"
// when missing.
void SplitUrl(const char* pszUrl, TClibStr* pScheme, TClibStr* pHost, TClibStr* pPort) {
    const char* pszRest = std::strstr(pszUrl, "://");
    if (pszRest != nullptr) {
        *pScheme = TClibStr(pszUrl, static_cast<int>(pszRest - pszUrl));
        pszRest += 3;
    } else {
        *pScheme = "http";
        pszRest = pszUrl;
    }
    const char* pszColon = std::strchr(pszRest, ':');
    if (pszColon != nullptr) {
        *pHost = TClibStr(pszRest, static_cast<int>(pszColon - pszRest));
        *pPort = pszColon + 1;
    } else {
        *pHost = pszRest;
        *pPort = "";
    }
    if (pPort->GetLength() == 0) *pPort = strcasecmp(pScheme->Str(), "https") == 0 ? "443" : "80";
}

// The location of a redirect as the URL and path of the next request.
void FollowLocation(const TClibStr& location, TClibStr* pUrl, TClibStr* pPath) {
    const char* pszLocation = location.Str();
    const char* pszSep = std::strstr(pszLocation, "://");
    if (pszSep == nullptr && pszLocation[0] == '/') {
        *pPath = location;
        return;
    }
    TClibStr scheme;
    const char* pszRest = pszLocation;
    if (pszSep != nullptr) {
        scheme = TClibStr(pszLocation, static_cast<int>(pszSep - pszLocation));
        pszRest = pszSep + 3;
    }
    const char* pszSlash = std::strchr(pszRest, '/');
    TClibStr hostPart = pszSlash != nullptr
                            ? TClibStr(pszRest, static_cast<int>(pszSlash - pszRest))
                            : TClibStr(pszRest);
    *pUrl = scheme.GetLength() > 0 ? scheme + "://" + hostPart : hostPart;
    TClibStr path = pszSlash != nullptr ? TClibStr(pszSlash + 1) : TClibStr();
    *pPath = "/" + path;
}

}  // namespace

CWebSocket::CWebSocket(IPlexSockModel* pModel, int nConnectTimeout, int nSendTimeout,
                       int nRecvTimeout)
    : m_pModel(pModel),
      m_nConnectTimeout(nConnectTimeout),
      m_nSendTimeout(nSendTimeout),
      m_nRecvTimeout(nRecvTimeout),
      m_nAnswerLimit(kHttpAnswerLimit) {}

void CWebSocket::SetErrorAnswer(TClibArray<BYTE>& answer, const char* pszFormat, ...) {
    char szText[kWebErrorTextSize];
    va_list args;
    va_start(args, pszFormat);
    clibSafeVSprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    int nLength = static_cast<int>(std::strlen(szText));
    if (nLength == 0) return;
    answer.RemoveAll();
    answer.Append(reinterpret_cast<const BYTE*>(szText), static_cast<UINT>(nLength));
}

int CWebSocket::DoRequest(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                          BOOL bBrowserHeaders, const char* pszReferrer, const char* pszBody,
                          TClibArray<BYTE>& answer, BOOL bFollowRedirects) {
    try {
        return DoRequestHop(pSession, pszUrl != nullptr ? pszUrl : "",
                            pszPath != nullptr ? pszPath : "/", bBrowserHeaders, pszReferrer,
                            pszBody, answer, bFollowRedirects, 0);
    } catch (const std::bad_alloc&) {
        SetErrorAnswer(answer, "%s", kTextException);
        return HTTP_EXCEPTION;
    }
}

int CWebSocket::DoRequestHop(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                             BOOL bBrowserHeaders, const char* pszReferrer, const char* pszBody,
                             TClibArray<BYTE>& answer, BOOL bFollowRedirects, int nRedirects) {
    TClibStr scheme, host, port;
    SplitUrl(pszUrl, &scheme, &host, &port);
    answer.RemoveAll();
    if (strcasecmp(scheme.Str(), "http") != 0) return HTTP_BAD_SCHEME;
    int nPort = std::atoi(port.Str());

    TClibStr request;
    request += pszBody != nullptr ? "POST " : "GET ";
    request += pszPath;
    request += " HTTP/1.1\r\nHost: ";
    request += host;
    if (nPort != 80 && nPort != 443) {
        request += ":";
        request += port;
    }
    request += "\r\n";
    if (bBrowserHeaders) request += kSocketBrowserHeaders;
    request += "Keep-Alive: 115\r\n";
    if (pszBody != nullptr) {
        TClibStr length(STRPLH, "Content-Length: %d\r\n", static_cast<int>(std::strlen(pszBody)));
        request += length.Str();
    }
    request += "Connection: keep-alive\r\n";
    if (pszReferrer != nullptr) {
        request += "Refer: ";
        request += pszReferrer;
        request += "\r\n";
    }
    if (pSession != nullptr) pSession->BuildCookieHeader(pszUrl, pszPath, request);
    request += "\r\n";
    if (pszBody != nullptr) request += pszBody;

    // One deadline covers the whole request: a server that trickles its
    // answer cannot hold the call past it, whatever each receive's limit.
    const int nTotal = m_nRequestTimeout > 0 ? m_nRequestTimeout
                       : m_nRecvTimeout < 0  ? -1
                                             : std::max(m_nConnectTimeout, 0) +
                                                  std::max(m_nSendTimeout, 0) + m_nRecvTimeout;
    const int64_t nDeadline = nTotal < 0 ? -1 : platform::MonotonicMs() + nTotal * 1000LL;
    // Seconds left (at least 1), capped by a step's own limit; 0 when past.
    auto left = [nDeadline](int nLimit) {
        if (nDeadline < 0) return nLimit;
        const int64_t nMs = nDeadline - platform::MonotonicMs();
        if (nMs <= 0) return 0;
        const int nSeconds = static_cast<int>((nMs + 999) / 1000);
        return nLimit < 0 ? nSeconds : std::min(nLimit, nSeconds);
    };
    CPlexSock sock(m_pModel, 0, FALSE);
    sock.SetConnectTimeout(left(m_nConnectTimeout));
    sock.SetSendTimeout(m_nSendTimeout);
    sock.SetRecvTimeout(m_nRecvTimeout);
    int nResult = sock.Connect(host.Str(), static_cast<WORD>(nPort));
    if (nResult < 0) {
        SetErrorAnswer(answer, "%s", kTextConnect);
        return nResult;
    }
    sock.SetSendTimeout(left(m_nSendTimeout));
    nResult = sock.Send(request.Str(), request.GetLength());
    if (nResult < 0) {
        SetErrorAnswer(answer, "%s", kTextSend);
        return nResult;
    }

    CHttpAnswerReader reader(m_nAnswerLimit, m_nHeaderLimit);
    BOOL bClosed = FALSE;
    for (;;) {
        const int nLeft = left(m_nRecvTimeout);
        if (nLeft == 0) {
            SetErrorAnswer(answer, "%s", kTextRecv);
            return HTTP_TIMED_OUT;
        }
        sock.SetRecvTimeout(nLeft);
        DWORD nRoom = 0;
        BYTE* pRoom = reader.Room(&nRoom);
        if (pRoom == nullptr) {
            SetErrorAnswer(answer, "%s", kTextTooLarge);
            return HTTP_TOO_LARGE;
        }
        DWORD nWanted = reader.Wanted();
        int nRead = sock.Recv(pRoom, static_cast<int>(nWanted < nRoom ? nWanted : nRoom),
                              static_cast<int>(nRoom));
        if (nRead < 0) {
            // An answer framed by the close ends at any end of the stream.
            if (reader.EndsWithClose()) break;
            SetErrorAnswer(answer, "%s", kTextRecv);
            return nRead;
        }
        if (nRead == 0) {
            bClosed = TRUE;
            break;
        }
        int nState = reader.Commit(static_cast<DWORD>(nRead));
        if (nState < 0) {
            SetErrorAnswer(answer, "%s", TextOf(nState));
            return nState;
        }
        if (nState > 0) break;
        // Fewer bytes than wanted: the server closed.
        if (static_cast<DWORD>(nRead) < (nWanted < nRoom ? nWanted : nRoom)) {
            bClosed = TRUE;
            break;
        }
    }
    sock.Close();

    int nFinish = reader.Finish(bClosed);
    if (nFinish == HTTP_NO_HEADER) {
        SetErrorAnswer(answer, "%s", kTextNoHeader);
        return nFinish;
    }
    TClibStr header = reader.Header();
    if (pSession != nullptr) pSession->TakeCookies(pszUrl, nullptr, header.Str());
    if (nFinish == HTTP_BAD_CHUNK) {
        SetErrorAnswer(answer, "%s", kTextChunkB);
        return nFinish;
    }
    if (nFinish == HTTP_TRUNCATED) {
        // A download cut short must never look whole.
        SetErrorAnswer(answer, "%s", kTextTruncated);
        return nFinish;
    }
    reader.TakeBody(&answer);
    int nStatus = reader.Status();
    if (nStatus >= 200 && nStatus <= 299) return HTTP_OK;
    if (nStatus >= 300 && nStatus <= 399 && bFollowRedirects && nRedirects < kWebMaxRedirects) {
        TClibStr location;
        if (!CHttpAnswerReader::FindHeaderValue(header.Str(), header.GetLength(), "Location",
                                                &location)) {
            return HTTP_NO_LOCATION;
        }
        TClibStr url = pszUrl, path = pszPath;
        FollowLocation(location, &url, &path);
        TClibStr referrer = pszPath;
        answer.RemoveAll();
        return DoRequestHop(pSession, url.Str(), path.Str(), bBrowserHeaders, referrer.Str(),
                            nullptr, answer, TRUE, nRedirects + 1);
    }
    return HTTP_STATUS_BASE - nStatus;
}

int CWebSocket::Request(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                        const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer,
                        BOOL bFollowRedirects) {
    return DoRequest(pSession, pszUrl, pszPath, TRUE, pszReferrer, pszBody, answer,
                     bFollowRedirects);
}

int CWebSocket::Get(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                    const char* pszReferrer, TClibArray<BYTE>& answer) {
    return DoRequest(pSession, pszUrl, pszPath, TRUE, pszReferrer, nullptr, answer, TRUE);
}

int CWebSocket::Post(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                     const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer) {
    return DoRequest(pSession, pszUrl, pszPath, TRUE, pszReferrer,
                     pszBody != nullptr ? pszBody : "", answer, TRUE);
}

int CWebSocket::GetPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                         const char* pszReferrer, TClibArray<BYTE>& answer) {
    return DoRequest(pSession, pszUrl, pszPath, FALSE, pszReferrer, nullptr, answer, TRUE);
}

int CWebSocket::PostPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                          const char* pszReferrer, const char* pszBody, TClibArray<BYTE>& answer) {
    return DoRequest(pSession, pszUrl, pszPath, FALSE, pszReferrer,
                     pszBody != nullptr ? pszBody : "", answer, TRUE);
}

int CWebSocket::TextResult(int nCode, const TClibArray<BYTE>& answer, TClibStr& strResult) {
    TClibStr text(reinterpret_cast<const char*>(answer.GetData()), answer.GetSize());
    if (nCode < 0) {
        strResult = answer.GetSize() > 0 ? text : TClibStr(kTextUnknown);
        return nCode;
    }
    if (answer.GetSize() == 0) {
        strResult = kTextEmpty;
        return HTTP_EMPTY;
    }
    strResult = text;
    return HTTP_OK;
}

int CWebSocket::HttpGet(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                        const char* pszReferrer, TClibStr& strResult) {
    strResult = "";
    TClibArray<BYTE> answer;
    return TextResult(Get(pSession, pszUrl, pszPath, pszReferrer, answer), answer, strResult);
}

int CWebSocket::HttpPost(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                         const char* pszReferrer, const char* pszBody, TClibStr& strResult) {
    strResult = "";
    TClibArray<BYTE> answer;
    return TextResult(Post(pSession, pszUrl, pszPath, pszReferrer, pszBody, answer), answer,
                      strResult);
}

int CWebSocket::HttpGetPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                             const char* pszReferrer, TClibStr& strResult) {
    strResult = "";
    TClibArray<BYTE> answer;
    return TextResult(GetPlain(pSession, pszUrl, pszPath, pszReferrer, answer), answer, strResult);
}

int CWebSocket::HttpPostPlain(CWebSession* pSession, const char* pszUrl, const char* pszPath,
                              const char* pszReferrer, const char* pszBody, TClibStr& strResult) {
    strResult = "";
    TClibArray<BYTE> answer;
    return TextResult(PostPlain(pSession, pszUrl, pszPath, pszReferrer, pszBody, answer), answer,
                      strResult);
}
