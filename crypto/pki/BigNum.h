// Owning handles of the big-number library's objects, so that every path of
// the key types 1 to 4 frees (and, for numbers, clears) what it made.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <memory>

namespace pki {

struct BnFree {
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
struct BnCtxFree {
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
};
struct EcPointFree {
    void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct EcGroupFree {
    void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};

using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
using BnCtxPtr = std::unique_ptr<BN_CTX, BnCtxFree>;
using EcPointPtr = std::unique_ptr<EC_POINT, EcPointFree>;
using EcGroupPtr = std::unique_ptr<EC_GROUP, EcGroupFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// A new number (null when memory is exhausted); secret numbers are marked
// for the library's constant-time paths.
inline BnPtr NewBn() {
    return BnPtr(BN_new());
}
inline BnPtr NewSecretBn() {
    BIGNUM* p = BN_secure_new();
    if (p != nullptr) BN_set_flags(p, BN_FLG_CONSTTIME);
    return BnPtr(p);
}
inline BnCtxPtr NewBnCtx() {
    return BnCtxPtr(BN_CTX_new());
}
inline EcPointPtr NewPoint(const EC_GROUP* pGroup) {
    return EcPointPtr(EC_POINT_new(pGroup));
}

}  // namespace pki
