// The read side of the data set: rows and the movement between them, the
// getters of the current row's values by position, field ID or key, nested
// data sets, the summary columns of an answer and the saving of its cookie
// fields. A received text is read only within its length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "base/clib/GbkScan.h"
#include "data/ix/IXByteScan.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/WtCache.h"
#include "data/ix/ixfunc.h"

using namespace ixcommon;

namespace {

constexpr int kCommonReadNumberText = 260;
constexpr int k4XArea = 1024;
constexpr int kIDListArea = 256;
constexpr int kCookieArea = 2050;
constexpr int kCommonReadRecordHeader = 4;
constexpr WORD kCommonReadCookieStructNo = 99;
// A message is read with the bytes behind what is kept; the read, its NUL
// included, stays within a WORD.
constexpr size_t kMaxMessageKept = 0xFFFF - clib::kGbMaxCharBytes;
constexpr size_t kLocalMessage = 1024 + clib::kGbMaxCharBytes;

// Whether the nLength bytes at p hold a backslash; the text may be read up
// to pLimit, so a short value is looked at as whole words.
bool HasBackslash(const char* p, size_t nLength, const char* pLimit) {
    constexpr size_t kWord = sizeof(uint64_t);
    if (static_cast<size_t>(pLimit - p) < ((nLength + kWord - 1) & ~(kWord - 1)))
        return IXFindByte(p, p + nLength, '\\') != nullptr;
    for (; nLength > 0; p += kWord) {
        uint64_t nWord;
        std::memcpy(&nWord, p, kWord);
        if (nLength < kWord) {
            // Bytes past the value become zeros, which are no backslash.
            nWord &= ~uint64_t{0} >> (8 * (kWord - nLength));
            return WordHasByte(nWord, '\\');
        }
        if (WordHasByte(nWord, '\\')) return true;
        nLength -= kWord;
    }
    return false;
}

// Copies nLength bytes (one to two words of TWord) as a head and a tail
// word that may overlap each other, both read before either is written.
template <class TWord>
void CopyHeadAndTail(char* pOut, const char* p, size_t nLength) {
    TWord nHead;
    TWord nTail;
    std::memcpy(&nHead, p, sizeof(TWord));
    std::memcpy(&nTail, p + nLength - sizeof(TWord), sizeof(TWord));
    std::memcpy(pOut, &nHead, sizeof(TWord));
    std::memcpy(pOut + nLength - sizeof(TWord), &nTail, sizeof(TWord));
}

// Copies nLength bytes; the areas may overlap (a caller may read in place).
void CopyShort(char* pOut, const char* p, size_t nLength) {
    if (nLength >= 8 && nLength <= 16) {
        CopyHeadAndTail<uint64_t>(pOut, p, nLength);
    } else if (nLength >= 4 && nLength < 8) {
        CopyHeadAndTail<uint32_t>(pOut, p, nLength);
    } else if (nLength < 4) {
        char ach[4];
        for (size_t i = 0; i < nLength; ++i)
            ach[i] = p[i];
        for (size_t i = 0; i < nLength; ++i)
            pOut[i] = ach[i];
    } else {
        std::memmove(pOut, p, nLength);
    }
}

// Line ends within the first nLength bytes.
DWORD CountLineEnds(const char* pText, int nLength, const IXLineEnd& eol) {
    DWORD dwCount = 0;
    for (int nOffset = 0; pText != nullptr && nOffset < nLength;) {
        const auto* pEnd =
            static_cast<const char*>(IXMemStr(pText + nOffset, nLength - nOffset, eol.psz));
        if (pEnd == nullptr) break;
        ++dwCount;
        nOffset = static_cast<int>(pEnd - pText) + eol.nLength;
    }
    return dwCount;
}

}  // namespace

// --- Rows -------------------------------------------------------------------

DWORD CIXCommon::GetLineCount() const {
    return CountLineEnds(m_pBuffer, SearchEnd(), LineEnd());
}

DWORD CIXCommon::GetRowCount() const {
    DWORD dwLines = GetLineCount();
    DWORD dwHeader = GetHeaderLineCount();
    return dwLines > dwHeader ? dwLines - dwHeader : 0;
}

