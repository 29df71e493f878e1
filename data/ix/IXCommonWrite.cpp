// The write side of the data set: setters by field ID or key for requests,
// adders in column order for answers and record sets, the buffer
// primitives beneath them and the restore points of a fixed buffer.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "data/ix/IXByteScan.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/ixfunc.h"

using namespace ixcommon;

namespace {

// Scratch for one encoded value: 4352 bytes up to 1024 value bytes, then
// four times the length and 256.
constexpr int kScratchSize = 0x1100;
constexpr int kScratchSmallValue = 1024;
constexpr int kCommonWriteNumberText = 260;
constexpr int kCommonWrite4XArea = 1024;
// A growable buffer keeps this much room beyond the need and grows by the
// step beyond it.
constexpr DWORD kGrowMargin = 1024;
constexpr DWORD kGrowStep = 0x10400;
constexpr size_t kMaxBlock = 0x7FFFFFF0;

// A block that stays on the stack for the usual sizes.
class Scratch {
public:
    explicit Scratch(int nSize) {
        m_p = nSize <= kScratchSize ? m_aLocal : static_cast<char*>(clibAllocBlock(nSize));
        m_nSize = m_p != nullptr ? nSize : 0;
    }
    ~Scratch() {
        if (m_p != m_aLocal) clibFreeBlock(m_p);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    char* Data() { return m_p; }
    int Size() const { return m_nSize; }

private:
    char m_aLocal[kScratchSize];
    char* m_p;
    int m_nSize;
};

}  // namespace

// --- Buffer primitives ----------------------------------------------------

bool CIXCommon::EnsureBuffer(DWORD dwNeeded) {
    if (!(m_dwStyle & IXSTYLE_GROWABLE)) return m_pBuffer != nullptr && dwNeeded < m_dwCapacity;
    if (m_pBuffer != nullptr && static_cast<uint64_t>(dwNeeded) + kGrowMargin < m_dwCapacity) {
        return true;
    }
    if (m_dwCapacity >= kIXGrowLimit) {
        Trace("EnsureBuffer", kDataTooBig);
        return false;
    }
    uint64_t nSize = static_cast<uint64_t>(dwNeeded) + kGrowStep;
    if (nSize < static_cast<uint64_t>(m_dwLength) + 1) nSize = m_dwLength + 1ULL;
    char* pNew =
        nSize <= kMaxBlock
            ? static_cast<char*>(clibMalloc(static_cast<size_t>(nSize), __FILE__, __LINE__))
            : nullptr;
    if (pNew == nullptr) {
        Trace("EnsureBuffer", kNoMemory);
        return false;
    }
    if (m_dwLength > 0) std::memcpy(pNew, m_pBuffer, m_dwLength);
    pNew[m_dwLength] = '\0';
    if (m_bOwnBuffer) clibFree(m_pBuffer, __FILE__, __LINE__);
    m_pBuffer = pNew;
    m_dwCapacity = static_cast<DWORD>(nSize);
    m_bOwnBuffer = true;
    return true;
}

bool CIXCommon::InsertToBuffer(DWORD dwOffset, const void* pData, DWORD dwLength) {
    const char* const kOp = "InsertToBuffer";
    if (pData == nullptr) return Fatal(kOp, kNullArgument, IXFATAL_NULL_DATA);
    uint64_t nNeeded = static_cast<uint64_t>(m_dwLength) + dwLength + 1;
    if (nNeeded > 0xFFFFFFFFULL || !EnsureBuffer(static_cast<DWORD>(nNeeded))) {
        return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
    }
    if (dwOffset > m_dwLength) dwOffset = m_dwLength;
    ForgetRow();
    std::memmove(m_pBuffer + dwOffset + dwLength, m_pBuffer + dwOffset, m_dwLength - dwOffset);
    std::memcpy(m_pBuffer + dwOffset, pData, dwLength);
    m_dwLength += dwLength;
    m_pBuffer[m_dwLength] = '\0';
    return true;
}

bool CIXCommon::ReplaceToBuffer(DWORD dwStart, DWORD dwEnd, const void* pData, DWORD dwLength) {
    const char* const kOp = "ReplaceToBuffer";
    if (pData == nullptr || dwStart > dwEnd || dwEnd > m_dwLength) {
        return Fatal(kOp, kNullArgument, IXFATAL_NULL_DATA);
    }
    DWORD dwOld = dwEnd - dwStart;
    uint64_t nNeeded = static_cast<uint64_t>(m_dwLength) + 1 + dwLength - dwOld;
    if (nNeeded > 0xFFFFFFFFULL || !EnsureBuffer(static_cast<DWORD>(nNeeded))) {
        return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
    }
    const bool bKeepRow = RowSurvives(dwStart, dwEnd, pData, dwLength);
    std::memmove(m_pBuffer + dwStart + dwLength, m_pBuffer + dwEnd, m_dwLength - dwEnd);
    std::memcpy(m_pBuffer + dwStart, pData, dwLength);
    m_dwLength = m_dwLength + dwLength - dwOld;
    m_pBuffer[m_dwLength] = '\0';
    if (bKeepRow) {
        ShiftRow(dwEnd, static_cast<long long>(dwLength) - dwOld);
    } else {
        ForgetRow();
    }
    return true;
}

namespace {

// Whether the bytes hold a separator, a NUL or a character of the line end:
// anything that would move the boundaries of a row's values.
bool HasLayoutChar(const char* p, DWORD dwLength, const IXLineEnd& eol) {
    if (dwLength == 0) return false;
    if (std::memchr(p, kIXItemSep, dwLength) != nullptr) return true;
    if (std::memchr(p, '\0', dwLength) != nullptr) return true;
    for (int i = 0; i < eol.nLength; ++i) {
        if (std::memchr(p, eol.psz[i], dwLength) != nullptr) return true;
    }
    return false;
}

}  // namespace

bool CIXCommon::RowSurvives(DWORD dwStart, DWORD dwEnd, const void* pData, DWORD dwLength) const {
    if (m_dwRowCacheLine == kIXNoOffset || m_dwRowCacheLength != m_dwLength ||
        dwStart < m_dwRowCacheLine) {
        return false;
    }
    const IXLineEnd eol = LineEnd();
    return !HasLayoutChar(m_pBuffer + dwStart, dwEnd - dwStart, eol) &&
           !HasLayoutChar(static_cast<const char*>(pData), dwLength, eol);
}

void CIXCommon::ShiftRow(DWORD dwEnd, long long nDelta) const {
    // The separators ascend: only those from the end back to the change move.
    if (nDelta != 0) {
        for (int i = m_nRowCacheSeps - 1; i >= 0 && m_adwRowCacheSeps[i] >= dwEnd; --i)
            m_adwRowCacheSeps[i] = static_cast<DWORD>(m_adwRowCacheSeps[i] + nDelta);
    }
    m_dwRowCacheLength = m_dwLength;
}

bool CIXCommon::ExtIndex2PhyIndex(WORD wPos, WORD* pwColumn) const {
    if (wPos >= m_wFieldNum) {
        if (pwColumn != nullptr) *pwColumn = 0;
        Trace("ExtIndex2PhyIndex", kNoColumn);
        return false;
    }
    if (pwColumn != nullptr) *pwColumn = m_awFieldIdxs[wPos];
    return true;
}

bool CIXCommon::FindFieldByPhyIndex(WORD wColumn, DWORD* pdwStart, DWORD* pdwEnd,
                                    DWORD dwLineOffset) const {
    if (m_pBuffer == nullptr) {
        Trace("FindFieldByPhyIndex", kBufferEmpty);
        return false;
    }
    int nEnd = SearchEnd();
    DWORD dwOffset = dwLineOffset == kIXNoOffset ? m_dwCurLine : dwLineOffset;
    if (dwOffset > static_cast<DWORD>(nEnd)) dwOffset = static_cast<DWORD>(nEnd);
    return FieldBounds(wColumn, dwOffset, nEnd, pdwStart, pdwEnd);
}

bool CIXCommon::FieldBoundsUncached(WORD wColumn, DWORD dwOffset, int nEnd, DWORD* pdwStart,
                                    DWORD* pdwEnd) const {
    if (wColumn < kRowCacheSeps - 1) {
        CacheRow(dwOffset, nEnd);
        return CachedFieldBounds(wColumn, dwOffset, pdwStart, pdwEnd);
    }
    const char* pItem = nullptr;
    int nItem = 0;
    if (!IXFindItem(m_pBuffer, nEnd, LineEnd(), static_cast<int>(dwOffset), wColumn, &pItem,
                    &nItem)) {
        return false;
    }
    if (pdwStart != nullptr) *pdwStart = static_cast<DWORD>(pItem - m_pBuffer);
    if (pdwEnd != nullptr) *pdwEnd = static_cast<DWORD>(pItem - m_pBuffer + nItem);
    return true;
}

void CIXCommon::CacheRow(DWORD dwOffset, int nEnd) const {
    int nLine = IXLineLength(m_pBuffer, nEnd, LineEnd(), static_cast<int>(dwOffset), nullptr);
    const char* p = m_pBuffer + dwOffset;
    const char* pLineEnd = p + nLine;
    int nSeps = 0;
    IXForEachByte(p, pLineEnd, kIXItemSep, [&](const char* pSep) {
        m_adwRowCacheSeps[nSeps++] = static_cast<DWORD>(pSep - m_pBuffer);
        return nSeps < kRowCacheSeps;
    });
    m_nRowCacheSeps = nSeps;
    m_dwRowCacheLine = dwOffset;
    m_dwRowCacheLength = m_dwLength;
}

bool CIXCommon::IsBufferFull() const {
    return m_dwFatalError != 0 || static_cast<uint64_t>(m_dwLength) + kGrowMargin >= m_dwCapacity;
}

DWORD CIXCommon::GetRestorePoint() const {
    return m_dwFatalError != 0 ? kIXNoOffset : m_dwLength;
}

bool CIXCommon::CommitOrRestore(DWORD dwRestorePoint) {
    const char* const kOp = "CommitOrRestore";
    if (m_dwStyle & IXSTYLE_GROWABLE) return true;
    if (m_dwFatalError == IXFATAL_BUFFER_FULL) {
        // A row whose first value did not fit left nothing to drop.
        if (dwRestorePoint == kIXNoOffset || dwRestorePoint > m_dwLength) {
            Trace(kOp, kBadRestorePoint);
            return false;
        }
        m_dwFatalError = 0;
        ForgetRow();
        m_dwLength = dwRestorePoint;
        m_pBuffer[m_dwLength] = '\0';
        // A row dropped whole is written anew from its skeleton.
        if (dwRestorePoint <= m_dwCurLine) {
            m_dwCurLine = dwRestorePoint;
            m_bRowStarted = false;
        }
        return false;
    }
    if (m_dwFatalError == 0 && static_cast<uint64_t>(m_dwLength) + kGrowMargin < m_dwCapacity) {
        return true;
    }
    Trace(kOp, kNotOverflow);
    return false;
}

void CIXCommon::ClearContent() {
    ForgetRow();
    m_dwLength = 0;
    m_dwFatalError = 0;
    if (m_pBuffer != nullptr && m_dwCapacity > 0) m_pBuffer[0] = '\0';
}

// --- Rows written by setters ---------------------------------------------

bool CIXCommon::InitLineStruct() {
    const char* const kOp = "InitLineStruct";
    if (!CheckWrite(kOp)) return false;
    if (m_wFieldNum == 0) return Refuse(kOp, kNoFieldsCount, IXERR_COLUMN_MISSING);
    if (!EnsureBuffer(m_dwLength + m_wFieldNum + 1)) {
        return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
    }
    ForgetRow();
    std::memset(m_pBuffer + m_dwLength, kIXItemSep, m_wFieldNum);
    m_dwLength += m_wFieldNum;
    m_pBuffer[m_dwLength] = '\0';
    m_bRowStarted = true;
    return true;
}

bool CIXCommon::EnsureRowStarted(const char* pszOp, const char* pszFailure) {
    if (m_bRowStarted) return true;
    if (InitLineStruct()) return true;
    Trace(pszOp, pszFailure);
    return false;
}

bool CIXCommon::AddRowField(const char* pszOp, WORD wFieldID, const char* pszKey, WORD* pwPos) {
    // The fields known before the row get their separators first, so that
    // every column keeps one.
    if (!m_bRowStarted && m_wFieldNum > 0 && !EnsureRowStarted(pszOp, kInitLineFailed)) {
        return false;
    }
    if (IsHeaded()) {
        if (!EnsureBuffer(m_dwLength + 2)) return Fatal(pszOp, kBufferShort, IXFATAL_BUFFER_FULL);
        ForgetRow();
        m_pBuffer[m_dwLength++] = kIXItemSep;
        m_pBuffer[m_dwLength] = '\0';
    }
    *pwPos = AppendField(wFieldID);
    StoreKey(*pwPos, pszKey);
    m_bRowStarted = true;
    return true;
}

bool CIXCommon::SetItemRawBinaryValueByID(WORD wFieldID, const void* pData, WORD wLength,
                                          bool bEncipher, bool bBase64, bool bConvert) {
    return SetRaw(ByID(wFieldID), pData, wLength, bEncipher, bBase64, bConvert);
}

bool CIXCommon::SetItemRawBinaryValueByKey(const char* pszKey, const void* pData, WORD wLength,
                                           bool bEncipher, bool bBase64, bool bConvert) {
    return SetRaw(ByKey(pszKey), pData, wLength, bEncipher, bBase64, bConvert);
}

// Finds the field's column, or adds the field to a data set without a
// dictionary while its first row is written, then replaces the value.
bool CIXCommon::SetRaw(const FieldName& field, const void* pData, WORD wLength, bool bEncipher,
                       bool bBase64, bool bConvert) {
    const char* const kOp =
        field.bByKey ? "SetItemRawBinaryValueByKey" : "SetItemRawBinaryValueByID";
    if (m_dwFatalError != 0) {
        Trace(kOp, kFatalSet);
        return false;
    }
    if (field.bByKey) {
        if (field.pszKey == nullptr) return Refuse(kOp, kBadArgument, IXERR_NOT_ALLOWED);
        if (!(m_dwPkgOpt & IXPKGOPT_FIELDKEYS)) {
            return Refuse(kOp, kKindUnsupported, IXERR_NOT_ALLOWED);
        }
    } else if (field.wFieldID == 0) {
        return Refuse(kOp, kZeroFieldID, IXERR_NOT_ALLOWED);
    }
    if (!CheckWriteKind(kOp, true)) return false;
    WORD wPos =
        field.bByKey ? FindFieldIndexByKey(field.pszKey) : FindFieldIndexByID(field.wFieldID);
    if (wPos == kIXNoField) {
        bool bCanAdd =
            (m_dwPkgOpt & IXPKGOPT_NODICT) && m_dwCurLine == 0 && m_wFieldNum < kIXMaxStructFields;
        if (!field.bByKey) {
            if (!bCanAdd) return Refuse(kOp, kFieldMissing, IXERR_FIELD_MISSING);
            if (!AddRowField(kOp, field.wFieldID, nullptr, &wPos)) return false;
        } else {
            // A keyed field gets the next ID, and its key must fit the pool.
            bCanAdd = bCanAdd && m_dwKeyPoolUsed + KeyLength(field.pszKey) <=
                                     static_cast<DWORD>(kIXKeyPoolSize);
            if (!bCanAdd) return Refuse(kOp, kTooManyFields, IXERR_FIELD_MISSING);
            if (!AddRowField(kOp, static_cast<WORD>(m_wFieldNum + 1), field.pszKey, &wPos)) {
                return false;
            }
        }
    }
    if (!EnsureRowStarted(kOp, field.bByKey ? kFieldInitFailed : kInitLineFailed)) return false;
    return SetItemRawBinaryValueByExtIndex(wPos, pData, wLength, bEncipher, bBase64, bConvert);
}

bool CIXCommon::SetItemRawBinaryValueByExtIndex(WORD wPos, const void* pData, WORD wLength,
                                                bool bEncipher, bool bBase64, bool bConvert) {
    const char* const kOp = "SetItemRawBinaryValueByExtIndex";
    if (!CheckWrite(kOp)) return false;
    Scratch area(wLength <= kScratchSmallValue ? kScratchSize : 4 * wLength + 256);
    int nWritten = 0;
    DWORD dwFatal = IXFATAL_ESCAPE;
    if (area.Data() == nullptr ||
        !IXTryEncode(pData, wLength, bEncipher, bBase64, bConvert, area.Data(), area.Size(),
                     &nWritten, nullptr, &dwFatal)) {
        return Fatal(kOp, kEncodeFailed, dwFatal);
    }
    WORD wColumn = 0;
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (!ExtIndex2PhyIndex(wPos, &wColumn) ||
        !FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, kIXNoOffset)) {
        return Refuse(kOp, kFieldMissing, IXERR_COLUMN_MISSING);
    }
    return ReplaceToBuffer(dwStart, dwEnd, area.Data(), static_cast<DWORD>(nWritten));
}

