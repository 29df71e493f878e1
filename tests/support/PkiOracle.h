// OpenSSL's libcrypto as the oracle of the public-key tests and benchmarks:
// raw RSA, ECDSA on named curves, SM2 on the library's own SM2 curve and
// independent checks of curve parameters. Numbers travel as big-endian bytes,
// so that nothing of the code under test is used here.
#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oracle {

using Bytes = std::vector<uint8_t>;

// Each deleter hands an OpenSSL object back to the free function of its own type, so the aliases
// below own what they hold and every early return releases it.
struct BnDel {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct CtxDel {
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
};
struct GroupDel {
    void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
};
struct PointDel {
    void operator()(EC_POINT* p) const { EC_POINT_free(p); }
};
struct PkeyDel {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PctxDel {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxDel {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnDel>;
using Ctx = std::unique_ptr<BN_CTX, CtxDel>;
using Group = std::unique_ptr<EC_GROUP, GroupDel>;
using Point = std::unique_ptr<EC_POINT, PointDel>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDel>;
using Pctx = std::unique_ptr<EVP_PKEY_CTX, PctxDel>;

// Leading zero bytes are lost in the number, so code that needs a fixed width goes back through
// ToBytes with a length. An empty vector becomes zero, not a null pointer.
inline Bn BnFrom(const Bytes& b) {
    return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}
inline Bn BnHex(const std::string& hex) {
    // Starting from null makes BN_hex2bn allocate the number itself; the returned pointer then
    // takes ownership of it.
    BIGNUM* p = nullptr;
    BN_hex2bn(&p, hex.c_str());
    return Bn(p);
}
// Big-endian, left-padded to nLen bytes (0: the number's own length).
inline Bytes ToBytes(const BIGNUM* v, int nLen = 0) {
    // The value 0x0102 with nLen 4 gives 00 00 01 02. With nLen 1 it does not fit, BN_bn2binpad
    // reports -1 and the result is empty. Zero at its own length has no bytes, so it is empty too.
    int n = nLen > 0 ? nLen : BN_num_bytes(v);
    Bytes out(static_cast<size_t>(n));
    if (BN_bn2binpad(v, out.data(), n) < 0) out.clear();
    return out;
}

// --- RSA --------------------------------------------------------------------

struct RsaNumbers {
    Bytes n, e, d, p, q, dP, dQ, qInv;  // big-endian; the private ones may be empty
};

// Gathers the numbers that are present into a parameter list and imports them as one key. The
// result is null when the list cannot be built or the library refuses the import.
inline Pkey RsaKey(const RsaNumbers& k) {
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    // The builder stores only pointers to the numbers, so they have to live until
    // OSSL_PARAM_BLD_to_param has copied them. Growth of the vector moves the owning pointers, not
    // the numbers they point to.
    std::vector<Bn> keep;
    auto Push = [&](const char* name, const Bytes& v) {
        // A missing component is left out of the list; pushed, it would count as a component with
        // the value zero.
        if (v.empty()) return;
        keep.push_back(BnFrom(v));
        OSSL_PARAM_BLD_push_BN(bld, name, keep.back().get());
    };
    Push(OSSL_PKEY_PARAM_RSA_N, k.n);
    Push(OSSL_PKEY_PARAM_RSA_E, k.e);
    Push(OSSL_PKEY_PARAM_RSA_D, k.d);
    Push(OSSL_PKEY_PARAM_RSA_FACTOR1, k.p);
    Push(OSSL_PKEY_PARAM_RSA_FACTOR2, k.q);
    Push(OSSL_PKEY_PARAM_RSA_EXPONENT1, k.dP);
    Push(OSSL_PKEY_PARAM_RSA_EXPONENT2, k.dQ);
    Push(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, k.qInv);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    // The parameter array holds its own copies by now, so the builder can go before the import.
    OSSL_PARAM_BLD_free(bld);
    Pctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* pkey = nullptr;
    if (params != nullptr && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1) {
        // The presence of d alone decides the kind of key: without it only the public part is
        // selected. On failure pkey stays null, and so does the returned owner.
        EVP_PKEY_fromdata(ctx.get(), &pkey, k.d.empty() ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEYPAIR,
                          params);
    }
    OSSL_PARAM_free(params);
    return Pkey(pkey);
}

// The raw RSA transformation without padding: c^d (bPrivate) or m^e; the
// output has the modulus length. Empty on failure.
inline Bytes RsaRaw(EVP_PKEY* pkey, bool bPrivate, const Bytes& in) {
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    if (!ctx) return {};
    // The private operation goes through decryption and the public one through encryption, because
    // without padding these are the bare exponentiations.
    int ok = bPrivate ? EVP_PKEY_decrypt_init(ctx.get()) : EVP_PKEY_encrypt_init(ctx.get());
    if (ok != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) return {};
    // The size is that of the modulus, 256 bytes for a 2048-bit key. Encryption without padding
    // takes only input of exactly this length, so a shorter m needs leading zeros from the caller,
    // and its value must be below n.
    Bytes out(static_cast<size_t>(EVP_PKEY_get_size(pkey)));
    size_t n = out.size();
    ok = bPrivate ? EVP_PKEY_decrypt(ctx.get(), out.data(), &n, in.data(), in.size())
                  : EVP_PKEY_encrypt(ctx.get(), out.data(), &n, in.data(), in.size());
    if (ok != 1) return {};
    out.resize(n);
    return out;
}

inline bool RsaCheck(const RsaNumbers& k) {
    Pkey key = RsaKey(k);
    // Numbers that cannot even be imported count as a failed check.
    if (!key) return false;
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    return ctx && EVP_PKEY_check(ctx.get()) == 1;
}

// --- Elliptic curves ----------------------------------------------------------

// A key on a named curve from d and/or the affine point (big-endian).
inline Pkey EcKey(const char* pszGroup, const char* pszKeyType, const Bytes& d, const Bytes& x,
                  const Bytes& y) {
    Group group(EC_GROUP_new_by_curve_name(OBJ_sn2nid(pszGroup)));
    Ctx bnctx(BN_CTX_new());
    Bytes pub;
    // A given point is used as it stands, even when d is there too; only without x is the public
    // point computed from d.
    if (!x.empty()) {
        pub.push_back(0x04);
        // The field width is rounded up to whole bytes: 256 bits give 32, 521 bits give (521 + 7)
        // / 8 = 66. The uncompressed form, marked by 0x04, needs both coordinates at this width,
        // so x and y pass through numbers to drop or add leading zeros.
        int nLen = (EC_GROUP_get_degree(group.get()) + 7) / 8;
        Bn bx = BnFrom(x), by = BnFrom(y);
        Bytes fx = ToBytes(bx.get(), nLen), fy = ToBytes(by.get(), nLen);
        pub.insert(pub.end(), fx.begin(), fx.end());
        pub.insert(pub.end(), fy.begin(), fy.end());
    } else if (!d.empty()) {
        Point p(EC_POINT_new(group.get()));
        Bn bd = BnFrom(d);
        // The scalar stands in the generator's place, so this computes d * G; the other point and
        // scalar are null.
        EC_POINT_mul(group.get(), p.get(), bd.get(), nullptr, nullptr, bnctx.get());
        // The call without a buffer only returns the encoded length; the second one writes the
        // bytes.
        pub.resize(EC_POINT_point2oct(group.get(), p.get(), POINT_CONVERSION_UNCOMPRESSED, nullptr,
                                      0, bnctx.get()));
        EC_POINT_point2oct(group.get(), p.get(), POINT_CONVERSION_UNCOMPRESSED, pub.data(),
                           pub.size(), bnctx.get());
    }
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, pszGroup, 0);
    OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size());
    // As in RsaKey, the number must outlive the call that turns the builder into parameters. Its
    // presence later selects a key pair instead of a public key.
    Bn bd = d.empty() ? nullptr : BnFrom(d);
    if (bd) OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, bd.get());
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    OSSL_PARAM_BLD_free(bld);
    Pctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, pszKeyType, nullptr));
    EVP_PKEY* pkey = nullptr;
    if (params != nullptr && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1) {
        EVP_PKEY_fromdata(ctx.get(), &pkey, bd ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    }
    OSSL_PARAM_free(params);
    return Pkey(pkey);
}