bool CIXCommon::HasMoreData() const {
    // A text without rows keeps its offset at the start, on no row.
    return m_pBuffer != nullptr && m_dwCurLine < GetTextLength() && !IsContentEmpty();
}

bool CIXCommon::MoveToLine(DWORD dwRow) {
    if (dwRow == 0) return HardSeekTo(0);
    uint64_t nLine = static_cast<uint64_t>(dwRow) - 1 + GetHeaderLineCount();
    return HardSeekTo(nLine > 0x7FFFFFFF ? 0x80000000u : static_cast<DWORD>(nLine));
}

bool CIXCommon::MoveNext() {
    return HardSeekToNext();
}

// --- Bytes ----------------------------------------------------------------

bool CIXCommon::GetItemRawBinaryValueByPhyIndex(WORD wColumn, WORD wSize, void* pBuffer,
                                                WORD* pwLength, bool bDecipher, bool bBase64,
                                                DWORD dwLineOffset, bool bConvert) const {
    if (pwLength != nullptr) *pwLength = 0;
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (!FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, dwLineOffset)) return false;
    WORD wLength = 0;
    if (!IXDecode(m_pBuffer + dwStart, static_cast<int>(dwEnd - dwStart), bDecipher, bBase64,
                  bConvert, pBuffer, wSize, &wLength)) {
        Trace("GetItemRawBinaryValueByPhyIndex", kEncodeFailed);
        return false;
    }
    if (pwLength != nullptr) *pwLength = wLength;
    return true;
}

char* CIXCommon::GetItemRawBinaryValueByPhyIndex(WORD wColumn, char* pszBuffer, WORD wSize,
                                                 bool bProtect, DWORD dwLineOffset,
                                                 bool bConvert) const {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    WORD wLength = 0;
    if (!GetItemRawBinaryValueByPhyIndex(wColumn, static_cast<WORD>(wSize - 1), pszBuffer, &wLength,
                                         bProtect, bProtect, dwLineOffset, bConvert)) {
        return nullptr;
    }
    pszBuffer[wLength] = '\0';
    return pszBuffer;
}

bool CIXCommon::CheckRead(const char* pszOp, WORD wSize, void* pBuffer, bool bZero) {
    if (wSize == 0 || pBuffer == nullptr) return Refuse(pszOp, kBadParameter, IXERR_BAD_ARGUMENT);
    if (bZero) std::memset(pBuffer, 0, wSize);
    if (m_dwFatalError != 0) {
        Trace(pszOp, kFatalSet);
        return false;
    }
    if (IsWriteMode()) return Refuse(pszOp, kReadForbidden, IXERR_NOT_ALLOWED);
    return true;
}

bool CIXCommon::GetItemRawBinaryValueByExtIndex(WORD wPos, WORD wSize, void* pBuffer,
                                                WORD* pwLength, bool bDecipher, bool bBase64,
                                                DWORD dwLineOffset, bool bConvert) {
    return ReadBytes(wPos, wSize, pBuffer, pwLength, bDecipher, bBase64, dwLineOffset, bConvert,
                     true);
}

bool CIXCommon::ReadBytes(WORD wPos, WORD wSize, void* pBuffer, WORD* pwLength, bool bDecipher,
                          bool bBase64, DWORD dwLineOffset, bool bConvert, bool bZero) {
    const char* const kOp = "GetItemRawBinaryValueByExtIndex";
    if (pwLength != nullptr) *pwLength = 0;
    if (!CheckRead(kOp, wSize, pBuffer, bZero)) return false;
    WORD wColumn = 0;
    if (!ExtIndex2PhyIndex(wPos, &wColumn)) {
        return Refuse(kOp, kFieldMissing, IXERR_COLUMN_MISSING);
    }
    return GetItemRawBinaryValueByPhyIndex(wColumn, wSize, pBuffer, pwLength, bDecipher, bBase64,
                                           dwLineOffset, bConvert);
}

