// The key blob readers on blobs from outside (a peer's public key, a stored
// pair): each blob is laid in the area callers keep it in and used as a
// public and as a private key of its type.
//
// Input: type byte, then the blob.
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/pki/Ecc.h"
#include "crypto/pki/Pki.h"
#include "crypto/pki/RsaZero.h"
#include "crypto/pki/Sm2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int nType = data[0] % kPkiTypeCount;
    static uint8_t abPublic[kPkiPublicBlobArea], abPrivate[kPkiPrivateBlobArea];
    const size_t nBlob = size - 1;
    std::memset(abPublic, 0, sizeof(abPublic));
    std::memset(abPrivate, 0, sizeof(abPrivate));
    std::memcpy(abPublic, data + 1, nBlob < sizeof(abPublic) ? nBlob : sizeof(abPublic));
    std::memcpy(abPrivate, data + 1, nBlob < sizeof(abPrivate) ? nBlob : sizeof(abPrivate));

    EccKey key;
    int nIndex = 0;
    EccReadPublicBlob(&key, &nIndex, abPublic);
    EccReadPrivateBlob(&key, &nIndex, abPrivate);
    pki::ReadPublicBlob(EccCurveTable::kSm2, &key, abPublic);
    pki::ReadPrivateBlob(EccCurveTable::kSm2, &key, abPrivate);
    RsaCheckKeyPair(abPrivate, abPublic);
    EccCheckKeyPair(abPrivate, abPublic);
    PkiGetModulusBytes(abPublic);

    // Used as keys: a short plain text each way, and its framing back.
    uint8_t abBuffer[2048];
    for (int nOp = 0; nOp < 2; ++nOp) {
        std::memset(abBuffer, 'k', sizeof(abBuffer));
        const uint8_t* pKey = nOp == 0 ? abPublic : abPrivate;
        int n = nOp == 0 ? PkiPublicEncrypt(nType, abBuffer, 24, sizeof(abBuffer), pKey)
                         : PkiPrivateEncrypt(nType, abBuffer, 24, sizeof(abBuffer), pKey);
        if (n > static_cast<int>(sizeof(abBuffer))) __builtin_trap();
        if (n > 0) {
            n = nOp == 0 ? PkiPrivateDecrypt(nType, abBuffer, n, sizeof(abBuffer), abPrivate)
                         : PkiPublicDecrypt(nType, abBuffer, n, sizeof(abBuffer), abPublic);
            if (n > static_cast<int>(sizeof(abBuffer))) __builtin_trap();
        }
    }
    return 0;
}