// (r, s) as a DER ECDSA signature and back.
inline Bytes SigToDer(const Bytes& r, const Bytes& s) {
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // The signature takes ownership of both numbers, hence the release calls; ECDSA_SIG_free gives
    // them back.
    ECDSA_SIG_set0(sig, BnFrom(r).release(), BnFrom(s).release());
    unsigned char* p = nullptr;
    // With p null the encoder allocates the buffer, which is copied and then returned with
    // OPENSSL_free. A failed encoding yields an empty result.
    int n = i2d_ECDSA_SIG(sig, &p);
    Bytes out(p, p + (n > 0 ? n : 0));
    OPENSSL_free(p);
    ECDSA_SIG_free(sig);
    return out;
}
// r and s come back without leading zeros, so on a 256-bit curve either can be shorter than 32
// bytes. A caller that needs fixed-width halves has to pad them.
inline bool SigFromDer(const Bytes& der, Bytes* r, Bytes* s) {
    const unsigned char* p = der.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
    if (sig == nullptr) return false;
    *r = ToBytes(ECDSA_SIG_get0_r(sig));
    *s = ToBytes(ECDSA_SIG_get0_s(sig));
    ECDSA_SIG_free(sig);
    return true;
}

// ECDSA of the given bytes as the digest (no hash), as the library does it.
inline bool EcdsaSign(EVP_PKEY* key, const Bytes& digest, Bytes* r, Bytes* s) {
    // No digest is set on the context, so the library signs the bytes as an already computed hash.
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1) return false;
    size_t n = 0;
    // This call asks for the largest possible DER size. For a 256-bit order that is 2 + 2 * (2 +
    // 33) = 72 bytes; the real signature is often shorter, so der is cut to n after signing.
    if (EVP_PKEY_sign(ctx.get(), nullptr, &n, digest.data(), digest.size()) != 1) return false;
    Bytes der(n);
    if (EVP_PKEY_sign(ctx.get(), der.data(), &n, digest.data(), digest.size()) != 1) return false;
    der.resize(n);
    return SigFromDer(der, r, s);
}
// False covers a signature that does not match as well as any failure on the way. Leading zeros in
// r and s make no difference, since SigToDer turns them into numbers.
inline bool EcdsaVerify(EVP_PKEY* key, const Bytes& digest, const Bytes& r, const Bytes& s) {
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    Bytes der = SigToDer(r, s);
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), der.data(), der.size(), digest.data(), digest.size()) == 1;
}