bool CIXCommon::GetItemRawBinaryValueFromID(WORD wFieldID, WORD wSize, void* pBuffer,
                                            WORD* pwLength, bool bDecipher, bool bBase64,
                                            DWORD dwLineOffset, bool bConvert) {
    if (pBuffer != nullptr && wSize > 0) *static_cast<char*>(pBuffer) = '\0';
    if (pwLength != nullptr) *pwLength = 0;
    WORD wPos = FindFieldIndexByID(wFieldID);
    if (wPos == kIXNoField) {
        Trace("GetItemRawBinaryValueFromID", kFieldMissing);
        return false;
    }
    return GetItemRawBinaryValueByExtIndex(wPos, wSize, pBuffer, pwLength, bDecipher, bBase64,
                                           dwLineOffset, bConvert);
}

bool CIXCommon::GetItemRawBinaryValueFromKey(const char* pszKey, WORD wSize, void* pBuffer,
                                             WORD* pwLength, bool bDecipher, bool bBase64,
                                             DWORD dwLineOffset, bool bConvert) {
    if (pBuffer != nullptr && wSize > 0) *static_cast<char*>(pBuffer) = '\0';
    if (pwLength != nullptr) *pwLength = 0;
    WORD wPos = FindFieldIndexByKey(pszKey);
    if (wPos == kIXNoField) {
        Trace("GetItemRawBinaryValueFromKey", kFieldMissing);
        return false;
    }
    return GetItemRawBinaryValueByExtIndex(wPos, wSize, pBuffer, pwLength, bDecipher, bBase64,
                                           dwLineOffset, bConvert);
}

bool CIXCommon::GetItemBinaryValueByExtIndex(WORD wPos, WORD wSize, void* pBuffer, WORD* pwLength,
                                             bool bDecipher, bool bBase64, DWORD dwLineOffset) {
    return GetItemRawBinaryValueByExtIndex(wPos, wSize, pBuffer, pwLength, bDecipher, bBase64,
                                           dwLineOffset, false);
}

// --- Texts ----------------------------------------------------------------

char* CIXCommon::ReadText(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect, DWORD dwLineOffset,
                          bool bConvert, bool bFromUtf8) {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    if (bFromUtf8 && !bProtect && (m_dwPkgOpt & IXPKGOPT_UTF8)) {
        return ReadUtf8Text(wPos, pszBuffer, wSize, dwLineOffset, bConvert);
    }
    if (!bProtect && ReadPlainText(wPos, pszBuffer, wSize, dwLineOffset, bConvert))
        return pszBuffer;
    // The text ends at its terminator: the rest of the buffer is not zeroed
    // (rows are read by the thousand into buffers of some kilobytes).
    WORD wLength = 0;
    if (!ReadBytes(wPos, static_cast<WORD>(wSize - 1), pszBuffer, &wLength, bProtect, bProtect,
                   dwLineOffset, bConvert, false)) {
        return nullptr;
    }
    pszBuffer[wLength] = '\0';
    return pszBuffer;
}

// The usual value, as ReadBytes would give it: a stored text without
// escapes that fits the buffer, in a set opened for reading without the
// UTF-8 form, hex values or a code-page hook. False, nothing done, for
// anything else (a failure included): the general path then decides.
bool CIXCommon::ReadPlainText(WORD wPos, char* pszBuffer, WORD wSize, DWORD dwLineOffset,
                              bool bConvert) const {
    if (wSize < 2 || m_dwFatalError != 0 || IsWriteMode() || wPos >= m_wFieldNum ||
        m_pBuffer == nullptr || (m_dwPkgOpt & IXPKGOPT_UTF8) != 0) {
        return false;
    }
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    // The row cached for this offset and text length was found within the
    // text: its bounds need no search for the text's end.
    const WORD wColumn = m_awFieldIdxs[wPos];
    const DWORD dwOffset = dwLineOffset == kIXNoOffset ? m_dwCurLine : dwLineOffset;
    if (!(wColumn < kRowCacheSeps - 1 && m_dwRowCacheLine == dwOffset &&
          m_dwRowCacheLength == m_dwLength &&
          CachedFieldBounds(wColumn, dwOffset, &dwStart, &dwEnd)) &&
        !FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, dwLineOffset)) {
        return false;
    }
    const char* pText = m_pBuffer + dwStart;
    const size_t nLength = dwEnd - dwStart;
    if (nLength >= wSize || HasBackslash(pText, nLength, m_pBuffer + m_dwLength) ||
        !PassesAsStored(bConvert)) {
        return false;
    }
    CopyShort(pszBuffer, pText, nLength);
    pszBuffer[nLength] = '\0';
    return true;
}

