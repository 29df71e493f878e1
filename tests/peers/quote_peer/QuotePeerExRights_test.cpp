// The ex-rights answer's writer checked against the answer table with the
// test's own offsets, the request's reader, the generated history and the
// scenario lines of quote_peer's ex-rights book.
#include "tests/peers/quote_peer/QuotePeerExRights.h"

#include <gtest/gtest.h>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerChannel.h"

namespace {

using namespace testbytes;

// Fixes the byte layout with literal offsets instead of the peer constants, so a wrong constant
// cannot pass unnoticed.
TEST(ExRightsAnswers, WrittenByTheTable) {
    const std::string a = peer::ExRightsAnswer(
        {-2, "600000"}, {{20200710, 1, 1.25f, 8.5f, 3, 2}, {20210101, 2, 0, 0, 0, 0}});
    // 50 bytes before the records, then 29 for each: a date of four, a kind of one and six fields
    // of four. The second record thus starts at 79.
    ASSERT_EQ(a.size(), 50u + 2 * 29);
    EXPECT_EQ(static_cast<int16_t>(U16At(a, 0)), -2);
    EXPECT_EQ(TextAt(a, 2, 36), "600000");
    EXPECT_EQ(U32At(a, 38), 2u);
    EXPECT_EQ(U32At(a, 50), 20200710u);
    EXPECT_EQ(ByteAt(a, 54), 1);
    EXPECT_EQ(FloatAt(a, 55), 1.25f);  // dividend
    EXPECT_EQ(FloatAt(a, 59), 8.5f);   // rights-issue price
    EXPECT_EQ(FloatAt(a, 63), 3.0f);   // bonus shares
    EXPECT_EQ(FloatAt(a, 67), 2.0f);   // rights issue
    EXPECT_EQ(U32At(a, 79), 20210101u);
    EXPECT_EQ(ByteAt(a, 83), 2);

    std::string request = QuoteRequest(4638, 1, "600000", 40);
    peer::SecurityKey key;
    ASSERT_TRUE(peer::ReadExRightsRequest(request, &key));
    EXPECT_EQ(key.nMarket, 1);
    EXPECT_EQ(key.code, "600000");
    // Only the function number differs from the accepted request.
    EXPECT_FALSE(peer::ReadExRightsRequest(QuoteRequest(4643, 1, "600000", 40), &key));
}

TEST(ExRightsAnswers, GeneratedHistory) {
    const auto plain = quotepeer::MarketExRights(0, 20261217, 0);
    // Stock 6 with a bonus day later than the fixed records, the last of which falls on 20250612,
    // so the bonus must come out last.
    const auto bonus = quotepeer::MarketExRights(6, 20261217, 20260922);
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(bonus.size(), 6u);
    int nKind2 = 0;
    for (size_t i = 0; i < bonus.size(); ++i) {
        nKind2 += bonus[i].nKind == 2 ? 1 : 0;
        if (i > 0) {
            // Strictly rising dates: neither disorder nor two records on one day.
            EXPECT_LT(bonus[i - 1].nDate, bonus[i].nDate);
        }
        EXPECT_LT(bonus[i].nDate, 20261217);
    }
    EXPECT_EQ(nKind2, 1);
    EXPECT_EQ(bonus.back().nDate, 20260922);
    EXPECT_EQ(bonus.back().fBonus, 10.0f);
}

// Takes one book through records, refused lines, faults and a clear; the steps build on each
// other, so their order matters.
TEST(ExRightsBook, LinesAndFaults) {
    quotepeer::ExRightsBook book;
    std::string why;
    EXPECT_TRUE(book.Apply({"cqcx", "1", "600000", "r=20200101,1,0.5,0,0,0"}, &why)) << why;
    // Three values instead of six. The refusal must leave the line above in force, which the size
    // of the first answer shows.
    EXPECT_FALSE(book.Apply({"cqcx", "1", "600000", "r=20200101,1,0.5"}, &why));
    EXPECT_FALSE(book.Apply({"cqcxfault", "status=1"}, &why));
    EXPECT_FALSE(book.Apply({"cqcxfault", "count=x"}, &why));
    const std::string request = QuoteRequest(4638, 1, "600000", 40);
    quotepeer::ChannelRule rule;
    ASSERT_TRUE(book.Answer(request, &rule));
    EXPECT_EQ(rule.body.size(), 50u + 29);
    ASSERT_TRUE(book.Apply(
        {"cqcxfault", "count=2147483647", "code=" + std::string(40, 'x'), "partial", "times=1"},
        &why))
        << why;
    // A fresh rule before each answer, because Answer adds to the flags and delay it finds and
    // would carry an earlier fault along.
    rule = quotepeer::ChannelRule();
    ASSERT_TRUE(book.Answer(request, &rule));
    // The one record is cut after its date and kind, 4 + 1 bytes, while the count field still
    // claims 2147483647.
    EXPECT_EQ(rule.body.size(), 50u + 5);
    EXPECT_EQ(U32At(rule.body, 38), 0x7FFFFFFFu);
    // The 40 characters given are cut to the field's 36, leaving no closing zero.
    EXPECT_EQ(rule.body.substr(2, 36), std::string(36, 'x'));
    rule = quotepeer::ChannelRule();
    ASSERT_TRUE(book.Answer(request, &rule));  // the fault was for one answer
    EXPECT_EQ(rule.body.size(), 50u + 29);
    ASSERT_TRUE(book.Apply({"cqcxfault", "status=-2"}, &why));
    rule = quotepeer::ChannelRule();
    ASSERT_TRUE(book.Answer(request, &rule));
    EXPECT_TRUE(rule.bClose);
    // An unknown security has no records.
    rule = quotepeer::ChannelRule();
    // Removes the closing fault as well as the records. No market was set, so there is no
    // generated history to fall back on.
    ASSERT_TRUE(book.Apply({"cqcxclear"}, &why));
    ASSERT_TRUE(book.Answer(QuoteRequest(4638, 0, "000001", 40), &rule));
    EXPECT_EQ(U32At(rule.body, 38), 0u);
}

}  // namespace
