#include "data/xml/XmlText.h"

#include <climits>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "base/clib/Verify.h"

namespace {

constexpr int kUnitChunk = 2048;  // UTF-16 units converted per step
constexpr WCHAR kReplacement = 0xFFFD;

// A UTF-8 lead byte that a later byte breaks: the converter takes it alone,
// but in a piece that ends before the breaking byte it would look cut by the
// end (and end the conversion).
bool IsBrokenLead(UINT nCodePage, unsigned char b, int nChar) {
    return nCodePage == CP_UTF8 && nChar == 1 && b >= 0xC0 && b < 0xFE;
}

}  // namespace

bool CXmlWorkBlock::Alloc(size_t nSize, bool bZero) {
    Free();
    if (nSize <= kLocal) {
        m_p = m_local;
    } else {
        m_p = static_cast<char*>(clibMalloc(nSize, __FILE__, __LINE__));
        CLIB_VERIFY_TEXT(m_p != nullptr, "pszTempValue!=NULL");
        if (m_p == nullptr) return false;
    }
    m_nSize = nSize;
    if (bZero) std::memset(m_p, 0, nSize);
    return true;
}

void CXmlWorkBlock::Free() {
    if (m_p != nullptr && m_p != m_local) clibFree(m_p, __FILE__, __LINE__);
    m_p = nullptr;
    m_nSize = 0;
}

bool XmlIsAscii(const char* p, size_t nLength) {
    // Eight bytes at a time: any high bit set means a byte of 0x80 or above.
    size_t i = 0;
    for (; i + 8 <= nLength; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof(w));
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < nLength; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    }
    return true;
}

bool XmlCodePageKeepsAscii(UINT nCodePage) {
    const WCHAR wProbe[2] = {'a', 'Z'};
    char szOut[4] = {};
    return WideCharToMultiByte(nCodePage, 0, wProbe, 2, szOut, sizeof(szOut), nullptr, nullptr) ==
               2 &&
           szOut[0] == 'a' && szOut[1] == 'Z';
}

int XmlConvertRuns(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage, char* pOut,
                   int nOutSize, int* pnUsed, bool bFinal) {
    if (pnUsed != nullptr) *pnUsed = 0;
    if (!XmlCodePageKeepsAscii(nFromCodePage) || !XmlCodePageKeepsAscii(nToCodePage)) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    int i = 0;
    int nOut = 0;
    WCHAR awUnits[kUnitChunk];
    while (i < nLength && nOut < nOutSize) {
        // A run of ASCII characters is its own conversion.
        int nRun = i;
        while (nRun < nLength && p[nRun] < 0x80)
            ++nRun;
        if (nRun > i) {
            int nCopy = nRun - i < nOutSize - nOut ? nRun - i : nOutSize - nOut;
            std::memcpy(pOut + nOut, p + i, static_cast<size_t>(nCopy));
            nOut += nCopy;
            i += nCopy;
            continue;
        }
        // Whole characters up to the next ASCII one, one bounded piece; a
        // broken lead byte is a piece of its own, converted here.
        int nEnd = i;
        bool bBroken = false;
        while (nEnd < nLength && p[nEnd] >= 0x80 && nEnd - i < kUnitChunk - 8) {
            int nChar = clibCharBytes(nFromCodePage, pText + nEnd, nLength - nEnd);
            if (IsBrokenLead(nFromCodePage, p[nEnd], nChar)) {
                bBroken = nEnd == i;
                break;
            }
            if (nEnd + nChar > nLength) {
                if (!bFinal) break;
                nChar = nLength - nEnd;
            }
            nEnd += nChar;
        }
        int nUnits = 1;
        if (bBroken) {
            awUnits[0] = kReplacement;
            nEnd = i + 1;
        } else if (nEnd == i) {
            break;  // a character cut by the end: the next call takes it
        } else {
            nUnits =
                MultiByteToWideChar(nFromCodePage, 0, pText + i, nEnd - i, awUnits, kUnitChunk);
        }
        i = nEnd;
        if (nUnits <= 0) continue;
        nOut += WideCharToMultiByte(nToCodePage, 0, awUnits, nUnits, pOut + nOut, nOutSize - nOut,
                                    nullptr, nullptr);
    }
    if (pnUsed != nullptr) *pnUsed = i;
    return nOut;
}

int XmlConvertText(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage,
                   CXmlWorkBlock& rOut) {
    if (pText == nullptr || nLength <= 0) return -1;
    // A byte becomes at most one unit, and a unit at most two GBK bytes or
    // three UTF-8 bytes; into GBK no character grows.
    int64_t nBound = nToCodePage == CP_UTF8 ? 3 * static_cast<int64_t>(nLength) : nLength;
    if (nBound >= INT_MAX || !rOut.Alloc(static_cast<size_t>(nBound) + 1)) return -1;
    int nUsed = 0;
    int nBytes = XmlConvertRuns(pText, nLength, nFromCodePage, nToCodePage, rOut.Get(),
                                static_cast<int>(nBound), &nUsed, true);
    if (nBytes <= 0) return -1;
    rOut.Get()[nBytes] = '\0';
    return nBytes;
}
