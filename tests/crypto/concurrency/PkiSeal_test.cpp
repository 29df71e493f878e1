// PkiSealNewPublicKey from several threads: the cache under its lock, key
// generation outside it, and the curve list built on first use.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "crypto/pki/Pki.h"

namespace {

struct Areas {
    BYTE pub[kPkiPublicBlobArea] = {};
    BYTE priv[kPkiPrivateBlobArea] = {};
};

TEST(PkiSealConcurrency, ThreadsShareTheCachedPairs) {
    Areas peer;
    ASSERT_EQ(PkiGenerateKeyPair(peer.pub, peer.priv, kPkiTypeEcc1, 2, FALSE, FALSE), 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    // Each thread asks for the same two sizes, so generation races on a miss.
    const int aIndexes[] = {0, 1};
    std::atomic<int> nFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                Areas mine;
                BYTE out[1024];
                int nOut = 0;
                int nIndex = aIndexes[(t + r) % 2];
                if (!PkiSealNewPublicKey(kPkiTypeEcc1, nIndex, peer.pub, out, sizeof(out), 7,
                                         mine.pub, mine.priv, &nOut) ||
                    nOut <= 0 || !PkiCheckKeyPair(kPkiTypeEcc1, mine.pub, mine.priv) ||
                    !PkiCheckSealedDigest(mine.pub, PkiGetKeyBlobSize(kPkiTypeEcc1, nIndex, TRUE),
                                          out, nOut, kPkiTypeEcc1, peer.priv, 7, TRUE)) {
                    ++nFailures;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(nFailures.load(), 0);

    // After the race the cache hands out one pair per size.
    Areas a, b;
    BYTE out[1024];
    int nOut = 0;
    ASSERT_TRUE(
        PkiSealNewPublicKey(kPkiTypeEcc1, 1, peer.pub, out, sizeof(out), 7, a.pub, a.priv, &nOut));
    ASSERT_TRUE(
        PkiSealNewPublicKey(kPkiTypeEcc1, 1, peer.pub, out, sizeof(out), 7, b.pub, b.priv, &nOut));
    EXPECT_EQ(std::memcmp(a.pub, b.pub, sizeof(a.pub)), 0);
}

// Zero-padded RSA keeps the library's key objects of recent blobs: threads
// using a few keys at once share them.
TEST(PkiSealConcurrency, ThreadsShareRsaKeyObjects) {
    constexpr int kKeys = 3;
    Areas keys[kKeys];
    for (Areas& k : keys)
        ASSERT_EQ(PkiGenerateKeyPair(k.pub, k.priv, kPkiTypeRsa2, 2, FALSE, FALSE), 0);
    std::atomic<int> nFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < 6; ++r) {
                const Areas& k = keys[(t + r) % kKeys];
                BYTE buf[128] = "concurrent text";
                int n = PkiPublicEncrypt(kPkiTypeRsa2, buf, 15, sizeof(buf), k.pub);
                n = n > 0 ? PkiPrivateDecrypt(kPkiTypeRsa2, buf, n, sizeof(buf), k.priv) : -1;
                if (n != 15 || std::memcmp(buf, "concurrent text", 15) != 0) ++nFailures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(nFailures.load(), 0);
}

}  // namespace
