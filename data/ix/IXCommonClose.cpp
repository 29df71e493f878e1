// Closing requests and answers: the header and field-description lines put
// in front of the rows, the summary line of an answer (or the error answer
// after a fatal error), the attachment trailer, the cached and cookie
// fields of a request, and the parts of a closed text.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/WtCache.h"
#include "data/ix/ixfunc.h"

using namespace ixcommon;

namespace {

constexpr int kRecordHeader = 4;        // 16-bit field ID, 16-bit length
constexpr int kCachedValueSize = 8194;  // the largest cached value taken
constexpr int kErrorLineSize = 260;
constexpr int kSummaryRoom = 1024;

WORD ReadWord(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

// Walks the records of a cookie-field buffer. False when a record does not
// fit in the used length.
class CookieRecords {
public:
    CookieRecords(const BYTE* pBuffer, DWORD dwUsed) : m_p(pBuffer), m_dwUsed(dwUsed) {}
    // The next record; false at the end (*pbBroken tells a broken list).
    bool Next(WORD* pwFieldID, const BYTE** ppValue, WORD* pwLength, bool* pbBroken) {
        *pbBroken = false;
        if (m_p == nullptr || m_dwOffset >= m_dwUsed) return false;
        if (m_dwUsed - m_dwOffset < static_cast<DWORD>(kRecordHeader)) {
            *pbBroken = true;
            return false;
        }
        const BYTE* pRecord = m_p + m_dwOffset;
        WORD wLength = ReadWord(pRecord + 2);
        if (m_dwUsed - m_dwOffset - kRecordHeader < wLength) {
            *pbBroken = true;
            return false;
        }
        *pwFieldID = ReadWord(pRecord);
        *ppValue = pRecord + kRecordHeader;
        *pwLength = wLength;
        m_dwOffset += kRecordHeader + wLength;
        return true;
    }

private:
    const BYTE* m_p;
    DWORD m_dwUsed;
    DWORD m_dwOffset = 0;
};

}  // namespace

// --- Header lines ---------------------------------------------------------

bool CIXCommon::AddVerTag() {
    const char* const kOp = "AddVerTag";
    if (!CheckWrite(kOp)) return false;
    char szLine[kIXHeaderSize];
    int nLength = IXFormatHeader(szLine, sizeof(szLine), m_dwPkgOpt, m_szStructName);
    if (nLength < 0) {
        Trace(kOp, kTagBroken);
        return false;
    }
    return InsertToBuffer(0, szLine, static_cast<DWORD>(nLength));
}

bool CIXCommon::AddFieldTag(DWORD dwOffset) {
    const char* const kOp = "AddFieldTag";
    if (!CheckWrite(kOp)) return false;
    if (m_wFieldNum >= kIXMaxStructFields) {
        return Refuse(kOp, kFieldCountTooMany, IXERR_NOT_ALLOWED);
    }
    bool bInfos = (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) != 0;
    if (bInfos && m_wFieldNum > 0 && m_aFieldInfos.GetCount() == 0) {
        Trace(kOp, kNoFieldInfos);
        return false;
    }
    auto* pList = new (std::nothrow) IXFieldList;
    if (pList == nullptr) {
        Trace(kOp, kTagBroken);
        return false;
    }
    const char* pszError = nullptr;
    for (WORD c = 0; c < m_wFieldNum && pszError == nullptr; ++c) {
        WORD wPos = m_awReverseIdxs[c];
        if (wPos >= m_wFieldNum) {
            pszError = kTagBroken;
        } else if (bInfos && wPos >= m_aFieldInfos.GetCount()) {
            pszError = kFieldInfoBroken;
        } else {
            const char* pszKey =
                m_awKeys[wPos] != kIXNoField ? m_szKeyPool + m_awKeys[wPos] : nullptr;
            if (!pList->Add(m_aFieldRefs[wPos].m_wFieldID, pszKey,
                            bInfos ? &m_aFieldInfos[wPos] : nullptr)) {
                pszError = kTagBroken;
            }
        }
    }
    char szLine[kIXFieldLineSize];
    int nLength = -1;
    if (pszError == nullptr) {
        nLength = IXFormatFieldLine(szLine, sizeof(szLine), m_dwPkgOpt, *pList);
        if (nLength < 0) pszError = kTagBroken;
    }
    delete pList;
    if (pszError != nullptr) {
        Trace(kOp, pszError);
        return false;
    }
    return InsertToBuffer(dwOffset, szLine, static_cast<DWORD>(nLength));
}

// --- Requests -------------------------------------------------------------

bool CIXCommon::CloseRequest(const char* pszOp) {
    if (m_dwFatalError != 0) {
        Trace(pszOp, kFatalSet);
        return false;
    }
    if (!CheckWriteKind(pszOp, true)) return false;
    if (!IsHeaded()) return true;
    if (!AddVerTag()) {
        Trace(pszOp, kAddVerTagFailed);
        return false;
    }
    int nAfterHeader = LineStart(1);
    if (!AddFieldTag(nAfterHeader < 0 ? kIXNoOffset : static_cast<DWORD>(nAfterHeader))) {
        Trace(pszOp, kAddFieldTagFailed);
        return false;
    }
    return true;
}

bool CIXCommon::SetEOR() {
    return CloseRequest("SetEOR");
}

bool CIXCommon::SetAttachAndEOR(const void* pData, DWORD dwLength) {
    const char* const kOp = "SetAttachAndEOR";
    if (!CloseRequest(kOp)) return false;
    if (pData != nullptr && dwLength != 0 && !AddAttach(pData, dwLength)) {
        Trace(kOp, kAddAttachFailed);
        return false;
    }
    return true;
}

// --- Attachments ------------------------------------------------------------

bool CIXCommon::AppendTrailer(const char* pszOp, const void* pData, DWORD dwLength) {
    uint64_t nNeeded = static_cast<uint64_t>(m_dwLength) + dwLength + kIXTrailerSize;
    // A growable buffer takes the attachment; a caller's buffer must hold it.
    bool bFits =
        nNeeded < m_dwCapacity || ((m_dwStyle & IXSTYLE_GROWABLE) && nNeeded < kIXGrowLimit &&
                                   EnsureBuffer(static_cast<DWORD>(nNeeded)));
    int nLength = bFits ? IXAppendAttachment(m_pBuffer, static_cast<int>(m_dwLength),
                                             static_cast<int>(m_dwCapacity), pData, dwLength)
                        : -1;
    if (nLength < 0) return Fatal(pszOp, kAttachOverflow, IXFATAL_ATTACH);
    ForgetRow();
    m_dwLength = static_cast<DWORD>(nLength);
    return true;
}

bool CIXCommon::AddAttach(const void* pData, DWORD dwLength) {
    const char* const kOp = "AddAttach";
    if (!CheckWrite(kOp)) return false;
    if (pData == nullptr && dwLength != 0) return Fatal(kOp, kNullArgument, IXFATAL_NULL_DATA);
    return AppendTrailer(kOp, pData, dwLength);
}

// --- Answers --------------------------------------------------------------

bool CIXCommon::InsertSummary(const char* pszOp, const char* pszLine, int nLength) {
    DWORD dwOffset = m_dwLength;
    DWORD dwLine = GetSummaryLineNo();
    if (dwLine == kIXNoOffset) {
        IXVerifyFailed(kSource, __LINE__, "dwSummaryLineNo != (DWORD)ULONG_MAX");
    } else if (dwLine == 0) {
        dwOffset = 0;
    } else {
        int nStart = LineStart(dwLine);
        if (nStart >= 0) dwOffset = static_cast<DWORD>(nStart);
    }
    if (!InsertToBuffer(dwOffset, pszLine, static_cast<DWORD>(nLength))) {
        Trace(pszOp, kInsertFailed);
        return false;
    }
    return true;
}

bool CIXCommon::WriteErrorAnswer(DWORD dwCode) {
    const char* const kOp = "SetReturn3";
    // Every row written so far goes.
    ForgetRow();
    m_dwLength = 0;
    m_dwFatalError = 0;
    m_bRowStarted = false;
    m_dwCurLine = 0;
    if (m_pBuffer != nullptr && m_dwCapacity > 0) m_pBuffer[0] = '\0';
    if (IsHeaded()) {
        if (!AddVerTag()) {
            Trace(kOp, kAddVerTagFailed);
            return false;
        }
        if (!AddFieldTag(m_dwLength)) {
            Trace(kOp, kAddFieldTagFailed);
            return false;
        }
    }
    char szLine[kErrorLineSize];
    int nLength =
        std::snprintf(szLine, sizeof(szLine), "%-d%c%s(%d)%c%-d%c%s%c%s%c%s", -2, kIXItemSep,
                      GetFatalErrorText(dwCode), static_cast<int>(dwCode), kIXItemSep, 0,
                      kIXItemSep, "", kIXItemSep, "", kIXItemSep, LineEnd().psz);
    if (nLength < 0 || nLength >= kErrorLineSize) {
        Trace(kOp, kBufferTooSmall);
        return false;
    }
    if (!InsertSummary(kOp, szLine, nLength)) return false;
    m_bClosed = true;
    return true;
}

bool CIXCommon::SetReturn3(int nReturnNo, const char* pszMessage, int nTotal,
                           const char* pszCookies, DWORD dwCookiesLength,
                           const char* pszNextPageID) {
    const char* const kOp = "SetReturn3";
    if (m_pBuffer == nullptr && !(m_dwStyle & IXSTYLE_GROWABLE)) {
        Trace(kOp, kBufferEmpty);
        return false;
    }
    if (!IsWriteMode()) return Refuse(kOp, kWriteForbidden, IXERR_NOT_ALLOWED);
    if (m_dwFatalError != 0) return WriteErrorAnswer(m_dwFatalError);
    if (IsHeaded()) {
        int nAfterHeader = AddVerTag() ? LineStart(1) : -1;
        if (nAfterHeader < 0 || !AddFieldTag(static_cast<DWORD>(nAfterHeader))) {
            return WriteErrorAnswer(m_dwFatalError != 0 ? DWORD{IXFATAL_SUMMARY} : DWORD{0});
        }
    }

    // The cookie text is given with its length; the line takes it up to a NUL.
    if (pszCookies == nullptr) dwCookiesLength = 0;
    dwCookiesLength = static_cast<DWORD>(strnlen(pszCookies ? pszCookies : "", dwCookiesLength));
    int nMessage = pszMessage != nullptr ? static_cast<int>(std::strlen(pszMessage)) : 0;
    bool bUtf8 = (m_dwPkgOpt & IXPKGOPT_UTF8) != 0 && nMessage > 0;
    int nWire = bUtf8 ? clibGbkToUtf8(pszMessage, nMessage, nullptr, 0) : nMessage;
    // One block: the cookie text, the message as written, and the line in an
    // area of the escaped message, the escaped cookies and 1024 bytes.
    uint64_t nBlock = dwCookiesLength + 1ULL + nWire + 1ULL;
    char* pBlock = nBlock < 0x7FFFFFFF
                       ? static_cast<char*>(clibAllocBlock(static_cast<int>(nBlock)))
                       : nullptr;
    if (pBlock == nullptr) return WriteErrorAnswer(IXFATAL_SUMMARY);
    char* pszCookieText = pBlock;
    std::memcpy(pszCookieText, pszCookies ? pszCookies : "", dwCookiesLength);
    pszCookieText[dwCookiesLength] = '\0';
    char* pszWire = pBlock + dwCookiesLength + 1;
    if (bUtf8) {
        clibGbkToUtf8(pszMessage, nMessage, pszWire, nWire);
    } else if (nMessage > 0) {
        std::memcpy(pszWire, pszMessage, static_cast<size_t>(nMessage));
    }
    pszWire[nWire] = '\0';
    uint64_t nArea = static_cast<uint64_t>(IXEscapedLength(pszWire, nWire)) +
                     IXEscapedLength(pszCookieText, static_cast<int>(dwCookiesLength)) +
                     kSummaryRoom;
    char* pszLine =
        nArea < 0x7FFFFFFF ? static_cast<char*>(clibAllocBlock(static_cast<int>(nArea))) : nullptr;
    int nLine = pszLine == nullptr
                    ? -1
                    : IXFormatSummary(pszLine, static_cast<int>(nArea), m_dwPkgOpt & ~IXPKGOPT_UTF8,
                                      nReturnNo, pszWire, nTotal, pszCookieText, pszNextPageID);
    clibFreeBlock(pBlock);
    bool bOk = nLine >= 0 && InsertSummary(kOp, pszLine, nLine);
    clibFreeBlock(pszLine);
    if (nLine < 0) {
        m_dwFatalError = IXFATAL_SUMMARY;
        Trace(kOp, kFatalSummary);
    }
    return bOk ? true : WriteErrorAnswer(m_dwFatalError);
}

bool CIXCommon::SetReturn(int nReturnNo, const char* pszMessage, int nTotal) {
    if (SetReturn3(nReturnNo, pszMessage, nTotal, nullptr, 0, nullptr)) return true;
    Trace("SetReturn", kSetReturnFailed);
    return false;
}

bool CIXCommon::SetReturn2(int nReturnNo, const char* pszMessage, int nTotal,
                           const CWtCookies* pCookies, const char* pszNextPageID) {
    const char* pszCookies = pCookies != nullptr ? pCookies->GetText() : nullptr;
    DWORD dwCookies = pCookies != nullptr ? pCookies->GetLength() : 0;
    if (SetReturn3(nReturnNo, pszMessage, nTotal, pszCookies, dwCookies, pszNextPageID)) {
        return true;
    }
    Trace("SetReturn2", kSetReturnFailed);
    return false;
}

bool CIXCommon::SetAttachAndReturn(int nReturnNo, const char* pszMessage, int nTotal,
                                   const char* pszCookies, DWORD dwCookiesLength,
                                   const char* pszNextPageID, const void* pData, WORD wLength) {
    const char* const kOp = "SetAttachAndReturn";
    if (!SetReturn3(nReturnNo, pszMessage, nTotal, pszCookies, dwCookiesLength, pszNextPageID)) {
        Trace(kOp, kAttachReturnFailed);
        return false;
    }
    if (pData == nullptr) wLength = 0;
    if (!AppendTrailer(kOp, pData, wLength)) {
        return SetReturn3(-2, nullptr, 0, nullptr, 0, nullptr);
    }
    m_bClosed = true;
    return true;
}

// --- Cached and cookie fields of a request -------------------------------

bool CIXCommon::SetCacheAndCookiesItems() {
    const char* const kOp = "SetCacheAndCookiesItems";
    if (m_dwFatalError != 0) {
        Trace(kOp, kFatalSet);
        return false;
    }
    if (!CheckWriteKind(kOp, true)) return false;
    if (m_pCache == nullptr && m_pCookiesBuf == nullptr) {
        Trace(kOp, kNoCache);
        return false;
    }
    DWORD dwUsed = m_pCookiesBuf != nullptr ? m_dwCookiesUsed : 0;
    if (dwUsed > m_dwCookiesCapacity) {
        Trace(kOp, kCacheBufferBroken);
        return false;
    }

    WORD awIDs[kIXMaxStructFields];
    int nIDs = 0;
    auto List = [&](WORD wFieldID) {
        for (int i = 0; i < nIDs; ++i) {
            if (awIDs[i] == wFieldID) return true;
        }
        if (nIDs >= kIXMaxStructFields) {
            Trace(kOp, kCacheTooMany);
            return false;
        }
        awIDs[nIDs++] = wFieldID;
        return true;
    };
    WORD wFieldID = 0;
    const BYTE* pValue = nullptr;
    WORD wLength = 0;
    bool bBroken = false;
    if (IsHeaded()) {
        if (m_pCache != nullptr) {
            for (CWtCache::Entry* pPos = m_pCache->GetFirstPosition(); pPos != nullptr;) {
                if (!List(m_pCache->GetNextField(pPos))) return false;
            }
        }
        // Every field the buffer holds goes back with the request.
        CookieRecords records(m_pCookiesBuf, dwUsed);
        while (records.Next(&wFieldID, &pValue, &wLength, &bBroken)) {
            if (!List(wFieldID)) return false;
        }
        if (bBroken) {
            Trace(kOp, kCacheBufferBroken);
            return false;
        }
    } else {
        for (WORD i = 0; i < m_wFieldNum && i < m_aFieldInfos.GetCount(); ++i) {
            if (m_aFieldInfos[i].m_cCache && !List(m_aFieldRefs[i].m_wFieldID)) return false;
        }
    }

    BYTE abyValue[kCachedValueSize];
    for (int i = 0; i < nIDs; ++i) {
        const void* pFound = nullptr;
        WORD wFound = 0;
        if (m_pCache != nullptr &&
            m_pCache->GetField(awIDs[i], sizeof(abyValue), abyValue, &wFound)) {
            pFound = abyValue;
        }
        CookieRecords records(m_pCookiesBuf, dwUsed);
        while (pFound == nullptr && records.Next(&wFieldID, &pValue, &wLength, &bBroken)) {
            if (wFieldID != awIDs[i]) continue;
            if (wLength >= kCachedValueSize) {
                Trace(kOp, kCacheTooMany);
                return false;
            }
            pFound = pValue;
            wFound = wLength;
        }
        if (bBroken) {
            Trace(kOp, kCacheBufferBroken);
            return false;
        }
        if (pFound == nullptr) continue;
        if (!SetItemRawBinaryValueByID(awIDs[i], pFound, wFound, false, false, false)) {
            Trace(kOp, kSetFieldFailed);
            return false;
        }
    }
    return true;
}

// --- The parts of a closed text --------------------------------------------

const char* CIXCommon::GetContentPtr() const {
    int nOffset = LineStart(GetHeaderLineCount());
    if (nOffset < 0) {
        Trace("GetContentPtr", kContentPtrFailed);
        return nullptr;
    }
    return m_pBuffer + nOffset;
}

DWORD CIXCommon::GetContentLength() const {
    int nOffset = LineStart(GetHeaderLineCount());
    if (nOffset < 0) return 0;
    uint64_t nSkipped = static_cast<uint64_t>(nOffset) + TrailerSize();
    return nSkipped >= m_dwLength ? 0 : static_cast<DWORD>(m_dwLength - nSkipped);
}

const BYTE* CIXCommon::GetAttachPtr() const {
    if (TrailerSize() == 0) return nullptr;
    const BYTE* pData = nullptr;
    IXTextLength(m_pBuffer, static_cast<int>(m_dwLength), &pData, nullptr);
    return pData;
}

DWORD CIXCommon::GetAttachSize() const {
    DWORD dwTrailer = TrailerSize();
    return dwTrailer > 0 ? dwTrailer - kIXTrailerSize : 0;
}

DWORD CIXCommon::GetAttachTrailerSize() const {
    return TrailerSize();
}