// --- SM2 on the library's own curve -------------------------------------------

inline void DerLength(Bytes* out, size_t n) {
    // The shortest form is chosen: 100 is written as 64, 200 as 81 C8 and 300 as 82 01 2C. Two
    // length bytes are the most written here, so n must stay below 65536.
    if (n < 0x80) {
        out->push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        out->push_back(0x81);
        out->push_back(static_cast<uint8_t>(n));
    } else {
        out->push_back(0x82);
        out->push_back(static_cast<uint8_t>(n >> 8));
        out->push_back(static_cast<uint8_t>(n));
    }
}
inline void DerItem(Bytes* out, uint8_t tag, const Bytes& body) {
    out->push_back(tag);
    DerLength(out, body.size());
    out->insert(out->end(), body.begin(), body.end());
}
inline Bytes DerInteger(const uint8_t* p, size_t n) {
    // DER wants the shortest integer, but one byte must remain so that zero is still 00. The input
    // needs at least one byte.
    while (n > 1 && *p == 0) {
        ++p;
        --n;
    }
    Bytes v;
    // A set top bit would read as a negative number, so a zero goes in front: 00 8F stays 00 8F,
    // while 00 7F becomes 7F.
    if ((*p & 0x80) != 0) v.push_back(0);
    v.insert(v.end(), p, p + n);
    return v;
}

