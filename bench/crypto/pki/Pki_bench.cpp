// The public-key layer against libcrypto on the same keys: each case
// "BM_<Case>_Ours" has its reference "BM_<Case>_Ref", and the ratio printer
// gives our time over the reference's. The references do per call what a
// caller holding the library's key object does: a context, its set-up and the
// operation; ours start from the key blob.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "crypto/pki/Pki.h"
#include "crypto/pki/RsaRef.h"
#include "crypto/pki/Sm2.h"
#include "tests/crypto/pki/PkiTestUtil.h"

namespace {

using pkitest::Bytes;
using pkitest::Letters;
using pkitest::Pair;

// Type 0 with the large exponent, as a peer would use it.
const Pair& KeyPair(int nType, int nIndex) {
    // The four key getters below all come through here, and the library-side keys are built from
    // the same pairs, so both sides of a case work on the same key.
    return pkitest::KeyPair(nType, nIndex, true);
}

// --- Type 0, 1024 bits: the raw blocks -----------------------------------------

const Pair& Type0() {
    return KeyPair(kPkiTypeRsa, 4);
}
// Reads the key blob in place as the RSA structure; nothing is copied, so the pointer is good only
// as long as the pair behind Type0().
const RsaRefPublicKey* Type0Public() {
    return reinterpret_cast<const RsaRefPublicKey*>(Type0().pub);
}
const RsaRefPrivateKey* Type0Private() {
    return reinterpret_cast<const RsaRefPrivateKey*>(Type0().priv);
}
// Converted once from the private blob and then shared by both raw-block references, so the
// conversion is not repeated per pass.
oracle::Pkey& Type0Oracle() {
    static oracle::Pkey s_Key = oracle::RsaKey(pkitest::Type0Numbers(*Type0Private()));
    return s_Key;
}
// Raw RSA needs an input smaller than the modulus. A 1024-bit modulus has its top bit set, so its
// first byte is at least 0x80; a first byte of 0x01 keeps the 128-byte block below it whatever the
// rest holds.
Bytes Type0Block() {
    Bytes b = Letters(128);
    b[0] = 0x01;
    return b;
}

// A context kept for the whole run: the library's raw operation alone.
struct RawCtx {
    // The context takes its own reference on the key, so the caller's key object is only borrowed
    // for the constructor call.
    oracle::Pctx ctx;
    RawCtx(EVP_PKEY* key, bool bPrivate) : ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr)) {
        // With padding off, decrypt is the bare private-key operation and encrypt the bare
        // public-key one.
        if (bPrivate) {
            EVP_PKEY_decrypt_init(ctx.get());
        } else {
            EVP_PKEY_encrypt_init(ctx.get());
        }
        // Padding can be set only after one of the init calls above, because the setting belongs
        // to the chosen operation. Without padding the input must be exactly as long as the
        // modulus, here 128 bytes.
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING);
    }
};