// The stored UTF-8 text is read whole, so that the GBK text is either
// complete or refused: a GBK text is never longer than its UTF-8 form, and
// no GBK byte takes more than 1.5 bytes of UTF-8.
char* CIXCommon::ReadUtf8Text(WORD wPos, char* pszBuffer, WORD wSize, DWORD dwLineOffset,
                              bool bConvert) {
    int nRoom = 4 * wSize < static_cast<int>(kIXMaxWordLength) ? 4 * wSize
                                                               : static_cast<int>(kIXMaxWordLength);
    char* pszUtf8 = static_cast<char*>(clibAllocBlock(2 * nRoom + 2));
    if (pszUtf8 == nullptr) return nullptr;
    char* pszGbk = pszUtf8 + nRoom + 1;
    WORD wLength = 0;
    char* pszResult = nullptr;
    if (ReadBytes(wPos, static_cast<WORD>(nRoom), pszUtf8, &wLength, false, false, dwLineOffset,
                  bConvert, false)) {
        int nGbk = wLength > 0 ? clibUtf8ToGbk(pszUtf8, wLength, pszGbk, nRoom) : 0;
        if (nGbk < wSize) {
            std::memcpy(pszBuffer, pszGbk, static_cast<size_t>(nGbk));
            pszBuffer[nGbk] = '\0';
            pszResult = pszBuffer;
        }
    }
    clibFreeBlock(pszUtf8);
    return pszResult;
}

char* CIXCommon::GetItemValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect,
                                        DWORD dwLineOffset) {
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, true, true);
}

bool CIXCommon::GetRowStoredTexts(WORD wSize, WORD wFields, const char** ppTexts,
                                  int* pnLengths) const {
    for (WORD wPos = 0; wPos < wFields; ++wPos) {
        ppTexts[wPos] = nullptr;
        pnLengths[wPos] = 0;
    }
    // What ReadText and ReadBytes would refuse, trace or convert is left to
    // them (a size of 1 leaves no room and is refused there).
    if (m_pBuffer == nullptr || wSize < 2 || m_dwFatalError != 0 || IsWriteMode() ||
        (m_dwPkgOpt & IXPKGOPT_UTF8) != 0 || !IXDecodesAsStored(CodecOptions(), true)) {
        return false;
    }
    int nEnd = SearchEnd();
    DWORD dwOffset =
        m_dwCurLine > static_cast<DWORD>(nEnd) ? static_cast<DWORD>(nEnd) : m_dwCurLine;
    const char* pFrom = nullptr;
    const char* pTo = nullptr;
    for (WORD wPos = 0; wPos < wFields && wPos < m_wFieldNum; ++wPos) {
        DWORD dwStart = 0;
        DWORD dwEnd = 0;
        if (!FieldBounds(m_awFieldIdxs[wPos], dwOffset, nEnd, &dwStart, &dwEnd)) continue;
        int nLength = static_cast<int>(dwEnd - dwStart);
        if (nLength >= wSize) continue;
        const char* pText = m_pBuffer + dwStart;
        ppTexts[wPos] = pText;
        pnLengths[wPos] = nLength;
        if (pFrom == nullptr || pText < pFrom) pFrom = pText;
        if (pTo == nullptr || pText + nLength > pTo) pTo = pText + nLength;
    }
    // The backslash starts an escape. A row without one (or a zero) is
    // looked at once, not value by value.
    if (pFrom == nullptr || IXFindByteOrZero(pFrom, pTo, '\\') == nullptr) return true;
    for (WORD wPos = 0; wPos < wFields && wPos < m_wFieldNum; ++wPos) {
        const char* pText = ppTexts[wPos];
        if (pText != nullptr && IXFindByteOrZero(pText, pText + pnLengths[wPos], '\\') != nullptr) {
            ppTexts[wPos] = nullptr;
            pnLengths[wPos] = 0;
        }
    }
    return true;
}

char* CIXCommon::GetItemValueFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect,
                                    DWORD dwLineOffset) {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    WORD wPos = FindFieldIndexByID(wFieldID);
    if (wPos == kIXNoField) return nullptr;
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, true, true);
}