// Texts: converted to UTF-8 when the text says so (protected values never
// are), and refused at 65535 bytes. wFieldID 0 with no key appends.
bool CIXCommon::SetTextValue(const char* pszOp, const FieldName& field, const char* pszValue,
                             bool bProtect, const char* pszFailure) {
    if (m_dwFatalError != 0) {
        Trace(pszOp, kFatalSet);
        return false;
    }
    if (pszValue == nullptr) pszValue = "";
    size_t nLength = std::strlen(pszValue);
    bool bAppend = !field.bByKey && field.wFieldID == 0;
    bool bOk;
    if ((m_dwPkgOpt & IXPKGOPT_UTF8) && !bProtect) {
        int nText = static_cast<int>(nLength > kMaxBlock / 4 ? kMaxBlock / 4 : nLength);
        int nUtf8 = nText > 0 ? clibGbkToUtf8(pszValue, nText, nullptr, 0) : 0;
        if (nLength > kMaxBlock / 4 || nUtf8 > kIXMaxValueLength) {
            return Fatal(pszOp, kValueTooLong, IXFATAL_TOO_LONG);
        }
        Scratch utf8(nUtf8 + 1);
        if (utf8.Data() == nullptr) return Fatal(pszOp, kNoMemory, IXFATAL_BUFFER_FULL);
        if (nUtf8 > 0) clibGbkToUtf8(pszValue, nText, utf8.Data(), nUtf8);
        auto wLength = static_cast<WORD>(nUtf8);
        bOk = bAppend ? AddItemRawBinaryValue(utf8.Data(), wLength, false, false, true)
                      : SetRaw(field, utf8.Data(), wLength, false, false, true);
    } else {
        if (nLength > static_cast<size_t>(kIXMaxValueLength)) {
            return Fatal(pszOp, kValueTooLong, IXFATAL_TOO_LONG);
        }
        auto wLength = static_cast<WORD>(nLength);
        bOk = bAppend ? AddItemRawBinaryValue(pszValue, wLength, bProtect, bProtect, true)
                      : SetRaw(field, pszValue, wLength, bProtect, bProtect, true);
    }
    if (!bOk) Trace(pszOp, pszFailure);
    return bOk;
}