void BM_Type0PrivateBlock1024_Ours(benchmark::State& state) {
    Bytes in = Type0Block();
    const RsaRefPrivateKey* pKey = Type0Private();
    BYTE out[128];
    UINT n = 0;
    for (auto _ : state) {
        RsaRefPrivateBlock(out, &n, in.data(), 128, pKey);
        benchmark::DoNotOptimize(out);
    }
}
void BM_Type0PrivateBlock1024_Ref(benchmark::State& state) {
    Bytes in = Type0Block();
    // Made before the loop, so context set-up is not in this figure, unlike in the references that
    // go through RefRaw.
    RawCtx raw(Type0Oracle().get(), true);
    BYTE out[128];
    for (auto _ : state) {
        // The length goes in as the room in the buffer and comes back as the bytes written, so it
        // is set again before each call.
        size_t n = sizeof(out);
        EVP_PKEY_decrypt(raw.ctx.get(), out, &n, in.data(), in.size());
        benchmark::DoNotOptimize(out);
    }
}
void BM_Type0PublicBlock1024_Ours(benchmark::State& state) {
    Bytes in = Type0Block();
    const RsaRefPublicKey* pKey = Type0Public();
    BYTE out[128];
    UINT n = 0;
    for (auto _ : state) {
        RsaRefPublicBlock(out, &n, in.data(), 128, pKey);
        benchmark::DoNotOptimize(out);
    }
}
void BM_Type0PublicBlock1024_Ref(benchmark::State& state) {
    Bytes in = Type0Block();
    RawCtx raw(Type0Oracle().get(), false);
    BYTE out[128];
    for (auto _ : state) {
        size_t n = sizeof(out);
        EVP_PKEY_encrypt(raw.ctx.get(), out, &n, in.data(), in.size());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Type0PrivateBlock1024_Ours);
BENCHMARK(BM_Type0PrivateBlock1024_Ref);
BENCHMARK(BM_Type0PublicBlock1024_Ours);
BENCHMARK(BM_Type0PublicBlock1024_Ref);

// --- Type 1, 2048 bits: one block through the layer ------------------------------

const Pair& Type1() {
    return KeyPair(kPkiTypeRsa2, 5);
}
oracle::Pkey& Type1Oracle() {
    static oracle::Pkey s_Key = oracle::RsaKey(pkitest::Type1Numbers(Type1().priv));
    return s_Key;
}

// The library's raw operation with a context made for the call.
int RefRaw(EVP_PKEY* key, bool bPrivate, const BYTE* in, size_t n, BYTE* out, size_t nOut) {
    // Creating, setting up and freeing the context are inside the call and so are timed with each
    // operation.
    oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (bPrivate ? EVP_PKEY_decrypt_init(ctx.get()) != 1 : EVP_PKEY_encrypt_init(ctx.get()) != 1)
        return -1;
    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING);
    // nOut is a by-value parameter that serves twice: it carries the buffer size in, and the
    // library overwrites it with the output length that is returned below.
    int ok = bPrivate ? EVP_PKEY_decrypt(ctx.get(), out, &nOut, in, n)
                      : EVP_PKEY_encrypt(ctx.get(), out, &nOut, in, n);
    // A failed operation gives -1, the same value as a failed init, so it cannot be mistaken for a
    // length.
    return ok == 1 ? static_cast<int>(nOut) : -1;
}

