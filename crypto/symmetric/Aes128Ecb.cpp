#include "crypto/symmetric/Aes128Ecb.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

// One pass of the cipher, either way; the context is freed on every exit.
int RunCipher(bool bEncrypt, const BYTE* pKey, const BYTE* pData, size_t nLength, BYTE* pOut,
              size_t nOutSize) {
    if (pKey == nullptr || pOut == nullptr || (pData == nullptr && nLength > 0)) return -1;
    // EVP counts in int; a whole padding block may be added on the way in.
    if (nLength > static_cast<size_t>(INT_MAX - kAes128Block)) return -1;
    const size_t nNeed =
        bEncrypt ? (nLength / kAes128Block + 1) * kAes128Block : nLength + kAes128Block;
    if (nOutSize < nNeed) return -1;
    if (!bEncrypt && nLength % kAes128Block != 0) return -1;

    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, pKey, nullptr,
                                  bEncrypt ? 1 : 0) != 1) {
        return -1;
    }
    int nOut = 0;
    int nFinal = 0;
    static const BYTE kNone = 0;
    if (EVP_CipherUpdate(ctx.get(), pOut, &nOut, nLength > 0 ? pData : &kNone,
                         static_cast<int>(nLength)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), pOut + nOut, &nFinal) != 1) {
        return -1;
    }
    return nOut + nFinal;
}

}  // namespace

int Aes128EcbEncrypt(const BYTE* pKey, const BYTE* pData, size_t nLength, BYTE* pOut,
                     size_t nOutSize) {
    return RunCipher(true, pKey, pData, nLength, pOut, nOutSize);
}

int Aes128EcbDecrypt(const BYTE* pKey, const BYTE* pData, size_t nLength, BYTE* pOut,
                     size_t nOutSize) {
    return RunCipher(false, pKey, pData, nLength, pOut, nOutSize);
}
