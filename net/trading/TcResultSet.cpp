#include "net/trading/TcResultSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/clib/GbkScan.h"
#include "base/clib/Verify.h"
#include "base/sys/ThreadSafety.h"

namespace {

// The content of a call without answer yet: an empty IX text.
constexpr char kEmptyContent[] = "\r\n";
constexpr DWORD kEmptyContentSize = sizeof(kEmptyContent);  // with the NUL
constexpr int kItemTextSize = 260;

// Field description defaults when a position has none.
constexpr BYTE kDefaultDataType = QIM_DT_STRING;
constexpr BYTE kDefaultDisplay = QIM_DISP_RIGHT;
constexpr BYTE kDefaultShowFlag = 1;

// Content buffers of up to 256 KiB wait here for the next result set.
// Calls come and go by the thousand, each with a result set whose buffer
// grows on an I/O thread and is freed by the caller: handed back to the
// heap, the allocator returns the pages and faults them in again for the
// next call. Sizes are powers of two from 4 KiB; each size keeps at most
// 1 MiB (and at least 4 buffers). Any thread.
class ContentCache {
public:
    static ContentCache& Get() {
        static ContentCache* s_pCache = new ContentCache();  // outlives every result set
        return *s_pCache;
    }
    // A buffer of at least *pdwSize bytes (rounded up to its size class);
    // NULL when none can be had.
    char* Take(DWORD* pdwSize) {
        const int nClass = ClassOf(*pdwSize);
        if (nClass < 0) return static_cast<char*>(std::malloc(*pdwSize));
        *pdwSize = SizeOf(nClass);
        {
            CMutexLock lock(m_mutex);
            std::vector<char*>& free = m_free[nClass];
            if (!free.empty()) {
                char* p = free.back();
                free.pop_back();
                return p;
            }
        }
        return static_cast<char*>(std::malloc(*pdwSize));
    }
    // A buffer of Take, with the size Take gave.
    void Give(char* p, DWORD dwSize) {
        if (p == nullptr) return;
        const int nClass = ClassOf(dwSize);
        if (nClass >= 0 && SizeOf(nClass) == dwSize) {
            CMutexLock lock(m_mutex);
            std::vector<char*>& free = m_free[nClass];
            if (free.size() < std::max<size_t>(4, kClassBytes / dwSize)) {
                free.push_back(p);
                return;
            }
        }
        std::free(p);
    }

private:
    static constexpr int kClasses = 7;  // 4 KiB to 256 KiB
    static constexpr DWORD kSmallest = 4096;
    static constexpr size_t kClassBytes = 1 << 20;
    static DWORD SizeOf(int nClass) { return kSmallest << nClass; }
    static int ClassOf(DWORD dwSize) {
        for (int n = 0; n < kClasses; ++n) {
            if (dwSize <= SizeOf(n)) return n;
        }
        return -1;
    }

    CMutex m_mutex;
    std::vector<char*> m_free[kClasses] GUARDED_BY(m_mutex);
};

// Cut between two characters, so that a message still converts.
void CopyText(char* pszTarget, int nCapacity, const char* pszSource) {
    if (nCapacity <= 0) return;
    clib::GbkCopyText(pszTarget, static_cast<size_t>(nCapacity), pszSource, std::strlen(pszSource));
}

}  // namespace

CTcResultSet::CTcResultSet()
    : m_dwStep(0),
      m_cFuncType(kTcNoFuncType),
      m_wFuncID(0),
      m_IX(nullptr, nullptr, 0),
      m_nReturnNo(0),
      m_szErrmsg(),
      m_nTotal(0),
      m_bNoPaging(0),
      m_szNextPageID(),
      m_pszContent(nullptr),
      m_dwAllocLength(kTcContentInitialSize),
      m_dwUsedLength(0),
      m_nRows(0),
      m_nCursor(-1) {
    m_pszContent = ContentCache::Get().Take(&m_dwAllocLength);
    if (m_pszContent != nullptr) {
        m_pszContent[0] = '\0';
        m_dwUsedLength = 1;
    } else {
        m_dwAllocLength = 0;
    }
}

