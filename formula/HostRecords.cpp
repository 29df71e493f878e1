#include "formula/HostRecords.h"

#include "formula/FormulaText.h"

size_t FmlRecordText(const void* pRecord, size_t nRecordBytes, size_t nOffset, size_t nFieldBytes,
                     char* pszOut, size_t nOutBytes) {
    if (pszOut == nullptr || nOutBytes == 0) return 0;
    pszOut[0] = '\0';
    if (pRecord == nullptr || nOffset >= nRecordBytes) return 0;
    size_t nField = nRecordBytes - nOffset;
    if (nFieldBytes < nField) nField = nFieldBytes;
    FmlCopyText(pszOut, nOutBytes, static_cast<const char*>(pRecord) + nOffset, nField);
    return std::strlen(pszOut);
}
