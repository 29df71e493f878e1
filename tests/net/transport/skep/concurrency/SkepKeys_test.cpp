// The key store and a peer's ciphers from several threads at once: every
// thread that asks the model for a pair gets the same one, and bodies
// compressed, enciphered and deciphered on one peer at the same time (the
// DES schedules change with the direction) all come back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "crypto/pki/Pki.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/ScratchDir.h"

namespace {

// The checks by fixed index below need at least four threads: threads 0 and 2 share slot 0,
// threads 1 and 3 share slot 1.
constexpr int kThreads = 4;

TEST(SkepKeysConcurrency, EveryThreadGetsTheSamePairOfASlot) {
    ScratchDir dir;
    // The registry directory is a setting of the whole process, so the old one is kept here and
    // put back after the model is gone.
    std::string saved = clibGetRegistryDir();
    ASSERT_EQ(mkdir((dir / "registry").c_str(), 0700), 0);
    clibSetRegistryDir((dir / "registry/").c_str());
    TestResources resources;
    {
        TestModel model(resources.Get(), 1, false);
        std::strcpy(model->m_szRegistryKey, "Acme/Threads");
        // Two slots, each asked for by two threads.
        std::vector<std::vector<BYTE>> publics(kThreads, std::vector<BYTE>(1024));
        // Both vectors get their full size before a thread starts, and each thread writes only its
        // own element, so they need no lock.
        std::vector<int> results(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                BYTE abPrivate[3072];
                results[i] =
                    model->LoadPKIKeyPair(kPkiTypeEcc1, i % 2, publics[i].data(), abPrivate);
            });
        }
        // Joining comes before the first ASSERT, which returns from the test on failure:
        // destroying a joinable std::thread would end the process.
        for (std::thread& t : threads)
            t.join();
        for (int i = 0; i < kThreads; ++i)
            ASSERT_TRUE(results[i]) << i;
        EXPECT_EQ(publics[0], publics[2]);
        EXPECT_EQ(publics[1], publics[3]);
        EXPECT_NE(publics[0], publics[1]);
    }
    clibSetRegistryDir(saved.c_str());
}

TEST(SkepKeysConcurrency, OnePeerEncodesAndDecodesOnSeveralThreads) {
    TestLanguagePack pack;
    TestResources resources;
    TestModel model(resources.Get(), 1, false);
    CTestPeer* pPeer = new CTestPeer(model.Get());
    // Both keys are set before the threads start, so only the ciphering itself runs concurrently.
    pPeer->SetDesKey("shared des key", 3);
    pPeer->SetBlowfishKey("shared blowfish key");
    std::vector<int> failures(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < 50; ++n) {
                std::vector<BYTE> body(512);
                for (size_t j = 0; j < body.size(); ++j)
                    body[j] = static_cast<BYTE>(i * 31 + n + j);
                // EncodeBody works in place, so the 300 plain bytes are copied for the comparison;
                // the rest of the 512 is room to grow.
                const std::vector<BYTE> plain(body.begin(), body.begin() + 300);
                // Neighbouring threads use different ciphers in the same round, and each thread
                // alternates. With compression in every third round, six rounds cover all four
                // combinations.
                int nZ = 0, nCipher = (i + n) % 2 == 0 ? SKEPB_DES : SKEPB_BLOWFISH, nOut = 0;
                int nPlain = 0;
                const DWORD nFlags = n % 3 == 0 ? SKEPF_COMPRESS : 0;
                // DecodeBody gets the kind, cipher and length that EncodeBody reported. The chain
                // stops at the first failing step, so a round adds at most one failure.
                if (!pPeer->EncodeBody(body.data(), 300, 512, nFlags, &nZ, &nCipher, &nOut) ||
                    !pPeer->DecodeBody(body.data(), nOut, 512, nZ, nCipher, &nPlain) ||
                    !std::equal(plain.begin(), plain.end(), body.begin())) {
                    ++failures[i];
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(failures[i], 0) << i;
    pPeer->Release(nullptr, 0);
}

}  // namespace
