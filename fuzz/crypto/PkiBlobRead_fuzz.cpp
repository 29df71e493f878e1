// The key blob readers on blobs from outside (a peer's public key, a stored
// pair): each blob is laid in the area callers keep it in and used as a
// public and as a private key of its type, both on its own round trips and
// on foreign blocks of the size the blob states (a peer's ciphertext or
// signature), in buffers of exactly that size so that AddressSanitizer sees
// a key that writes more than its blob says.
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

    constexpr int kMaxBlock = 4096;
    constexpr uint8_t kFill = 0x11;  // below any modulus of the stated length
    typedef int (*PFNINPLACE)(int, BYTE*, int, int, const BYTE*);
    const PFNINPLACE apfnOps[] = {PkiPublicEncrypt, PkiPrivateDecrypt, PkiPrivateEncrypt,
                                  PkiPublicDecrypt};
    for (int nOp = 0; nOp < 4; ++nOp) {
        const uint8_t* pKey = nOp == 1 || nOp == 2 ? abPrivate : abPublic;
        const int b = PkiGetCipherSize(nType, pKey, TRUE, 1);
        if (b <= 0 || b > kMaxBlock) continue;
        std::vector<uint8_t> block(static_cast<size_t>(b), kFill);
        const std::vector<uint8_t> before = block;
        const int n = apfnOps[nOp](nType, block.data(), b, b, pKey);
        if (n > b) __builtin_trap();
        if (n < 0 && block != before) __builtin_trap();  // a failure changed the caller's bytes
        if (nOp == 1) PkiCheckSealedDigest(data, 1, before.data(), b, nType, pKey, -1, FALSE);
        if (nOp == 3) PkiVerifyDigest(data, 1, before.data(), b, nType, pKey, -1, FALSE);
    }
    return 0;
}