bool CIXCommon::SetValue(const FieldName& field, const char* pszValue, bool bProtect) {
    if (IsUnnamed(field)) return SetRaw(field, nullptr, 0, false, false, false);
    return SetTextValue("SetItemValue", field, pszValue, bProtect, kSetFieldError);
}

bool CIXCommon::SetValue4X(const FieldName& field, const char* pszValue, bool bAs4X) {
    char sz4X[kCommonWrite4XArea];
    bool bOk = SetValue(field, bAs4X ? IXTo4X(pszValue, sz4X, sizeof(sz4X)) : pszValue, false);
    if (!bOk) Trace("SetItemValue4X", kSetFieldFailed);
    return bOk;
}

bool CIXCommon::SetNumberValue(const FieldName& field, bool bFlag, long long nValue) {
    char sz[kCommonWriteNumberText];
    std::snprintf(sz, sizeof(sz), "%lld", nValue);
    bool bOk = SetValue(field, sz, false);
    if (!bOk) Trace(bFlag ? "SetItemFlagValue" : "SetItemLongValue", kSetFieldFailed);
    return bOk;
}

bool CIXCommon::SetBinaryValue(const FieldName& field, const void* pData, WORD wLength,
                               bool bEncipher, bool bBase64) {
    bool bOk = SetRaw(field, pData, wLength, bEncipher, bBase64, false);
    if (!bOk) Trace("SetItemBinaryValue", kSetFieldError);
    return bOk;
}

