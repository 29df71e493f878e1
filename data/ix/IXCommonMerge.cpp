// Operations on a whole text: merging pages into a caller's buffer, the
// value table of a matrix conversion, and the cached fields of an answer
// row carried into the cache instance and the cookie-field buffer.
#include <cstdint>
#include <cstring>

#include "base/clib/Alloc.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/WtCache.h"
#include "data/ix/ixfunc.h"

using namespace ixcommon;

namespace {

constexpr int kCommonMergeCachedValueSize = 8194;  // the longest cached value taken

// One side of a merge: the first line, the rows behind it and the
// attachment, as offsets into its bytes.
struct MergeParts {
    DWORD dwFirstLine = 0;  // with its line end
    DWORD dwRowsEnd = 0;    // the rows are [dwFirstLine, dwRowsEnd)
    const BYTE* pAttach = nullptr;
    DWORD dwAttach = 0;
};

// Splits nLength text bytes (a trailer included) into its parts. False for
// a text whose trailer count does not fit, or whose first line has no end.
bool SplitForMerge(const char* pText, DWORD dwLength, const IXLineEnd& eol, MergeParts* pParts) {
    if (dwLength > 0x7FFFFFFF) return false;
    int nLength = static_cast<int>(dwLength);
    DWORD dwText = dwLength;
    if (dwLength >= 1 && static_cast<BYTE>(pText[dwLength - 1]) == kIXTrailerMark) {
        // Only a whole trailer counts: the NUL, the bytes, the count, the mark.
        int nText = IXTextLength(pText, nLength, &pParts->pAttach, &pParts->dwAttach);
        if (nText == nLength) return false;
        dwText = static_cast<DWORD>(nText);
    }
    const auto* pEnd = static_cast<const char*>(IXMemStr(pText, static_cast<int>(dwText), eol.psz));
    if (pEnd == nullptr) return false;
    pParts->dwFirstLine = static_cast<DWORD>(pEnd - pText) + eol.nLength;
    pParts->dwRowsEnd = dwText;
    return true;
}

void PutCount(char* p, DWORD dwCount) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(dwCount >> (8 * i));
}

}  // namespace

// --- Merging --------------------------------------------------------------

