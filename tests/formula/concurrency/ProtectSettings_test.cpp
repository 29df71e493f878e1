// The key-text prefix and the built-in password are process-wide settings
// that one thread may change while others protect texts or read them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formula/BuiltinFormulas.h"
#include "formula/FormulaProtect.h"

namespace {

TEST(ProtectSettings, ChangeWhileOtherThreadsProtectTexts) {
    const char* apszPrefix[2] = {"qzvk", "abcd"};
    const std::string plain = "X:MA(CLOSE,5)+MA(CLOSE,10);";
    char acField[kFmlPasswordBytes];
    FmlSealPassword(acField, "pw");
    std::string expected[2];
    for (int i = 0; i < 2; ++i) {
        FmlSetProtectKeyPrefix(apszPrefix[i]);
        expected[i] = plain;
        FmlProtectText(acField, expected[i].data(), static_cast<int>(plain.size()), true);
    }
    std::atomic<bool> bStop{false};
    std::atomic<int> nRuns{0};
    std::atomic<int> nBad{0};
    std::thread writer([&] {
        for (int i = 0; i < 2000 || nRuns < 300; ++i) {
            FmlSetProtectKeyPrefix(apszPrefix[i % 2]);
            FmlSetBuiltinPassword(i % 2 ? "other1" : nullptr);
        }
        bStop = true;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!bStop) {
                std::string text = plain;
                FmlProtectText(acField, text.data(), static_cast<int>(text.size()), true);
                if (text != expected[0] && text != expected[1]) ++nBad;
                char acPassword[kFmlPasswordBytes];
                FmlGetBuiltinPassword(acPassword, sizeof(acPassword));
                if (std::strcmp(acPassword, kFmlDefaultBuiltinPassword) != 0 &&
                    std::strcmp(acPassword, "other1") != 0) {
                    ++nBad;
                }
                ++nRuns;
            }
        });
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(nBad, 0);
    FmlSetProtectKeyPrefix(nullptr);
    FmlSetBuiltinPassword(nullptr);
}

}  // namespace
