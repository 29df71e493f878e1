#include "net/trading/TcAnswer.h"

#include <cstring>
#include <string>

#include "base/clib/Alloc.h"
#include "base/clib/GbkScan.h"
#include "data/Polymer.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcErrors.h"

namespace {

// Little-endian fields; the caller has checked that they lie inside.
WORD Word(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
DWORD Dword(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
ULONGLONG Qword(const BYTE* p) {
    return static_cast<ULONGLONG>(Dword(p)) | (static_cast<ULONGLONG>(Dword(p + 4)) << 32);
}

// Whether n bytes from the offset lie inside a message of the length,
// without overflowing.
bool Inside(DWORD dwOffset, DWORD n, DWORD dwLength) {
    return dwOffset <= dwLength && n <= dwLength - dwOffset;
}

// Copies a text of at most dwMax bytes (ending at a NUL or there), cut to
// the buffer between two characters, so that it still converts.
void CopyText(const BYTE* p, DWORD dwMax, char* pszText, int nSize) {
    if (nSize <= 0) return;
    const char* psz = reinterpret_cast<const char*>(p);
    clib::GbkCopyText(pszText, static_cast<size_t>(nSize), psz, strnlen(psz, dwMax));
}

TcSection Section(const CPolymer& polymer, BYTE tag) {
    TcSection s = {nullptr, 0};
    if (polymer.HasItem(tag)) {
        s.pData = polymer.GetItemPtr(tag);
        int n = polymer.GetItemSize(tag);
        s.dwLength = n > 0 ? static_cast<DWORD>(n) : 0;
        if (s.pData == nullptr) s.dwLength = 0;
    }
    return s;
}

// A container of exactly S bytes at the offset, the length S at dwAt.
int OpenSections(BYTE* pMsg, DWORD dwLength, DWORD dwAt, DWORD dwFrom, CPolymer* pPolymer) {
    if (!Inside(dwAt, 4, dwLength)) return kTcCodeBadSections;
    DWORD dwSize = Dword(pMsg + dwAt);
    if (!Inside(dwFrom, dwSize, dwLength)) return kTcCodeBadSections;
    if (dwSize == 0 || !pPolymer->Create(pMsg + dwFrom, dwSize, dwSize)) return kTcCodeBadSections;
    return 0;
}

}  // namespace

bool TcReadAnswerHead(const BYTE* pMsg, DWORD dwLength, TcAnswerHead* pHead) {
    if (pMsg == nullptr || dwLength < kTcAnswerHeadSize || pHead == nullptr) return false;
    pHead->cCoding = pMsg[4];
    pHead->dwTransID = Dword(pMsg + 5);
    pHead->wCommand = Word(pMsg + 10);
    pHead->wBodyLength = Word(pMsg + 12);
    pHead->wPlainLength = Word(pMsg + 14);
    return true;
}

int TcParseDataAnswer(BYTE* pMsg, DWORD dwLength, WORD wCommand, TcDataAnswer* pAnswer) {
    std::memset(pAnswer, 0, sizeof(*pAnswer));
    DWORD dwAt = 16;  // the return code
    if (wCommand == kTcCmdSimpCall) dwAt = 20;
    if (wCommand == kTcCmdLogin) {
        if (!Inside(16, 8, dwLength)) return kTcCodeBadLength;
        pAnswer->dwStatus = Dword(pMsg + 16);
        pAnswer->dwStartup = Dword(pMsg + 20);
        dwAt = 24;
    }
    if (pMsg == nullptr || !Inside(dwAt, 8, dwLength)) return kTcCodeBadLength;
    pAnswer->nReturnCode = static_cast<int>(Dword(pMsg + dwAt));
    DWORD dwData = Dword(pMsg + dwAt + 4);
    if (dwData == 0 || dwData > kTcMaxAnswerData || !Inside(dwAt + 8, dwData, dwLength)) {
        return kTcCodeBadLength;
    }
    pAnswer->pData = pMsg + dwAt + 8;
    pAnswer->dwLength = dwData;
    return 0;
}

int TcParseRawAnswer(BYTE* pMsg, DWORD dwLength, TcRawAnswer* pAnswer) {
    std::memset(pAnswer, 0, sizeof(*pAnswer));
    if (pMsg == nullptr || !Inside(16, 8, dwLength)) return kTcCodeBadLength;
    pAnswer->dwReturnNo = Dword(pMsg + 16);
    DWORD dwData = Dword(pMsg + 20);
    if (!Inside(24, dwData, dwLength)) return kTcCodeBadLength;
    pAnswer->pData = dwData > 0 ? pMsg + 24 : nullptr;
    pAnswer->dwLength = dwData;
    return 0;
}

void TcParseErrorAnswer(const BYTE* pMsg, DWORD dwLength, TcErrorAnswer* pAnswer, char* pszText,
                        int nTextSize) {
    pAnswer->cFlags = pMsg != nullptr && dwLength > 16 ? pMsg[16] : 0;
    pAnswer->dwCode = pMsg != nullptr && Inside(32, 4, dwLength) ? Dword(pMsg + 32) : 0;
    if (pszText != nullptr && nTextSize > 0) pszText[0] = '\0';
    if (pMsg != nullptr && dwLength > 38) CopyText(pMsg + 38, dwLength - 38, pszText, nTextSize);
}

int TcParseKeyExchangeAnswer(BYTE* pMsg, DWORD dwLength, bool bCapBit11,
                             TcKeyExchangeAnswer* pAnswer) {
    std::memset(pAnswer, 0, sizeof(*pAnswer));
    if (pMsg == nullptr || !Inside(16, 2, dwLength)) return kTcCodeBadSections;
    WORD wKey = Word(pMsg + 16);
    if (wKey > kTcMaxKeyMaterial || !Inside(18, wKey, dwLength)) return kTcCodeBadSections;
    CPolymer polymer;
    int nCode = OpenSections(pMsg, dwLength, 534, 538, &polymer);
    if (nCode != 0) return nCode;
    pAnswer->pKey = pMsg + 18;
    pAnswer->wKeyLength = wKey;
    pAnswer->dict0 = Section(polymer, 15);
    pAnswer->dict1 = Section(polymer, bCapBit11 ? 36 : 18);
    return 0;
}

int TcParseDictInfoAnswer(BYTE* pMsg, DWORD dwLength, bool bCapBit11, TcDictInfoAnswer* pAnswer) {
    std::memset(pAnswer, 0, sizeof(*pAnswer));
    if (pMsg == nullptr || !Inside(16, 8, dwLength)) return kTcCodeBadSections;
    CPolymer polymer;
    int nCode = OpenSections(pMsg, dwLength, 24, 28, &polymer);
    if (nCode != 0) return nCode;
    pAnswer->dwValue16 = Dword(pMsg + 16);
    pAnswer->dwValue20 = Dword(pMsg + 20);
    for (int i = 0; i < 3; ++i)
        pAnswer->texts[i] = Section(polymer, static_cast<BYTE>(11 + i));
    pAnswer->configs = Section(polymer, 16);
    pAnswer->branch = Section(polymer, 21);
    pAnswer->bDictsFollow = polymer.HasItem(39) != FALSE;
    BYTE first = bCapBit11 ? 35 : 17;
    for (int i = 0; i < 4; ++i)
        pAnswer->dicts[i] = Section(polymer, static_cast<BYTE>(first + i));
    return 0;
}

int TcParseDictPiece(const BYTE* pMsg, DWORD dwLength, TcDictPiece* pPiece) {
    std::memset(pPiece, 0, sizeof(*pPiece));
    if (pMsg == nullptr || !Inside(16, 28, dwLength)) return kTcCodeDictCheck;
    std::memcpy(pPiece->digest, pMsg + 16, 16);
    pPiece->dwTotal = Dword(pMsg + 32);
    pPiece->dwOffset = Dword(pMsg + 36);
    pPiece->dwLength = Dword(pMsg + 40);
    if (!Inside(44, pPiece->dwLength, dwLength)) return kTcCodeDictCheck;
    pPiece->pData = pMsg + 44;
    return 0;
}

int CTcDictDownload::Add(const TcDictPiece& piece) {
    if (piece.dwLength == 0 || piece.pData == nullptr) return kTcCodeDictCheck;
    if (piece.dwOffset == 0) {
        if (piece.dwTotal > kTcMaxDictLength || piece.dwLength > piece.dwTotal) {
            return kTcCodeDictCheck;
        }
        Clear();
        m_pData = static_cast<BYTE*>(clibMalloc(piece.dwTotal, __FILE__, __LINE__));
        if (m_pData == nullptr) return kTcCodeNoTransaction;
        std::memcpy(m_digest, piece.digest, sizeof(m_digest));
        m_dwTotal = piece.dwTotal;
    } else if (m_pData == nullptr || piece.dwTotal != m_dwTotal ||
               std::memcmp(piece.digest, m_digest, sizeof(m_digest)) != 0 ||
               piece.dwOffset != m_dwReceived || piece.dwLength > m_dwTotal - m_dwReceived) {
        return kTcCodeDictCheck;
    }
    std::memcpy(m_pData + m_dwReceived, piece.pData, piece.dwLength);
    m_dwReceived += piece.dwLength;
    return 0;
}

void CTcDictDownload::Clear() {
    clibFree(m_pData, __FILE__, __LINE__);
    m_pData = nullptr;
    std::memset(m_digest, 0, sizeof(m_digest));
    m_dwTotal = 0;
    m_dwReceived = 0;
}

int TcParsePushedAnswer(BYTE* pMsg, DWORD dwLength, TcPushedAnswer* pAnswer) {
    std::memset(pAnswer, 0, sizeof(*pAnswer));
    if (pMsg == nullptr || !Inside(42, 4, dwLength)) return kTcCodeBadLength;
    pAnswer->cFuncType = pMsg[16];
    pAnswer->wStructID = Word(pMsg + 17);
    DWORD dwData = Dword(pMsg + 42);
    if (dwData == 0 || dwData > kTcMaxAnswerData || !Inside(46, dwData, dwLength)) {
        return kTcCodeBadLength;
    }
    pAnswer->pData = pMsg + 46;
    pAnswer->dwLength = dwData;
    return 0;
}

bool TcParseNotice(const BYTE* pMsg, DWORD dwLength, TcNotice* pNotice) {
    std::memset(pNotice, 0, sizeof(*pNotice));
    if (pMsg == nullptr || !Inside(16, 47, dwLength)) return false;
    const BYTE* p = pMsg + 16;
    pNotice->cKind = p[0];
    pNotice->qwValue = Qword(p + 5);
    pNotice->dwValue1 = Dword(p + 13);
    pNotice->wValue2 = Word(p + 17);
    pNotice->dwValue3 = Dword(p + 19);
    pNotice->dwValue4 = Dword(p + 23);
    pNotice->dwValue5 = Dword(p + 27);
    pNotice->wValue6 = Word(p + 31);
    pNotice->wValue7 = Word(p + 33);
    CopyText(p + 35, 12, pNotice->szText, sizeof(pNotice->szText));
    return true;
}

TcTaggedResult TcParseTaggedMessage(BYTE* pMsg, DWORD dwLength, char* pszText, int nTextSize) {
    if (pszText != nullptr && nTextSize > 0) pszText[0] = '\0';
    if (pMsg == nullptr || !Inside(16, 16, dwLength)) return kTcTaggedDropped;
    BYTE* pBody = pMsg + 16;
    DWORD dwBody = dwLength - 16;
    DWORD dwArea = Dword(pBody + 12);
    if (!Inside(16, dwArea, dwBody)) return kTcTaggedDropped;
    if (dwArea == 0 || Dword(pBody) != 0) return kTcTaggedIgnored;
    CPolymer polymer;
    if (!polymer.Create(pBody + 16, dwArea, dwArea)) return kTcTaggedIgnored;
    TcSection text = Section(polymer, 0);
    if (text.Present()) CopyText(text.pData, text.dwLength, pszText, nTextSize);
    return kTcTaggedEvent;
}

int TcParseServerInfo(BYTE* pBody, DWORD dwLength, TcServerInfo* pInfo) {
    std::memset(pInfo, 0, sizeof(*pInfo));
    if (pBody == nullptr || dwLength < 44) return kTcCodeBadSections;
    DWORD dwTags = Dword(pBody + 40);
    if (!Inside(44, dwTags, dwLength)) return kTcCodeBadSections;
    pInfo->dwInetIP = Dword(pBody);
    pInfo->wBranchID = Word(pBody + 4);
    CopyText(pBody + 6, 11, pInfo->szServerName, sizeof(pInfo->szServerName));
    pInfo->cLookupMode = pBody[17];
    std::memcpy(pInfo->abSecurity, pBody + 18, sizeof(pInfo->abSecurity));
    pInfo->cKeySizeIndex = pBody[25];
    pInfo->cCipherType = pBody[26];
    pInfo->cCipherMode = pBody[27];
    pInfo->cSwitches = pBody[28];
    pInfo->cDigestType = pBody[29];
    pInfo->wCapFlags = Word(pBody + 30);
    pInfo->dwValue2 = Dword(pBody + 32);
    pInfo->dwSessionValue = Dword(pBody + 36);
    pInfo->pTags = dwTags > 0 ? pBody + 44 : nullptr;
    pInfo->dwTagsLength = dwTags;
    return 0;
}

bool TcSplitLookupEndpoint(const char* pText, DWORD dwLength, char* pszHost, int nHostSize,
                           WORD* pwPort) {
    if (pszHost != nullptr && nHostSize > 0) pszHost[0] = '\0';
    if (pwPort != nullptr) *pwPort = 0;
    if (pText == nullptr) return false;
    const void* pNul = std::memchr(pText, 0, dwLength);
    if (pNul != nullptr) dwLength = static_cast<DWORD>(static_cast<const char*>(pNul) - pText);
    if (dwLength > 259) dwLength = 259;
    std::string text(pText, dwLength);
    char sep = text.find(',') != std::string::npos ? ',' : ':';
    size_t at = text.find(sep);
    if (at == std::string::npos || text.find(sep, at + 1) != std::string::npos) return false;
    std::string host = text.substr(0, at);
    if (host.size() > 255) host.resize(255);
    if (pszHost != nullptr && nHostSize > 0) {
        CopyText(reinterpret_cast<const BYTE*>(host.c_str()), static_cast<DWORD>(host.size()) + 1,
                 pszHost, nHostSize);
    }
    unsigned long port = 0;
    for (char ch : text.substr(at + 1)) {
        if (ch < '0' || ch > '9') break;
        port = port * 10 + static_cast<unsigned long>(ch - '0');
        if (port > 65535) break;
    }
    if (pwPort != nullptr) *pwPort = static_cast<WORD>(port);
    return true;
}

const BYTE* TcFindMarketRule(const BYTE* pRecords, DWORD dwCount, const char* pszCode) {
    if (pRecords == nullptr || pszCode == nullptr) return nullptr;
    size_t nCode = std::strlen(pszCode);
    const BYTE* pBest = nullptr;
    size_t nBest = 0;
    for (DWORD i = 0; i < dwCount; ++i) {
        const BYTE* pRecord = pRecords + i * kTcMarketRuleSize;
        const char* pPrefix = reinterpret_cast<const char*>(pRecord + kTcMarketPrefixOffset);
        size_t n = strnlen(pPrefix, kTcMarketPrefixSize);
        if (n > nCode || std::memcmp(pPrefix, pszCode, n) != 0) continue;
        if (pBest == nullptr || n > nBest) {
            pBest = pRecord;
            nBest = n;
        }
    }
    return pBest;
}

bool TcIsProtectedField(WORD wFieldID) {
    switch (wFieldID) {
        case 134:
        case 136:
        case 138:
        case 1238:
        case 1239:
            return true;
        default:
            return false;
    }
}

void TcLogDataSet(int nLevel, CIXCommon* pDataSet) {
    if (pDataSet == nullptr || !TALogEnabled(nLevel)) return;
    const char* pText = pDataSet->GetBufferPtr();
    if (pText == nullptr) return;
    std::string copy(pText, pDataSet->GetTextLength());
    WORD wFields = pDataSet->GetFieldNum();
    for (WORD wPos = 0; wPos < wFields; ++wPos) {
        if (!TcIsProtectedField(pDataSet->GetFieldIDAt(wPos))) continue;
        WORD wColumn = 0;
        if (!pDataSet->ExtIndex2PhyIndex(wPos, &wColumn)) continue;
        for (DWORD dwLine = pDataSet->GetHeaderLineCount();; ++dwLine) {
            DWORD dwOffset = pDataSet->GetLineOffset(dwLine);
            if (dwOffset == kIXNoOffset || dwOffset >= copy.size()) break;
            if (dwLine == pDataSet->GetSummaryLineNo()) continue;
            DWORD dwStart = 0;
            DWORD dwEnd = 0;
            if (!pDataSet->FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, dwOffset)) continue;
            if (dwEnd > copy.size()) dwEnd = static_cast<DWORD>(copy.size());
            for (DWORD i = dwStart; i < dwEnd; ++i)
                copy[i] = '*';
        }
    }
    TALogWrite(nLevel, copy.data(), copy.size());
}
