// Machine identifiers: a GUID made once from the kernel's random source and
// kept in a small enciphered file, so that every later start finds the same
// one. The file holds one 260-byte record: the text prefix + GUID + suffix,
// zero-filled, its first 240 bytes enciphered under the key text (and, when
// asked, the global identifier), the last 20 as they are. The file is
// replaced whole (temporary file, then rename).
//
// The cipher is handed in: the files are written with three-key triple DES,
// which lives in the cipher layer above this library
// (crypto/symmetric/MachineIdFile.h binds it as clibLoadOrCreateGuid).
#pragma once

#include "base/sys/Types.h"

constexpr int kMachineIdRecordSize = 260;
constexpr int kMachineIdCipherSize = 240;
constexpr int kGuidTextLength = 36;

extern "C" {

// Enciphers (bEncrypt TRUE) or deciphers nLength bytes in place under the
// key text; FALSE when it cannot.
typedef BOOL (*CLIBRECORDCIPHER)(const char* pszKey, BYTE* pData, int nLength, BOOL bEncrypt);

// Reads the identifier between pszPrefix and pszSuffix (NULL: none) from the
// file, or makes a new one and writes the file when there is no readable
// record or it does not match (another key, another prefix). TRUE with the
// identifier in the buffer; *pbCreated (may be NULL) tells whether it is new.
// FALSE with an empty buffer and the file untouched for a NULL cipher, file,
// key or buffer, a size of 0, a buffer too small for the whole identifier
// (the stored one, or 36 characters for a new one), or when no random bytes
// could be had. FALSE also when the new record could not be enciphered or
// written: the buffer then holds an identifier that lasts only for this run.
BOOL clibLoadOrCreateGuidEx(CLIBRECORDCIPHER pfnCipher, const char* pszFile, BOOL bAddGlobalId,
                            const char* pszPrefix, const char* pszSuffix, const char* pszKey,
                            char* pszOut, int nSize, BOOL* pbCreated);

// The GUID text of 16 bytes: "%08X-%04X-%04X-" over bytes 0-3, 4-5 and 6-7
// read little-endian, then bytes 8 to 15 as "%02X%02X-%02X..." (36 characters).
void clibFormatGuid(const BYTE* pBytes, char* pszOut, int nSize);

}  // extern "C"
