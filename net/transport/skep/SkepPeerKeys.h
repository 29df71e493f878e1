// The key material a session peer carries for its connection: its own
// public-key pair, the other side's public key, the session key with its
// cipher and optional packet digests, a Blowfish and a triple-DES key. The
// peer's key operations (SkepPeerKeys.cpp) work on it under the peer lock.
//
// Key file of a peer's own pair (integers 32-bit, least significant byte
// first; the file is exactly 20 + n + m bytes and holds the private key in
// the clear, so it is written owner-only):
//
//   0  4  magic 'P' 'K' 'I' 0
//   4  4  public-key type
//   8  4  key bits (PkiGetKeyBits of type and size index)
//  12  4  public blob length n (1 to 1024)
//  16  4  private blob length m (1 to 3072)
//  20  n  public blob, then m bytes of private blob
#pragma once

#include <memory>

#include "base/sys/Types.h"
#include "crypto/pki/KeyTypes.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/HashRender.h"
#include "crypto/symmetric/SessionRender.h"

constexpr int kSkepKeyFileHeader = 20;
constexpr int kSkepSessionKeyMax = 255;  // bytes of a deciphered session key
constexpr int kSkepDesUnit = 48;         // triple-DES bodies come in 48-byte units
constexpr int kSkepPeerDesMode = 3;

// Compression kinds of a body.
enum { SKEPZ_NONE = 0, SKEPZ_ZLIB = 3 };
// Cipher kinds of a body.
enum { SKEPB_PLAIN = 0, SKEPB_SESSION = 1, SKEPB_BLOWFISH = 2, SKEPB_DES = 3 };

struct SKEP_PEERKEYS {
    SKEP_PEERKEYS();
    ~SKEP_PEERKEYS();  // wipes the private blob and the session key
    SKEP_PEERKEYS(const SKEP_PEERKEYS&) = delete;
    SKEP_PEERKEYS& operator=(const SKEP_PEERKEYS&) = delete;

    BYTE* OwnPublic() { return abOwnKeys; }
    BYTE* OwnPrivate() { return abOwnKeys + kPkiPublicBlobArea; }
    // Clears the own pair and its flag.
    void ClearOwnKeys();

    int nPkiType;        // key types of the public-key layer
    BYTE bSizeIndex;     // into the type's table of sizes
    BYTE bCipherType;    // TSessionRender type of the session cipher
    BYTE bKept;          // kept for the engines
    BYTE bDigestBefore;  // a digest of the plain body goes inside the cipher
    BYTE bDigestAfter;   // a digest of the enciphered body follows it
    BYTE bHashType;      // THashRender type of both digests
    BYTE bOwnKeys;       // abOwnKeys holds a pair
    BYTE abOwnKeys[kPkiPublicBlobArea + kPkiPrivateBlobArea];  // public blob, then private
    CBlowfish blowfish;
    BYTE bBlowfishKey;
    CDesCipher des;
    BYTE bDesKey;
    std::unique_ptr<THashRender> pHash;  // only while a digest switch is on
    BYTE bPeerKey;
    BYTE abPeerKey[kPkiPublicBlobArea];
    BYTE abPeerKeyDigest[16];  // MD5 of abPeerKey
    BYTE bSessionKey;
    int nSessionKeyLength;
    BYTE abSessionKey[kSkepSessionKeyMax + 1];
    TSessionRender session;
};
