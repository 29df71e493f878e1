// The diagnostic routines of SM2: each runs a whole operation on one curve
// with fixed keys and reports what does not hold.
#include <cstring>

#include "base/clib/Verify.h"
#include "crypto/pki/Sm2.h"

namespace {

// The standard's worked-example signing keys: prime-field and binary-field.
const char kSignKeyPrime[] = "128B2FA8BD433C6C068C8D803DFF79792A519A55171B1B650C23661D15897263";
const char kSignKeyBinary[] = "771EF3DBFF5F1CDC32B9C572930476191998B2BF7CB981D7F5B39202645F0931";
// The key exchange's example keys of parties A and B.
const char kExchangeKeyA[] = "6FCBA2EF9AE0AB902BC3BDE3FF915D44BA4CC78F88E2F8E7F8996D3B8CCEEDEE";
const char kExchangeKeyB[] = "5E35D7D3F3C54DBAC72E61819E730B019A84208CA3A35E4C2E353DFCCB2A3B53";
const char kIdA[] = "ALICE123@YAHOO.COM";
const char kIdB[] = "BILL456@YAHOO.COM";
constexpr int kExchangeKeyBits = 128;

// A fixed 63-digit private key for the encryption routine.
const char kEncryptKey[] = "3945208F7B2144B13F36E38AC6D39F95889393692860B51A42FB81EF4DF7C5B";
static_assert(sizeof(kEncryptKey) - 1 == 63, "a 63-digit key");

const char kSignText[] = "hello my sign!";
const char kClearText[] =
    "SM2 diagnostic text. This paragraph is enciphered with a fixed key and deciphered again, "
    "so that a curve of the list can be checked end to end without a second party. It is long "
    "enough to need several blocks of the key derivation function, which runs the hash once for "
    "every thirty-two bytes of message, and it holds nothing but letters, digits, spaces and the "
    "marks of punctuation. When the text comes back whole, encryption and decryption agree on "
    "the curve.";
static_assert(sizeof(kClearText) - 1 == 460, "the 460-byte text");

const BYTE* Bytes(const char* psz) {
    return reinterpret_cast<const BYTE*>(psz);
}

bool Check(bool bHeld, const char* pszExpr) {
    if (!bHeld) clibVerifyFailed("", 0, pszExpr);
    return bHeld;
}

bool SignWith(const EccCurve* pCurve, const Sm2Key& signer, const Sm2Key& verifier) {
    Sm2Signature sig;
    const int nLen = static_cast<int>(sizeof(kSignText) - 1);
    return Check(Sm2Sign(pCurve, signer.d.get(), Bytes(kSignText), nLen, &sig), "Sm2Sign") &&
           Check(Sm2Verify(pCurve, &verifier, Bytes(kSignText), nLen, &sig), "Sm2Verify");
}

bool EncryptTo(const EccCurve* pCurve, const Sm2Key& recipient, const BIGNUM* d) {
    const int clearlen = static_cast<int>(sizeof(kClearText) - 1);
    BYTE abCipher[sizeof(kClearText) + 256];
    BYTE abClear2[sizeof(kClearText)];
    int nCipher = Sm2Encrypt(pCurve, recipient.x.get(), recipient.y.get(), Bytes(kClearText),
                             clearlen, abCipher, static_cast<int>(sizeof(abCipher)));
    if (!Check(nCipher > 0, "Sm2Encrypt")) return false;
    int clear2len = Sm2Decrypt(pCurve, d, abCipher, nCipher, abClear2, sizeof(abClear2));
    return Check(clear2len == clearlen, "clear2len == clearlen") &&
           Check(std::memcmp(abClear2, kClearText, static_cast<size_t>(clearlen)) == 0,
                 "memcmp(clear2, clear, clearlen) == 0");
}

// Both sides of the exchange; the results of A and B.
bool Exchange(const EccCurve* pCurve, const Sm2Key& keyA, const Sm2Key& keyB, Sm2ExchangeResult* pA,
              Sm2ExchangeResult* pB) {
    Sm2Identity idA, idB;
    idA.pId = Bytes(kIdA);
    idA.nIdLen = static_cast<int>(sizeof(kIdA) - 1);
    idA.nKeyBits = kExchangeKeyBits;
    idB.pId = Bytes(kIdB);
    idB.nIdLen = static_cast<int>(sizeof(kIdB) - 1);
    idB.nKeyBits = kExchangeKeyBits;
    Sm2Ephemeral rA, rB;
    Sm2ExchangeRecord recA, recB;
    if (!Check(Sm2KeyExchangePrepare(pCurve, &idA, &keyA, &rA, &recA) &&
                   Sm2KeyExchangePrepare(pCurve, &idB, &keyB, &rB, &recB),
               "Sm2KeyExchangePrepare") ||
        !Check(Sm2KeyExchangeCompute(pCurve, &idA, keyA.d.get(), &rA, &recA, true, &recB, pA) &&
                   Sm2KeyExchangeCompute(pCurve, &idB, keyB.d.get(), &rB, &recB, false, &recA, pB),
               "Sm2KeyExchangeCompute")) {
        return false;
    }
    bool bOk = Check(std::memcmp(pA->ShareKey, pB->ShareKey, sizeof(pB->ShareKey)) == 0,
                     "memcmp(rs2A.ShareKey, rs2B.ShareKey, sizeof(rs2B.ShareKey)) == 0");
    bOk = Check(std::memcmp(pA->SelfSign, pB->OtherSign, kSm2HashBytes) == 0,
                "memcmp(rs2A.SelfSign, rs2B.OtherSign, HASH_BYTE_LENGTH) == 0") &&
          bOk;
    bOk = Check(std::memcmp(pA->OtherSign, pB->SelfSign, kSm2HashBytes) == 0,
                "memcmp(rs2A.OtherSign, rs2B.SelfSign, HASH_BYTE_LENGTH) == 0") &&
          bOk;
    return bOk;
}

bool ExchangeKeys(const EccCurve* pCurve, Sm2Key* pA, Sm2Key* pB) {
    return Check(
        Sm2KeyFromHex(pCurve, kExchangeKeyA, pA) && Sm2KeyFromHex(pCurve, kExchangeKeyB, pB),
        "Sm2KeyFromHex");
}

const EccCurve* CurveOf(int nCurveId) {
    const EccCurve* pCurve = Sm2CurveBits(nCurveId) > 0 ? EccGetCurve(nCurveId) : nullptr;
    Check(pCurve != nullptr, "Sm2CurveBits(nid) > 0");
    return pCurve;
}

}  // namespace

