#include "crypto/symmetric/BufferFraming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::ToHex;

// A transparent "cipher" that adds 1 to every byte, so that a test can see
// which bytes went through it.
struct AddOne {
    // Blocks handled in either direction; it stays 0 when a call is refused before the cipher is
    // reached.
    int nBlocks = 0;
};

// p is the context that the framing functions hand through untouched. The last argument counts
// blocks of 8 bytes, not bytes.
void EncryptAddOne(void* p, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    static_cast<AddOne*>(p)->nBlocks += static_cast<int>(nBlocks);
    for (size_t i = 0; i < 8 * nBlocks; ++i)
        pDst[i] = static_cast<BYTE>(pSrc[i] + 1);
}

void DecryptAddOne(void* p, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    static_cast<AddOne*>(p)->nBlocks += static_cast<int>(nBlocks);
    for (size_t i = 0; i < 8 * nBlocks; ++i)
        pDst[i] = static_cast<BYTE>(pSrc[i] - 1);
}

int Encrypt(const Bytes& in, Bytes& out, int nCapacity) {
    AddOne c;
    return FramedEncryptBuffer(&c, EncryptAddOne, 8, in.data(), static_cast<int>(in.size()),
                               out.data(), nCapacity);
}

int Decrypt(const Bytes& in, Bytes& out, int nCapacity) {
    AddOne c;
    return FramedDecryptBuffer(&c, DecryptAddOne, 8, in.data(), static_cast<int>(in.size()),
                               out.data(), nCapacity);
}

TEST(BufferFraming, EncipheringLayoutAndCapacity) {
    struct Case {
        size_t n;
        int nCapacity;
        int nResult;
    };
    // The room needed is the length rounded up to 8, plus 4. For 9 bytes that is 16 + 4 = 20, so
    // 19 is refused.
    const Case cases[] = {
        {0, 0, 0},    // empty input: nothing written
        {1, 12, 12},  // one zero-padded block and the trailer
        {8, 11, -1},  // one byte short of block + trailer
        {8, 12, 12}, {9, 20, 20}, {9, 19, -1}, {16, 20, 20},
    };
    for (const auto& c : cases) {
        Bytes in(c.n, 0x10), out(32, 0xEE);
        EXPECT_EQ(Encrypt(in, out, c.nCapacity), c.nResult) << c.n << "/" << c.nCapacity;
        if (c.nResult <= 0) {
            EXPECT_EQ(out[0], 0xEE) << "nothing written";
            continue;
        }
        size_t nBody = static_cast<size_t>(c.nResult) - 4;
        for (size_t i = 0; i < nBody; ++i) {
            // Data bytes went through as 0x11, padding zeros as 0x01.
            EXPECT_EQ(out[i], i < c.n ? 0x11 : 0x01) << i;
        }
        // The trailer holds the plain length, least significant byte first, and is not enciphered:
        // the cipher would have turned its zeros into 01.
        EXPECT_EQ(out[nBody], static_cast<BYTE>(c.n));
        EXPECT_EQ(ToHex(out.data() + nBody + 1, 3), "000000");
    }
}

TEST(BufferFraming, PaddingNeverTouchesTheInputBeyondItsLength) {
    Bytes in(12, 0x20);
    in.resize(16, 0x77);  // bytes after the 12 the caller gives
    Bytes out(24);
    AddOne c;
    ASSERT_EQ(FramedEncryptBuffer(&c, EncryptAddOne, 8, in.data(), 12, out.data(), 24), 20);
    // The zero padding has to be done in a copy of the last block, because these bytes still
    // belong to the caller.
    EXPECT_EQ(ToHex(in.data() + 12, 4), "77777777");
    EXPECT_EQ(out[12], 0x01);  // padding went in as zero, not 0x77
}