// C1 || C2 || C3 (l-byte coordinates) into the library's DER form
// SEQUENCE { x, y, C3, C2 }, and back.
inline Bytes Sm2ToDer(const Bytes& c, size_t l) {
    Bytes body;
    // Skips the 0x04 that marks an uncompressed point, so p stands at the x coordinate.
    const uint8_t* p = c.data() + 1;
    // What is left after the marker, two coordinates and the 32-byte SM3 hash is the encrypted
    // text: with l = 32 and 116 bytes in all, 116 - 1 - 64 - 32 = 19. The input must hold at least
    // 1 + 2 * l + 32 bytes, or the subtraction wraps.
    size_t nC2 = c.size() - 1 - 2 * l - 32;
    DerItem(&body, 0x02, DerInteger(p, l));
    DerItem(&body, 0x02, DerInteger(p + l, l));
    // The hash lies last in the raw form but comes before the encrypted text in DER, so the two
    // change places here.
    DerItem(&body, 0x04, Bytes(p + 2 * l + nC2, p + 2 * l + nC2 + 32));
    DerItem(&body, 0x04, Bytes(p + 2 * l, p + 2 * l + nC2));
    Bytes out;
    DerItem(&out, 0x30, body);
    return out;
}
// Reads one item of the expected tag at *pAt and moves *pAt behind it, so that calls in a row walk
// through a sequence. On failure neither *pAt nor *pBody changes.
inline bool DerRead(const Bytes& in, size_t* pAt, uint8_t tag, Bytes* pBody) {
    size_t at = *pAt;
    if (at + 2 > in.size() || in[at] != tag) return false;
    size_t n = in[at + 1];
    at += 2;
    // In the long form the low seven bits count the length bytes that follow. For 82 01 2C that is
    // two, and n grows from 1 to 1 * 256 + 44 = 300.
    if (n >= 0x80) {
        size_t k = n & 0x7F;
        n = 0;
        for (size_t i = 0; i < k && at < in.size(); ++i)
            n = n << 8 | in[at++];
    }
    if (at + n > in.size()) return false;
    pBody->assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + n));
    *pAt = at + n;
    return true;
}
inline Bytes Sm2FromDer(const Bytes& der, size_t l) {
    size_t at = 0;
    Bytes seq, x, y, c3, c2;
    if (!DerRead(der, &at, 0x30, &seq)) return {};
    // From here the position counts within the sequence's content, no longer within der.
    at = 0;
    if (!DerRead(seq, &at, 0x02, &x) || !DerRead(seq, &at, 0x02, &y) ||
        !DerRead(seq, &at, 0x04, &c3) || !DerRead(seq, &at, 0x04, &c2)) {
        return {};
    }
    // DER integers may have a sign byte or lack leading zeros; the way through numbers brings both
    // coordinates to exactly l bytes.
    Bn bx = BnFrom(x), by = BnFrom(y);
    Bytes out{0x04};
    Bytes fx = ToBytes(bx.get(), static_cast<int>(l)), fy = ToBytes(by.get(), static_cast<int>(l));
    out.insert(out.end(), fx.begin(), fx.end());
    out.insert(out.end(), fy.begin(), fy.end());
    out.insert(out.end(), c2.begin(), c2.end());
    out.insert(out.end(), c3.begin(), c3.end());
    return out;
}

inline Pkey Sm2Key(const Bytes& d, const Bytes& x, const Bytes& y) {
    // The key type is named SM2 as well as the curve, so that the library picks its SM2 operations
    // for this key instead of ECDSA.
    return EcKey("SM2", "SM2", d, x, y);
}

// The library's SM2 encryption (DER) and decryption.
inline Bytes Sm2Encrypt(EVP_PKEY* key, const Bytes& msg) {
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    size_t n = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &n, msg.data(), msg.size()) != 1) {
        return {};
    }
    Bytes out(n);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &n, msg.data(), msg.size()) != 1) return {};
    // The first size was an upper bound; the coordinates are DER integers of varying length, so
    // the real output can be shorter.
    out.resize(n);
    return out;
}
inline bool Sm2Decrypt(EVP_PKEY* key, const Bytes& der, Bytes* msg) {
    Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    size_t n = 0;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &n, der.data(), der.size()) != 1) {
        return false;
    }
    // The buffer first gets the bound from the size query and is cut to the real length after
    // decryption. If the second call fails, msg keeps the larger size, so its content counts only
    // when the result is true.
    msg->resize(n);
    if (EVP_PKEY_decrypt(ctx.get(), msg->data(), &n, der.data(), der.size()) != 1) return false;
    msg->resize(n);
    return true;
}

// The library's SM2 signature of a message with the default identity
// "1234567812345678" (Z_A computed inside), and its verification.
constexpr char kSm2DefaultId[] = "1234567812345678";