CTcResultSet::~CTcResultSet() {
    m_IX.Reset();
    ContentCache::Get().Give(m_pszContent, m_dwAllocLength);
}

bool CTcResultSet::ReplaceContent(DWORD dwSize, const char* pText, DWORD dwLength) {
    // Only the used length is ever read; the rest is written before use.
    char* pNew = ContentCache::Get().Take(&dwSize);
    if (pNew == nullptr) return false;
    if (dwLength > 0) std::memcpy(pNew, pText, dwLength);
    if (dwLength < dwSize) pNew[dwLength] = '\0';
    m_IX.Reset();  // it read the old buffer
    ContentCache::Get().Give(m_pszContent, m_dwAllocLength);
    m_pszContent = pNew;
    m_dwAllocLength = dwSize;
    m_dwUsedLength = dwLength;
    return true;
}

void CTcResultSet::Reset(DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                         const CTcParameterSet* pParams) {
    m_dwStep = dwStep;
    m_cFuncType = cFuncType;
    m_wFuncID = wFuncID;
    m_Params.CopyFrom(pParams);
    m_nReturnNo = 0;
    m_szErrmsg[0] = '\0';
    m_nTotal = 0;
    m_szNextPageID[0] = '\0';
    m_IX.Reset();
    if (m_dwAllocLength >= kEmptyContentSize) {
        std::memcpy(m_pszContent, kEmptyContent, kEmptyContentSize);
        m_dwUsedLength = kEmptyContentSize;
    } else {
        ReplaceContent(kTcContentInitialSize, kEmptyContent, kEmptyContentSize);
    }
    m_nRows = 0;
    m_nCursor = -1;
}

void CTcResultSet::SetRawAnswer(DWORD dwStep, WORD wFuncID, int nReturnNo, const void* pData,
                                DWORD dwLength) {
    m_dwStep = dwStep;
    m_cFuncType = kTcNoFuncType;
    m_wFuncID = wFuncID;
    m_nReturnNo = nReturnNo;
    m_IX.Reset();
    if (dwLength == 0 || pData == nullptr) {
        m_dwUsedLength = 0;
        return;
    }
    if (m_dwAllocLength <= dwLength) {
        if (dwLength == 0xFFFFFFFF ||
            !ReplaceContent(dwLength + 1, static_cast<const char*>(pData), dwLength)) {
            m_dwUsedLength = 0;
        }
        return;
    }
    std::memcpy(m_pszContent, pData, dwLength);
    m_dwUsedLength = dwLength;
}