TEST(BufferFraming, TrailerChecks) {
    struct Case {
        const char* pszName;
        Bytes data;
        int nCapacity;
        int nResult;
    };
    Bytes body(8, 0x31);
    auto With = [&](std::initializer_list<BYTE> trailer) {
        Bytes b = body;
        b.insert(b.end(), trailer);
        return b;
    };
    // The trailer must fit the body exactly. One block allows 1 to 8: 9 would need two blocks, 0
    // would need none, and F8 FF FF FF reads as -8.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"zero plain length", {0, 0, 0, 0}, 0, 0},
        {"length without data", {5, 0, 0, 0}, 16, -1},
        {"three bytes", {1, 2, 3}, 16, -1},
        {"body not whole blocks", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 16, -1},
        {"trailer 5", With({5, 0, 0, 0}), 16, 5},
        {"trailer 8", With({8, 0, 0, 0}), 16, 8},
        {"trailer 9", With({9, 0, 0, 0}), 16, -1},
        {"trailer 0 with a block", With({0, 0, 0, 0}), 16, -1},
        {"negative trailer", With({0xF8, 0xFF, 0xFF, 0xFF}), 16, -1},
        {"capacity below plain length", With({5, 0, 0, 0}), 4, -1},
        {"capacity equal to plain length", With({5, 0, 0, 0}), 5, 5},
    };
    for (const auto& c : cases) {
        Bytes out(16, 0xEE);
        EXPECT_EQ(Decrypt(c.data, out, c.nCapacity), c.nResult) << c.pszName;
    }
}

TEST(BufferFraming, DecipheringWritesAtMostTheCapacity) {
    Bytes plain(5, 0x41), framed(16);
    ASSERT_EQ(Encrypt(plain, framed, 16), 12);
    // The trailer is looked for at the end of the input, so the 4 unused bytes have to be cut off
    // before deciphering.
    framed.resize(12);
    Bytes out(8, 0xEE);
    // Capacity 6 lies between the 5 plain bytes and the whole block of 8. The call succeeds, but
    // the deciphered block is cut at the capacity.
    ASSERT_EQ(Decrypt(framed, out, 6), 5);
    EXPECT_EQ(ToHex(out), "414141414100EEEE");  // 6 bytes written: data and one padding byte
    ASSERT_EQ(Decrypt(framed, out, 8), 5);
    EXPECT_EQ(ToHex(out), "4141414141000000");
}

TEST(BufferFraming, WorksInPlace) {
    Bytes buf(24, 0);
    for (int i = 0; i < 13; ++i)
        buf[i] = static_cast<BYTE>(i);
    Bytes original(buf.begin(), buf.begin() + 13);
    AddOne c;
    // Source and destination are the same buffer, so bytes 8 to 12 must survive the writing of the
    // first block until they are read.
    int m = FramedEncryptBuffer(&c, EncryptAddOne, 8, buf.data(), 13, buf.data(), 24);
    ASSERT_EQ(m, 20);
    ASSERT_EQ(FramedDecryptBuffer(&c, DecryptAddOne, 8, buf.data(), m, buf.data(), 24), 13);
    EXPECT_EQ(ToHex(buf.data(), 13), ToHex(original));
}

TEST(BufferFraming, RejectsBadArguments) {
    Bytes out(32);
    AddOne c;
    EXPECT_EQ(FramedEncryptBuffer(&c, EncryptAddOne, 8, nullptr, 5, out.data(), 32), -1);
    EXPECT_EQ(FramedEncryptBuffer(&c, EncryptAddOne, 8, out.data(), -1, out.data(), 32), -1);
    EXPECT_EQ(FramedEncryptBuffer(&c, EncryptAddOne, 8, out.data(), 5, nullptr, 32), -1);
    EXPECT_EQ(FramedDecryptBuffer(&c, DecryptAddOne, 8, nullptr, 12, out.data(), 32), -1);
    // One context serves all four calls, so a count of 0 shows that none of them reached the
    // cipher.
    EXPECT_EQ(c.nBlocks, 0);
}

}  // namespace