char* CIXCommon::GetItemValueFromKey(const char* pszKey, char* pszBuffer, WORD wSize, bool bProtect,
                                     DWORD dwLineOffset) {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    WORD wPos = FindFieldIndexByKey(pszKey);
    if (wPos == kIXNoField) return nullptr;
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, true, true);
}

char* CIXCommon::GetItemTextValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect,
                                            DWORD dwLineOffset, bool bConvert) {
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, bConvert, false);
}

char* CIXCommon::GetItemTextValueFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect,
                                        DWORD dwLineOffset, bool bConvert) {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    WORD wPos = FindFieldIndexByID(wFieldID);
    if (wPos == kIXNoField) return nullptr;
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, bConvert, false);
}

char* CIXCommon::GetItemTextValueFromKey(const char* pszKey, char* pszBuffer, WORD wSize,
                                         bool bProtect, DWORD dwLineOffset, bool bConvert) {
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    pszBuffer[0] = '\0';
    WORD wPos = FindFieldIndexByKey(pszKey);
    if (wPos == kIXNoField) return nullptr;
    return ReadText(wPos, pszBuffer, wSize, bProtect, dwLineOffset, bConvert, false);
}

char* CIXCommon::Read4X(WORD wPos, char* pszBuffer, WORD wSize, bool bAs4X) {
    if (!bAs4X) return ReadText(wPos, pszBuffer, wSize, false, kIXNoOffset, true, true);
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    char sz4X[k4XArea];
    sz4X[0] = '\0';
    if (wPos != kIXNoField) ReadText(wPos, sz4X, sizeof(sz4X), false, kIXNoOffset, true, true);
    return IXFrom4X(sz4X, pszBuffer, wSize);
}

char* CIXCommon::GetItemValue4XByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bAs4X) {
    return Read4X(wPos, pszBuffer, wSize, bAs4X);
}

char* CIXCommon::GetItemValue4XFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bAs4X) {
    WORD wPos = FindFieldIndexByID(wFieldID);
    if (wPos == kIXNoField && !bAs4X) {
        if (pszBuffer != nullptr && wSize > 0) pszBuffer[0] = '\0';
        return nullptr;
    }
    return Read4X(wPos, pszBuffer, wSize, bAs4X);
}

char* CIXCommon::GetItemValue4XFromKey(const char* pszKey, char* pszBuffer, WORD wSize,
                                       bool bAs4X) {
    WORD wPos = FindFieldIndexByKey(pszKey);
    if (wPos == kIXNoField && !bAs4X) {
        if (pszBuffer != nullptr && wSize > 0) pszBuffer[0] = '\0';
        return nullptr;
    }
    return Read4X(wPos, pszBuffer, wSize, bAs4X);
}

// --- Numbers --------------------------------------------------------------

bool CIXCommon::ReadNumber(WORD wPos, DWORD dwLineOffset, int* pnValue) {
    char szNumber[kCommonReadNumberText];
    if (wPos == kIXNoField ||
        ReadText(wPos, szNumber, sizeof(szNumber), false, dwLineOffset, true, true) == nullptr) {
        return false;
    }
    *pnValue = static_cast<int>(std::strtol(szNumber, nullptr, 10));
    return true;
}

BYTE CIXCommon::GetItemFlagValueByExtIndex(WORD wPos, DWORD dwLineOffset) {
    int nValue = 0;
    return ReadNumber(wPos, dwLineOffset, &nValue) ? static_cast<BYTE>(nValue) : 255;
}

BYTE CIXCommon::GetItemFlagValueFromID(WORD wFieldID, DWORD dwLineOffset) {
    return GetItemFlagValueByExtIndex(FindFieldIndexByID(wFieldID), dwLineOffset);
}

BYTE CIXCommon::GetItemFlagValueFromKey(const char* pszKey, DWORD dwLineOffset) {
    return GetItemFlagValueByExtIndex(FindFieldIndexByKey(pszKey), dwLineOffset);
}

int CIXCommon::GetItemLongValueByExtIndex(WORD wPos, DWORD dwLineOffset) {
    int nValue = 0;
    return ReadNumber(wPos, dwLineOffset, &nValue) ? nValue : -1;
}

int CIXCommon::GetItemLongValueFromID(WORD wFieldID, DWORD dwLineOffset) {
    return GetItemLongValueByExtIndex(FindFieldIndexByID(wFieldID), dwLineOffset);
}

