#include "base/clib/HexDumpStr.h"

#include <cstring>

#include "base/clib/HexDigit.h"

TClibStr& clibHexDumpToStr(TClibStr& str, const void* pData, UINT nSize, UINT nLineWidth) {
    str.Empty();
    if (pData == nullptr || nSize == 0) return str;
    const ULONGLONG nPerLine = nLineWidth != 0 ? (nLineWidth - 1) / 3 : 0;
    const ULONGLONG nLines = nPerLine != 0 ? (nSize + nPerLine - 1) / nPerLine : 1;
    // Each line: the hex column (at least 3 per byte), " - ", the characters, CR LF.
    const ULONGLONG nHexWidth = nPerLine != 0 ? 3 * nPerLine : 3ULL * nSize;
    const ULONGLONG nTotal = nLines * (nHexWidth + 5) + nSize;
    if (nTotal > 0x7FFFFFFF) return str;
    char* pOut = str.GetBuffer(static_cast<int>(nTotal));
    if (pOut == nullptr) return str;

    const BYTE* p = static_cast<const BYTE*>(pData);
    char* pWrite = pOut;
    for (ULONGLONG nStart = 0; nStart < nSize; nStart += nHexWidth / 3) {
        ULONGLONG nCount = nSize - nStart < nHexWidth / 3 ? nSize - nStart : nHexWidth / 3;
        char* pHex = pWrite;
        for (ULONGLONG i = 0; i < nCount; ++i) {
            BYTE b = p[nStart + i];
            *pWrite++ = clib::kUpperHex[b >> 4];
            *pWrite++ = clib::kUpperHex[b & 15];
            *pWrite++ = ' ';
        }
        while (static_cast<ULONGLONG>(pWrite - pHex) < nHexWidth)
            *pWrite++ = ' ';
        std::memcpy(pWrite, " - ", 3);
        pWrite += 3;
        for (ULONGLONG i = 0; i < nCount; ++i) {
            BYTE b = p[nStart + i];
            *pWrite++ = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        *pWrite++ = '\r';
        *pWrite++ = '\n';
    }
    str.ReleaseBuffer(static_cast<int>(pWrite - pOut));
    return str;
}