void BM_Type1PublicEncrypt2048_Ours(benchmark::State& state) {
    Bytes plain = Letters(200);
    const Pair& key = Type1();
    BYTE buf[256];
    for (auto _ : state) {
        // The layer works in place: the 200 plain bytes are overwritten by the result in the same
        // 256-byte buffer. Each pass must therefore start from a fresh copy, and that small copy
        // is timed too.
        std::memcpy(buf, plain.data(), plain.size());
        benchmark::DoNotOptimize(PkiPublicEncrypt(kPkiTypeRsa2, buf, 200, 256, key.pub));
    }
}
void BM_Type1PublicEncrypt2048_Ref(benchmark::State& state) {
    Bytes padded = Letters(200);
    // The raw operation takes only whole blocks, so 56 zero bytes follow the 200 letters to fill
    // the 256 bytes of a 2048-bit modulus.
    padded.resize(256, 0);
    EVP_PKEY* pKey = Type1Oracle().get();
    BYTE buf[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(RefRaw(pKey, false, padded.data(), 256, buf, 256));
}
void BM_Type1PrivateDecrypt2048_Ours(benchmark::State& state) {
    Bytes cipher = Letters(200);
    // The buffer must have its full 256 bytes before the call below, which encrypts in place and
    // is told it has that much room.
    cipher.resize(256);
    const Pair& key = Type1();
    PkiPublicEncrypt(kPkiTypeRsa2, cipher.data(), 200, 256, key.pub);
    BYTE buf[256];
    for (auto _ : state) {
        // Restores the cipher text that the previous pass's in-place decryption replaced.
        std::memcpy(buf, cipher.data(), 256);
        benchmark::DoNotOptimize(PkiPrivateDecrypt(kPkiTypeRsa2, buf, 256, 256, key.priv));
    }
}
void BM_Type1PrivateDecrypt2048_Ref(benchmark::State& state) {
    Bytes cipher = Letters(200);
    cipher.resize(256);
    // The reference decrypts a block made by our own layer, so both sides run the private
    // operation on the same kind of input under the same key.
    PkiPublicEncrypt(kPkiTypeRsa2, cipher.data(), 200, 256, Type1().pub);
    EVP_PKEY* pKey = Type1Oracle().get();
    BYTE buf[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(RefRaw(pKey, true, cipher.data(), 256, buf, 256));
}
BENCHMARK(BM_Type1PublicEncrypt2048_Ours);
BENCHMARK(BM_Type1PublicEncrypt2048_Ref);
BENCHMARK(BM_Type1PrivateDecrypt2048_Ours);
BENCHMARK(BM_Type1PrivateDecrypt2048_Ref);

// --- Types 2 and 4 on prime256v1: one 32-byte chunk signed and checked -----------

const Pair& Type2() {
    return KeyPair(kPkiTypeEcc1, 2);
}
oracle::Pkey& Type2Oracle() {
    static oracle::Pkey s_Key = [] {
        Bytes x, y;
        // Fills x and y, so it has to run before they are passed on with the private scalar to
        // build the library's key.
        pkitest::PublicXY(EccCurveTable::kEcc, Type2().pub, &x, &y);
        return oracle::EcKey("prime256v1", "EC", pkitest::PrivateScalar(Type2().priv), x, y);
    }();
    return s_Key;
}

void BM_EcdsaSign256_Ours(benchmark::State& state) {
    Bytes digest = Letters(32);
    const Pair& key = Type2();
    BYTE buf[512];
    for (auto _ : state) {
        // The signed form replaces the digest in the buffer, so the digest is put back before each
        // signing. The buffer is far larger than 32 bytes because the form needs more room than
        // its input.
        std::memcpy(buf, digest.data(), 32);
        benchmark::DoNotOptimize(PkiPrivateEncrypt(kPkiTypeEcc1, buf, 32, 512, key.priv));
    }
}
void BM_EcdsaSign256_Ref(benchmark::State& state) {
    Bytes digest = Letters(32);
    EVP_PKEY* pKey = Type2Oracle().get();
    // The library writes a DER signature, which for a 256-bit curve takes at most 72 bytes.
    BYTE sig[128];
    for (auto _ : state) {
        oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pKey, nullptr));
        size_t n = sizeof(sig);
        EVP_PKEY_sign_init(ctx.get());
        benchmark::DoNotOptimize(EVP_PKEY_sign(ctx.get(), sig, &n, digest.data(), 32));
    }
}
void BM_EcdsaVerify256_Ours(benchmark::State& state) {
    Bytes digest = Letters(32);
    const Pair& key = Type2();
    BYTE form[512];
    std::memcpy(form, digest.data(), 32);
    // Signs once outside the loop; n is the length of the signed form, and both the copy and the
    // check in each pass depend on it.
    int n = PkiPrivateEncrypt(kPkiTypeEcc1, form, 32, 512, key.priv);
    BYTE buf[512];
    for (auto _ : state) {
        // The check also works in the buffer it is given, so each pass gets a new copy of the
        // form.
        std::memcpy(buf, form, static_cast<size_t>(n));
        benchmark::DoNotOptimize(PkiPublicDecrypt(kPkiTypeEcc1, buf, n, 512, key.pub));
    }
}
void BM_EcdsaVerify256_Ref(benchmark::State& state) {
    Bytes digest = Letters(32);
    Bytes r, s;
    oracle::EcdsaSign(Type2Oracle().get(), digest, &r, &s);
    // EVP_PKEY_verify expects the two numbers r and s as one DER structure, so they are encoded
    // once here, untimed.
    Bytes der = oracle::SigToDer(r, s);
    EVP_PKEY* pKey = Type2Oracle().get();
    for (auto _ : state) {
        oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pKey, nullptr));
        EVP_PKEY_verify_init(ctx.get());
        benchmark::DoNotOptimize(
            EVP_PKEY_verify(ctx.get(), der.data(), der.size(), digest.data(), 32));
    }
}
BENCHMARK(BM_EcdsaSign256_Ours);
BENCHMARK(BM_EcdsaSign256_Ref);
BENCHMARK(BM_EcdsaVerify256_Ours);
BENCHMARK(BM_EcdsaVerify256_Ref);

// --- Type 3 on sm2p256v1 ---------------------------------------------------------

