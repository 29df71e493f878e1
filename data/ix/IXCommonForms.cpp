// What the form converters share: values and summary columns read whole
// (sized from the value, never cut at a fixed buffer), the read mode a
// loaded text ends in, and the copying of rows from a data set read over an
// IX text into a new request or answer.
#include <cstdint>

#include "base/clib/CodePage.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXForms.h"
#include "data/ix/IXLog.h"
#include "data/ix/IXText.h"

using namespace ixcommon;

namespace {

// The longest value the 16-bit value pipeline hands out is one byte less.
// Hex escapes give three bytes for one; every other decoding step shortens.
constexpr uint64_t kHexGrowth = 3;
constexpr WORD kCookieStructNo = 99;

}  // namespace

bool CIXCommon::DecodeWhole(const char* pszOp, DWORD dwStart, DWORD dwEnd, bool bProtect,
                            bool bConvert, bool bFromUtf8, CIXText* pOut) const {
    pOut->Clear();
    if (dwEnd <= dwStart) return true;
    DWORD dwEncoded = dwEnd - dwStart;
    bool bUtf8 = bFromUtf8 && !bProtect && (m_dwPkgOpt & IXPKGOPT_UTF8);
    uint64_t nBound = dwEncoded * ((m_dwStyle & IXSTYLE_HEXVALUES) ? kHexGrowth : 1);
    // One byte beyond the bound: a result that fills the room was cut.
    DWORD dwRoom =
        nBound + 1 < kIXMaxWordLength ? static_cast<DWORD>(nBound + 1) : kIXMaxWordLength;
    CIXText raw;
    CIXText& target = bUtf8 ? raw : *pOut;
    char* pSpace = target.AppendSpace(dwRoom);
    if (pSpace == nullptr) {
        Trace(pszOp, kNoMemory);
        return false;
    }
    WORD wLength = 0;
    if (!IXDecode(m_pBuffer + dwStart, static_cast<int>(dwEncoded), bProtect, bProtect, bConvert,
                  pSpace, static_cast<WORD>(dwRoom), &wLength)) {
        Trace(pszOp, kReadFieldFailed);
        return false;
    }
    if (wLength >= dwRoom) {
        Trace(pszOp, kValueTooLong);
        return false;
    }
    target.Extend(wLength);
    if (!bUtf8 || wLength == 0) return true;
    // A GBK text is never longer than its UTF-8 form.
    char* pGbk = pOut->AppendSpace(wLength);
    if (pGbk == nullptr) {
        Trace(pszOp, kNoMemory);
        return false;
    }
    int nGbk = clibUtf8ToGbk(raw.Str(), wLength, pGbk, wLength);
    pOut->Extend(nGbk > 0 ? static_cast<size_t>(nGbk) : 0);
    return true;
}

bool CIXCommon::ReadWholeValue(const char* pszOp, WORD wPos, bool bProtect, CIXText* pOut) const {
    pOut->Clear();
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (wPos >= m_wFieldNum ||
        !FindFieldByPhyIndex(m_awFieldIdxs[wPos], &dwStart, &dwEnd, kIXNoOffset)) {
        return true;
    }
    return DecodeWhole(pszOp, dwStart, dwEnd, bProtect, true, true, pOut);
}

bool CIXCommon::ReadWholeSummary(const char* pszOp, WORD wColumn, CIXText* pOut) const {
    pOut->Clear();
    DWORD dwLine = HasSummary() ? SummaryOffset() : kIXNoOffset;
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (dwLine == kIXNoOffset || !FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, dwLine)) {
        return true;
    }
    // The message and the cookies of structure 99 pass the code-page hook,
    // as their getters do.
    bool bConvert = wColumn == 1 || (wColumn == 3 && StructNumber() == kCookieStructNo);
    return DecodeWhole(pszOp, dwStart, dwEnd, false, bConvert, false, pOut);
}