// Has to run after the init call, which creates the key context, and before any message data,
// because Z_A is hashed ahead of the message. The length leaves out the terminating zero: 16
// bytes.
inline bool SetSm2Id(EVP_MD_CTX* md) {
    return EVP_PKEY_CTX_set1_id(EVP_MD_CTX_get_pkey_ctx(md), kSm2DefaultId,
                                sizeof(kSm2DefaultId) - 1) == 1;
}

inline bool Sm2SignMessage(EVP_PKEY* key, const Bytes& msg, Bytes* r, Bytes* s) {
    std::unique_ptr<EVP_MD_CTX, MdCtxDel> md(EVP_MD_CTX_new());
    size_t n = 0;
    if (EVP_DigestSignInit_ex(md.get(), nullptr, "SM3", nullptr, nullptr, key, nullptr) != 1 ||
        !SetSm2Id(md.get()) || EVP_DigestSign(md.get(), nullptr, &n, msg.data(), msg.size()) != 1) {
        return false;
    }
    Bytes der(n);
    if (EVP_DigestSign(md.get(), der.data(), &n, msg.data(), msg.size()) != 1) return false;
    der.resize(n);
    return SigFromDer(der, r, s);
}
inline bool Sm2VerifyMessage(EVP_PKEY* key, const Bytes& msg, const Bytes& r, const Bytes& s) {
    std::unique_ptr<EVP_MD_CTX, MdCtxDel> md(EVP_MD_CTX_new());
    // Signing and verifying have to use the same identity, since it enters the hash through Z_A;
    // both get it from SetSm2Id.
    Bytes der = SigToDer(r, s);
    return EVP_DigestVerifyInit_ex(md.get(), nullptr, "SM3", nullptr, nullptr, key, nullptr) == 1 &&
           SetSm2Id(md.get()) &&
           EVP_DigestVerify(md.get(), der.data(), der.size(), msg.data(), msg.size()) == 1;
}

// The number of the library's built-in curves.
inline int BuiltinCurveCount() {
    // With no array to fill, the library just returns how many curves it has.
    return static_cast<int>(EC_get_builtin_curves(nullptr, 0));
}

// --- Curve parameters checked on their own --------------------------------------

struct CurveParams {
    // Selects the field description MakeGroup reads: polynomial when true, p when false.
    bool bBinary;
    std::string p;                // prime (hex) for prime curves
    std::vector<int> polynomial;  // exponents, highest first, ending in 0 and -1
    std::string a, b, x, y, order;
    unsigned long cofactor;
};

// A group made here from the parameters, independent of the code under
// test; null when the library refuses them.
inline Group MakeGroup(const CurveParams& c) {
    Ctx ctx(BN_CTX_new());
    Bn p = c.bBinary ? Bn(BN_new()) : BnHex(c.p);
    // The exponents become set bits: {4, 1, 0, -1} means x^4 + x + 1, the number 19. The -1 ends
    // the list; without it the library would read past the array.
    if (c.bBinary) BN_GF2m_arr2poly(c.polynomial.data(), p.get());
    Bn a = BnHex(c.a), b = BnHex(c.b);
    // Only the curve equation is set. The group has no generator or order, so CheckGenerator
    // passes both explicitly.
    Group g(c.bBinary ? EC_GROUP_new_curve_GF2m(p.get(), a.get(), b.get(), ctx.get())
                      : EC_GROUP_new_curve_GFp(p.get(), a.get(), b.get(), ctx.get()));
    return g;
}

// Whether the generator lies on the curve, and whether order * G is the
// point at infinity.
inline void CheckGenerator(const CurveParams& c, bool* pbOnCurve, bool* pbOrderKills) {
    *pbOnCurve = *pbOrderKills = false;
    Group g = MakeGroup(c);
    if (!g) return;
    Ctx ctx(BN_CTX_new());
    Bn x = BnHex(c.x), y = BnHex(c.y), order = BnHex(c.order);
    Point gen(EC_POINT_new(g.get())), t(EC_POINT_new(g.get()));
    // The library refuses to set coordinates off the curve.
    *pbOnCurve =
        EC_POINT_set_affine_coordinates(g.get(), gen.get(), x.get(), y.get(), ctx.get()) == 1 &&
        EC_POINT_is_on_curve(g.get(), gen.get(), ctx.get()) == 1;
    // Off the curve a multiple of G has no meaning, so the order result stays false. Otherwise
    // true there means that the order of G divides the given one.
    if (!*pbOnCurve) return;
    *pbOrderKills =
        EC_POINT_mul(g.get(), t.get(), nullptr, gen.get(), order.get(), ctx.get()) == 1 &&
        EC_POINT_is_at_infinity(g.get(), t.get()) == 1;
}