bool CIXCommon::SetItemValue(WORD wFieldID, const char* pszValue, bool bProtect) {
    return SetValue(ByID(wFieldID), pszValue, bProtect);
}

bool CIXCommon::SetItemValue(const char* pszKey, const char* pszValue, bool bProtect) {
    return SetValue(ByKey(pszKey), pszValue, bProtect);
}

bool CIXCommon::SetItemValue4X(WORD wFieldID, const char* pszValue, bool bAs4X) {
    return SetValue4X(ByID(wFieldID), pszValue, bAs4X);
}

bool CIXCommon::SetItemValue4X(const char* pszKey, const char* pszValue, bool bAs4X) {
    return SetValue4X(ByKey(pszKey), pszValue, bAs4X);
}

bool CIXCommon::SetItemFlagValue(WORD wFieldID, DWORD dwValue) {
    return SetNumberValue(ByID(wFieldID), true, dwValue);
}

bool CIXCommon::SetItemFlagValue(const char* pszKey, DWORD dwValue) {
    return SetNumberValue(ByKey(pszKey), true, dwValue);
}

bool CIXCommon::SetItemLongValue(WORD wFieldID, int nValue) {
    return SetNumberValue(ByID(wFieldID), false, nValue);
}

bool CIXCommon::SetItemLongValue(const char* pszKey, int nValue) {
    return SetNumberValue(ByKey(pszKey), false, nValue);
}

