/*
 * Runs short formulas over three prepared day bars and compares the resulting series with values
 * worked out by hand. Data reaches a run by two roads: the chart's own bars are passed to RunText,
 * while another security's bars, the quote and the information record are planted in a StubHost
 * beforehand. Bytes in a planted record can be changed between runs, and the next run sees the
 * change. Outputs are read by position with run.Values, so X is 0 and Y is 1. A failed run shows
 * as nResult -1, which is distinct from a successful run whose values are invalid.
 */
#include "formula/PriceSeries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "formula/Periods.h"

namespace {

class PriceSeriesTest : public CalcFixture {
protected:
    // Three day bars with volume 1000, amount 5000 and the extra field given.
    static std::vector<tag_BarRecord> Bars(const void* pExtra = nullptr) {
        // The closes differ from bar to bar while the other fields are constant, so an expected
        // series is usually one value repeated three times.
        std::vector<tag_BarRecord> bars = DayBars({10, 11, 12});
        for (size_t i = 0; i < bars.size(); ++i) {
            bars[i].fOpen = 9;
            bars[i].fHigh = 13;
            bars[i].fLow = 8;
            bars[i].fVolume = 1000;
            bars[i].fAmount = 5000;
            // The four bytes are copied raw because different words read them differently, as two
            // 16-bit counts or as one float. pExtra must therefore point to at least four readable
            // bytes.
            if (pExtra != nullptr) std::memcpy(bars[i].abExtra, pExtra, 4);
        }
        return bars;
    }
};

TEST_F(PriceSeriesTest, BarFieldsOfTheChartsSecurity) {
    // The two counts fill the extra field exactly: ADVANCE reads the first, 812, and DECLINE the
    // second, 1040. The 3.25 below has an exact float form, so plain equality is enough.
    const uint16_t anCounts[2] = {812, 1040};
    const float fSettle = 3.25f;
    struct Case {
        const char* pszText;
        const void* pExtra;
        float fValue;
    };
    const Case cases[] = {
        {"X:OPEN;", nullptr, 9},        {"X:O;", nullptr, 9},
        {"X:HIGH;", nullptr, 13},       {"X:LOW;", nullptr, 8},
        {"X:AMO;", nullptr, 5000},      {"X:ADVANCE;", anCounts, 812},
        {"X:DECLINE;", anCounts, 1040}, {"X:QHJSJ;", &fSettle, 3.25f},
        {"X:ZSTJJ;", &fSettle, 3.25f},  {"X:HKSHORTVOL;", &fSettle, 3.25f},
        {"X:SETCODE;", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CalcRun run = RunText(c.pszText, Bars(c.pExtra));
        ASSERT_EQ(run.nResult, 0);
        EXPECT_EQ(run.Values(0), std::vector<float>(3, c.fValue));
    }
    CalcRun run = RunText("X:CLOSE;", Bars());
    EXPECT_EQ(run.Values(0), (std::vector<float>{10, 11, 12}));
}

TEST_F(PriceSeriesTest, VolumeAndAmountUnitsByMarket) {
    struct Case {
        const char* pszCode;
        int nMarket;
        float fVol;
        float fAmount;
    };
    // The expected value is the raw one divided by the unit: a volume of 1000 becomes 10 in lots
    // of 100, and 100000 in units of 0.01. In these rows the amount is scaled for market 27 alone.
    // Its values are written as float divisions so that they round as the tested code does. XYZ
    // appears under two markets to show that the market by itself can change the unit.
    const Case cases[] = {
        {"000001", 1, 1000, 5000},    // Shanghai index: raw volume
        {"399001", 0, 1000, 5000},    // Shenzhen index
        {"600000", 1, 10, 5000},      // ordinary share: lots of 100
        {"110000", 1, 100, 5000},     // bond: lots of 10
        {"00700", 31, 100000, 5000},  // units of 0.01
        {"IF2406", 27, 1000 / 0.0001f, 5000 / 0.000001f},
        {"XYZ", 44, 10, 5000},
        {"XYZ", 5, 1000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCode);
        CalcRun run = RunText("X:VOL;Y:AMOUNT;", Bars(), kFmlPeriodDay, c.pszCode, c.nMarket);
        ASSERT_EQ(run.nResult, 0);
        EXPECT_EQ(run.Values(0), std::vector<float>(3, c.fVol));
        EXPECT_EQ(run.Values(1), std::vector<float>(3, c.fAmount));
    }
}

TEST_F(PriceSeriesTest, InvalidVolumesAndAmountsStayInvalidWhenScaled) {
    std::vector<tag_BarRecord> bars = Bars();
    bars[0].fVolume = Invalid();
    bars[1].fAmount = Invalid();
    bars[2].fVolume = kNaN;
    // Market 27 is used because both volume and amount are scaled there, so a marker that went
    // through the division would show. An Invalid() input must come back bit for bit, whereas the
    // NaN need only be rejected by FmlIsValid.
    CalcRun run = RunText("X:VOL;Y:AMOUNT;", bars, kFmlPeriodDay, "IF2406", 27);
    ASSERT_EQ(run.nResult, 0);
    std::vector<float> vol = run.Values(0);
    std::vector<float> amount = run.Values(1);
    EXPECT_TRUE(SameBits(vol[0], Invalid()));
    EXPECT_EQ(vol[1], 1000 / 0.0001f);
    EXPECT_FALSE(FmlIsValid(vol[2]));
    EXPECT_TRUE(SameBits(amount[1], Invalid()));
}

TEST_F(PriceSeriesTest, ForeignBarFields) {
    StubHost host;
    // Two foreign bars have to cover three chart bars, so the first one serves twice and the
    // closes read 30, 30, 40.
    std::vector<tag_BarRecord> other = {MakeBar(20240102, 0, 30, 500, 70),
                                        MakeBar(20240103, 0, 40, 600, 80)};
    host.Security("000002", 0).bars[kFmlPeriodDay] = other;
    CalcRun run = RunText("X:\"SZ000002$CLOSE\";Y:\"SZ000002$VOL\";Z:\"SZ000002$AMOUNT\";", Bars(),
                          kFmlPeriodDay, "IF2406", 27);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{30, 30, 40}));
    // Scaled by the chart's security's units.
    EXPECT_EQ(run.Values(1), (std::vector<float>{500 / 0.0001f, 500 / 0.0001f, 600 / 0.0001f}));
    EXPECT_EQ(run.Values(2), (std::vector<float>{70 / 0.000001f, 70 / 0.000001f, 80 / 0.000001f}));