const Pair& Type3() {
    return KeyPair(kPkiTypeSm2, 1);
}
// Holds one SM2 key in two shapes: key for the library and ours for direct calls to Sm2Sign and
// Sm2Verify. Both come from the type 3 pair, so the sides can be compared.
struct Sm2Fixture {
    Bytes x, y, d;
    oracle::Pkey key;
    Sm2Key ours;
    // The initializer runs before the constructor body, which needs the curve to build ours.
    const EccCurve* pCurve = EccGetCurve(kCurveSm2p256v1);
    Sm2Fixture() {
        pkitest::PublicXY(EccCurveTable::kSm2, Type3().pub, &x, &y);
        // x, y and d must all be filled before the library key is made from them.
        d = pkitest::PrivateScalar(Type3().priv);
        key = oracle::Sm2Key(d, x, y);
        Sm2KeyFromHex(pCurve, pkitest::ToHex(d).c_str(), &ours);
    }
};
// Built on first use and kept until exit. Later calls, including those inside timed loops, cost
// only the check that it already exists.
Sm2Fixture& Sm2() {
    static Sm2Fixture s_Fixture;
    return s_Fixture;
}

void BM_Sm2Encrypt32_Ours(benchmark::State& state) {
    Bytes plain = Letters(32);
    const Pair& key = Type3();
    BYTE buf[256];
    for (auto _ : state) {
        std::memcpy(buf, plain.data(), 32);
        benchmark::DoNotOptimize(PkiPublicEncrypt(kPkiTypeSm2, buf, 32, 256, key.pub));
    }
}
void BM_Sm2Encrypt32_Ref(benchmark::State& state) {
    Bytes plain = Letters(32);
    EVP_PKEY* pKey = Sm2().key.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::Sm2Encrypt(pKey, plain));
}
void BM_Sm2Decrypt32_Ours(benchmark::State& state) {
    Bytes cipher = Letters(32);
    cipher.resize(256);
    const Pair& key = Type3();
    // Encrypts in place once; n is the cipher text's length, which the loop uses for its copy and
    // for the decryption.
    int n = PkiPublicEncrypt(kPkiTypeSm2, cipher.data(), 32, 256, key.pub);
    BYTE buf[256];
    for (auto _ : state) {
        std::memcpy(buf, cipher.data(), static_cast<size_t>(n));
        benchmark::DoNotOptimize(PkiPrivateDecrypt(kPkiTypeSm2, buf, n, 256, key.priv));
    }
}
void BM_Sm2Decrypt32_Ref(benchmark::State& state) {
    // The reference decrypts cipher text the library made itself, not ours, so each side reads its
    // own encoding.
    Bytes der = oracle::Sm2Encrypt(Sm2().key.get(), Letters(32));
    Bytes out;
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::Sm2Decrypt(Sm2().key.get(), der, &out));
}
void BM_Sm2Sign_Ours(benchmark::State& state) {
    Bytes digest = Letters(32);
    const Sm2Fixture& sm2 = Sm2();
    for (auto _ : state) {
        // A new signature object per pass, so its construction and destruction are part of the
        // time.
        Sm2Signature sig;
        // Calls the signing routine directly with curve and scalar, so this figure leaves out the
        // key blob handling that the encrypt and decrypt cases include.
        benchmark::DoNotOptimize(Sm2Sign(sm2.pCurve, sm2.ours.d.get(), digest.data(), 32, &sig));
    }
}
void BM_Sm2Sign_Ref(benchmark::State& state) {
    Bytes digest = Letters(32);
    EVP_PKEY* pKey = Sm2().key.get();
    BYTE sig[128];
    for (auto _ : state) {
        oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pKey, nullptr));
        size_t n = sizeof(sig);
        EVP_PKEY_sign_init(ctx.get());
        // For an SM2 key this call signs the 32 bytes as they are, without hashing in a user
        // identity first, which matches handing the digest straight to Sm2Sign.
        benchmark::DoNotOptimize(EVP_PKEY_sign(ctx.get(), sig, &n, digest.data(), 32));
    }
}
void BM_Sm2Verify_Ours(benchmark::State& state) {
    Bytes digest = Letters(32);
    Sm2Signature sig;
    // The signature is made once before the loop, so only verification is timed.
    Sm2Sign(Sm2().pCurve, Sm2().ours.d.get(), digest.data(), 32, &sig);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sm2Verify(Sm2().pCurve, &Sm2().ours, digest.data(), 32, &sig));
    }
}
void BM_Sm2Verify_Ref(benchmark::State& state) {
    Bytes digest = Letters(32);
    BYTE sig[128];
    // Starts as the buffer size; the signing below lowers it to the real signature length, which
    // the verification then passes on.
    size_t n = sizeof(sig);
    {
        // The inner scope frees the signing context before the timed loop starts; only sig and n
        // outlive it.
        oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, Sm2().key.get(), nullptr));
        EVP_PKEY_sign_init(ctx.get());
        EVP_PKEY_sign(ctx.get(), sig, &n, digest.data(), 32);
    }
    for (auto _ : state) {
        oracle::Pctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, Sm2().key.get(), nullptr));
        EVP_PKEY_verify_init(ctx.get());
        benchmark::DoNotOptimize(EVP_PKEY_verify(ctx.get(), sig, n, digest.data(), 32));
    }
}
BENCHMARK(BM_Sm2Encrypt32_Ours);
BENCHMARK(BM_Sm2Encrypt32_Ref);
BENCHMARK(BM_Sm2Decrypt32_Ours);
BENCHMARK(BM_Sm2Decrypt32_Ref);
BENCHMARK(BM_Sm2Sign_Ours);
BENCHMARK(BM_Sm2Sign_Ref);
BENCHMARK(BM_Sm2Verify_Ours);
BENCHMARK(BM_Sm2Verify_Ref);

