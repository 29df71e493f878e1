#include "base/clib/MachineId.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/ClibShared.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/SysApi.h"
#include "platform/Random.h"

namespace {

constexpr int kGuidBytes = 16;
constexpr DWORD kAttributeNormal = 0x80;

const char* OrEmpty(const char* psz) {
    return psz != nullptr ? psz : "";
}

// True when the whole record was read.
bool ReadRecord(const char* pszFile, BYTE* pRecord) {
    FILE* fp = std::fopen(pszFile, "rb");
    if (fp == nullptr) return false;
    bool bWhole = std::fread(pRecord, 1, kMachineIdRecordSize, fp) == kMachineIdRecordSize;
    std::fclose(fp);
    return bWhole;
}

enum class Found { kNone, kIdentifier, kTooLong };

// The identifier between prefix and suffix of a deciphered record into the
// buffer; kNone when the record does not have them (or nothing lies between
// them), kTooLong when the identifier does not fit the buffer (which stays
// empty: a cut identifier would be another machine's).
Found TakeIdentifier(const char* pszText, const char* pszPrefix, const char* pszSuffix,
                     char* pszOut, int nSize) {
    size_t nText = std::strlen(pszText);
    size_t nPrefix = std::strlen(pszPrefix);
    if (std::strncmp(pszText, pszPrefix, nPrefix) != 0) return Found::kNone;
    size_t nEnd = nText;
    if (pszSuffix != nullptr) {
        size_t nSuffix = std::strlen(pszSuffix);
        if (nText < nPrefix + nSuffix || std::strcmp(pszText + nText - nSuffix, pszSuffix) != 0)
            return Found::kNone;
        nEnd = nText - nSuffix;
    }
    size_t nCopy = nEnd - nPrefix;
    if (nCopy == 0) return Found::kNone;
    if (nCopy > static_cast<size_t>(nSize - 1)) return Found::kTooLong;
    std::memcpy(pszOut, pszText + nPrefix, nCopy);
    pszOut[nCopy] = '\0';
    return Found::kIdentifier;
}

// The key text, wiped on every way out.
struct KeyText {
    char sz[MAX_PATH];
    KeyText() = default;
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;
    ~KeyText() { clibSecureZero(sz, sizeof(sz)); }
};

bool WriteRecord(const char* pszFile, const BYTE* pRecord) {
    CAtomicFile file;
    return file.Create(pszFile, kOwnerOnlyFileMode) && file.Write(pRecord, kMachineIdRecordSize) &&
           file.Commit();
}

}  // namespace

extern "C" void clibFormatGuid(const BYTE* p, char* pszOut, int nSize) {
    unsigned long nData1 =
        p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
    clibSafeSprintf(pszOut, nSize, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", nData1,
                    p[4] | (p[5] << 8), p[6] | (p[7] << 8), p[8], p[9], p[10], p[11], p[12], p[13],
                    p[14], p[15]);
}

extern "C" BOOL clibLoadOrCreateGuidEx(CLIBRECORDCIPHER pfnCipher, const char* pszFile,
                                       BOOL bAddGlobalId, const char* pszPrefix,
                                       const char* pszSuffix, const char* pszKey, char* pszOut,
                                       int nSize, BOOL* pbCreated) {
    if (pbCreated != nullptr) *pbCreated = FALSE;
    if (pfnCipher == nullptr || pszFile == nullptr || pszKey == nullptr || pszOut == nullptr ||
        nSize <= 0) {
        return FALSE;
    }
    std::memset(pszOut, 0, static_cast<size_t>(nSize));
    pszPrefix = OrEmpty(pszPrefix);

    KeyText key;
    clibSafeSprintf(key.sz, sizeof(key.sz), "%s", pszKey);
    if (bAddGlobalId) clibSafeCatPrintf(key.sz, sizeof(key.sz), "%s", clibGetGlobalId());

    BYTE abyRecord[kMachineIdRecordSize];
    if (ReadRecord(pszFile, abyRecord) &&
        pfnCipher(key.sz, abyRecord, kMachineIdCipherSize, FALSE)) {
        abyRecord[kMachineIdRecordSize - 1] = 0;
        Found found = TakeIdentifier(reinterpret_cast<const char*>(abyRecord), pszPrefix, pszSuffix,
                                     pszOut, nSize);
        if (found == Found::kIdentifier) return TRUE;
        // The stored identifier stays; the caller's buffer is too small.
        if (found == Found::kTooLong) return FALSE;
    }
    // Nor may a new one be cut: the file would keep one the caller never saw.
    if (nSize <= kGuidTextLength) return FALSE;

    // Every installation must get identifiers of its own: from the kernel.
    BYTE abyGuid[kGuidBytes];
    if (!platform::FillRandom(abyGuid, sizeof(abyGuid))) return FALSE;
    char szGuid[kGuidTextLength + 1];
    clibFormatGuid(abyGuid, szGuid, sizeof(szGuid));
    clibSafeSprintf(pszOut, nSize, "%s", szGuid);
    if (pbCreated != nullptr) *pbCreated = TRUE;

    std::memset(abyRecord, 0, sizeof(abyRecord));
    clibSafeSprintf(reinterpret_cast<char*>(abyRecord), kMachineIdRecordSize, "%s%s%s", pszPrefix,
                    szGuid, OrEmpty(pszSuffix));
    if (!pfnCipher(key.sz, abyRecord, kMachineIdCipherSize, TRUE)) return FALSE;
    clibSetFileAttributes(pszFile, kAttributeNormal);
    bool bWritten = WriteRecord(pszFile, abyRecord);
    clibSetFileAttributes(pszFile, kFileAttributeHidden);
    return bWritten ? TRUE : FALSE;
}
