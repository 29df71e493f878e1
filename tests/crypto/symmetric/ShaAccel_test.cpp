#include "crypto/symmetric/ShaAccel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "crypto/symmetric/Sha.h"
#include "crypto/symmetric/Sha2.h"
#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;

// The instructions path against the portable compressions, on this machine.
TEST(ShaAccel, SameStatesAsThePortableCompressions) {
    if (!crypto::HaveShaExtensions()) GTEST_SKIP() << "no SHA extensions on this processor";
    testbytes::RandomBytes rnd(0xACC);
    for (int i = 0; i < 50; ++i) {
        size_t nBlocks = 1 + rnd.Number(8);
        Bytes data = rnd.Next(64 * nBlocks);
        Bytes seed = rnd.Next(32);
        for (bool bBigEndian : {true, false}) {
            DWORD a[5], b[5];
            std::memcpy(a, seed.data(), sizeof(a));
            std::memcpy(b, seed.data(), sizeof(b));
            crypto::Sha1BlocksShaNi(a, data.data(), nBlocks, bBigEndian);
            Sha1BlocksPortable(b, data.data(), nBlocks, bBigEndian);
            EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0) << "SHA-1, big-endian " << bBigEndian;
        }
        DWORD c[8], d[8];
        std::memcpy(c, seed.data(), sizeof(c));
        std::memcpy(d, seed.data(), sizeof(d));
        crypto::Sha256BlocksShaNi(c, data.data(), nBlocks);
        Sha256TransformPortable(d, data.data(), nBlocks);
        EXPECT_EQ(std::memcmp(c, d, sizeof(c)), 0) << "SHA-256";
    }
}

}  // namespace
