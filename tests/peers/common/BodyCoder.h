// Packet bodies as a peer codes them: zlib compression (kind 3), then one of
// the ciphers 0 none, 1 the negotiated session cipher with its optional
// digests, 2 Blowfish over whole 8-byte units, 3 triple DES over whole
// 48-byte units. Built on the project's ciphers and zlib directly, not on the
// session layer's body coder. One coder belongs to one connection; it is not
// shared between threads.
#pragma once

#include <memory>
#include <string>

#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/HashRender.h"
#include "crypto/symmetric/SessionRender.h"

namespace peer {

constexpr int kCipherNone = 0;
constexpr int kCipherSession = 1;
constexpr int kCipherBlowfish = 2;
constexpr int kCipherDes = 3;
constexpr int kDesUnit = 48;
constexpr int kDesMode = 3;

class BodyCoder {
public:
    BodyCoder();
    BodyCoder(const BodyCoder&) = delete;
    BodyCoder& operator=(const BodyCoder&) = delete;

    void SetPacketKey(const std::string& key);  // Blowfish, cipher 2
    void SetDesKey(const std::string& key);     // cipher 3
    // The session cipher (cipher 1): its type, the key bytes, and whether a
    // digest of the plain body goes inside the cipher (before) and one of
    // the enciphered body follows it (after). False for an unusable key.
    bool SetSession(int nCipherType, const std::string& key, bool bDigestBefore, bool bDigestAfter,
                    int nHashType);
    bool HasSession() const { return m_bSession; }
    bool HasPacketKey() const { return m_bPacketKey; }
    // Deciphers the whole 8-byte units with the packet key; a shorter tail
    // stays as it is (how a public key travels in the key exchange).
    bool PacketDecryptUnits(std::string* p) const;
    bool PacketEncryptUnits(std::string* p) const;

    // The body as sent; false when the cipher has no key or zlib fails.
    bool Encode(const std::string& plain, int nCompress, int nCipher, std::string* pOut);
    // The body as it was before coding. nRaw is the raw length of the header:
    // the plain length when nothing was compressed (padding is cut off), the
    // most that inflating may give otherwise.
    bool Decode(const std::string& packed, int nCompress, int nCipher, size_t nRaw,
                std::string* pOut);

private:
    bool SessionEncrypt(std::string* p);
    bool SessionDecrypt(std::string* p);

    CBlowfish m_blowfish;
    bool m_bPacketKey = false;
    CDesCipher m_des;
    bool m_bDesKey = false;
    TSessionRender m_session;
    THashRender m_hash;
    bool m_bSession = false;
    bool m_bDigestBefore = false;
    bool m_bDigestAfter = false;
};

// zlib's compress and a bounded uncompress (bytes after the stream's end are
// ignored, as padding follows it).
bool ZlibCompress(const std::string& in, std::string* pOut);
bool ZlibUncompress(const std::string& in, size_t nLimit, std::string* pOut);

}  // namespace peer
