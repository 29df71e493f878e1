/*
 * Compares the cipher with published vectors and checks that buffers survive a round trip.
 * CipherBlock has no direction of its own and follows whichever of PrepareEncrypt and
 * PrepareDecrypt ran last, whereas the buffer functions prepare their own schedule. Block words
 * are stored low byte first, so vector blocks are swapped before use but keys are not.
 */
#include "crypto/symmetric/Idea.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::KnownAnswer;
using testbytes::SwapWords;
using testbytes::ToHex;

// Published IDEA vectors, 16-bit words most significant byte first.
const KnownAnswer kPublished[] = {
    {"00010002000300040005000600070008", "0000000100020003", "11FBED2B01986DE5"},
    {"2BD6459F82C5B300952C49104881FF48", "F129A6601EF62A47", "EA024714AD5C4D84"},
};

TEST(Idea, PublishedVectorsWithBlockWordsLeastSignificantByteFirst) {
    for (const auto& v : kPublished) {
        Bytes key = FromHex(v.pszKey);  // the key keeps the published order
        TIDEA idea(key.data());
        // Swaps the bytes of each 16-bit word, so 0001 becomes 0100.
        Bytes plain = SwapWords(FromHex(v.pszPlain), 2);
        idea.PrepareEncrypt();
        BYTE out[8];
        idea.CipherBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, 8), ToHex(SwapWords(FromHex(v.pszCipher), 2))) << v.pszKey;
        idea.PrepareDecrypt();
        idea.CipherBlock(out, out);
        EXPECT_EQ(ToHex(out, 8), ToHex(plain));
    }
}

TEST(Idea, OnlyTheBufferOperationsEncipher) {
    Bytes key = FromHex("00010002000300040005000600070008");
    TIDEA idea(key.data());
    EXPECT_EQ(idea.BlockSize(), 8);
    BYTE block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {0};
    idea.EncryptBlock(block, out);
    // The zeros are those out was initialised with: EncryptBlock leaves the output as it was.
    EXPECT_EQ(ToHex(out, 8), "0000000000000000");

    Bytes plain = SwapWords(FromHex("0000000100020003"), 2);
    BYTE framed[16];
    // Eight bytes already fill a block, so only the four length bytes are added, low byte first.
    ASSERT_EQ(idea.EncryptBuffer(plain.data(), 8, framed, sizeof(framed)), 12);
    EXPECT_EQ(ToHex(framed, 8), ToHex(SwapWords(FromHex("11FBED2B01986DE5"), 2)));
    EXPECT_EQ(ToHex(framed + 8, 4), "08000000");
}

TEST(Idea, BufferRoundTripsPrepareTheirScheduleEachCall) {
    testbytes::RandomBytes rnd(0x1DEA);
    for (int i = 0; i < 20; ++i) {
        Bytes key = rnd.Next(16);
        TIDEA idea(key.data());
        size_t n = 1 + rnd.Number(200);
        Bytes plain = rnd.Next(n);
        // Rounding up adds at most 7 bytes and the length 4, so 16 extra are enough.
        Bytes framed(n + 16), back(n + 16);
        int m = idea.EncryptBuffer(plain.data(), static_cast<int>(n), framed.data(),
                                   static_cast<int>(framed.size()));
        // For example, n = 9 gives 16 + 4 = 20.
        ASSERT_EQ(m, static_cast<int>((n + 7) / 8 * 8 + 4));
        // Deciphering twice proves each call sets up its own schedule.
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(
                idea.DecryptBuffer(framed.data(), m, back.data(), static_cast<int>(back.size())),
                static_cast<int>(n));
            EXPECT_EQ(ToHex(back.data(), n), ToHex(plain));
        }
    }
}

}  // namespace
