#include "formula/FormulaProtect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FormulaFileOracle.h"

namespace {

TEST(FormulaProtect, PasswordsAreSealedAsTheOracleSealsThem) {
    for (std::string password : {"", "a", "six666", "exactly16bytes!!", "twenty-characters-20"}) {
        char acField[20];
        FmlSealPassword(acField, password.c_str());
        EXPECT_EQ(std::string(acField, 20), fileoracle::SealPassword(password)) << password;
        char acBack[21];
        FmlOpenPassword(acField, acBack);
        EXPECT_EQ(std::string(acBack), password);
    }
    // A longer password is cut to the field; the opened text is terminated.
    char acField[20], acBack[21];
    FmlSealPassword(acField, "twenty-one-characters");
    FmlOpenPassword(acField, acBack);
    EXPECT_STREQ(acBack, "twenty-one-character");
}

TEST(FormulaProtect, ProtectedSpanLeavesTheLastOneToEightBytes) {
    const int cases[][2] = {{0, 0}, {1, 0}, {8, 0}, {9, 8}, {16, 8}, {17, 16}, {32767, 32760}};
    for (const auto& c : cases)
        EXPECT_EQ(FmlProtectedSpan(c[0]), c[1]) << c[0];
}

TEST(FormulaProtect, TextsAreEncipheredUnderPrefixAndPassword) {
    char acField[20];
    FmlSealPassword(acField, "pass");
    std::string plain = "A:=MA(CLOSE,5);B:A*2;";  // 21 bytes: 16 enciphered
    std::string text = plain;
    FmlProtectText(acField, text.data(), static_cast<int>(text.size()), true);
    EXPECT_EQ(text, fileoracle::ProtectText(plain, "pass"));
    EXPECT_EQ(text.substr(16), plain.substr(16));
    FmlProtectText(acField, text.data(), static_cast<int>(text.size()), false);
    EXPECT_EQ(text, plain);

    // The prefix is a setting; null restores "qzvk".
    FmlSetProtectKeyPrefix("abcd");
    char acPrefix[64];
    FmlGetProtectKeyPrefix(acPrefix, sizeof(acPrefix));
    EXPECT_STREQ(acPrefix, "abcd");
    FmlProtectText(acField, text.data(), static_cast<int>(text.size()), true);
    EXPECT_EQ(text, fileoracle::ProtectText(plain, "pass", "abcd"));
    FmlSetProtectKeyPrefix(std::string(80, 'p').c_str());
    FmlGetProtectKeyPrefix(acPrefix, sizeof(acPrefix));
    EXPECT_EQ(std::strlen(acPrefix), static_cast<size_t>(kFmlProtectPrefixMax));
    FmlSetProtectKeyPrefix(nullptr);
    FmlGetProtectKeyPrefix(acPrefix, sizeof(acPrefix));
    EXPECT_STREQ(acPrefix, "qzvk");
}

TEST(FormulaProtect, AKeyServesConsecutiveFormulasOfOnePassword) {
    char acFirst[20], acSecond[20];
    FmlSealPassword(acFirst, "first");
    FmlSealPassword(acSecond, "second");
    const std::string plain = "X:MA(CLOSE,10)+MA(CLOSE,20);";
    CFmlProtectKey key;
    for (const char* pField : {acFirst, acFirst, acSecond, acFirst}) {
        std::string viaKey = plain, alone = plain;
        key.Apply(pField, viaKey.data(), static_cast<int>(viaKey.size()), true);
        FmlProtectText(pField, alone.data(), static_cast<int>(alone.size()), true);
        EXPECT_EQ(viaKey, alone);
        key.Apply(pField, viaKey.data(), static_cast<int>(viaKey.size()), false);
        EXPECT_EQ(viaKey, plain);
    }
}

}  // namespace
