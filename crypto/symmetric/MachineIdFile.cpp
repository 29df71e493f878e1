#include "crypto/symmetric/MachineIdFile.h"

#include "crypto/symmetric/DesCipher.h"

namespace {

BOOL DesRecordCipher(const char* pszKey, BYTE* pData, int nLength, BOOL bEncrypt) {
    CDesCipher cipher(pszKey, kDesModeThreeKeyTriple);
    bool bDone = bEncrypt ? cipher.Encrypt(pData, nLength) : cipher.Decrypt(pData, nLength);
    return bDone ? TRUE : FALSE;
}

}  // namespace

extern "C" BOOL clibLoadOrCreateGuid(const char* pszFile, BOOL bAddGlobalId, const char* pszPrefix,
                                     const char* pszSuffix, const char* pszKey, char* pszOut,
                                     int nSize, BOOL* pbCreated) {
    return clibLoadOrCreateGuidEx(&DesRecordCipher, pszFile, bAddGlobalId, pszPrefix, pszSuffix,
                                  pszKey, pszOut, nSize, pbCreated);
}