bool CTcResultSet::AppendAnswer(CIXCommon* pAnswer, bool bSummary, int* pnRows) {
    if (pnRows != nullptr) *pnRows = 0;
    if (pAnswer == nullptr) {
        clibVerifyFailed("", 0, "pTIXCommon != NULL");
        return false;
    }
    const WORD wStructID = pAnswer->GetStructID();
    // A page of another structure is reported and still taken.
    CLIB_VERIFY_TEXT(wStructID == static_cast<WORD>(m_wFuncID + 1),
                     "pTIXCommon->GetStructID() == m_wFuncID + 1");
    const CIXDict* pDict = pAnswer->GetDict();
    CLIB_VERIFY_TEXT(pDict != nullptr, "pDict != NULL");

    // What the data set read so far, to read it again when the page
    // cannot be taken after the content moved.
    const bool bWasOpen = m_IX.GetBufferPtr() != nullptr;
    const WORD wOpenStruct = m_IX.GetStructID();
    auto Reopen = [&] {
        if (bWasOpen && m_IX.GetBufferPtr() == nullptr && m_dwUsedLength > 0) {
            m_IX.CreateStructToNodeRead(wOpenStruct, m_pszContent, m_dwUsedLength - 1);
        }
    };

    // Room for the page, checked before anything changes.
    const DWORD dwNeed = pAnswer->GetMergeLength(m_dwUsedLength);
    if (dwNeed < m_dwUsedLength) {
        clibVerifyFailed("", 0, "m_dwAllocLength >= dwNeedLength");
        return false;
    }
    if (m_dwAllocLength < dwNeed) {
        // At least double: a paged call appends page after page, and growing
        // by each page's size alone would copy the content once per page.
        const unsigned long long nExact = (dwNeed / kTcContentGrowStep + 1ull) * kTcContentGrowStep;
        unsigned long long nSize = std::max(nExact, 2ull * m_dwAllocLength);
        if (nSize > 0xFFFFFFFFull) nSize = nExact;
        DWORD dwSize = static_cast<DWORD>(nSize);
        if (nSize > 0xFFFFFFFFull || dwSize <= dwNeed ||
            !ReplaceContent(dwSize, m_pszContent, std::min(m_dwUsedLength, m_dwAllocLength))) {
            clibVerifyFailed("", 0, "m_pszContent != NULL");
            return false;
        }
    }

    if (bSummary) {
        m_nReturnNo = pAnswer->GetReturnNo();
        if (pAnswer->GetErrmsg(m_szErrmsg, sizeof(m_szErrmsg)) == nullptr) m_szErrmsg[0] = '\0';
        m_nTotal = std::max(pAnswer->GetTotalReturn(), 0);
        if (pAnswer->GetNextPageID(m_szNextPageID, sizeof(m_szNextPageID)) == nullptr) {
            m_szNextPageID[0] = '\0';
        }
    }

    if (!pAnswer->MergeTo(m_pszContent, m_dwAllocLength, &m_dwUsedLength)) {
        clibVerifyFailed("", 0,
                         "pTIXCommon->MergeTo((LPBYTE)m_pszContent, m_dwAllocLength, "
                         "m_dwUsedLength)");
        Reopen();
        return false;
    }
    m_IX.SetDict(pDict);
    // The merged text without its terminating NUL.
    DWORD dwText = m_dwUsedLength > 0 ? m_dwUsedLength - 1 : 0;
    if (!m_IX.CreateStructToNodeRead(wStructID, m_pszContent, dwText)) return false;

    int nRows = static_cast<int>(pAnswer->GetRowCount());
    if (pnRows != nullptr) *pnRows = nRows;
    m_nRows += nRows;
    if (bSummary && m_bNoPaging) m_nTotal = m_nRows;
    return m_nReturnNo >= 0;
}

bool CTcResultSet::MergeResult(CTcResultSet* pOther) {
    if (pOther == nullptr || pOther == this || pOther->m_nReturnNo < 0) return false;
    return AppendAnswer(&pOther->m_IX, false, nullptr);
}

void CTcResultSet::GetErrmsg(char* pszBuffer, int nCapacity) const {
    CopyText(pszBuffer, nCapacity, m_szErrmsg);
}

bool CTcResultSet::HasMorePages() const {
    if (m_bNoPaging) return false;
    if (m_szNextPageID[0] == 'P') return m_szNextPageID[1] != '\0';
    return m_nRows < m_nTotal;
}

void CTcResultSet::GetNextPosition(char* pszBuffer, int nCapacity) const {
    if (pszBuffer == nullptr || nCapacity <= 0) return;
    if (m_bNoPaging) {
        CopyText(pszBuffer, nCapacity, "0");
    } else if (m_nRows == 0) {
        CopyText(pszBuffer, nCapacity, "P");
    } else if (m_szNextPageID[0] == 'P') {
        CopyText(pszBuffer, nCapacity, m_szNextPageID);
    } else {
        char szRows[16];
        std::snprintf(szRows, sizeof(szRows), "%d", m_nRows);
        CopyText(pszBuffer, nCapacity, szRows);
    }
}

int CTcResultSet::GetRowCount() const {
    return m_bNoPaging ? m_nRows : std::max(m_nRows, m_nTotal);
}

