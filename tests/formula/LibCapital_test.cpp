// Capital, FINANCE, DYNAINFO and TESTSKIP through formula texts, over stub
// records in which every field holds a value of its own, so that each
// number is seen to read its own field.
#include "formula/LibCapital.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// The float fields of the security information.
const size_t kInfoFloats[] = {44,  49,  61,  69,  73,  77,  81,  89,  93,  97,  101, 105,
                              109, 113, 117, 121, 125, 129, 133, 137, 141, 145, 149, 153,
                              157, 161, 165, 169, 173, 177, 181, 185, 189, 193, 197};

// Each offset gives its own number, such as 49000.25 for 49, so a read of the wrong field shows in
// the result. The quarter is exact in a float of this size and would be lost in an integer.
float InfoValue(size_t nOffset) {
    return static_cast<float>(nOffset) * 1000.0f + 0.25f;
}

// The defaults are a day in trading: previous close 10 and price 10.75, so the change is 0.75.
// Tests zero single fields to reach the states before the first trade.
struct Quote {
    float fPrev = 10.0f, fOpen = 10.5f, fHigh = 11.25f, fLow = 9.75f, fPrice = 10.75f;
    uint32_t nTotal = 123456, nVolume = 789, nInner = 50000, nOuter = 70000;
    float fAmount = 1.5e6f, fTickChange = 0.125f, fBid = 10.74f, fAsk = 10.76f;
    uint32_t nBidVolume = 321, nAskVolume = 654;
    uint16_t nTicks = 4321;
    uint8_t nSide = 1;
};

// Holds the bars and the stub host that the formulas run over. A test calls Serve for a code and
// market, may then overwrite single fields through RecordOf, and last runs a text with Run or
// Value. The volumes climb by 1000 from bar to bar, so a result that should follow the bars cannot
// pass as a constant.
class CapitalTest : public CalcFixture {
protected:
    CapitalTest() {
        m_bars = WalkDays(12, 81);
        for (size_t i = 0; i < m_bars.size(); ++i)
            m_bars[i].fVolume = 1000.0f * static_cast<float>(i + 1);
    }

