/*
 * Runs the multi-digit arithmetic and the library on the same numbers and compares the results as
 * big-endian bytes of equal length. Random bytes are decoded twice, into 32-bit digits and into a
 * library number, and both results are encoded to a fixed width before the comparison. A second
 * group of tests uses small hand-picked values for zero operands, borrows and carries, where the
 * expected digits can be worked out on paper.
 */
#include "crypto/pki/Mp.h"

#include <gtest/gtest.h>

#include "tests/crypto/pki/PkiTestUtil.h"

namespace {

using pkitest::Bytes;

// A number of nDigits digits from big-endian bytes, and back.
struct Num {
    // Twice the maximum leaves room for a double-length dividend and its quotient. The zero start
    // matters, because tests set single digits and count on the rest being 0.
    MPDIGIT d[2 * kMpMaxDigits] = {};
};

// The last four bytes become digit 0, so digits run from least to most significant, against the
// order of the bytes.
Num Decode(const Bytes& b, int nDigits) {
    Num n;
    MpDecode(n.d, nDigits, b.data(), static_cast<int>(b.size()));
    return n;
}

// The width depends on nDigits and not on the value, so leading zeros are kept and the result can
// be compared with Pad.
Bytes Encode(const Num& n, int nDigits) {
    Bytes out(static_cast<size_t>(4 * nDigits));
    MpEncode(out.data(), static_cast<int>(out.size()), n.d, nDigits);
    return out;
}

Bytes Pad(const BIGNUM* v, int nDigits) {
    return oracle::ToBytes(v, 4 * nDigits);
}

TEST(Mp, DecodeAndEncodeKeepValuesAndDropExcess) {
    // Ten bytes fill two digits and half of a third: the top digit gets the two bytes 01 02 and
    // zeros above them.
    Bytes b = pkitest::FromHex("0102030405060708090A");
    Num n = Decode(b, 3);
    EXPECT_EQ(n.d[0], 0x0708090Au);
    EXPECT_EQ(n.d[1], 0x03040506u);
    EXPECT_EQ(n.d[2], 0x0102u);
    EXPECT_EQ(pkitest::ToHex(Encode(n, 3)), "00000102030405060708090A");
    // Bytes beyond the digits are dropped, digits beyond the length too.
    EXPECT_EQ(Decode(b, 1).d[1], 0u);
    BYTE ab[3];
    MpEncode(ab, 3, n.d, 3);
    EXPECT_EQ(pkitest::ToHex(ab, 3), "08090A");
    // The top digit 0x0102 has 9 significant bits and two full digits lie below it: 9 + 64 = 73.
    EXPECT_EQ(MpBits(n.d, 3), 73);
    EXPECT_EQ(MpDigits(n.d, 3), 3);
}

// Division, modular power and inverse against the library's numbers on
// random values of many sizes, odd and even moduli.
TEST(Mp, ArithmeticMatchesTheLibrary) {
    testbytes::RandomBytes rnd(0x4D50);
    oracle::Ctx ctx(BN_CTX_new());
    // The sizes are 1, 2, 3 and 4 digits and then steps of five: 9, 14, 19, 24 and 29.
    for (int nDigits = 1; nDigits <= 32; nDigits += (nDigits < 4 ? 1 : 5)) {
        for (int trial = 0; trial < 6; ++trial) {
            Bytes mBytes = rnd.Next(static_cast<size_t>(4 * nDigits));
            // Sets one bit in the top byte, so the modulus is never zero and fills its top digit.
            // The bit moves down with the trial, which varies how far a division has to normalize.
            mBytes[0] |= 0x80 >> (trial % 8);
            if (trial % 2 == 0) mBytes.back() |= 1;  // odd: the Montgomery path
            Bytes cBytes = rnd.Next(static_cast<size_t>(8 * nDigits));
            Bytes bBytes = rnd.Next(static_cast<size_t>(4 * nDigits));
            // The exponent has at most nDigits digits, since trial % nDigits stays below nDigits.
            // Shorter ones decode with zero digits on top.
            Bytes eBytes = rnd.Next(static_cast<size_t>(4 * (1 + trial % nDigits)));
            oracle::Bn m = oracle::BnFrom(mBytes), c = oracle::BnFrom(cBytes),
                       b = oracle::BnFrom(bBytes), e = oracle::BnFrom(eBytes);
            oracle::Bn q(BN_new()), r(BN_new()), x(BN_new());

            Num nm = Decode(mBytes, nDigits), nc = Decode(cBytes, 2 * nDigits),
                nb = Decode(bBytes, nDigits), ne = Decode(eBytes, nDigits);
            Num nq, nr;
            // The quotient is as wide as the dividend, 2 * nDigits, because a small divisor can
            // leave nearly its full length.
            MpDiv(nq.d, nr.d, nc.d, 2 * nDigits, nm.d, nDigits);
            BN_div(q.get(), r.get(), c.get(), m.get(), ctx.get());
            EXPECT_EQ(Encode(nq, 2 * nDigits), Pad(q.get(), 2 * nDigits)) << nDigits;
            EXPECT_EQ(Encode(nr, nDigits), Pad(r.get(), nDigits)) << nDigits;

            Num nx;
            MpModExp(nx.d, nb.d, ne.d, nDigits, nm.d, nDigits);
            BN_mod_exp(x.get(), b.get(), e.get(), m.get(), ctx.get());
            EXPECT_EQ(Encode(nx, nDigits), Pad(x.get(), nDigits)) << nDigits;

            Num nProduct;
            // b is squared without being reduced first, so an operand above the modulus is covered
            // as well.
            MpModMult(nProduct.d, nb.d, nb.d, nm.d, nDigits);
            BN_mod_mul(x.get(), b.get(), b.get(), m.get(), ctx.get());
            EXPECT_EQ(Encode(nProduct, nDigits), Pad(x.get(), nDigits)) << nDigits;

            // The library returns null when b and m share a factor. The inverse is compared just
            // where one exists, while the gcd below is compared in every trial.
            if (BN_mod_inverse(x.get(), b.get(), m.get(), ctx.get()) != nullptr) {
                Num nInv;
                MpModInv(nInv.d, nb.d, nm.d, nDigits);
                EXPECT_EQ(Encode(nInv, nDigits), Pad(x.get(), nDigits)) << nDigits;
            }
            BN_gcd(x.get(), b.get(), m.get(), ctx.get());
            Num nGcd;
            MpGcd(nGcd.d, nb.d, nm.d, nDigits);
            EXPECT_EQ(Encode(nGcd, nDigits), Pad(x.get(), nDigits)) << nDigits;
        }
    }
}

TEST(Mp, EdgeValuesOfTheArithmetic) {
    Num zero, one, five, seven;
    one.d[0] = 1;
    five.d[0] = 5;
    seven.d[0] = 7;
    Num out;
    // A zero divisor gives zeros instead of a fault; a zero exponent gives 1.
    MpDiv(out.d, out.d + 4, five.d, 2, zero.d, 2);
    EXPECT_TRUE(MpIsZero(out.d, 6));
    MpModExp(out.d, five.d, zero.d, 1, seven.d, 1);
    EXPECT_EQ(out.d[0], 1u);
    MpModExp(out.d, five.d, one.d, 1, zero.d, 1);
    // The call before left 1 in this digit, so the 0 shows that a zero modulus really writes its
    // result.
    EXPECT_EQ(out.d[0], 0u);
    // A dividend shorter than the divisor is its own remainder.
    Num big;
    // The divisor is 2^96, four digits long, against a dividend of one digit.
    big.d[3] = 1;
    MpDiv(out.d, out.d + 8, five.d, 1, big.d, 4);
    EXPECT_EQ(out.d[8], 5u);
    // 0 - 1 borrows through both digits and leaves them all ones. The addition below works in
    // place on that value, wraps to 0 and returns the carry.
    EXPECT_EQ(MpSub(out.d, zero.d, one.d, 2), 1u);
    EXPECT_EQ(out.d[1], 0xFFFFFFFFu);
    EXPECT_EQ(MpAdd(out.d, out.d, one.d, 2), 1u);
    MPDIGIT prod[2], q;
    MpDigitMult(prod, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // (2^32 - 1)^2 = 2^64 - 2^33 + 1, so the high digit is 0xFFFFFFFE and the low digit is 1,
    // stored low digit first.
    EXPECT_EQ(prod[1], 0xFFFFFFFEu);
    EXPECT_EQ(prod[0], 1u);
    MpDigitDiv(&q, prod, 0xFFFFFFFFu);
    EXPECT_EQ(q, 0xFFFFFFFFu);
}

}  // namespace
