/*
 * Feeds a message of length 0 to each listed hash class through a THashModule reference and
 * compares the result with a literal or with an independently computed digest.
 */
#include "crypto/symmetric/AlgoBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crypto/symmetric/Md2.h"
#include "crypto/symmetric/Md5.h"
#include "crypto/symmetric/Sha.h"
#include "crypto/symmetric/Sha2.h"
#include "crypto/symmetric/Sm3.h"
#include "tests/crypto/symmetric/HashOracle.h"
#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::ToHex;

// CalculateDigest of nothing is the digest of the empty message, for every
// class, through the base interface.
TEST(THashModule, CalculateDigestOfNothingIsTheEmptyMessageDigest) {
    const BYTE kAny[1] = {0};
    struct Case {
        std::unique_ptr<THashModule> pHash;
        std::string sExpected;
    };
    // TMD5 and TSHA are expected with the bytes of each word in the opposite order to the standard
    // digests, hence the hashoracle helpers. TSHA1 is held to the standard SHA-1 bytes.
    Case cases[] = {
        {std::make_unique<TMD2>(), "8350E5A3E24C153DF2275C9F80692773"},
        {std::make_unique<TMD5>(), ToHex(hashoracle::Md5WordsBigEndian({}))},
        {std::make_unique<TSHA>(), ToHex(hashoracle::Sha1WordsLittleEndian({}))},
        {std::make_unique<TSHA1>(), ToHex(oracle::Digest("SHA1", kAny, 0))},
        {std::make_unique<TSHA2>(true), ToHex(oracle::Digest("SHA224", kAny, 0))},
        {std::make_unique<TSHA2>(false), ToHex(oracle::Digest("SHA256", kAny, 0))},
        {std::make_unique<TSHA4>(true), ToHex(oracle::Digest("SHA384", kAny, 0))},
        {std::make_unique<TSHA4>(false), ToHex(oracle::Digest("SHA512", kAny, 0))},
        {std::make_unique<TSM3>(), ToHex(oracle::Digest("SM3", kAny, 0))},
    };
    for (auto& c : cases) {
        THashModule& h = *c.pHash;
        // 64 bytes hold the longest digest here, that of SHA-512. DigestSize() limits the
        // comparison to the bytes written, for example 28 for SHA-224.
        BYTE d[64];
        h.CalculateDigest(d, kAny, 0);
        EXPECT_EQ(ToHex(d, static_cast<size_t>(h.DigestSize())), c.sExpected);
    }
}

}  // namespace