bool CIXCommon::MergeTo(char* pBuffer, DWORD dwCapacity, DWORD* pdwLength) const {
    const char* const kOp = "MergeTo";
    if (pdwLength == nullptr || (pBuffer == nullptr && dwCapacity > 0) || *pdwLength > dwCapacity) {
        Trace(kOp, kBadParameter);
        return false;
    }
    IXLineEnd eol = LineEnd();
    DWORD dwCaller = *pdwLength;
    bool bCallerEmpty = dwCaller < 2 || (dwCaller == 3 && pBuffer[0] == '\r' && pBuffer[1] == '\n');
    // The caller's text without its final NUL.
    MergeParts mine;
    MergeParts caller;
    if (!bCallerEmpty && !SplitForMerge(pBuffer, dwCaller - 1, eol, &caller)) {
        Trace(kOp, kMergeSourceBroken);
        return false;
    }
    if (m_dwLength > 0) {
        if (m_pBuffer == nullptr || !SplitForMerge(m_pBuffer, m_dwLength, eol, &mine)) {
            Trace(kOp, kMergeSourceBroken);
            return false;
        }
        // Our own text must not lie in the caller's buffer: it would be
        // overwritten while it is copied.
        if (pBuffer != nullptr && m_pBuffer < pBuffer + dwCapacity &&
            pBuffer < m_pBuffer + m_dwLength) {
            Trace(kOp, kBadParameter);
            return false;
        }
    }

    DWORD dwCallerRows = caller.dwRowsEnd - caller.dwFirstLine;
    DWORD dwMyRows = mine.dwRowsEnd - mine.dwFirstLine;
    bool bAddEol = dwMyRows > 0 && (dwMyRows < static_cast<DWORD>(eol.nLength) ||
                                    std::memcmp(m_pBuffer + mine.dwRowsEnd - eol.nLength, eol.psz,
                                                static_cast<size_t>(eol.nLength)) != 0);
    bool bAttach = caller.pAttach != nullptr || mine.pAttach != nullptr;
    uint64_t nText = static_cast<uint64_t>(mine.dwFirstLine) + dwCallerRows + dwMyRows +
                     (bAddEol ? eol.nLength : 0);
    uint64_t nMerged = nText + 1;
    if (bAttach) nMerged += static_cast<uint64_t>(caller.dwAttach) + mine.dwAttach + kIXTrailerSize;
    if (nMerged > dwCapacity) {
        Trace(kOp, kMergeTooBig);
        return false;
    }

    // The caller's rows and attachment move to their places first, in the
    // order that keeps each source whole until it has moved.
    DWORD dwRowsTo = mine.dwFirstLine;
    auto dwAttachTo = static_cast<DWORD>(nText + 1);
    DWORD dwAttachFrom = caller.pAttach != nullptr
                             ? static_cast<DWORD>(caller.pAttach - reinterpret_cast<BYTE*>(pBuffer))
                             : 0;
    // A first line of the same length leaves the rows where they are: a
    // paged answer's pages then cost their own size, not the whole text's.
    auto MoveRows = [&] {
        if (dwCallerRows > 0 && dwRowsTo != caller.dwFirstLine) {
            std::memmove(pBuffer + dwRowsTo, pBuffer + caller.dwFirstLine, dwCallerRows);
        }
    };
    auto MoveAttach = [&] {
        if (caller.dwAttach > 0 && dwAttachTo != dwAttachFrom) {
            std::memmove(pBuffer + dwAttachTo, pBuffer + dwAttachFrom, caller.dwAttach);
        }
    };
    if (dwAttachTo >= dwAttachFrom) {
        MoveAttach();
        MoveRows();
    } else {
        MoveRows();
        MoveAttach();
    }

    // Then our own parts fill the places left.
    if (mine.dwFirstLine > 0) std::memcpy(pBuffer, m_pBuffer, mine.dwFirstLine);
    char* p = pBuffer + dwRowsTo + dwCallerRows;
    if (dwMyRows > 0) std::memcpy(p, m_pBuffer + mine.dwFirstLine, dwMyRows);
    p += dwMyRows;
    if (bAddEol) {
        std::memcpy(p, eol.psz, static_cast<size_t>(eol.nLength));
        p += eol.nLength;
    }
    *p++ = '\0';
    if (bAttach) {
        p += caller.dwAttach;
        if (mine.dwAttach > 0) std::memcpy(p, mine.pAttach, mine.dwAttach);
        p += mine.dwAttach;
        PutCount(p, caller.dwAttach + mine.dwAttach);
        p += 4;
        *p++ = static_cast<char>(kIXTrailerMark);
        *p++ = '\0';
    }
    *pdwLength = static_cast<DWORD>(p - pBuffer);
    return true;
}

// --- The value table --------------------------------------------------------