bool CIXCommon::SetItemBinaryValue(WORD wFieldID, const void* pData, WORD wLength, bool bEncipher,
                                   bool bBase64) {
    return SetBinaryValue(ByID(wFieldID), pData, wLength, bEncipher, bBase64);
}

bool CIXCommon::SetItemBinaryValue(const char* pszKey, const void* pData, WORD wLength,
                                   bool bEncipher, bool bBase64) {
    return SetBinaryValue(ByKey(pszKey), pData, wLength, bEncipher, bBase64);
}

// --- Nested data sets -----------------------------------------------------

bool CIXCommon::NestedTooLong(const char* pszOp, const CIXCommon* pNested) {
    if (pNested == nullptr) return !Fatal(pszOp, kDataEmpty, IXFATAL_TOO_LONG);
    if (pNested->GetDataLength() > static_cast<DWORD>(kIXMaxValueLength)) {
        return !Fatal(pszOp, kDataTooBig, IXFATAL_TOO_LONG);
    }
    return false;
}

int CIXCommon::NestedFieldIDs(BYTE* pOut) const {
    for (int i = 0; i < m_wFieldNum; ++i) {
        pOut[2 * i] = static_cast<BYTE>(m_aFieldRefs[i].m_wFieldID);
        pOut[2 * i + 1] = static_cast<BYTE>(m_aFieldRefs[i].m_wFieldID >> 8);
    }
    return 2 * m_wFieldNum;
}

