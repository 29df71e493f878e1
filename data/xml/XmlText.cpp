#include "data/xml/XmlText.h"

#include <climits>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "base/clib/Verify.h"

bool CXmlWorkBlock::Alloc(size_t nSize, bool bZero) {
    Free();
    if (nSize <= kLocal) {
        m_p = m_local;
    } else {
        m_p = static_cast<char*>(clibMalloc(nSize, "", 0));
        CLIB_VERIFY_TEXT(m_p != nullptr, "pszTempValue!=NULL");
        if (m_p == nullptr) return false;
    }
    m_nSize = nSize;
    if (bZero) std::memset(m_p, 0, nSize);
    return true;
}

void CXmlWorkBlock::Free() {
    if (m_p != nullptr && m_p != m_local) clibFree(m_p, "", 0);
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

int XmlConvertText(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage,
                   CXmlWorkBlock& rOut) {
    if (pText == nullptr || nLength <= 0) return -1;
    if (XmlIsAscii(pText, static_cast<size_t>(nLength)) && XmlCodePageKeepsAscii(nFromCodePage) &&
        XmlCodePageKeepsAscii(nToCodePage)) {
        if (!rOut.Alloc(static_cast<size_t>(nLength) + 1)) return -1;
        std::memcpy(rOut.Get(), pText, static_cast<size_t>(nLength));
        rOut.Get()[nLength] = '\0';
        return nLength;
    }
    int nUnits = MultiByteToWideChar(nFromCodePage, 0, pText, nLength, nullptr, 0);
    if (nUnits <= 0) return -1;
    CXmlWorkBlock wide;
    if (!wide.Alloc(static_cast<size_t>(nUnits) * sizeof(WCHAR))) return -1;
    WCHAR* pw = reinterpret_cast<WCHAR*>(wide.Get());
    nUnits = MultiByteToWideChar(nFromCodePage, 0, pText, nLength, pw, nUnits);
    if (nUnits <= 0) return -1;
    int nBytes = WideCharToMultiByte(nToCodePage, 0, pw, nUnits, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0 || nBytes == INT_MAX) return -1;
    if (!rOut.Alloc(static_cast<size_t>(nBytes) + 1)) return -1;
    nBytes = WideCharToMultiByte(nToCodePage, 0, pw, nUnits, rOut.Get(), nBytes, nullptr, nullptr);
    if (nBytes <= 0) return -1;
    rOut.Get()[nBytes] = '\0';
    return nBytes;
}