// --- Key generation (for the report) ---------------------------------------------

void KeygenOurs(benchmark::State& state, int nType, int nIndex) {
    // One pair is reused, and each pass overwrites the keys of the one before. The type and index
    // pairs passed in below are the ones the key getters above use, for example type 0 with index
    // 4 for 1024 bits.
    Pair p;
    for (auto _ : state)
        benchmark::DoNotOptimize(PkiGenerateKeyPair(p.pub, p.priv, nType, nIndex, FALSE, TRUE));
}
void BM_KeygenRsa1024_Ours(benchmark::State& state) {
    KeygenOurs(state, kPkiTypeRsa, 4);
}
void BM_KeygenRsa1024_Ref(benchmark::State& state) {
    // The key is freed at the end of each pass, so that is timed too. The bit count is cast
    // because the function takes variable arguments and reads a size_t; a plain int would not
    // match.
    for (auto _ : state)
        oracle::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024)));
}
void BM_KeygenRsa2_2048_Ours(benchmark::State& state) {
    KeygenOurs(state, kPkiTypeRsa2, 5);
}
void BM_KeygenRsa2_2048_Ref(benchmark::State& state) {
    for (auto _ : state)
        oracle::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
}
void BM_KeygenEcc256_Ours(benchmark::State& state) {
    KeygenOurs(state, kPkiTypeEcc1, 2);
}
void BM_KeygenEcc256_Ref(benchmark::State& state) {
    // For EC the extra argument is the curve name instead of a bit count.
    for (auto _ : state)
        oracle::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "prime256v1"));
}
void BM_KeygenSm2_Ours(benchmark::State& state) {
    KeygenOurs(state, kPkiTypeSm2, 1);
}
void BM_KeygenSm2_Ref(benchmark::State& state) {
    // SM2 fixes its own curve, so no extra argument follows the type name.
    for (auto _ : state)
        oracle::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
}
// RSA generation searches for random primes, so single runs differ widely in time. A fixed count
// gives both sides the same number of keys, 40 here and 10 for 2048 bits, and keeps the run short.
BENCHMARK(BM_KeygenRsa1024_Ours)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeygenRsa1024_Ref)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeygenRsa2_2048_Ours)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeygenRsa2_2048_Ref)->Iterations(10)->Unit(benchmark::kMillisecond);
// Curve keys need no prime search, so the iteration count is left to the benchmark library.
BENCHMARK(BM_KeygenEcc256_Ours);
BENCHMARK(BM_KeygenEcc256_Ref);
BENCHMARK(BM_KeygenSm2_Ours);
BENCHMARK(BM_KeygenSm2_Ref);

}  // namespace