void CIXCommon::FormKey(WORD wPos, CIXText* pOut) const {
    pOut->Clear();
    WORD wKey = (m_dwPkgOpt & IXPKGOPT_FIELDKEYS) ? m_awKeys[wPos] : kIXNoField;
    if (wKey != kIXNoField && m_szKeyPool[wKey] != '\0') {
        pOut->Append(m_szKeyPool + wKey);
    } else {
        // An empty member name would be skipped by the reader, and the
        // values with it: a field without key goes by its number.
        pOut->AppendNumber(m_aFieldRefs[wPos].m_wFieldID);
    }
}

bool CIXCommon::ReadSummaryTexts(const char* pszOp, CIXText* pMessage, CIXText* pCookies,
                                 CIXText* pNextPage) const {
    CIXText* apOut[] = {pMessage, pCookies, pNextPage};
    const WORD awColumns[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        if (apOut[i] != nullptr && !ReadWholeSummary(pszOp, awColumns[i], apOut[i])) return false;
    }
    return true;
}

void CIXCommon::EnterReadMode() {
    ModifyStyle(IXSTYLE_READ, IXSTYLE_MODEMASK);
    m_bClosed = true;
    m_bRowStarted = false;
    m_dwCurLine = 0;
    if (!IsContentEmpty()) HardSeekTo(GetHeaderLineCount());
}

bool CIXCommon::CopyRowsFrom(const char* pszOp, CIXCommon& source, bool bRequest) {
    if (source.IsContentEmpty() || !source.HardSeekTo(source.GetHeaderLineCount())) return true;
    CIXText value;
    do {
        for (WORD i = 0; i < source.m_wFieldNum; ++i) {
            WORD wFieldID = source.m_aFieldRefs[i].m_wFieldID;
            if (!source.ReadWholeValue(pszOp, i, false, &value)) {
                Trace(pszOp, kWriteFieldError);
                return false;
            }
            // The bytes go as they are, zero bytes included; the new data
            // set writes no UTF-8.
            auto wLength = static_cast<WORD>(value.Length());
            bool bProtect = bRequest && IsProtectedField(static_cast<short>(wFieldID));
            bool bOk = bRequest ? SetItemRawBinaryValueByID(wFieldID, value.Str(), wLength,
                                                            bProtect, bProtect, true)
                                : AddItemRawBinaryValue(value.Str(), wLength, false, false, true);
            if (!bOk) {
                Trace(pszOp, kWriteFieldError);
                return false;
            }
        }
        if (!AddEOL()) {
            Trace(pszOp, kWriteRowEndError);
            return false;
        }
    } while (source.HardSeekToNext());
    return true;
}

bool CIXCommon::CloseCopyOf(const char* pszOp, CIXCommon& source, bool bRequest,
                            bool bDropAnyMark) {
    const BYTE* pAttach = source.GetAttachPtr();
    DWORD dwAttach = source.GetAttachSize();
    if (bRequest) {
        if (!SetAttachAndEOR(pAttach, dwAttach)) {
            Trace(pszOp, kWriteRequestEndError);
            return false;
        }
        // Closed: an attachment trailer is no part of the rows.
        m_bClosed = true;
        return true;
    }
    CIXText message;
    CIXText cookies;
    CIXText nextPage;
    if (!source.ReadSummaryTexts(pszOp, &message, &cookies, &nextPage)) {
        Trace(pszOp, kReadFieldFailed);
        return false;
    }
    // The summary is written from C strings: a zero byte would cut it.
    if (message.HoldsZero() || cookies.HoldsZero() || nextPage.HoldsZero()) {
        Trace(pszOp, kEncodeFailed);
        return false;
    }
    // An empty column is no next page.
    const char* pszNextPage = nullptr;
    if (nextPage.Length() > 0) {
        pszNextPage = bDropAnyMark ? nextPage.Str() + 1 : ixforms::WithoutPageMark(nextPage.Str());
    }
    if (!SetReturn3(source.GetReturnNo(), message.Str(), source.GetTotalReturn(), cookies.Str(),
                    static_cast<DWORD>(cookies.Length()), pszNextPage) ||
        (pAttach != nullptr && !AddAttach(pAttach, dwAttach))) {
        Trace(pszOp, kWriteRequestEndError);
        return false;
    }
    return true;
}