int CIXCommon::GetItemLongValueFromKey(const char* pszKey, DWORD dwLineOffset) {
    return GetItemLongValueByExtIndex(FindFieldIndexByKey(pszKey), dwLineOffset);
}

// --- Nested data sets -----------------------------------------------------

bool CIXCommon::GetItemIXCommonValue(WORD wPos, WORD wStructNo, bool bInherit, CIXCommon* pChild) {
    const char* const kOp = "GetItemIXCommonValue";
    if (pChild == nullptr || pChild == this) {
        Trace(kOp, kBadParameter);
        return false;
    }
    bool bSpecial = wPos == kIXNoField;
    if (bSpecial) {
        wPos = FindFieldIndexByID(kIXNestedTextField);
        if (wPos == kIXNoField) {
            Trace("GetItemRawBinaryValueFromID", kFieldMissing);
            return false;
        }
    }
    // The value cannot be longer than the text it was read from.
    DWORD dwRoom = m_dwCapacity < kIXMaxWordLength ? m_dwCapacity : kIXMaxWordLength;
    char* pCopy = static_cast<char*>(clibMalloc(dwRoom + 1, __FILE__, __LINE__));
    if (pCopy == nullptr) {
        Trace(kOp, kAllocFailed);
        return false;
    }
    WORD wLength = 0;
    if (dwRoom == 0 || !GetItemRawBinaryValueByExtIndex(wPos, static_cast<WORD>(dwRoom), pCopy,
                                                        &wLength, false, false)) {
        clibFree(pCopy, __FILE__, __LINE__);
        Trace(kOp, kChildDataFailed);
        return false;
    }
    pCopy[wLength] = '\0';
    if (bSpecial) {
        int nStructNo = GetItemLongValueFromID(kIXNestedStructField);
        if (static_cast<WORD>(nStructNo) == 0xFFFF) {
            clibFree(pCopy, __FILE__, __LINE__);
            Trace(kOp, kChildIDFailed);
            return false;
        }
        wStructNo = static_cast<WORD>(nStructNo);
    }

    // The child keeps the copy as its own text from here on.
    bool bOpened = pChild->CreateStructToRSRead(wStructNo, pCopy, wLength + 1UL, bInherit, this);
    if (pChild->m_pBuffer == pCopy) {
        pChild->m_bOwnBuffer = true;
    } else {
        clibFree(pCopy, __FILE__, __LINE__);
    }
    if (!bOpened) {
        FreeItemIXCommonValue(pChild);
        Trace(kOp, kChildOpenFailed);
        return false;
    }
    if (!bSpecial) return true;

    BYTE abyIDs[kIDListArea];
    WORD wIDs = 0;
    if (!GetItemRawBinaryValueFromID(kIXNestedIDsField, sizeof(abyIDs), abyIDs, &wIDs, false,
                                     true) ||
        wIDs == 0 || wIDs % 2 != 0) {
        FreeItemIXCommonValue(pChild);
        Trace(kOp, kChildFieldsFailed);
        return false;
    }
    bool bSame = wIDs / 2 == pChild->m_wFieldNum;
    for (int i = 0; bSame && i < wIDs / 2; ++i) {
        bSame = static_cast<WORD>(abyIDs[2 * i] | abyIDs[2 * i + 1] << 8) ==
                pChild->m_aFieldRefs[i].m_wFieldID;
    }
    if (!bSame) {
        FreeItemIXCommonValue(pChild);
        Trace(kOp, kChildFieldsConflict);
        return false;
    }
    return true;
}

bool CIXCommon::GetItemIXCommonValueFromID(WORD wFieldID, WORD wStructNo, bool bInherit,
                                           CIXCommon* pChild) {
    WORD wPos = kIXNoField;
    if (wFieldID != 0 && wFieldID != kIXNestedTextField && m_wFieldNum > 0) {
        wPos = FindFieldIndexByID(wFieldID);
    }
    return GetItemIXCommonValue(wPos, wStructNo, bInherit, pChild);
}