bool CIXCommon::SetNestedValue(const FieldName& field, const CIXCommon* pNested) {
    const char* const kOp = "SetItemIXCommonValue";
    const char* pszFailure = field.bByKey ? kSetFieldError : kSetFieldFailed;
    if (m_dwFatalError != 0) {
        Trace(kOp, kFatalSet);
        return false;
    }
    if (NestedTooLong(kOp, pNested)) return false;
    if (!field.bByKey && field.wFieldID == kIXNestedTextField) {
        BYTE abyIDs[2 * kIXMaxStructFields];
        int nIDs = pNested->NestedFieldIDs(abyIDs);
        if (!SetItemLongValue(kIXNestedStructField, pNested->StructNumber()) ||
            !SetItemRawBinaryValueByID(kIXNestedIDsField, abyIDs, static_cast<WORD>(nIDs), false,
                                       true, false)) {
            Trace(kOp, pszFailure);
            return false;
        }
    }
    if (!SetRaw(field, pNested->GetBufferPtr(), static_cast<WORD>(pNested->GetDataLength()), false,
                false, false)) {
        Trace(kOp, pszFailure);
        return false;
    }
    return true;
}

bool CIXCommon::SetItemIXCommonValue(WORD wFieldID, const CIXCommon* pNested) {
    return SetNestedValue(ByID(wFieldID), pNested);
}

