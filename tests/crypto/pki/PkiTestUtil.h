// Helpers of the public-key tests: blob fields by hand and the numbers of
// blobs as big-endian bytes for the oracle.
#pragma once

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "crypto/pki/Ecc.h"
#include "crypto/pki/KeyTypes.h"
#include "crypto/pki/Pki.h"
#include "crypto/pki/RsaRef.h"
#include "crypto/pki/Sm2.h"
#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/PkiOracle.h"

namespace pkitest {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::ToHex;

// A number field of a big-endian value: count byte, sign byte, words least
// significant first, each little-endian.
inline Bytes Field(const Bytes& bigEndian, int nSign = 0) {
    Bytes le(bigEndian.rbegin(), bigEndian.rend());
    while (le.size() % 4 != 0)
        le.push_back(0);
    Bytes out{static_cast<uint8_t>(le.size() / 4), static_cast<uint8_t>(nSign)};
    out.insert(out.end(), le.begin(), le.end());
    return out;
}

// The fields of a blob after its first byte, as big-endian values.
inline std::vector<Bytes> Fields(const uint8_t* p, int nCount) {
    std::vector<Bytes> out;
    for (int i = 0; i < nCount; ++i) {
        size_t n = 4u * p[0];
        Bytes le(p + 2, p + 2 + n);
        Bytes be(le.rbegin(), le.rend());
        size_t nLead = 0;
        while (nLead + 1 < be.size() && be[nLead] == 0)
            ++nLead;
        out.emplace_back(be.begin() + static_cast<long>(nLead), be.end());
        p += 2 + n;
    }
    return out;
}

// The numbers of a type-0 private blob.
inline oracle::RsaNumbers Type0Numbers(const RsaRefPrivateKey& k) {
    auto B = [](const BYTE* p, size_t n) { return Bytes(p, p + n); };
    return {B(k.modulus, 128),         B(k.publicExponent, 128), B(k.exponent, 128),
            B(k.prime[0], 64),         B(k.prime[1], 64),        B(k.primeExponent[0], 64),
            B(k.primeExponent[1], 64), B(k.coefficient, 64)};
}

// The numbers of a type-1 private blob (n, d, e, p, q, dP, dQ, qInv).
inline oracle::RsaNumbers Type1Numbers(const uint8_t* pPrivate) {
    std::vector<Bytes> f = Fields(pPrivate + 1, 8);
    return {f[0], f[2], f[1], f[3], f[4], f[5], f[6], f[7]};
}

// The affine point of a public blob of types 2 to 4, as l-byte values.
inline bool PublicXY(EccCurveTable table, const uint8_t* pBlob, Bytes* x, Bytes* y) {
    EccKey key;
    if (pki::ReadPublicBlob(table, &key, pBlob) != 0) return false;
    pki::BnCtxPtr ctx = pki::NewBnCtx();
    pki::BnPtr bx = pki::NewBn(), by = pki::NewBn();
    if (!pki::AffineOf(*key.pCurve, key.pub.get(), bx.get(), by.get(), ctx.get())) return false;
    int l = key.pCurve->nCoordBytes;
    *x = oracle::ToBytes(bx.get(), l);
    *y = oracle::ToBytes(by.get(), l);
    return x->size() == static_cast<size_t>(l) && y->size() == static_cast<size_t>(l);
}

// The scalar of a private blob of types 2 to 4.
inline Bytes PrivateScalar(const uint8_t* pBlob) {
    return Fields(pBlob + 1, 1)[0];
}

// A key pair in the areas callers keep blobs in.
struct Pair {
    BYTE pub[kPkiPublicBlobArea] = {};
    BYTE priv[kPkiPrivateBlobArea] = {};
};

// One pair per type and size index, made once for the binary (types 0 with
// the large exponent when bLargeExponent).
inline const Pair& KeyPair(int nType, int nIndex, bool bLargeExponent = false) {
    static std::map<std::tuple<int, int, bool>, Pair> s_Pairs;
    auto it = s_Pairs.find({nType, nIndex, bLargeExponent});
    if (it == s_Pairs.end()) {
        Pair p;
        PkiGenerateKeyPair(p.pub, p.priv, nType, nIndex, FALSE, bLargeExponent);
        it = s_Pairs.emplace(std::make_tuple(nType, nIndex, bLargeExponent), p).first;
    }
    return it->second;
}

// Capital letters, no zero byte among them.
inline Bytes Letters(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>('A' + i % 26);
    return b;
}

inline const BYTE* Text(const char* psz) {
    return reinterpret_cast<const BYTE*>(psz);
}

}  // namespace pkitest
