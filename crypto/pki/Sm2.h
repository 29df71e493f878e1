// Key type 3: SM2 public-key cryptography (GB/T 32918 parts 2 to 4) on the
// five added curves, chosen by size index, with SM3 as its hash. Through the
// public-key layer: SM2 encryption in the public-key direction and the
// chunked ECDSA form (Ecc.h) in the private-key direction. The signature and
// key exchange are complete operations of their own.
//
// Operations that draw a random scalar (k of encryption and signature, r of
// the key exchange) accept a fixed one as a hex text instead, so that the
// standard's worked examples can be reproduced; null draws from the library's
// generator.
#pragma once

#include <openssl/bn.h>

#include "base/sys/Types.h"
#include "crypto/pki/BigNum.h"
#include "crypto/pki/EccCurves.h"

constexpr int kSm2HashBytes = 32;       // the SM3 digest (HASH_BYTE_LENGTH)
constexpr int kSm2ShareKeyBytes = 256;  // room for a shared key of 2048 bits
constexpr int kSm2FieldBytes = 64;      // one field of an exchange record

// A key: d (may be missing), the public point and its affine coordinates.
struct Sm2Key {
    pki::BnPtr d;
    pki::EcPointPtr pub;
    pki::BnPtr x, y;
};

struct Sm2Signature {
    pki::BnPtr r, s;
};

// The party's identity and the wanted shared-key length.
struct Sm2Identity {
    const BYTE* pId = nullptr;  // not owned
    int nIdLen = 0;
    int nKeyBits = 0;
};

// What one party sends the other: its public x and y and its ephemeral R's x
// and y (each l bytes big-endian at the start of its field), then its Z.
struct Sm2ExchangeRecord {
    BYTE PublicX[kSm2FieldBytes];
    BYTE PublicY[kSm2FieldBytes];
    BYTE RX[kSm2FieldBytes];
    BYTE RY[kSm2FieldBytes];
    BYTE Z[kSm2HashBytes];
};

struct Sm2Ephemeral {
    pki::BnPtr r;
};

struct Sm2ExchangeResult {
    BYTE ShareKey[kSm2ShareKeyBytes];  // the first klen / 8 bytes are used
    BYTE SelfSign[kSm2HashBytes];      // the own confirmation hash
    BYTE OtherSign[kSm2HashBytes];     // the one expected from the other party
    Sm2Key Other;                      // the other party's public point
};

// Bits and coordinate bytes of a curve of the SM2 table by identifier; -1
// for any other identifier.
int Sm2CurveBits(int nCurveId);
int Sm2CurveBytes(int nCurveId);

// --- Through the public-key layer (0 success, 1 failure) --------------------

// A size index above 4 is reported and fails.
int Sm2GenerateKeyPair(int nIndex, BYTE* pPublicBlob, BYTE* pPrivateBlob);
// *pnOutputLen: capacity in, length out.
int Sm2PublicEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob);
int Sm2PrivateDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob);
int Sm2PrivateEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob);
int Sm2PublicDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob);
int Sm2GetBlobSizes(int nIndex, int* pnPrivateSize, int* pnPublicSize);
int Sm2GetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize);

// --- SM2 proper -------------------------------------------------------------

// Length plus the overhead 2l + 33; length minus it, or -1 when shorter.
int Sm2EncryptedSize(const EccCurve* pCurve, int nLength);
int Sm2PlainSize(const EccCurve* pCurve, int nLength);

// C1 || C2 || C3 for the recipient's point (x, y). The ciphertext length, or
// -1 (a capacity below 2l + 33 + m, a point off the curve, a missing
// argument).
int Sm2Encrypt(const EccCurve* pCurve, const BIGNUM* x, const BIGNUM* y, const BYTE* pMessage,
               int nLength, BYTE* pOutput, int nCapacity, const char* pszFixedK = nullptr);
// The message length, or -1 with the output's nCapacity bytes cleared: too
// short, no 0x04, C1 off the curve, a capacity below the message or a C3
// that does not match.
int Sm2Decrypt(const EccCurve* pCurve, const BIGNUM* d, const BYTE* pCipher, int nLength,
               BYTE* pOutput, int nCapacity);
// Signs e = SM3(message); pass Z_A || M for the standard's identity prefix.
bool Sm2Sign(const EccCurve* pCurve, const BIGNUM* d, const BYTE* pMessage, int nLength,
             Sm2Signature* pSignature, const char* pszFixedK = nullptr);
bool Sm2Verify(const EccCurve* pCurve, const Sm2Key* pKey, const BYTE* pMessage, int nLength,
               const Sm2Signature* pSignature);

// SM3(Z || ct) for ct = 1, 2, ... until klen bits are covered, 32 bytes a
// block. The output, or null (nothing written) when the capacity is short.
BYTE* Sm2Kdf(const BYTE* pZ, int nZLen, int nKeyBits, BYTE* pOutput, int nCapacity);
// Z = SM3(ENTL || ID || a || b || xG || yG || x || y).
bool Sm2ComputeZ(const EccCurve* pCurve, const BYTE* pId, int nIdLen, const BIGNUM* x,
                 const BIGNUM* y, BYTE abZ[kSm2HashBytes]);

bool Sm2KeyExchangePrepare(const EccCurve* pCurve, const Sm2Identity* pIdentity, const Sm2Key* pKey,
                           Sm2Ephemeral* pEphemeral, Sm2ExchangeRecord* pRecord,
                           const char* pszFixedR = nullptr);
// bInitiator: the own side is party A. False when the other party's R or
// public point is off the curve, U is the point at infinity or klen exceeds
// 2048 bits.
bool Sm2KeyExchangeCompute(const EccCurve* pCurve, const Sm2Identity* pIdentity, const BIGNUM* d,
                           const Sm2Ephemeral* pEphemeral, const Sm2ExchangeRecord* pOwn,
                           bool bInitiator, const Sm2ExchangeRecord* pOther,
                           Sm2ExchangeResult* pResult);

// d from a hex text (cut to 2l digits when longer), with d G and its affine
// coordinates.
bool Sm2KeyFromHex(const EccCurve* pCurve, const char* pszHex, Sm2Key* pKey);
// The value as nLength bytes big-endian (nLength at most 64); the length, or
// -1 when it does not fit.
int Sm2NumberToFixedBytes(const BIGNUM* pNumber, BYTE* pOutput, int nLength);
int Sm2HexToFixedBytes(const char* pszHex, BYTE* pOutput, int nLength);

// --- Diagnostics (nothing in the system runs them) ----------------------------
// Each takes a curve identifier of the SM2 table, reports failed comparisons
// through clibVerifyFailed and returns whether everything held.

// Signs and verifies "hello my sign!" with the standard's example key.
bool Sm2SignSelfTest(int nCurveId);
// Enciphers and deciphers a fixed 460-byte text.
bool Sm2EncryptSelfTest(int nCurveId);
// Runs both sides of the key exchange with the standard's example keys.
bool Sm2ExchangeSelfTest(int nCurveId);
// All three, signing and enciphering with the exchanged public points.
bool Sm2SelfTestAll(int nCurveId);