bool CIXCommon::SetItemIXCommonValue(const char* pszKey, const CIXCommon* pNested) {
    // A missing key is refused before the nested set is looked at.
    if (pszKey == nullptr) return SetRaw(ByKey(nullptr), nullptr, 0, false, false, false);
    return SetNestedValue(ByKey(pszKey), pNested);
}

// --- Adders ---------------------------------------------------------------

bool CIXCommon::AddItemRawBinaryValue(const void* pData, WORD wLength, bool bEncipher, bool bBase64,
                                      bool bConvert) {
    const char* const kOp = "AddItemRawBinaryValue";
    if (!CheckWriteKind(kOp, false)) return false;
    if (!EnsureBuffer(m_dwLength + 2)) return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
    // Straight into the free space: the room left keeps one byte for the
    // separator besides the NUL.
    int nWritten = 0;
    int nNeeded = 0;
    DWORD dwFatal = 0;
    ForgetRow();
    for (int nTry = 0;; ++nTry) {
        int nRoom = static_cast<int>(m_dwCapacity - m_dwLength - 1);
        if (IXTryEncode(pData, wLength, bEncipher, bBase64, bConvert, m_pBuffer + m_dwLength, nRoom,
                        &nWritten, &nNeeded, &dwFatal)) {
            break;
        }
        if (nTry > 0 || dwFatal != IXFATAL_ESCAPE || nNeeded <= 0) {
            m_pBuffer[m_dwLength] = '\0';
            return Fatal(kOp, kEncodeEscapeFailed, dwFatal);
        }
        if (!EnsureBuffer(m_dwLength + static_cast<DWORD>(nNeeded) + 2)) {
            m_pBuffer[m_dwLength] = '\0';
            return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
        }
    }
    m_dwLength += nWritten;
    m_pBuffer[m_dwLength++] = kIXItemSep;
    m_pBuffer[m_dwLength] = '\0';
    return true;
}

bool CIXCommon::AddItemValue(const char* pszValue, bool bProtect) {
    if (!bProtect && pszValue != nullptr && AppendPlainValue(pszValue)) return true;
    return SetTextValue("AddItemValue", ByID(0), pszValue, bProtect, kAddDataError);
}

