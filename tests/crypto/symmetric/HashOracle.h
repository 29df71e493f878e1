// Oracles for the digests whose byte orders differ from the published ones:
// the same padded message put through OpenSSL's raw MD5 and SHA-1 block
// transforms with the words reversed, as this system's formats read them.
#pragma once

#include <openssl/md5.h>
#include <openssl/sha.h>

#include "tests/crypto/symmetric/TestBytes.h"

// The raw transforms are deprecated; another file of the batch may have
// included these headers first, so the warning is silenced here, not by a macro.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace hashoracle {

using testbytes::Bytes;

// The message, 0x80 and zeros up to 56 bytes into a 64-byte block.
inline Bytes PaddedBody(const Bytes& msg) {
    Bytes p = msg;
    p.push_back(0x80);
    while (p.size() % 64 != 56)
        p.push_back(0);
    return p;
}

inline void AppendWord(Bytes& b, uint32_t v, bool bBigEndian) {
    for (int i = 0; i < 4; ++i) {
        int nShift = bBigEndian ? 24 - 8 * i : 8 * i;
        b.push_back(static_cast<uint8_t>(v >> nShift));
    }
}

// MD5 with message, length and digest words most significant byte first.
inline Bytes Md5WordsBigEndian(const Bytes& msg) {
    uint64_t nBits = static_cast<uint64_t>(msg.size()) * 8;
    Bytes p = testbytes::SwapWords(PaddedBody(msg));
    // The length words are numbers: low first, each read least significant
    // byte first by the standard transform.
    AppendWord(p, static_cast<uint32_t>(nBits), false);
    AppendWord(p, static_cast<uint32_t>(nBits >> 32), false);
    MD5_CTX ctx;
    MD5_Init(&ctx);
    for (size_t i = 0; i < p.size(); i += 64)
        MD5_Transform(&ctx, p.data() + i);
    Bytes d;
    for (uint32_t w : {ctx.A, ctx.B, ctx.C, ctx.D})
        AppendWord(d, w, true);
    return d;
}

// SHA-1 with message and digest words least significant byte first and the
// length words as numbers, high first.
inline Bytes Sha1WordsLittleEndian(const Bytes& msg) {
    uint64_t nBits = static_cast<uint64_t>(msg.size()) * 8;
    Bytes p = testbytes::SwapWords(PaddedBody(msg));
    AppendWord(p, static_cast<uint32_t>(nBits >> 32), true);
    AppendWord(p, static_cast<uint32_t>(nBits), true);
    SHA_CTX ctx;
    SHA1_Init(&ctx);
    for (size_t i = 0; i < p.size(); i += 64)
        SHA1_Transform(&ctx, p.data() + i);
    Bytes d;
    for (uint32_t w : {ctx.h0, ctx.h1, ctx.h2, ctx.h3, ctx.h4})
        AppendWord(d, w, false);
    return d;
}

}  // namespace hashoracle

#pragma GCC diagnostic pop
