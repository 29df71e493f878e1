// The process-wide DES key-text settings may be changed by one thread while
// others key ciphers with them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "crypto/symmetric/DesCipher.h"

namespace {

std::string Encipher(CDesCipher& des) {
    unsigned char buf[24] = {0};
    des.Encrypt(buf, 24);
    return std::string(reinterpret_cast<char*>(buf), 24);
}

TEST(DesKeyTextSetting, ChangesWhileOtherThreadsKey) {
    const char* texts[2] = {"first configured text", "second configured text"};
    std::string expected[2];
    for (int i = 0; i < 2; ++i) {
        CDesCipher des(texts[i], 3);
        expected[i] = Encipher(des);
    }
    std::atomic<bool> bStop{false};
    std::atomic<int> nReads{0};
    std::thread writer([&] {
        // Keep changing until the readers have keyed a few hundred ciphers.
        for (int i = 0; i < 2000 || nReads < 300; ++i)
            CDesCipher::SetDefaultKeyText(texts[i % 2]);
        bStop = true;
    });
    std::vector<std::thread> readers;
    std::atomic<int> nBad{0};
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!bStop) {
                CDesCipher des(3);
                std::string got = Encipher(des);
                char sz[300];
                CDesCipher::GetDefaultKeyText(sz, sizeof(sz));
                bool bKnownText = std::strcmp(sz, texts[0]) == 0 ||
                                  std::strcmp(sz, texts[1]) == 0 ||
                                  std::strcmp(sz, kDesBuiltinDefaultKeyText) == 0;
                bool bKnownKey = got == expected[0] || got == expected[1];
                if (!bKnownText) ++nBad;
                // Before the writer's first change the built-in text is in use.
                CDesCipher builtin(kDesBuiltinDefaultKeyText, 3);
                if (!bKnownKey && got != Encipher(builtin)) ++nBad;
                ++nReads;
            }
        });
    }
    writer.join();
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(nBad.load(), 0);
    CDesCipher::SetDefaultKeyText(nullptr);
}

}  // namespace
