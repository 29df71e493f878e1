// MD5 over the iterated-hash base with this system's byte order: message
// words, the length words and the digest words are all taken most significant
// byte first (RFC 1321 has least significant first). The compression is the
// base library's.
#pragma once

#include "crypto/symmetric/IteratedHash.h"

constexpr int kMd5DigestSize = 16;

class TMD5 : public TIteratedHash<unsigned int> {
public:
    TMD5();

    void Final(BYTE* pDigest) override;
    int DigestSize() override { return kMd5DigestSize; }
    void Init() override;
    void HashBlock(const BYTE* pBlock) override;
};