bool CTcResultSet::GetFieldInfo(WORD wPos, WORD* pwFieldID, BYTE* pcDataType, BYTE* pcDisplay,
                                WORD* pwExpType, BYTE* pcShowFlag, char* pszName,
                                int nNameSize) const {
    const IXFieldInfo* pInfo = m_IX.GetFieldInfoAt(wPos);
    if (pInfo == nullptr) {
        if (pwFieldID != nullptr) *pwFieldID = 0;
        if (pcDataType != nullptr) *pcDataType = kDefaultDataType;
        if (pcDisplay != nullptr) *pcDisplay = kDefaultDisplay;
        if (pwExpType != nullptr) *pwExpType = 0;
        if (pcShowFlag != nullptr) *pcShowFlag = kDefaultShowFlag;
        CopyText(pszName, nNameSize, "");
        return false;
    }
    if (pwFieldID != nullptr) *pwFieldID = pInfo->m_wFieldID;
    if (pcDataType != nullptr) *pcDataType = pInfo->m_cDataType;
    if (pcDisplay != nullptr) *pcDisplay = pInfo->m_cDisplay;
    if (pwExpType != nullptr) *pwExpType = pInfo->m_wWidth;
    if (pcShowFlag != nullptr) *pcShowFlag = pInfo->m_cHidden;
    char szCaption[kIXCaptionSize];
    std::memcpy(szCaption, pInfo->m_szCaption, sizeof(szCaption));
    szCaption[kIXCaptionSize - 1] = '\0';
    CopyText(pszName, nNameSize, szCaption);
    return true;
}

bool CTcResultSet::MoveNext() {
    // Not up to a stated total: a centre may state 2^31 - 1 rows in a few
    // bytes.
    if (m_nCursor + 1 >= m_nRows) return false;
    if (m_nCursor < 0) {
        m_IX.MoveToLine(1);
    } else {
        m_IX.MoveNext();
    }
    ++m_nCursor;
    return true;
}

bool CTcResultSet::MoveTo(int nRow) {
    if (nRow < 0) {
        m_nCursor = -1;
        return true;
    }
    // Rows are reached from the head, as the data set reads forward.
    m_nCursor = -1;
    while (m_nCursor < nRow) {
        if (!MoveNext()) return false;
    }
    return true;
}

bool CTcResultSet::ItemText(WORD wFieldID, char* pszText) {
    if (!OnRow()) return false;
    return m_IX.GetItemValueFromID(wFieldID, pszText, kItemTextSize) != nullptr;
}

bool CTcResultSet::HasItem(WORD wFieldID) {
    char szText[kItemTextSize];
    return ItemText(wFieldID, szText);
}

char* CTcResultSet::GetItemValue(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect) {
    if (!OnRow()) return nullptr;
    return m_IX.GetItemValueFromID(wFieldID, pszBuffer, wSize, bProtect);
}

char* CTcResultSet::GetItemValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect) {
    if (!OnRow()) return nullptr;
    return m_IX.GetItemValueByExtIndex(wPos, pszBuffer, wSize, bProtect);
}

bool CTcResultSet::GetItemRawBinaryValueByExtIndex(WORD wPos, void* pBuffer, WORD* pwLength,
                                                   bool bDecipher, bool bBase64) {
    if (!OnRow() || pwLength == nullptr) return false;
    return m_IX.GetItemRawBinaryValueByExtIndex(wPos, *pwLength, pBuffer, pwLength, bDecipher,
                                                bBase64);
}

bool CTcResultSet::GetItemRawBinaryValueFromID(WORD wFieldID, void* pBuffer, WORD* pwLength,
                                               bool bDecipher, bool bBase64) {
    if (!OnRow() || pwLength == nullptr) return false;
    return m_IX.GetItemRawBinaryValueFromID(wFieldID, *pwLength, pBuffer, pwLength, bDecipher,
                                            bBase64);
}

long long CTcResultSet::ItemNumber(WORD wFieldID) {
    char szText[kItemTextSize];
    if (!ItemText(wFieldID, szText)) return 0;
    return std::strtoll(szText, nullptr, 10);
}

double CTcResultSet::GetItemDouble(WORD wFieldID) {
    char szText[kItemTextSize];
    if (!ItemText(wFieldID, szText)) return 0;
    return std::strtod(szText, nullptr);
}

bool CTcResultSet::GetItemBool(WORD wFieldID, BYTE* pValue) {
    char szText[kItemTextSize];
    if (!ItemText(wFieldID, szText)) return false;
    if (pValue != nullptr) *pValue = static_cast<BYTE>(std::strtoll(szText, nullptr, 10));
    return true;
}
