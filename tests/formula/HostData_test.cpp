#include "formula/HostData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "formula/HostRecords.h"
#include "formula/Periods.h"

namespace {

TEST(ForeignCode, MarketAndCodeOfASwitchText) {
    struct Case {
        const char* pszText;
        int nMarket;
        const char* pszCode;
    };
    const Case cases[] = {
        {"SH600000", 1, "600000"},
        {"SZ000001", 0, "000001"},
        {"47_IF2406", 47, "IF2406"},
        {"_IF2406", 0, "IF2406"},
        {"600000", -1, "600000"},
        {"", -1, ""},
        {"SZ12345678901234567890123456", 0, "1234567890123456789012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        char acCode[kFmlCodeChars + 1];
        int16_t nMarket = 99;
        FmlParseForeignCode(c.pszText, acCode, &nMarket);
        EXPECT_EQ(nMarket, c.nMarket);
        EXPECT_STREQ(acCode, c.pszCode);
    }
    // Endless market digits stay a number.
    char acCode[kFmlCodeChars + 1];
    int16_t nMarket = 0;
    FmlParseForeignCode("99999999999999999999_X", acCode, &nMarket);
    EXPECT_STREQ(acCode, "X");
}

class HostDataTest : public CalcFixture {
protected:
    HostDataTest() : m_bars(DayBars({10, 11, 12, 13, 14})) {
        m_context.Reset("600000", 1, kFmlPeriodDay, m_bars.data(), 5, 2);
    }

    std::vector<tag_BarRecord> m_bars;
    CCalcContext m_context;
};

TEST_F(HostDataTest, AnswerBuffersAreClearedAndUnusableAnswersRejected) {
    StubHost host;
    std::vector<uint8_t>& quote = host.Record("600000", 1, kFmlHostQuote, kFmlQuoteBytes);
    quote[34] = 7;
    StubSecurity& security = host.Security("600000", 1);
    struct Case {
        int32_t nForced;  // the host's answer after writing; 0 for its own count
        int nExpected;
    };
    const Case cases[] = {{0, 1}, {-1, 0}, {-2, 0}, {2, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nForced);
        if (c.nForced != 0) {
            security.forced[kFmlHostQuote] = c.nForced;
        } else {
            security.forced.erase(kFmlHostQuote);
        }
        std::vector<uint8_t> buffer(kFmlQuoteBytes, 0xAB);
        host.calls.clear();
        EXPECT_EQ(
            FmlAskHost(&m_context, "600000", 1, kFmlHostQuote, buffer.data(), buffer.size(), 1, 1),
            c.nExpected);
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_TRUE(host.calls[0].bZeroed);
        EXPECT_EQ(host.calls[0].nCount, 1);
        // Nothing of an unusable answer is left to be read.
        EXPECT_EQ(buffer[34], c.nExpected > 0 ? 7 : 0);
    }
    // Without a callback: cleared, nothing.
    FmlSetDataCallback(nullptr);
    std::vector<uint8_t> buffer(8, 0xAB);
    EXPECT_EQ(FmlAskHost(&m_context, "600000", 1, kFmlHostBeta, buffer.data(), 8, 1, 0), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(FmlAskHostCount(&m_context, "600000", 1, 4), 0);
}

TEST_F(HostDataTest, TheKeepingFormReadsWhatAHostWroteWhileAnsweringNothing) {
    StubHost host;
    std::vector<uint8_t>& quote = host.Record("600000", 1, kFmlHostQuote, kFmlQuoteBytes);
    quote[34] = 7;
    StubSecurity& security = host.Security("600000", 1);
    struct Case {
        int32_t nForced;  // the host's answer after writing
        int nExpected;
        uint8_t nRead;  // what is left at byte 34
    };
    const Case cases[] = {{1, 1, 7}, {0, 0, 7}, {-3, 0, 7}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nForced);
        security.forced[kFmlHostQuote] = c.nForced;
        std::vector<uint8_t> buffer(kFmlQuoteBytes, 0xAB);
        host.calls.clear();
        EXPECT_EQ(FmlAskHostKeep(&m_context, "600000", 1, kFmlHostQuote, buffer.data(),
                                 buffer.size(), 1, 1),
                  c.nExpected);
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_TRUE(host.calls[0].bZeroed);
        EXPECT_EQ(buffer[34], c.nRead);
    }
}

TEST(HostRecords, TextsAreReadWithinTheirRecordAndField) {
    // "AB" then a double-byte character (B0 A1) and no terminator.
    const char acRecord[] = {'x', 'A', 'B', '\xB0', '\xA1', 'C'};
    struct Case {
        size_t nOffset, nField, nOut;
        const char* pszWant;
    };
    const Case cases[] = {
        {1, 100, 32,
         "AB\xB0\xA1"
         "C"},              // runs to the record's end, terminated
        {1, 2, 32, "AB"},   // the field's end
        {1, 100, 4, "AB"},  // the output's room, not half a character
        {6, 4, 32, ""},     // at the record's end
        {9, 4, 32, ""},     // past it
    };
    for (const Case& c : cases) {
        char acOut[32];
        std::memset(acOut, 0x55, sizeof(acOut));
        size_t n = FmlRecordText(acRecord, sizeof(acRecord), c.nOffset, c.nField, acOut, c.nOut);
        EXPECT_STREQ(acOut, c.pszWant) << c.nOffset << " " << c.nField << " " << c.nOut;
        EXPECT_EQ(n, std::strlen(c.pszWant));
    }
    uint8_t abRecord[7] = {0, 0x78, 0x56, 0x34, 0x12, 0, 0};
    EXPECT_EQ(FmlRecordInt32(abRecord, 1), 0x12345678);
}

TEST_F(HostDataTest, BarFetchesAskTheRightSecurity) {
    StubHost host;
    host.Security("600000", 1).bars[kFmlPeriodWeek] = DayBars({1, 2, 3});
    host.Security("000001", 0).bars[kFmlPeriodWeek] = DayBars({4, 5, 6, 7});
    std::vector<tag_BarRecord> buffer(10);

    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodWeek, buffer.data(), 10), 3);
    EXPECT_EQ(float{buffer[2].fClose}, 3.0f);
    EXPECT_EQ(host.calls.back().strCode, "600000");
    EXPECT_EQ(host.calls.back().nMarket, 1);
    EXPECT_EQ(host.calls.back().nExtra, 10u);  // the count again

    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodWeek, buffer.data(), 2, "000001", 0), 2);
    EXPECT_EQ(float{buffer[0].fClose}, 6.0f);  // the newest two
    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodWeek, buffer.data(), 10, "000001"), 0);
    EXPECT_EQ(host.calls.back().nMarket, 1);  // own market selected
    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodWeek, buffer.data(), 0), 0);
    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodWeek, nullptr, 10), 0);
}

