// The live update of the newest bar: minute bars opened or updated by the
// session clock, an index's minute volume, day bars of another date, week
// increments with their moving base, backward adjustment, and the day sums
// kept whole over many bars.
#include <gtest/gtest.h>

#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

constexpr int32_t kToday = 20240305;

class FxtLiveTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, ZstTestCore()->GetFxtColorData(), false,
                                        ZstTestCore(), "600000", 1, false, false, false);
        view->m_zstdelegate = &sessions;
        view->currInfo.setcode = 1;
        view->currInfo.gpcode = "600000";
        view->m_DrawNum = 50;
        quote.setcode = 1;
        quote.gpcode = "600000";
    }
    void TearDown() override {
        view = nullptr;
        ZstContainerTest::TearDown();
    }
    // Yesterday's bars, then today's from 575 to nLast every 5 minutes.
    void FiveMinuteBars(int32_t nLast) {
        std::vector<Analyse_Unit> bars;
        for (int32_t t = 875; t <= 900; t += 5)
            bars.push_back(Bar(kToday - 1, t, 10));
        for (int32_t t = 575; t <= nLast; t += 5)
            bars.push_back(Bar(kToday, t, 20));
        view->m_AnalyseData = bars;
        view->m_ReadNum = static_cast<int32_t>(bars.size());
        view->periodIndex = 0;
    }
    static Analyse_Unit Bar(int32_t nDate, int32_t nTime, float fVol) {
        Analyse_Unit u;
        u.date = nDate;
        u.time = nTime;
        u.openp = u.highp = u.lowp = u.closep = 10;
        u.volumn = fVol;
        u.amount = fVol * 10;
        return u;
    }

    ZstSessionContainer sessions{ZstTestTimeTable()};
    tk::TRef<EQimFxtView> view;
    EQimSinHqInfo quote;
};

TEST_F(FxtLiveTest, MinuteBars) {
    quote.nowP = 10.5F;
    quote.volume = 10;  // in hundreds on markets 0 and 1
    quote.amount = 5000;
    // 10:03: the current one-minute bar ends at 604, after the newest 600.
    FiveMinuteBars(600);
    ASSERT_TRUE(view->refreshAnalyse(quote, kToday, 10, 3));
    ASSERT_EQ(view->m_ReadNum, 13);
    const Analyse_Unit& n = view->m_AnalyseData.back();
    EXPECT_EQ(n.time, 605);
    EXPECT_EQ(n.date, kToday);
    EXPECT_FLOAT_EQ(n.closep, 10.5F);
    EXPECT_FLOAT_EQ(n.volumn, 10 * 100 - 6 * 20);
    EXPECT_FLOAT_EQ(n.amount, 5000 - 6 * 200);
    EXPECT_EQ(view->cursor, 12);
    // 09:59: the bar at 600 is updated from the sums before it.
    FiveMinuteBars(600);
    ASSERT_TRUE(view->refreshAnalyse(quote, kToday, 9, 59));
    ASSERT_EQ(view->m_ReadNum, 12);
    EXPECT_FLOAT_EQ(view->m_AnalyseData.back().volumn, 10 * 100 - 5 * 20);
    EXPECT_FLOAT_EQ(view->m_AnalyseData.back().highp, 10.5F);
    // An index of market 1: the minute volume is the new amount ÷ 100.
    quote.zsflag = true;
    FiveMinuteBars(600);
    view->refreshAnalyse(quote, kToday, 10, 3);
    EXPECT_FLOAT_EQ(view->m_AnalyseData.back().volumn, (5000 - 6 * 200) / 100.0F);
    // Backward adjustment: nothing.
    quote.zsflag = false;
    FiveMinuteBars(600);
    view->fqFlag = 2;
    EXPECT_TRUE(view->refreshAnalyse(quote, kToday, 10, 3));
    EXPECT_EQ(view->m_ReadNum, 12);
}

TEST_F(FxtLiveTest, DayAndWeekBars) {
    view->periodIndex = 4;
    view->m_AnalyseData = {Bar(kToday - 1, 0, 5)};
    view->m_ReadNum = 1;
    quote.nowP = 11;
    quote.maxP = 12;
    quote.minP = 9;
    quote.volume = 70;
    view->refreshAnalyse(quote, kToday, 10, 0);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].closep, 10) << "yesterday's bar is untouched";
    view->m_AnalyseData[0].date = kToday;
    view->refreshAnalyse(quote, kToday, 10, 0);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].closep, 11);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].highp, 12);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].lowp, 9);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].volumn, 7000);

    // A week: +200 then +500 of amount; the base moves on either way.
    view->periodIndex = 5;
    view->m_AnalyseData = {Bar(kToday, 0, 5)};
    const float fStart = view->m_AnalyseData[0].amount;
    view->oriAmount = 800;
    view->oriVol = 0;
    quote.volume = 0;
    quote.amount = 1000;
    view->refreshAnalyse(quote, kToday, 10, 0);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].amount, fStart + 200);
    quote.amount = 1500;
    view->refreshAnalyse(quote, kToday, 10, 0);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].amount, fStart + 700);
    view->m_AnalyseData[0].date = kToday - 7;
    quote.amount = 1600;
    view->refreshAnalyse(quote, kToday, 10, 0);
    EXPECT_FLOAT_EQ(view->oriAmount, 1600);
    EXPECT_FLOAT_EQ(view->m_AnalyseData[0].amount, fStart + 700);
}

TEST_F(FxtLiveTest, DaySumsStayWhole) {
    // 48 heavy bars of today: summed in float, their total past 2^24 would
    // lose whole lots.
    std::vector<Analyse_Unit> bars;
    for (int32_t t = 575; t <= 575 + 5 * 47; t += 5) {
        Analyse_Unit u = Bar(kToday, t, 0);
        u.volumn = 1234567.0F;
        bars.push_back(u);
    }
    view->m_AnalyseData = bars;
    view->m_ReadNum = static_cast<int32_t>(bars.size());
    view->periodIndex = 0;
    quote.volume = 600000;  // × 100 = 6e7
    // 14:59: a new bar after the 48 held, less their sum.
    const double fSum = 1234567.0 * 48;
    view->refreshAnalyse(quote, kToday, 14, 59);
    ASSERT_EQ(view->m_ReadNum, 49);
    EXPECT_FLOAT_EQ(view->m_AnalyseData.back().volumn, static_cast<float>(6e7 - fSum));
}

}  // namespace
