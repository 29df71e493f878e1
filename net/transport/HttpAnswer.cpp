#include "net/transport/HttpAnswer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/TextFunc.h"

namespace {

const char kBlankLine[] = "\r\n\r\n";
constexpr DWORD kBlankLineSize = 4;
constexpr int kMaxHexDigits = 8;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CHttpAnswerReader::CHttpAnswerReader(DWORD nLimit, DWORD nHeaderLimit)
    : m_nLimit(nLimit),
      m_nHeaderLimit(nHeaderLimit),
      m_pBuf(nullptr),
      m_nCapacity(0),
      m_nHeld(0),
      m_nHeader(0),
      m_nExpected(-1),
      m_bChunked(FALSE),
      m_nChunkPos(0),
      m_bLastChunk(FALSE) {}

CHttpAnswerReader::~CHttpAnswerReader() {
    std::free(m_pBuf);
}

BYTE* CHttpAnswerReader::Room(DWORD* pnRoom) {
    *pnRoom = 0;
    if (m_nHeld >= m_nLimit) return nullptr;
    if (m_nHeld == m_nCapacity) {
        // Amortised: the buffer grows by half of itself, 64 KiB at least,
        // and straight to the announced size when there is one.
        DWORD nGrow = m_nCapacity / 2 > kHttpGrowStep ? m_nCapacity / 2 : kHttpGrowStep;
        uint64_t nNew = static_cast<uint64_t>(m_nCapacity) + nGrow;
        if (m_nExpected > static_cast<int64_t>(nNew)) nNew = static_cast<uint64_t>(m_nExpected);
        if (nNew > m_nLimit) nNew = m_nLimit;
        BYTE* pNew = static_cast<BYTE*>(std::realloc(m_pBuf, static_cast<size_t>(nNew)));
        if (pNew == nullptr) return nullptr;
        m_pBuf = pNew;
        m_nCapacity = static_cast<DWORD>(nNew);
    }
    *pnRoom = m_nCapacity - m_nHeld;
    return m_pBuf + m_nHeld;
}

DWORD CHttpAnswerReader::Wanted() const {
    if (m_nHeader != 0 && !m_bChunked && m_nExpected > static_cast<int64_t>(m_nHeld)) {
        int64_t nMore = m_nExpected - m_nHeld;
        return nMore > 0xFFFFFFF ? 0xFFFFFFF : static_cast<DWORD>(nMore);
    }
    return 1;
}

int CHttpAnswerReader::Commit(DWORD nBytes) {
    DWORD nOld = m_nHeld;
    m_nHeld += nBytes;
    if (m_nHeader == 0) {
        // The blank line may straddle the previous read.
        DWORD nFrom = nOld >= kBlankLineSize - 1 ? nOld - (kBlankLineSize - 1) : 0;
        const char* pFound =
            clibMemFind(m_pBuf + nFrom, static_cast<int>(m_nHeld - nFrom), kBlankLine);
        if (pFound == nullptr) return m_nHeld >= m_nHeaderLimit ? HTTP_BIG_HEADER : 0;
        m_nHeader =
            static_cast<DWORD>(pFound - reinterpret_cast<const char*>(m_pBuf)) + kBlankLineSize;
        int nResult = ParseHeader();
        if (nResult < 0) return nResult;
    }
    if (m_bChunked) return CheckChunks();
    if (m_nExpected >= 0) return static_cast<int64_t>(m_nHeld) >= m_nExpected ? 1 : 0;
    return 0;
}

BOOL CHttpAnswerReader::FindHeaderValue(const char* pHeader, DWORD nLength, const char* pszName,
                                        TClibStr* pValue) {
    size_t nName = std::strlen(pszName);
    DWORD nPos = 0;
    while (nPos < nLength) {
        DWORD nEnd = nPos;
        while (nEnd < nLength && pHeader[nEnd] != '\r' && pHeader[nEnd] != '\n')
            ++nEnd;
        const char* pColon =
            static_cast<const char*>(std::memchr(pHeader + nPos, ':', nEnd - nPos));
        if (pColon != nullptr) {
            DWORD nKeyEnd = static_cast<DWORD>(pColon - pHeader);
            while (nKeyEnd > nPos && IsBlank(pHeader[nKeyEnd - 1]))
                --nKeyEnd;
            if (nKeyEnd - nPos == nName && strncasecmp(pHeader + nPos, pszName, nName) == 0) {
                DWORD nValue = nKeyEnd + 1;
                while (pHeader[nValue - 1] != ':')
                    ++nValue;
                DWORD nValueEnd = nEnd;
                while (nValue < nValueEnd && IsBlank(pHeader[nValue]))
                    ++nValue;
                while (nValueEnd > nValue && IsBlank(pHeader[nValueEnd - 1]))
                    --nValueEnd;
                *pValue = TClibStr(pHeader + nValue, static_cast<int>(nValueEnd - nValue));
                return TRUE;
            }
        }
        nPos = nEnd;
        while (nPos < nLength && (pHeader[nPos] == '\r' || pHeader[nPos] == '\n'))
            ++nPos;
    }
    return FALSE;
}

int CHttpAnswerReader::ParseHeader() {
    const char* pHeader = reinterpret_cast<const char*>(m_pBuf);
    TClibStr strValue;
    if (FindHeaderValue(pHeader, m_nHeader, "Content-Length", &strValue)) {
        const char* p = strValue.Str();
        if (*p == '\0') return HTTP_NO_HEADER;
        int64_t nLength = 0;
        for (; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') return HTTP_NO_HEADER;
            nLength = nLength * 10 + (*p - '0');
            if (nLength > 0xFFFFFFFFLL) return HTTP_TOO_LARGE;
        }
        m_nExpected = m_nHeader + nLength;
        return 0;
    }
    if (FindHeaderValue(pHeader, m_nHeader, "Transfer-Encoding", &strValue)) {
        m_bChunked = TRUE;
        m_nChunkPos = m_nHeader;
    }
    return 0;
}

int CHttpAnswerReader::CheckChunks() {
    while (!m_bLastChunk) {
        const char* pLine = reinterpret_cast<const char*>(m_pBuf) + m_nChunkPos;
        DWORD nAvail = m_nHeld - m_nChunkPos;
        const char* pEnd = clibMemFind(pLine, static_cast<int>(nAvail), "\r\n");
        if (pEnd == nullptr) {
            // A size line that goes on and on is not a size line.
            return nAvail > 64 ? HTTP_BAD_CHUNK : 0;
        }
        DWORD nLine = static_cast<DWORD>(pEnd - pLine);
        uint64_t nSize = 0;
        DWORD i = 0;
        for (; i < nLine; ++i) {
            int nDigit = HexDigit(pLine[i]);
            if (nDigit < 0) break;
            if (i >= static_cast<DWORD>(kMaxHexDigits)) return HTTP_BAD_CHUNK;
            nSize = nSize * 16 + static_cast<uint64_t>(nDigit);
        }
        // Digits, then nothing but blanks or an extension after ';'.
        if (i == 0) return HTTP_BAD_CHUNK;
        while (i < nLine && IsBlank(pLine[i]))
            ++i;
        if (i < nLine && pLine[i] != ';') return HTTP_BAD_CHUNK;
        uint64_t nNeed = static_cast<uint64_t>(m_nChunkPos) + nLine + 2 + nSize + 2;
        if (nNeed > m_nLimit) return HTTP_TOO_LARGE;
        if (nNeed > m_nHeld) return 0;
        const BYTE* pTail = m_pBuf + nNeed - 2;
        if (pTail[0] != '\r' || pTail[1] != '\n') return HTTP_BAD_CHUNK;
        m_nChunkPos = static_cast<DWORD>(nNeed);
        if (nSize == 0) m_bLastChunk = TRUE;
    }
    return 1;
}

int CHttpAnswerReader::Finish(BOOL) const {
    if (m_nHeader == 0) return HTTP_NO_HEADER;
    if (m_bChunked) return m_bLastChunk ? HTTP_OK : HTTP_BAD_CHUNK;
    if (m_nExpected >= 0 && static_cast<int64_t>(m_nHeld) < m_nExpected) return HTTP_TRUNCATED;
    return HTTP_OK;
}

TClibStr CHttpAnswerReader::Header() const {
    if (m_nHeader < 2) return TClibStr();
    return TClibStr(reinterpret_cast<const char*>(m_pBuf), static_cast<int>(m_nHeader - 2));
}

int CHttpAnswerReader::Status() const {
    if (m_nHeader == 0) return 0;
    const char* p = reinterpret_cast<const char*>(m_pBuf);
    const char* pEnd = p + m_nHeader;
    while (p < pEnd && *p != ' ' && *p != '\r')
        ++p;
    while (p < pEnd && *p == ' ')
        ++p;
    int nCode = 0;
    for (int i = 0; p < pEnd && *p >= '0' && *p <= '9' && i < 4; ++p, ++i)
        nCode = nCode * 10 + (*p - '0');
    return nCode;
}

void CHttpAnswerReader::TakeBody(TClibArray<BYTE>* pBody) const {
    pBody->RemoveAll();
    if (m_nHeader == 0) return;
    if (!m_bChunked) {
        DWORD nEnd = m_nHeld;
        if (m_nExpected >= 0 && static_cast<int64_t>(nEnd) > m_nExpected)
            nEnd = static_cast<DWORD>(m_nExpected);
        if (nEnd > m_nHeader) pBody->Append(m_pBuf + m_nHeader, nEnd - m_nHeader);
        return;
    }
    // The chunks were checked as they came: walk them twice, to size the
    // body once and then to copy each chunk's data into place.
    for (int nPass = 0; nPass < 2; ++nPass) {
        DWORD nPos = m_nHeader, nTotal = 0;
        while (nPos < m_nChunkPos) {
            const char* pLine = reinterpret_cast<const char*>(m_pBuf) + nPos;
            const char* pEnd = clibMemFind(pLine, static_cast<int>(m_nChunkPos - nPos), "\r\n");
            if (pEnd == nullptr) break;
            DWORD nSize = 0;
            for (const char* p = pLine; p < pEnd && HexDigit(*p) >= 0; ++p)
                nSize = nSize * 16 + static_cast<DWORD>(HexDigit(*p));
            DWORD nData = nPos + static_cast<DWORD>(pEnd - pLine) + 2;
            if (nPass == 1 && nSize > 0)
                std::memcpy(pBody->GetData() + nTotal, m_pBuf + nData, nSize);
            nTotal += nSize;
            nPos = nData + nSize + 2;
        }
        if (nPass == 0) pBody->SetSize(static_cast<int>(nTotal));
    }
}
