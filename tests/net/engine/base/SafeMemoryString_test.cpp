#include "net/engine/base/SafeMemoryString.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RoundTrip {
    size_t nText;
    int nStored;
};

TEST(SafeMemoryStringTest, KeepsTextsInWholeUnitsAndGivesThemBack) {
    const RoundTrip kCases[] = {{0, 0},   {5, 24},      {23, 24},    {24, 24},
                                {25, 48}, {1007, 1008}, {1008, 1008}};
    for (const RoundTrip& c : kCases) {
        SafeMemoryString holder;
        std::string text(c.nText, 'p');
        if (!text.empty()) text[0] = 'A';
        holder.SetData(text.c_str());
        ASSERT_EQ(holder.GetStoredLength(), c.nStored) << c.nText;
        if (c.nStored == 0) continue;
        // Exactly the stored length: a text filling its last unit has no zero
        // of its own, and nothing may be read or written past the buffer.
        std::vector<char> exact(c.nStored);
        int nLength = c.nStored;
        holder.GetData(exact.data(), &nLength);
        EXPECT_EQ(nLength, static_cast<int>(c.nText)) << c.nText;
        EXPECT_EQ(std::string(exact.data(), nLength), text);
        // With room the text comes back terminated.
        std::vector<char> roomy(c.nStored + 8, 'z');
        nLength = static_cast<int>(roomy.size());
        holder.GetData(roomy.data(), &nLength);
        EXPECT_STREQ(roomy.data(), text.c_str());
    }
}

TEST(SafeMemoryStringTest, RefusesShortBuffersAndLongTexts) {
    SafeMemoryString holder;
    holder.SetData("hello");
    char szBuffer[32];
    std::memset(szBuffer, 'q', sizeof(szBuffer));
    int nLength = 10;  // below the 24 stored bytes
    holder.GetData(szBuffer, &nLength);
    EXPECT_EQ(nLength, 10);
    EXPECT_EQ(szBuffer[0], 'q');
    nLength = 24;
    holder.GetData(nullptr, &nLength);
    EXPECT_EQ(nLength, 24);

    // A text above 1008 bytes is not cut: nothing is kept, also not the old one.
    holder.SetData(std::string(1009, 'x').c_str());
    EXPECT_EQ(holder.GetStoredLength(), 0);
    nLength = sizeof(szBuffer);
    holder.GetData(szBuffer, &nLength);
    EXPECT_EQ(nLength, static_cast<int>(sizeof(szBuffer)));
}

TEST(SafeMemoryStringTest, StoresNoPlainTextAndDependsOnTheKey) {
    BYTE abyKey[kSafeStringKeySize];
    ASSERT_TRUE(SafeMemoryString::MakeKey(abyKey));
    for (BYTE b : abyKey)
        EXPECT_NE(b, 0);
    BYTE abyOther[kSafeStringKeySize];
    ASSERT_TRUE(SafeMemoryString::MakeKey(abyOther));
    EXPECT_NE(std::memcmp(abyKey, abyOther, sizeof(abyKey)), 0);

    const char kSecret[] = "secret-password-24-chars";
    SafeMemoryString first(abyKey), second(abyKey), third(abyOther);
    first.SetData(kSecret);
    second.SetData(kSecret);
    third.SetData(kSecret);
    // Only the data area: the cipher object's padding is left undefined.
    auto bytes = [](const SafeMemoryString& s) {
        return std::string(reinterpret_cast<const char*>(s.GetStoredBytes()), kSafeStringDataSize);
    };
    EXPECT_EQ(bytes(first).find("secret"), std::string::npos);
    EXPECT_EQ(bytes(first), bytes(second));
    EXPECT_NE(bytes(first), bytes(third));
}

}  // namespace