    // No data of the other security: prices stay invalid, VOL fails the run.
    run = RunText("X:\"SZ000009$CLOSE\";", Bars());
    EXPECT_EQ(run.nResult, 0);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    // AMOUNT, ADVANCE and DECLINE behave like VOL here, unlike CLOSE, which leaves the run
    // successful.
    for (const char* pszText : {"X:\"SZ000009$VOL\";", "X:\"SZ000009$AMOUNT\";",
                                "X:\"SZ000009$ADVANCE\";", "X:\"SZ000009$DECLINE\";"}) {
        EXPECT_EQ(RunText(pszText, Bars()).nResult, -1) << pszText;
    }
}

TEST_F(PriceSeriesTest, QuoteValuesComeFromTheCurrentQuote) {
    StubHost host;
    std::vector<uint8_t>& quote = host.Record("600000", 1, kFmlHostQuote, kFmlQuoteBytes);
    const uint32_t nInner = 1234;
    const uint32_t nOuter = 4321;
    std::memcpy(quote.data() + 34, &nInner, 4);
    std::memcpy(quote.data() + 38, &nOuter, 4);
    struct Case {
        const char* pszText;
        uint8_t nSide;
        float fValue;
    };
    const Case cases[] = {
        {"X:SELLVOL;", 0, 1234},
        {"X:BUYVOL;", 0, 4321},
        {"X:ISBUYORDER;", 0, 1},
        {"X:ISBUYORDER;", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        // quote refers to the host's own record, so this write reaches the next run. A side byte
        // of 0 makes ISBUYORDER 1, and a side byte of 1 makes it 0.
        quote[46] = c.nSide;
        CalcRun run = RunText(c.pszText, Bars());
        ASSERT_EQ(run.nResult, 0);
        EXPECT_EQ(run.Values(0), std::vector<float>(3, c.fValue));
    }
    // A host that fills the record but answers 0 has not answered: the run fails.
    host.Security("600000", 1).forced[kFmlHostQuote] = 0;
    for (const char* pszText : {"X:SELLVOL;", "X:BUYVOL;", "X:ISBUYORDER;"}) {
        CalcRun run = RunText(pszText, Bars());
        EXPECT_EQ(run.nResult, -1) << pszText;
    }
}

TEST_F(PriceSeriesTest, OpenInterestNeedsTheSecurityInformation) {
    StubHost host;
    std::vector<uint8_t>& info =
        host.Record("600000", 1, kFmlHostSecurityInfo, kFmlInfoRecordBytes);
    CalcRun run = RunText("X:VOLINSTK;", Bars());
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), std::vector<float>(3, 0.0f));  // no open interest

    // With this byte set, VOLINSTK returns the bars' amount field, hence 5000; with it at 0 the
    // result is a valid 0, not an invalid value.
    info[48] = 1;
    run = RunText("X:VOLINSTK;", Bars());
    EXPECT_EQ(run.Values(0), std::vector<float>(3, 5000.0f));

    // Filled but answered with 0: nothing is read from it, nothing written.
    host.Security("600000", 1).forced[kFmlHostSecurityInfo] = 0;
    // Unlike the quote words, an unanswered information request does not fail the run.
    run = RunText("X:VOLINSTK;", Bars());
    ASSERT_EQ(run.nResult, 0);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
}

}  // namespace
