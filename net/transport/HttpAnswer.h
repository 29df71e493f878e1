// The reader of one HTTP/1.1 answer as its bytes arrive: it finds the end of
// the header, reads its length (Content-Length, chunked transfer, or until
// the server closes), checks chunks as they come, and at the end hands out
// the header and the body. It owns one growing buffer; nothing here touches
// a socket, so the same reader serves the client and its fuzz target.
#pragma once

#include <cstdint>

#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "base/sys/Types.h"

// Results of the HTTP client (negative codes; the texts are the client's).
enum {
    HTTP_OK = 0,
    HTTP_EXCEPTION = -10080,    // "捕获异常!"
    HTTP_TOO_LARGE = -10081,    // "应答数据过多!"
    HTTP_NO_HEADER = -10082,    // "获取头部信息失败!" (also a malformed length)
    HTTP_EMPTY = -10083,        // "接收数据为空!"
    HTTP_BAD_CHUNK = -10084,    // "分块数据格式错误![A]" / "[B]"
    HTTP_BAD_SCHEME = -10085,   // a scheme other than http
    HTTP_NO_LOCATION = -10086,  // a redirect without Location
    HTTP_TRUNCATED = -10087,    // "应答数据不完整!": fewer bytes than Content-Length
    HTTP_TIMED_OUT = -10088,    // "接收数据失败!": the request's deadline passed
    HTTP_BIG_HEADER = -10089,   // "获取头部信息失败!": no header end within the cap
    HTTP_STATUS_BASE = -11000,  // -(11000 + status) outside 200 to 299
};

constexpr DWORD kHttpAnswerLimit = 16u << 20;  // 16 MiB
constexpr DWORD kHttpHeaderLimit = 64u << 10;  // 64 KiB: the default cap of a header
constexpr DWORD kHttpGrowStep = 64u << 10;     // the least the buffer grows by

class CHttpAnswerReader {
public:
    explicit CHttpAnswerReader(DWORD nLimit = kHttpAnswerLimit,
                               DWORD nHeaderLimit = kHttpHeaderLimit);
    ~CHttpAnswerReader();
    CHttpAnswerReader(const CHttpAnswerReader&) = delete;
    CHttpAnswerReader& operator=(const CHttpAnswerReader&) = delete;

    // Free room for the next read (at least one byte); NULL when the limit
    // is held already (HTTP_TOO_LARGE) or memory ran out.
    BYTE* Room(DWORD* pnRoom);
    // nBytes arrived in the room. Returns 1 when the answer is complete, 0
    // when more is wanted, or a negative code for a malformed answer.
    int Commit(DWORD nBytes);
    // The bytes the next read should gather at least (1 when unknown).
    DWORD Wanted() const;
    // After the last read (bClosed: the server closed): 0, or the code of an
    // answer that is not whole.
    int Finish(BOOL bClosed) const;

    BOOL HasHeader() const { return m_nHeader != 0; }
    // Absent-content framing: the answer ends when the server closes.
    BOOL EndsWithClose() const { return m_nHeader != 0 && !m_bChunked && m_nExpected < 0; }
    // The header through its last line's CR LF.
    TClibStr Header() const;
    int Status() const;  // the status line's code, 0 when unreadable
    // The body (the chunks' data joined for a chunked answer).
    void TakeBody(TClibArray<BYTE>* pBody) const;
    DWORD Held() const { return m_nHeld; }

    // A header line's value by name (first ':' cuts, blanks trimmed);
    // FALSE when no line has the name.
    static BOOL FindHeaderValue(const char* pHeader, DWORD nLength, const char* pszName,
                                TClibStr* pValue);

private:
    int ParseHeader();
    int CheckChunks();

    DWORD m_nLimit;
    DWORD m_nHeaderLimit;
    BYTE* m_pBuf;  // owned
    DWORD m_nCapacity;
    DWORD m_nHeld;
    DWORD m_nHeader;      // header length through the blank line; 0 until seen
    int64_t m_nExpected;  // header plus Content-Length; -1 without one
    BOOL m_bChunked;
    DWORD m_nChunkPos;  // the next chunk's size line
    BOOL m_bLastChunk;
};
