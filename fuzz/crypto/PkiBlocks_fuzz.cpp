// The four block operations of every key type with fixed keys, on bytes
// from outside: ciphertexts and signed forms as a peer could send them, and
// plain texts of any length. The buffer is exactly as large as the larger of
// the input and the capacity the call is given, so that AddressSanitizer sees
// any write beyond it; a failed call must leave the buffer as it was.
//
// Input: key byte, operation byte, capacity byte, then the data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/pki/Pki.h"
#include "fuzz/crypto/PkiFuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 3;
    if (size < kHeader || size > kHeader + 4096) return 0;
    const pkifuzz::FuzzKey& key = pkifuzz::kKeys[data[0] % pkifuzz::kKeyCount];
    const int nOp = data[1] % 4;
    const uint8_t* pBody = data + kHeader;
    const int nBody = static_cast<int>(size - kHeader);
    static uint8_t abPublic[kPkiPublicBlobArea], abPrivate[kPkiPrivateBlobArea];
    pkifuzz::FromHex(key.pszPublic, abPublic, sizeof(abPublic));
    pkifuzz::FromHex(key.pszPrivate, abPrivate, sizeof(abPrivate));

    // The capacity: around what the operation may need.
    const bool bPrivateKey = nOp == 1 || nOp == 2;
    const uint8_t* pKey = bPrivateKey ? abPrivate : abPublic;
    int nNeed = PkiGetCipherSize(key.nType, pKey, !bPrivateKey, nBody);
    if (nNeed < 0) nNeed = nBody;
    int nCapacity = nNeed + data[2] % 16 - 8;
    if (nCapacity < 0) nCapacity = 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(nBody > nCapacity ? nBody : nCapacity));
    if (nBody > 0) std::memcpy(buffer.data(), pBody, static_cast<size_t>(nBody));
    std::vector<uint8_t> before = buffer;

    int n = -1;
    switch (nOp) {
        case 0:
            n = PkiPublicEncrypt(key.nType, buffer.data(), nBody, nCapacity, pKey);
            break;
        case 1:
            n = PkiPrivateDecrypt(key.nType, buffer.data(), nBody, nCapacity, pKey);
            break;
        case 2:
            n = PkiPrivateEncrypt(key.nType, buffer.data(), nBody, nCapacity, pKey);
            break;
        case 3:
            n = PkiPublicDecrypt(key.nType, buffer.data(), nBody, nCapacity, pKey);
            break;
    }
    if (n > nCapacity) __builtin_trap();
    if (n < 0 && buffer != before) __builtin_trap();  // a failure changed the caller's bytes
    // Whatever enciphers also deciphers back to the plain bytes.
    if (n > 0 && (nOp == 0 || nOp == 2)) {
        std::vector<uint8_t> back(buffer.begin(), buffer.begin() + n);
        back.resize(static_cast<size_t>(n) + 64);
        int m = nOp == 0 ? PkiPrivateDecrypt(key.nType, back.data(), n, n + 64, abPrivate)
                         : PkiPublicDecrypt(key.nType, back.data(), n, n + 64, abPublic);
        // Zero padding ends a chunk at its first zero byte, so type 1 gives
        // back a prefix of chunks only.
        if (key.nType != kPkiTypeRsa2 &&
            (m != nBody || std::memcmp(back.data(), pBody, static_cast<size_t>(nBody)) != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
