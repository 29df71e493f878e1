#include "formula/TextPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class TextPoolTest : public ::testing::Test {
protected:
    ~TextPoolTest() override { m_pool.Destroy(); }
    CFmlTextPool m_pool;
};

TEST_F(TextPoolTest, SlotsAreNumberedFromOneAndBoundsAreChecked) {
    char acText[kFmlPoolTextBytes] = "first";
    EXPECT_EQ(m_pool.Append(acText), 0);
    std::strcpy(acText, "second");
    EXPECT_EQ(m_pool.Append(acText), 1);
    char acBuffer[kFmlPoolSlotBytes];
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    ASSERT_TRUE(m_pool.Read(2, acBuffer));
    EXPECT_STREQ(acBuffer, "second");
    EXPECT_EQ(acBuffer[kFmlPoolTextBytes], '\0');
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    EXPECT_FALSE(m_pool.Read(0, acBuffer));
    EXPECT_FALSE(m_pool.Read(3, acBuffer));
    EXPECT_FALSE(m_pool.Read(-1, acBuffer));
    EXPECT_EQ(acBuffer[0], 'x');  // untouched
    EXPECT_STREQ(m_pool.ReadText(1).c_str(), "first");
    EXPECT_STREQ(m_pool.ReadText(3).c_str(), "");
    EXPECT_STREQ(m_pool.ReadText(0).c_str(), "");
}

TEST_F(TextPoolTest, InternSharesEqualTextsAndCutsAt250Bytes) {
    EXPECT_EQ(m_pool.Intern("up"), 1);
    EXPECT_EQ(m_pool.Intern("down"), 2);
    EXPECT_EQ(m_pool.Intern("up"), 1);
    EXPECT_EQ(m_pool.Intern("upper", 2), 1);  // read for its length only
    EXPECT_EQ(m_pool.Intern(""), 3);
    EXPECT_EQ(m_pool.Intern(nullptr), -1);
    EXPECT_EQ(m_pool.Lookup("down"), 2);
    EXPECT_EQ(m_pool.Lookup("sideways"), 0);

    std::string strLong(300, 'a');
    int nLong = m_pool.Intern(strLong.c_str());
    EXPECT_EQ(nLong, 4);
    EXPECT_EQ(m_pool.ReadText(nLong).GetLength(), 250);
    EXPECT_EQ(m_pool.Intern(std::string(250, 'a').c_str()), nLong);  // the same after the cut
    EXPECT_EQ(m_pool.GetCount(), 4);
}

TEST_F(TextPoolTest, GrowsBeyondItsFirstArea) {
    int nPerArea = kFmlPoolGrowBytes / kFmlPoolSlotBytes;
    for (int i = 0; i <= nPerArea; ++i) {
        ASSERT_EQ(m_pool.Intern(std::to_string(i).c_str()), i + 1);
    }
    EXPECT_STREQ(m_pool.ReadText(1).c_str(), "0");  // copied into the grown area
    EXPECT_STREQ(m_pool.ReadText(nPerArea + 1).c_str(), std::to_string(nPerArea).c_str());
}

TEST_F(TextPoolTest, ManyTextsKeepTheirNumbersWhileTheTableGrows) {
    const int kTexts = 40000;
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(m_pool.Intern(("t" + std::to_string(i)).c_str()), i + 1);
    for (int i = 0; i < kTexts; i += 7) {
        std::string strText = "t" + std::to_string(i);
        ASSERT_EQ(m_pool.Lookup(strText.c_str()), i + 1);
        ASSERT_EQ(m_pool.Intern(strText.c_str()), i + 1);
        ASSERT_STREQ(m_pool.ReadText(i + 1).c_str(), strText.c_str());
    }
    EXPECT_EQ(m_pool.GetCount(), kTexts);
    // Texts that differ only after a zero byte, or by a prefix, are apart.
    EXPECT_EQ(m_pool.Intern("t1\0x", 4), 2);
    EXPECT_EQ(m_pool.Lookup("t"), 0);
}

TEST_F(TextPoolTest, AppendedSlotsAreNotFoundByTheirText) {
    char acText[kFmlPoolTextBytes] = "raw";
    EXPECT_EQ(m_pool.Append(acText), 0);
    EXPECT_EQ(m_pool.Lookup("raw"), 0);
    EXPECT_EQ(m_pool.Intern("raw"), 2);  // a slot of its own
    EXPECT_EQ(m_pool.Intern("raw"), 2);
}

TEST_F(TextPoolTest, DestroyForgetsEveryText) {
    EXPECT_EQ(m_pool.Intern("kept?"), 1);
    m_pool.Destroy();
    EXPECT_EQ(m_pool.GetCount(), 0);
    EXPECT_EQ(m_pool.Lookup("kept?"), 0);
    EXPECT_STREQ(m_pool.ReadText(1).c_str(), "");
    EXPECT_EQ(m_pool.Intern("new"), 1);
}

}  // namespace