bool CIXCommon::ConvertMatrix() {
    const char* const kOp = "ConvertMatrix";
    WORD wFields = GetFieldNum();
    if (wFields == 0 || wFields >= kIXMaxStructFields) {
        Trace(kOp, kFieldCountTooMany);
        return false;
    }
    DWORD dwRows = GetRowCount();
    if (dwRows == 0) {
        Trace(kOp, kNoRows);
        return false;
    }
    int nStart = LineStart(GetHeaderLineCount());
    if (nStart < 0) {
        Trace(kOp, kBodyBroken);
        return false;
    }

    clibFree(m_ppszMatrix, __FILE__, __LINE__);
    m_ppszMatrix = nullptr;
    m_dwMatrixRows = 0;
    m_dwMatrixCols = 0;
    // A column of the text is kept when a field reads it; the table is as
    // wide as the highest such column.
    DWORD dwCols = 0;
    for (WORD i = 0; i < wFields; ++i) {
        if (m_awFieldIdxs[i] < kIXMaxStructFields && m_awFieldIdxs[i] + 1U > dwCols) {
            dwCols = m_awFieldIdxs[i] + 1U;
        }
    }
    uint64_t nCells = static_cast<uint64_t>(dwRows) * dwCols;
    auto** ppszMatrix = nCells * sizeof(char*) < 0x7FFFFFF0
                            ? static_cast<char**>(clibMalloc(
                                  static_cast<size_t>(nCells) * sizeof(char*), __FILE__, __LINE__))
                            : nullptr;
    if (ppszMatrix == nullptr) {
        IXVerifyFailed(kSource, __LINE__, "ppszMetrix != NULL");
        return false;
    }
    std::memset(ppszMatrix, 0, static_cast<size_t>(nCells) * sizeof(char*));

    // The text changes under the separators kept for the row last read.
    ForgetRow();
    IXLineEnd eol = LineEnd();
    char* p = m_pBuffer + nStart;
    char* pEnd = m_pBuffer + SearchEnd();
    char* pValue = p;
    DWORD r = 0;
    DWORD c = 0;
    auto Store = [&] {
        if (c < kIXMaxStructFields && m_awReverseIdxs[c] < wFields && c < dwCols && r < dwRows) {
            ppszMatrix[static_cast<uint64_t>(r) * dwCols + c] = pValue;
        }
    };
    for (; p < pEnd && *p != '\0'; ++p) {
        if (*p == kIXItemSep) {
            *p = '\0';
            Store();
            ++c;
            pValue = p + 1;
        } else if (*p == eol.psz[0]) {
            *p = '\0';
            Store();
            if (eol.nLength == 2) {
                if (p + 1 >= pEnd || p[1] != eol.psz[1]) {
                    clibFree(ppszMatrix, __FILE__, __LINE__);
                    Trace(kOp, kLineEndBroken);
                    return false;
                }
                ++p;
            }
            ++r;
            c = 0;
            pValue = p + 1;
        }
    }
    // A value the walk ends in is stored only when a NUL closes it: the
    // text may end right at the end of its block.
    if (p < pEnd) Store();

    m_ppszMatrix = ppszMatrix;
    m_dwMatrixRows = dwRows;
    m_dwMatrixCols = dwCols;
    return true;
}

const char* CIXCommon::GetMatrixValue(DWORD dwRow, DWORD dwColumn) const {
    if (m_ppszMatrix == nullptr || dwRow >= m_dwMatrixRows || dwColumn >= m_dwMatrixCols) {
        return nullptr;
    }
    return m_ppszMatrix[static_cast<uint64_t>(dwRow) * m_dwMatrixCols + dwColumn];
}

// --- Cached fields of an answer row ---------------------------------------

bool CIXCommon::SaveCacheFields(bool bIgnoreDuplicates) {
    const char* const kOp = "SaveCacheFields";
    static const CookieTexts kTexts = {kCacheListWrong, kCacheFieldBroken, kCacheFieldDuplicate};
    if (!CheckCacheSave(kOp)) return false;
    // One byte more than is taken tells a longer value, which fails rather
    // than being cut.
    BYTE abyValue[kCommonMergeCachedValueSize + 1];
    for (WORD i = 0; i < m_wFieldNum; ++i) {
        if (i >= m_aFieldInfos.GetCount() || !m_aFieldInfos[i].m_cCache) continue;
        WORD wFieldID = m_aFieldInfos[i].m_wFieldID;
        WORD wLength = 0;
        if (!GetItemRawBinaryValueByExtIndex(i, sizeof(abyValue), abyValue, &wLength, false,
                                             false) ||
            wLength > kCommonMergeCachedValueSize) {
            Trace(kOp, kReadFieldFailed);
            return false;
        }
        if (m_pCache != nullptr && !m_pCache->SetField(wFieldID, abyValue, wLength)) {
            Trace(kOp, kCacheFieldSaveFailed);
            return false;
        }
        if (m_pCookiesBuf != nullptr &&
            !AppendCookieRecord(kOp, kTexts, wFieldID, abyValue, wLength, bIgnoreDuplicates)) {
            return false;
        }
    }
    return true;
}