TEST_F(HostDataTest, LargeRequestsKeepTheirCount) {
    StubHost host;
    std::vector<tag_BarRecord> buffer(40000);
    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodMin1, buffer.data(), 40000), 0);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].nCount, 40000);
}

TEST_F(HostDataTest, ForeignBarsAreAlignedOntoTheContextsBars) {
    StubHost host;
    // The other security did not trade on the 3rd; its last record is the 5th.
    host.Security("000001", 0).bars[kFmlPeriodDay] = {
        MakeBar(20231229, 0, 9), MakeBar(20240102, 0, 20), MakeBar(20240104, 0, 40),
        MakeBar(20240105, 0, 50)};
    m_context.m_bForeign = 1;
    std::strcpy(m_context.m_acForeignCode, "SZ000001");
    std::vector<tag_BarRecord> buffer(5);
    ASSERT_EQ(FmlFetchBars(&m_context, kFmlPeriodDay, buffer.data(), 5), 5);
    std::vector<float> closes;
    for (const tag_BarRecord& bar : buffer)
        closes.push_back(float{bar.fClose});
    // The oldest bar takes the first record aligned, the 3rd repeats the 2nd.
    EXPECT_EQ(closes, (std::vector<float>{20, 20, 20, 40, 50}));
    EXPECT_EQ(buffer[2].nDay, 2);  // aligned records keep their own dates
    EXPECT_EQ(host.calls.back().strCode, "000001");
    EXPECT_EQ(host.calls.back().nMarket, 0);

    // Leading bars before the security's first record take its first record.
    host.Security("000001", 0).bars[kFmlPeriodDay] = {MakeBar(20240103, 0, 30),
                                                      MakeBar(20240105, 0, 50)};
    ASSERT_EQ(FmlFetchBars(&m_context, kFmlPeriodDay, buffer.data(), 5), 5);
    closes.clear();
    for (const tag_BarRecord& bar : buffer)
        closes.push_back(float{bar.fClose});
    EXPECT_EQ(closes, (std::vector<float>{30, 30, 30, 30, 50}));

    // No answer: no records.
    std::strcpy(m_context.m_acForeignCode, "SZ000002");
    EXPECT_EQ(FmlFetchBars(&m_context, kFmlPeriodDay, buffer.data(), 5), 0);
}