// The usual value of a row, as AddItemRawBinaryValue would append it: plain
// text (no UTF-8 form, no hex values, no code-page hook) where the buffer
// holds it with every byte escaped, without growing. False, nothing done,
// for anything else: the general path then decides.
bool CIXCommon::AppendPlainValue(const char* pszValue) {
    if (m_dwFatalError != 0 || !IsWriteMode() || !HasSummary() || m_pBuffer == nullptr ||
        (m_dwPkgOpt & IXPKGOPT_UTF8) != 0 || !PassesAsStored(true)) {
        return false;
    }
    const size_t nLength = std::strlen(pszValue);
    const uint64_t nNeed = m_dwLength + 2 * static_cast<uint64_t>(nLength) + 2;
    const uint64_t nMargin = (m_dwStyle & IXSTYLE_GROWABLE) ? kGrowMargin : 0;
    if (nLength > static_cast<size_t>(kIXMaxValueLength) || nNeed + nMargin >= m_dwCapacity) {
        return false;
    }
    ForgetRow();
    const int nRoom = static_cast<int>(m_dwCapacity - m_dwLength - 1);
    const int nWritten =
        IXEscape(pszValue, static_cast<int>(nLength), m_pBuffer + m_dwLength, nRoom);
    if (nWritten < 0) return false;
    m_dwLength += static_cast<DWORD>(nWritten);
    m_pBuffer[m_dwLength++] = kIXItemSep;
    m_pBuffer[m_dwLength] = '\0';
    return true;
}

bool CIXCommon::AddItemValue4X(const char* pszValue, bool bAs4X) {
    char sz4X[kCommonWrite4XArea];
    bool bOk = AddItemValue(bAs4X ? IXTo4X(pszValue, sz4X, sizeof(sz4X)) : pszValue);
    if (!bOk) Trace("AddItemValue4X", kAddDataError);
    return bOk;
}

bool CIXCommon::AddItemFlagValue(DWORD dwValue) {
    char sz[kCommonWriteNumberText];
    std::snprintf(sz, sizeof(sz), "%u", dwValue);
    bool bOk = AddItemValue(sz);
    if (!bOk) Trace("AddItemFlagValue", kAddDataError);
    return bOk;
}

bool CIXCommon::AddItemLongValue(int nValue) {
    char sz[kCommonWriteNumberText];
    std::snprintf(sz, sizeof(sz), "%d", nValue);
    bool bOk = AddItemValue(sz);
    if (!bOk) Trace("AddItemLongValue", kAddDataError);
    return bOk;
}

bool CIXCommon::AddItemBinaryValue(const void* pData, WORD wLength, bool bEncipher, bool bBase64) {
    bool bOk = AddItemRawBinaryValue(pData, wLength, bEncipher, bBase64, false);
    if (!bOk) Trace("AddItemBinaryValue", kAddDataError);
    return bOk;
}

bool CIXCommon::AddItemIXCommonValue(const CIXCommon* pNested, bool bTextOnly) {
    const char* const kOp = "AddItemIXCommonValue";
    if (m_dwFatalError != 0) {
        Trace(kOp, kFatalSet);
        return false;
    }
    if (NestedTooLong(kOp, pNested)) return false;
    bool bOk = true;
    if (!bTextOnly) {
        BYTE abyIDs[2 * kIXMaxStructFields];
        int nIDs = pNested->NestedFieldIDs(abyIDs);
        bOk = AddItemLongValue(pNested->StructNumber()) &&
              AddItemRawBinaryValue(abyIDs, static_cast<WORD>(nIDs), false, true, false);
    }
    bOk = bOk &&
          AddItemRawBinaryValue(pNested->GetBufferPtr(),
                                static_cast<WORD>(pNested->GetDataLength()), false, false, false);
    if (!bOk) Trace(kOp, kAddFieldFailed);
    return bOk;
}