bool CIXCommon::GetItemIXCommonValueFromKey(const char* pszKey, WORD wStructNo, bool bInherit,
                                            CIXCommon* pChild) {
    WORD wPos = m_wFieldNum > 0 ? FindFieldIndexByKey(pszKey) : kIXNoField;
    return GetItemIXCommonValue(wPos, wStructNo, bInherit, pChild);
}

void CIXCommon::FreeItemIXCommonValue(CIXCommon* pChild) {
    if (pChild == nullptr) return;
    pChild->ForgetRow();
    if (pChild->m_bOwnBuffer) clibFree(pChild->m_pBuffer, __FILE__, __LINE__);
    pChild->m_pBuffer = nullptr;
    pChild->m_bOwnBuffer = false;
    pChild->m_dwLength = 0;
    pChild->m_dwCapacity = 0;
    pChild->m_dwCurLine = 0;
    pChild->m_szStructName[0] = '\0';
}

// --- Summary columns --------------------------------------------------------

bool CIXCommon::ReadSummaryColumn(WORD wColumn, char* pszBuffer, WORD wSize, bool bConvert) const {
    WORD wLength = 0;
    if (!GetItemRawBinaryValueByPhyIndex(wColumn, static_cast<WORD>(wSize - 1), pszBuffer, &wLength,
                                         false, false, SummaryOffset(), bConvert)) {
        return false;
    }
    pszBuffer[wLength] = '\0';
    return true;
}

char* CIXCommon::GetErrmsg(char* pszBuffer, WORD wSize) {
    const char* const kOp = "GetErrmsg";
    if (pszBuffer != nullptr && wSize > 0) pszBuffer[0] = '\0';
    if (!HasSummary()) return nullptr;
    if (pszBuffer == nullptr || wSize == 0) {
        Trace(kOp, kErrmsgMissing);
        return nullptr;
    }
    // A longer message (a centre's refusal runs to thousands of bytes) is
    // cut between two characters, so that it still converts: the bytes read
    // behind the limit show whether the last character kept is whole.
    const size_t nKeep = std::min<size_t>(wSize - 1u, kMaxMessageKept);
    const size_t nRead = nKeep + clib::kGbMaxCharBytes;  // with the NUL
    char szLocal[kLocalMessage];
    TClibBlock<char[]> heap;
    char* pszText = szLocal;
    if (nRead > sizeof(szLocal)) {
        heap.reset(static_cast<char*>(clibMalloc(nRead, __FILE__, __LINE__)));
        pszText = heap.get();
    }
    if (pszText == nullptr || !ReadSummaryColumn(1, pszText, static_cast<WORD>(nRead), true)) {
        Trace(kOp, kErrmsgMissing);
        return nullptr;
    }
    clib::GbkCopyText(pszBuffer, nKeep + 1, pszText, std::strlen(pszText));
    return pszBuffer;
}

int CIXCommon::GetTotalReturn() {
    if (!HasSummary()) return 0;
    char szNumber[kCommonReadNumberText];
    if (!ReadSummaryColumn(2, szNumber, sizeof(szNumber), false)) {
        Trace("GetTotalReturn", kTotalMissing);
        return 0;
    }
    int nTotal = static_cast<int>(std::strtol(szNumber, nullptr, 10));
    // A dictionary-form answer that states no total has as many rows as it
    // holds, at least the summary line and one row telling.
    if (nTotal == 0 && IXForm(m_dwPkgOpt) == IXPKGVER_DICT && !IsWriteMode()) {
        nTotal = GetLineCount() >= 2 ? 1 : 0;
    }
    return nTotal;
}

char* CIXCommon::GetCookies(char* pszBuffer, WORD wSize) {
    if (pszBuffer != nullptr && wSize > 0) pszBuffer[0] = '\0';
    if (!HasSummary()) {
        Trace("GetCookies", kSummaryMissing);
        return nullptr;
    }
    if (pszBuffer == nullptr || wSize == 0) return nullptr;
    bool bConvert = StructNumber() == kCommonReadCookieStructNo;
    return ReadSummaryColumn(3, pszBuffer, wSize, bConvert) ? pszBuffer : nullptr;
}

char* CIXCommon::GetNextPageID(char* pszBuffer, WORD wSize) {
    if (pszBuffer != nullptr && wSize > 0) pszBuffer[0] = '\0';
    if (!HasSummary() || pszBuffer == nullptr || wSize == 0) return nullptr;
    return ReadSummaryColumn(4, pszBuffer, wSize, false) ? pszBuffer : nullptr;
}

