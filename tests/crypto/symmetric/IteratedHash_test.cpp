#include "crypto/symmetric/IteratedHash.h"

#include <gtest/gtest.h>

#include <memory>

#include "crypto/symmetric/Md5.h"
#include "crypto/symmetric/Sha.h"
#include "tests/crypto/symmetric/HashOracle.h"
#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::ToHex;

std::string Pieces(THashModule& h, const Bytes& msg, size_t nPiece) {
    for (size_t at = 0; at < msg.size(); at += nPiece) {
        size_t n = std::min(nPiece, msg.size() - at);
        h.Update(msg.data() + at, static_cast<UINT>(n));
    }
    Bytes d(static_cast<size_t>(h.DigestSize()));
    h.Final(d.data());
    return ToHex(d);
}

TEST(IteratedHash, PiecesOfAnySizeGiveTheWholeDigest) {
    testbytes::RandomBytes rnd(0x17);
    Bytes msg = rnd.Next(1000);
    std::unique_ptr<THashModule> hashes[] = {std::make_unique<TMD5>(), std::make_unique<TSHA>()};
    for (auto& h : hashes) {
        std::string whole = Pieces(*h, msg, msg.size());
        for (size_t nPiece : {1u, 63u, 64u, 65u, 7u}) {
            EXPECT_EQ(Pieces(*h, msg, nPiece), whole) << "pieces of " << nPiece;
        }
    }
}

TEST(IteratedHash, UnalignedDataGivesTheSameDigest) {
    testbytes::RandomBytes rnd(0x18);
    Bytes buf = rnd.Next(300);
    TSHA a, b;
    BYTE da[20], db[20];
    a.CalculateDigest(da, buf.data() + 1, 200);
    Bytes aligned(buf.begin() + 1, buf.begin() + 201);
    b.CalculateDigest(db, aligned.data(), 200);
    EXPECT_EQ(ToHex(da, 20), ToHex(db, 20));
}

// A last block holding 56 to 63 bytes makes the padding spill into one extra
// compressed block; the oracle pads independently.
TEST(IteratedHash, PaddingSpillsIntoAnExtraBlock) {
    testbytes::RandomBytes rnd(0x19);
    for (size_t n = 50; n <= 72; ++n) {
        Bytes msg = rnd.Next(n);
        TMD5 md5;
        TSHA sha;
        BYTE d5[16], d1[20];
        md5.CalculateDigest(d5, msg.data(), static_cast<UINT>(n));
        sha.CalculateDigest(d1, msg.data(), static_cast<UINT>(n));
        EXPECT_EQ(ToHex(d5, 16), ToHex(hashoracle::Md5WordsBigEndian(msg))) << n;
        EXPECT_EQ(ToHex(d1, 20), ToHex(hashoracle::Sha1WordsLittleEndian(msg))) << n;
    }
}

TEST(IteratedHash, NullDataWithALengthIsIgnored) {
    TMD5 md5;
    BYTE a[16], b[16];
    md5.Update(nullptr, 10);
    md5.Final(a);
    md5.Final(b);  // the empty message
    EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
}

}  // namespace