TEST_F(HostDataTest, SeveralDayBarsAreBuiltFromDayBars) {
    StubHost host;
    // Own days 1st to 6th; the chart's bars span two days each.
    std::vector<tag_BarRecord> days = DayBars({1, 2, 3, 4, 5, 6});
    host.Security("600000", 1).bars[kFmlPeriodDay] = days;
    std::vector<tag_BarRecord> other;
    for (int i = 0; i < 6; ++i) {
        other.push_back(MakeBar(20240101 + i, 0, static_cast<float>(10 * (i + 1)), 1.0f, 2.0f));
        other.back().fHigh = static_cast<float>(100 + i % 2);
        other.back().fLow = static_cast<float>(i);
        other.back().fOpen = static_cast<float>(-i);
    }
    host.Security("000001", 0).bars[kFmlPeriodDay] = other;
    std::vector<tag_BarRecord> bars = {days[1], days[3], days[5]};
    m_context.Reset("600000", 1, kFmlPeriodMultiDay, bars.data(), 3, 0);
    std::vector<tag_BarRecord> buffer(3);
    ASSERT_EQ(FmlFetchBars(&m_context, kFmlPeriodMultiDay, buffer.data(), 3, "000001", 0), 3);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(float{buffer[j].fClose}, 20.0f * (j + 1));  // the last day's record
        EXPECT_EQ(float{buffer[j].fOpen}, -2.0f * j);         // the first day's open
        EXPECT_EQ(float{buffer[j].fHigh}, 101.0f);
        EXPECT_EQ(float{buffer[j].fLow}, 2.0f * j);
        EXPECT_EQ(float{buffer[j].fVolume}, 2.0f);
        EXPECT_EQ(float{buffer[j].fAmount}, 4.0f);
    }
}

TEST_F(HostDataTest, ForeignBarsBufferGrowsAndIsCleared) {
    EXPECT_TRUE(FmlReserveForeignBars(&m_context, 10));
    EXPECT_EQ(m_context.m_nForeignCapacity, 10);
    m_context.m_pForeignBars[9].fClose = 1;
    EXPECT_TRUE(FmlReserveForeignBars(&m_context, 4));
    EXPECT_EQ(m_context.m_nForeignCapacity, 10);
    EXPECT_EQ(float{m_context.m_pForeignBars[9].fClose}, 0.0f);
}

class ForeignSecurityTest : public CalcFixture {};

TEST_F(ForeignSecurityTest, SwitchedClosesComeAlignedFromTheHost) {
    StubHost host;
    host.Security("000001", 0).bars[kFmlPeriodDay] = {MakeBar(20240101, 0, 7),
                                                      MakeBar(20240103, 0, 9)};
    host.Security("IF2406", 47).bars[kFmlPeriodDay] = {MakeBar(20240102, 0, 3)};
    CalcRun run =
        RunText("X:\"SZ000001$CLOSE\";Y:CLOSE;Z:\"47_IF2406$CLOSE\";", DayBars({1, 2, 3, 4}));
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{7, 7, 9, 9}));
    EXPECT_EQ(run.Values(1), (std::vector<float>{1, 2, 3, 4}));  // the switch has ended
    EXPECT_EQ(run.Values(2), (std::vector<float>{3, 3, 3, 3}));
}

TEST_F(ForeignSecurityTest, WithoutACallbackReferencesFailAndOwnDataStillWorks) {
    tag_INDEXINFO* pBase = AddFormula("B:CLOSE*2;");
    CalcRun run = RunText(std::string(pBase->acCode) + ";", DayBars({1, 2}));
    EXPECT_EQ(run.nResult, -1);
    run = RunText("X:CLOSE+1;", DayBars({1, 2}));
    EXPECT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{2, 3}));
    // A foreign security without a host: no data, no failure for CLOSE.
    run = RunText("X:\"SZ000001$CLOSE\";", DayBars({1, 2}));
    EXPECT_EQ(run.nResult, 0);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
}

}  // namespace