bool Sm2SignSelfTest(int nCurveId) {
    const EccCurve* pCurve = CurveOf(nCurveId);
    Sm2Key key;
    return pCurve != nullptr &&
           Check(Sm2KeyFromHex(pCurve, pCurve->bBinary ? kSignKeyBinary : kSignKeyPrime, &key),
                 "Sm2KeyFromHex") &&
           SignWith(pCurve, key, key);
}

bool Sm2EncryptSelfTest(int nCurveId) {
    const EccCurve* pCurve = CurveOf(nCurveId);
    Sm2Key key;
    return pCurve != nullptr && Check(Sm2KeyFromHex(pCurve, kEncryptKey, &key), "Sm2KeyFromHex") &&
           EncryptTo(pCurve, key, key.d.get());
}

bool Sm2ExchangeSelfTest(int nCurveId) {
    const EccCurve* pCurve = CurveOf(nCurveId);
    Sm2Key keyA, keyB;
    Sm2ExchangeResult rs2A, rs2B;
    return pCurve != nullptr && ExchangeKeys(pCurve, &keyA, &keyB) &&
           Exchange(pCurve, keyA, keyB, &rs2A, &rs2B);
}

bool Sm2SelfTestAll(int nCurveId) {
    const EccCurve* pCurve = CurveOf(nCurveId);
    Sm2Key keyA, keyB;
    Sm2ExchangeResult rs2A, rs2B;
    if (pCurve == nullptr || !ExchangeKeys(pCurve, &keyA, &keyB) ||
        !Exchange(pCurve, keyA, keyB, &rs2A, &rs2B)) {
        return false;
    }
    // Each side signs for, and enciphers to, the public point it received.
    bool bOk = SignWith(pCurve, keyA, rs2B.Other);
    bOk = SignWith(pCurve, keyB, rs2A.Other) && bOk;
    bOk = EncryptTo(pCurve, rs2A.Other, keyB.d.get()) && bOk;
    bOk = EncryptTo(pCurve, rs2B.Other, keyA.d.get()) && bOk;
    return bOk;
}