    // Every field of the security information and the quote of a security.
    void Serve(const std::string& strCode, int nMarket, const Quote& quote = Quote()) {
        // RecordOf gives a reference to the stored bytes, so a later Put by a test changes just
        // that field, and serving the same security again restores the fields written here.
        std::vector<uint8_t>& info =
            RecordOf(m_host, strCode, nMarket, kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
        PutText(info, 0, "ABCDEFP");
        Put<int32_t>(info, kFmlInfoMinuteVolume, 600);
        Put<int8_t>(info, kFmlInfoCsi300, 1);
        // The field is signed: read as an unsigned byte it would give 254 instead of the -2 that
        // FINANCE(51) expects.
        Put<int8_t>(info, kFmlInfoConvertibles, -2);
        Put<int8_t>(info, kFmlInfoMarginTarget, 3);
        Put<uint8_t>(info, kFmlInfoHkFundFlow, 1);
        Put<int16_t>(info, kFmlInfoMultiplier, 300);
        Put<int8_t>(info, kFmlInfoExRights, 4);
        // Except for 44, none of these offsets is a multiple of four, so the floats lie unaligned
        // in the record.
        for (size_t nOffset : kInfoFloats)
            Put<float>(info, nOffset, InfoValue(nOffset));
        std::vector<uint8_t>& q = RecordOf(m_host, strCode, nMarket, kFmlHostQuote, kFmlQuoteBytes);
        Put<uint16_t>(q, kFmlQuoteTicks, quote.nTicks);
        Put<float>(q, kFmlQuotePrevClose, quote.fPrev);
        Put<float>(q, kFmlQuoteOpen, quote.fOpen);
        Put<float>(q, kFmlQuoteHigh, quote.fHigh);
        Put<float>(q, kFmlQuoteLow, quote.fLow);
        Put<float>(q, kFmlQuotePrice, quote.fPrice);
        Put<uint32_t>(q, kFmlQuoteTotalVolume, quote.nTotal);
        Put<uint32_t>(q, kFmlQuoteVolume, quote.nVolume);
        Put<float>(q, kFmlQuoteAmount, quote.fAmount);
        Put<uint32_t>(q, kFmlQuoteInnerVolume, quote.nInner);
        Put<uint32_t>(q, kFmlQuoteOuterVolume, quote.nOuter);
        Put<float>(q, kFmlQuoteTickChange, quote.fTickChange);
        Put<uint8_t>(q, kFmlQuoteLastSide, quote.nSide);
        Put<float>(q, kFmlQuoteBidPrice, quote.fBid);
        Put<uint32_t>(q, kFmlQuoteBidVolume, quote.nBidVolume);
        Put<float>(q, kFmlQuoteAskPrice, quote.fAsk);
        Put<uint32_t>(q, kFmlQuoteAskVolume, quote.nAskVolume);
        std::vector<uint8_t>& stats =
            RecordOf(m_host, strCode, nMarket, kFmlHostQuoteStats, kFmlStatsBytes);
        Put<float>(stats, kFmlStatsRiseSpeed, 0.5f);
        Put<float>(stats, kFmlStatsPriceBefore, 10.5f);
        Put<float>(stats, kFmlStatsAveragePrice, 10.625f);
        // DYNAINFO(17) divides by these minutes and then by the 600 above: 123456 / 120 / 600 is
        // about 1.7147.
        Put<int16_t>(RecordOf(m_host, strCode, nMarket, kFmlHostSecurityData, kFmlDataBytes),
                     kFmlDataMinutes, 120);
        std::vector<uint8_t>& ext =
            RecordOf(m_host, strCode, nMarket, kFmlHostExtInfo, kFmlExtInfoBytes);
        // Stored as text but returned as a number: FINANCE(4) gives 270.
        PutText(ext, kFmlExtIndustryCode, "270");
    }

    CalcRun Run(const std::string& strText, const char* pszCode = "600000", int nMarket = 1) {
        return RunText(strText, m_bars, kFmlPeriodDay, pszCode, nMarket);
    }
    // The one value of every bar; NaN when the result stays invalid.
    double Value(const std::string& strText, const char* pszCode = "600000", int nMarket = 1) {
        // A single number is spread over the whole chart, so each bar must match the last one; a
        // plain == would reject a NaN even against itself. Results that differ from bar to bar
        // have to go through Run.
        CalcRun run = Run(strText, pszCode, nMarket);
        EXPECT_EQ(run.nResult, 0) << strText;
        std::vector<float> values = run.Values(0);
        for (float f : values)
            EXPECT_TRUE(SameBits(f, values.back())) << strText;
        return FmlIsValid(values.back()) ? values.back() : kNoValue;
    }

    StubHost m_host;
    std::vector<tag_BarRecord> m_bars;
};

// NaN is unequal to itself, so an expected missing value needs its own check. Numbers are narrowed
// to float first, since some expectations are worked out in double, and EXPECT_FLOAT_EQ then
// allows for rounding in the last digits.
void ExpectValue(double fActual, double fExpected, const std::string& strWhat) {
    if (std::isnan(fExpected)) {
        EXPECT_TRUE(std::isnan(fActual)) << strWhat;
    } else {
        EXPECT_FLOAT_EQ(static_cast<float>(fActual), static_cast<float>(fExpected)) << strWhat;
    }
}

// Code and market decide which field a number reads, or whether it gives 0. Number 31 reads offset
// 169 for 600000 and gives 0 for 00700 in market 31, while 53 does the reverse.
TEST_F(CapitalTest, FinanceReadsEveryNumbersOwnField) {
    auto r = [](size_t nOffset) -> double { return InfoValue(nOffset); };
    struct Case {
        int n;
        const char* pszCode;
        int nMarket;
        double fExpected;
    };
    const double fPrice = Quote().fPrice;
    // Worked rows: 9 gives (89000.25 - 121000.25 - 113000.25) * 100 / 89000.25, about -162.92. 40
    // gives 10.75 * 49000.25 = 526752.6875, but multiplies by offset 81 in market 31. 41 gives
    // 10.75 * (61000.25 - 81000.25) = -215000. 60 divides offset 101 by 10000 for 031001, about
    // 10.1, and returns it undivided for 10000001 in market 8.
    const Case cases[] = {
        {2, "600000", 1, 1},
        {3, "600000", 1, 1},
        {3, "300750", 0, 3},
        {3, "000001", 1, 0},  // a Shanghai index
        {3, "IF2401", 44, 4},
        {3, "00700", 31, 10},
        {3, "900901", 1, 5},
        {3, "031001", 0, 8},
        {4, "600000", 1, 270},
        {5, "600000", 1, r(77)},
        {6, "600000", 1, r(81)},
        {8, "600000", 1, r(105)},
        {9, "600000", 1, (r(89) - r(121) - r(113)) * 100 / r(89)},
        {10, "600000", 1, r(89)},
        {11, "600000", 1, r(93)},
        {12, "600000", 1, r(97)},
        {13, "600000", 1, r(101)},
        {15, "600000", 1, r(109)},
        {16, "600000", 1, r(113)},
        {17, "600000", 1, r(117)},
        {18, "600000", 1, r(189)},
        {19, "600000", 1, r(121)},
        {20, "600000", 1, r(125)},
        {25, "600000", 1, r(145)},
        {30, "600000", 1, r(165)},
        {31, "600000", 1, r(169)},
        {31, "00700", 31, 0},
        {32, "600000", 1, r(181)},
        {33, "600000", 1, r(185)},
        {34, "600000", 1, r(193)},
        {35, "600000", 1, r(173)},
        {36, "600000", 1, r(197)},
        {37, "600000", 1,
         static_cast<float>(r(165)) / static_cast<float>(r(61)) / static_cast<float>(r(185)) *
             4.0f},
        {38, "600000", 1, static_cast<float>(r(165)) / static_cast<float>(r(61))},
        {40, "600000", 1, fPrice * static_cast<float>(r(49))},
        {40, "00700", 31, fPrice * static_cast<float>(r(81))},
        {40, "000001", 1, 0},
        {41, "600000", 1,
         fPrice * static_cast<float>(static_cast<float>(r(61)) - static_cast<float>(r(81)))},
        {41, "900901", 1, 0},  // a B share
        {43, "600000", 1, r(69)},
        {44, "600000", 1, r(73)},
        {49, "600000", 1, 4},
        {50, "600000", 1, 1},
        {51, "600000", 1, -2},
        {52, "600000", 1, 3},
        {53, "600000", 1, 0},
        {53, "00700", 31, r(169)},
        {53, "X1", 74, r(169)},
        {60, "600000", 1, 1},
        {60, "031001", 0, static_cast<float>(r(101)) / 10000.0f},
        {60, "580001", 1, static_cast<float>(r(101)) / 10000.0f},
        {60, "10000001", 8, r(101)},
        {61, "600000", 1, 0},
        {62, "600000", 1, 1},
        {63, "600000", 1, 0},
        {64, "600000", 1, 0},
        {61, "10000001", 8, r(173)},
        {62, "10000001", 32, r(181)},
        {63, "031001", 0, r(185)},
        {64, "10000001", 4, r(189)},
        {65, "10000001", 9, r(197)},
        {66, "10000001", 9, r(177)},
        {67, "10000001", 9, r(169)},
        {68, "10000001", 9, r(153)},
        {65, "600000", 1, 0},
        {69, "10000001", 8, 1},
        {69, "600000", 1, 0},
        {42, "600000", 1, kNoValue},
    };
    for (const Case& c : cases) {
        Serve(c.pszCode, c.nMarket);
        std::string strText = "X:FINANCE(" + std::to_string(c.n) + ");";
        ExpectValue(Value(strText, c.pszCode, c.nMarket), c.fExpected,
                    strText + " " + c.pszCode + " on " + std::to_string(c.nMarket));
    }
}

TEST_F(CapitalTest, FinanceCapitalVariesPerBar) {
    Serve("600000", 1);
    StubSecurity& security = m_host.Security("600000", 1);
    for (size_t i = 0; i < m_bars.size(); ++i) {
        // Capital is stored by date. Both numbers rise by one per bar, so index 3 must give
        // 1000003 and 500003, and a shifted date would show.
        security.capital[BarDateOf(m_bars[i])] = {1e6f + static_cast<float>(i),
                                                  5e5f + static_cast<float>(i)};
    }
    m_host.calls.clear();
    CalcRun total = Run("X:FINANCE(1);");
    CalcRun circulating = Run("X:FINANCE(7);");
    for (size_t i = 0; i < m_bars.size(); ++i) {
        EXPECT_EQ(total.Values(0)[i], 1e6f + static_cast<float>(i)) << i;
        EXPECT_EQ(circulating.Values(0)[i], 5e5f + static_cast<float>(i)) << i;
    }
    // The checks in the loop also pass when no capital call was made, so the flag proves that
    // there was one.
    bool bAsked = false;
    for (const StubCall& call : m_host.calls) {
        if (call.nKind != kFmlHostCapital) continue;
        // A capital call asks for the whole chart at once, one entry per bar.
        EXPECT_EQ(call.nCount, static_cast<int>(m_bars.size()));
        EXPECT_NE(call.nExtra, 0u);  // the dates
        bAsked = true;
    }
    EXPECT_TRUE(bAsked);
    // A host without capital history writes nothing.
    security.capital.clear();
    EXPECT_TRUE(AllInvalid(Run("X:FINANCE(1);").Values(0)));
}

// A number that is not handled fails the whole calculation, although the line X:C before it is
// valid. The lists hold gaps between handled numbers as well as values beyond either end, so a
// number that is given a meaning has to leave its list.
TEST_F(CapitalTest, NumbersNotHandledFailTheCalculation) {
    Serve("600000", 1);
    for (int n : {14, 39, 45, 46, 47, 48, 54, 59, 0, -1, 70, 1000000}) {
        CalcRun run = Run("X:C;Y:FINANCE(" + std::to_string(n) + ");");
        EXPECT_EQ(run.nResult, -1) << "FINANCE " << n;
    }
    for (int n : {0, 1, 2, 15, 26, 38, 41, 53, 56, 60, 100}) {
        CalcRun run = Run("X:C;Y:DYNAINFO(" + std::to_string(n) + ");");
        EXPECT_EQ(run.nResult, -1) << "DYNAINFO " << n;
    }
    // Number 42 is the contrast: the run succeeds, but no bar gets a value.
    CalcRun run = Run("X:FINANCE(42);");
    EXPECT_EQ(run.nResult, 0);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
}

TEST_F(CapitalTest, DynaInfoReadsEveryNumbersOwnField) {
    Quote q;
    struct Case {
        int n;
        double fExpected;
    };
    // Worked rows: 13 gives (11.25 - 9.75) / 10 = 0.15, 14 gives 0.75 / 10 = 0.075, and 52 gives
    // 10.75 * (70000 - 50000) / 10000 = 21.5. Row 52 widens to double before subtracting, because
    // unsigned volumes would wrap if inner exceeded outer. Ratios are fractions, not percentages.
    const Case cases[] = {
        {3, q.fPrev},
        {4, q.fOpen},
        {5, q.fHigh},
        {6, q.fLow},
        {7, q.fPrice},
        {8, static_cast<double>(q.nTotal)},
        {9, static_cast<double>(q.nVolume)},
        {10, q.fAmount},
        {11, 10.625},
        {12, q.fPrice - q.fPrev},
        {13, (q.fHigh - q.fLow) / q.fPrev},
        {14, (q.fPrice - q.fPrev) / q.fPrev},
        {16, 600},
        {17, static_cast<float>(q.nTotal) / 120.0f / 600.0f},
        {18, kNoValue},  // not an index
        {19, kNoValue},
        {20, q.fBid},
        {21, q.fAsk},
        {22, static_cast<double>(q.nInner)},
        {23, static_cast<double>(q.nOuter)},
        {24, 0.5},
        {25, 10.5},
        {39, q.fPrice / InfoValue(185)},
        {40, static_cast<double>(q.nSide)},
        {50, static_cast<double>(q.nTicks)},
        {51, static_cast<float>(q.nInner) / static_cast<float>(q.nOuter)},
        {52, static_cast<float>(q.fPrice * (static_cast<double>(q.nOuter) - q.nInner) / 10000.0)},
        {57, q.fTickChange},
        {58, static_cast<double>(q.nBidVolume)},
        {59, static_cast<double>(q.nAskVolume)},
    };
    Serve("600000", 1);
    for (const Case& c : cases) {
        std::string strText = "X:DYNAINFO(" + std::to_string(c.n) + ");";
        ExpectValue(Value(strText), c.fExpected, strText);
    }

    // Before the first trade: no current price.
    Quote before;
    before.fPrice = 0.0f;
    before.fHigh = before.fLow = 0.0f;
    Serve("600000", 1, before);
    // A price of 0 counts as not yet traded. Taken at face value it would give (0 - 10) / 10 = -1
    // here and -10 for number 12.
    ExpectValue(Value("X:DYNAINFO(14);"), 0, "14 before the first trade");
    ExpectValue(Value("X:DYNAINFO(13);"), 0, "13 before the first trade");
    ExpectValue(Value("X:DYNAINFO(12);"), 0, "12 before the first trade");
    // Numbers 39 and 52 fall back on the previous close: 52 becomes 10 * 20000 / 10000 = 20
    // instead of 21.5.
    ExpectValue(Value("X:DYNAINFO(39);"), before.fPrev / InfoValue(185), "39 on the close");
    ExpectValue(Value("X:DYNAINFO(52);"),
                static_cast<float>(before.fPrev * (70000.0 - 50000.0) / 10000.0),
                "52 on the close");
    // No previous close either: the ratios write nothing.
    Quote empty;
    empty.fPrice = empty.fPrev = 0.0f;
    // Number 51 divides by the outer volume, so it takes this zero, not the missing prices, to
    // leave it without a value.
    empty.nOuter = 0;
    Serve("600000", 1, empty);
    for (int n : {13, 14, 39, 51})
        ExpectValue(Value("X:DYNAINFO(" + std::to_string(n) + ");"), kNoValue, std::to_string(n));
}

TEST_F(CapitalTest, DynaInfoOfAnIndexAndTheTurnoverPerBar) {
    Serve("000001", 1);
    std::vector<uint8_t>& q = RecordOf(m_host, "000001", 1, kFmlHostQuote, kFmlQuoteBytes);
    Put<int32_t>(q, kFmlQuoteAdvancing, 812);
    Put<int32_t>(q, kFmlQuoteDeclining, 1040);
    ExpectValue(Value("X:DYNAINFO(18);", "000001", 1), 812, "advancing");
    ExpectValue(Value("X:DYNAINFO(19);", "000001", 1), 1040, "declining");
    // The index's quote does hold a price and both volumes, so the kind of security withholds
    // these values, not a lack of data.
    for (int n : {37, 39, 51})
        ExpectValue(Value("X:DYNAINFO(" + std::to_string(n) + ");", "000001", 1), kNoValue,
                    "index");

    Serve("600000", 1);
    // Turnover divides each bar's own volume, hence Run and not Value: index 0 gives 1000 /
    // 49000.25, about 0.0204, and the next bar twice that.
    std::vector<float> turnover = Run("X:DYNAINFO(37);").Values(0);
    for (size_t i = 0; i < m_bars.size(); ++i)
        EXPECT_EQ(turnover[i], m_bars[i].fVolume / InfoValue(kFmlInfoCirculating)) << i;
    Serve("00700", 31);
    turnover = Run("X:DYNAINFO(37);", "00700", 31).Values(0);
    // In market 31 the divisor is the H share field instead of the circulating one.
    EXPECT_EQ(turnover[0], m_bars[0].fVolume / InfoValue(kFmlInfoHShares));
}

TEST_F(CapitalTest, CapitalAndTheStateOfTheCalculation) {
    Serve("600000", 1);
    // The field is divided by 100, so 49000.25 becomes 490.0025.
    ExpectValue(Value("X:CAPITAL;"), InfoValue(49) / 100.0f, "CAPITAL");
    Serve("00700", 31);
    ExpectValue(Value("X:CAPITAL;", "00700", 31), InfoValue(81) / 100.0f, "CAPITAL HK");
    // Back on the default 600000, whose records from the first Serve are still in place.
    ExpectValue(Value("X:TOTALCAPITAL;"), InfoValue(61) / 100.0f, "TOTALCAPITAL");
    ExpectValue(Value("X:MINDIFF;"), InfoValue(44), "MINDIFF");
    ExpectValue(Value("X:MULTIPLIER;"), 300, "MULTIPLIER");
    ExpectValue(Value("X:USEDDATANUM;"), static_cast<double>(m_bars.size()), "USEDDATANUM");
    ExpectValue(Value("X:TQFLAG;"), 0, "TQFLAG");
    // CAPITAL of a share whose circulating capital is 1,000,000 shares.
    Put<float>(RecordOf(m_host, "600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes),
               kFmlInfoCirculating, 1e6f);
    ExpectValue(Value("X:CAPITAL;"), 10000, "CAPITAL of 1,000,000 shares");

    CCalcContext context;
    // Run takes no such argument, so the context is set up by hand. Its last argument, 2, must
    // come back at every bar, not the 7 handed to the call.
    context.Reset("600000", 1, kFmlPeriodDay, m_bars.data(), static_cast<int>(m_bars.size()), 2);
    EXPECT_EQ(CallRoutine(context, 1253, {}, 7.0f), Constant(m_bars.size(), 2.0f));
}

// A host that fills the quote and security records and answers 0 (as the
// intraday chart does) still has them read; one that answers more than
// asked has nothing read.
TEST_F(CapitalTest, RecordsAreReadWhateverTheHostAnswers) {
    Serve("600000", 1);
    // The length 4 takes in the literal's closing zero, which ends the name before the rest of the
    // text that Serve wrote there.
    PutText(RecordOf(m_host, "600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes), 0,
            std::string("Abc", 4));
    StubSecurity& security = m_host.Security("600000", 1);
    security.forced[kFmlHostQuote] = 0;
    security.forced[kFmlHostSecurityInfo] = 0;
    ExpectValue(Value("X:DYNAINFO(7);"), Quote().fPrice, "price answered with 0");
    ExpectValue(Value("X:CAPITAL;"), InfoValue(49) / 100.0f, "capital answered with 0");
    EXPECT_EQ(PoolText(static_cast<float>(Value("X:STKNAME;"))), "Abc");

    security.forced.clear();
    security.overAnswer = {kFmlHostQuote, kFmlHostSecurityInfo};
    // A record that is not read counts as zeros, so price and capital are a valid 0 rather than no
    // value, and the name is empty.
    ExpectValue(Value("X:DYNAINFO(7);"), 0, "price answered above the count");
    ExpectValue(Value("X:CAPITAL;"), 0, "capital answered above the count");
    EXPECT_EQ(PoolText(static_cast<float>(Value("X:STKNAME;"))), "");
    // Without a host every field reads 0.
    FmlSetDataCallback(nullptr);
    ExpectValue(Value("X:CAPITAL;"), 0, "no host");
    // The previous close reads 0 too, so the ratio has nothing to divide by. Before the first
    // trade, with a previous close of 10, the same number gave 0.
    ExpectValue(Value("X:DYNAINFO(14);"), kNoValue, "no host");
}

// Single records are asked of the chart's own security also inside a
// security switch.
TEST_F(CapitalTest, SwitchedSecuritiesAskAboutTheChartsOwn) {
    Serve("600000", 1);
    // The other security gets bars but no information or quote record here, so the values expected
    // of Y and Z belong to 600000.
    m_host.Security("000001", 0).bars[kFmlPeriodDay] = m_bars;
    m_host.calls.clear();
    CalcRun run = Run("X:\"SZ000001$CLOSE\";Y:CAPITAL;Z:DYNAINFO(7);");
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(1).back(), InfoValue(49) / 100.0f);
    EXPECT_EQ(run.Values(2).back(), Quote().fPrice);
    // With no such call the loop would pass empty; the two values above show that both records
    // were read.
    for (const StubCall& call : m_host.calls) {
        if (call.nKind == kFmlHostSecurityInfo || call.nKind == kFmlHostQuote) {
            EXPECT_EQ(call.strCode, "600000");
        }
    }
}

// TESTSKIP ends the run when its condition holds. That is not a failure: the result is still 0,
// and lines worked out earlier keep their values.
TEST_F(CapitalTest, TestSkipEndsTheRun) {
    // The bare call is an output line of its own, invalid at every bar.
    CalcRun go = Run("X:C;TESTSKIP(C-C);Y:C*2;");
    ASSERT_EQ(go.nResult, 0);
    // The skip takes index 1, which moves Y to index 2. C-C is 0 at every bar, so the run goes on
    // and Y is worked out.
    EXPECT_TRUE(AllInvalid(go.Values(1)));
    EXPECT_EQ(go.Values(2).back(), m_bars.back().fClose * 2);
    CalcRun stop = Run("X:C;TESTSKIP(C>0);Y:C*2;");
    ASSERT_EQ(stop.nResult, 0);
    EXPECT_EQ(stop.Values(0).back(), float{m_bars.back().fClose});
    // Y comes after the stop. The check says only that twice the close was not written, not what
    // stands there instead.
    EXPECT_NE(stop.Values(2).back(), m_bars.back().fClose * 2);
}

}  // namespace