// --- Cookie fields of an answer ---------------------------------------------

bool CIXCommon::AppendCookieRecord(const char* pszOp, const CookieTexts& texts, WORD wFieldID,
                                   const void* pValue, WORD wLength, bool bIgnoreDuplicates) {
    if (m_dwCookiesUsed > m_dwCookiesCapacity) {
        Trace(pszOp, texts.pszBroken);
        return false;
    }
    DWORD dwOffset = 0;
    while (dwOffset < m_dwCookiesUsed) {
        if (m_dwCookiesUsed - dwOffset < static_cast<DWORD>(kCommonReadRecordHeader)) {
            Trace(pszOp, texts.pszShort);
            return false;
        }
        const BYTE* pRecord = m_pCookiesBuf + dwOffset;
        WORD wRecordID = static_cast<WORD>(pRecord[0] | pRecord[1] << 8);
        WORD wRecordLength = static_cast<WORD>(pRecord[2] | pRecord[3] << 8);
        if (m_dwCookiesUsed - dwOffset - kCommonReadRecordHeader < wRecordLength) {
            Trace(pszOp, texts.pszBroken);
            return false;
        }
        if (wRecordID == wFieldID) {
            Trace(pszOp, texts.pszDuplicate);
            return bIgnoreDuplicates;
        }
        dwOffset += kCommonReadRecordHeader + wRecordLength;
    }
    if (static_cast<uint64_t>(m_dwCookiesUsed) + kCommonReadRecordHeader + wLength >
        m_dwCookiesCapacity) {
        Trace(pszOp, texts.pszBroken);
        return false;
    }
    BYTE* pRecord = m_pCookiesBuf + m_dwCookiesUsed;
    pRecord[0] = static_cast<BYTE>(wFieldID);
    pRecord[1] = static_cast<BYTE>(wFieldID >> 8);
    pRecord[2] = static_cast<BYTE>(wLength);
    pRecord[3] = static_cast<BYTE>(wLength >> 8);
    if (wLength > 0) std::memcpy(pRecord + kCommonReadRecordHeader, pValue, wLength);
    m_dwCookiesUsed += kCommonReadRecordHeader + wLength;
    return true;
}

bool CIXCommon::CheckCacheSave(const char* pszOp) const {
    if (IsWriteMode()) {
        Trace(pszOp, kReadForbidden);
        return false;
    }
    if (Kind() == IXPKGTYPE_REQUEST) {
        Trace(pszOp, kKindUnsupported);
        return false;
    }
    if (m_pCache == nullptr && m_pCookiesBuf == nullptr) {
        Trace(pszOp, kNoCache);
        return false;
    }
    return true;
}

bool CIXCommon::SaveCookiesFields(bool bIgnoreDuplicates) {
    const char* const kOp = "SaveCookiesFields";
    static const CookieTexts kTexts = {kCacheListBroken, kCacheListBroken, kCacheDuplicate};
    if (!CheckCacheSave(kOp)) return false;
    char szCookies[kCookieArea];
    if (!ReadSummaryColumn(3, szCookies, sizeof(szCookies), false)) szCookies[0] = '\0';
    for (char* pszPiece = szCookies; pszPiece != nullptr;) {
        char* pszNext = std::strchr(pszPiece, '&');
        if (pszNext != nullptr) *pszNext++ = '\0';
        char* pszValue = std::strchr(pszPiece, '=');
        if (pszValue != nullptr) {
            *pszValue++ = '\0';
            auto wFieldID = static_cast<WORD>(std::strtol(pszPiece, nullptr, 10));
            auto wLength = static_cast<WORD>(std::strlen(pszValue));
            if (m_pCache != nullptr && !m_pCache->SetField(wFieldID, pszValue, wLength)) {
                Trace(kOp, kCacheSaveFailed);
                return false;
            }
            if (m_pCookiesBuf != nullptr &&
                !AppendCookieRecord(kOp, kTexts, wFieldID, pszValue, wLength, bIgnoreDuplicates)) {
                return false;
            }
        }
        pszPiece = pszNext;
    }
    return true;
}