// Whether prime-curve parameters equal those of a named library curve.
inline bool SameAsNamedCurve(const CurveParams& c, int nid) {
    Group named(EC_GROUP_new_by_curve_name(nid));
    Ctx ctx(BN_CTX_new());
    Bn p(BN_new()), a(BN_new()), b(BN_new()), x(BN_new()), y(BN_new());
    if (!named || EC_GROUP_get_curve(named.get(), p.get(), a.get(), b.get(), ctx.get()) != 1 ||
        EC_POINT_get_affine_coordinates(named.get(), EC_GROUP_get0_generator(named.get()), x.get(),
                                        y.get(), ctx.get()) != 1) {
        return false;
    }
    // Values are compared as numbers, so letter case and leading zeros in the hex text do not
    // matter. The cofactor is not compared.
    return BN_cmp(p.get(), BnHex(c.p).get()) == 0 && BN_cmp(a.get(), BnHex(c.a).get()) == 0 &&
           BN_cmp(b.get(), BnHex(c.b).get()) == 0 && BN_cmp(x.get(), BnHex(c.x).get()) == 0 &&
           BN_cmp(y.get(), BnHex(c.y).get()) == 0 &&
           BN_cmp(EC_GROUP_get0_order(named.get()), BnHex(c.order).get()) == 0;
}

// Jacobian coordinates (X, Y, Z) = (x z^2, y z^3, z) of an affine point on a
// named prime curve, each multiplied by R = 2^(32k) mod p when bMontgomery.
inline bool JacobianOf(int nid, const Bytes& x, const Bytes& y, const Bytes& z, bool bMontgomery,
                       Bytes* pX, Bytes* pY, Bytes* pZ) {
    Group g(EC_GROUP_new_by_curve_name(nid));
    Ctx ctx(BN_CTX_new());
    Bn p(BN_new()), a(BN_new()), b(BN_new()), r(BN_new()), t(BN_new());
    if (!g || EC_GROUP_get_curve(g.get(), p.get(), a.get(), b.get(), ctx.get()) != 1) return false;
    Bn bx = BnFrom(x), by = BnFrom(y), bz = BnFrom(z);
    Bn X(BN_new()), Y(BN_new());
    // t holds z^2 for X and then z^3 for Y, so X must be computed before t is overwritten. With p
    // = 23 and (x, y, z) = (3, 10, 2): t = 4, X = 12, then t = 8 and Y = 80 mod 23 = 11.
    BN_mod_sqr(t.get(), bz.get(), p.get(), ctx.get());
    BN_mod_mul(X.get(), bx.get(), t.get(), p.get(), ctx.get());
    BN_mod_mul(t.get(), t.get(), bz.get(), p.get(), ctx.get());
    BN_mod_mul(Y.get(), by.get(), t.get(), p.get(), ctx.get());
    if (bMontgomery) {
        // The bit length is rounded up to whole 32-bit words: 256 bits give R = 2^256, 521 bits
        // give 17 words and R = 2^544. A new number is zero, so setting one bit makes exactly that
        // power.
        BN_set_bit(r.get(), 32 * ((BN_num_bits(p.get()) + 31) / 32));
        BN_mod(r.get(), r.get(), p.get(), ctx.get());
        BN_mod_mul(X.get(), X.get(), r.get(), p.get(), ctx.get());
        BN_mod_mul(Y.get(), Y.get(), r.get(), p.get(), ctx.get());
        // Z needs the factor as well, so that all three coordinates are in the same form. The
        // outputs are not padded, and a zero coordinate comes out empty.
        BN_mod_mul(bz.get(), bz.get(), r.get(), p.get(), ctx.get());
    }
    *pX = ToBytes(X.get());
    *pY = ToBytes(Y.get());
    *pZ = ToBytes(bz.get());
    return true;
}

}  // namespace oracle
