/*
 * Feeds minute series and quotes into the live, history and overlay intakes of EQimZstView and
 * checks the state they leave: stored minutes, scales, flags, bars and captions. The fixture
 * builds a view for each test, and the table-driven tests swap in a new one where no state may
 * carry over between rows. Elsewhere one view goes through a sequence of calls, so the order of
 * the statements is part of what is tested. The mode flags, above all m_bhisflag, have to be set
 * before an intake is called, because they decide whether it takes the data at all. The last test
 * sends NaN, infinite and out-of-range input through the same intakes and then through calIt,
 * looking for values that are not finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"

namespace {

// Sets the four fields the tests vary; the others, such as volinstock, stay as Minute_Unit leaves
// them. nMinute counts from midnight, so 570 is 09:30.
Minute_Unit IntakeMinute(int16_t nMinute, float fNow, float fAverage, uint32_t nVol) {
    Minute_Unit m;
    m.minute = nMinute;
    m.now = fNow;
    m.average = fAverage;
    m.nowvol = nVol;
    return m;
}

// A flat quote: last, high and low all equal the close, so nothing but the minutes can widen the
// day's range. The volume of 1000 reappears in the captions of HistoryDayRangeAndCaption. Cases
// that need other values overwrite the fields after the call.
EQimSinHqInfo IntakeQuote(int32_t nSetcode, const std::string& code, float fClose) {
    EQimSinHqInfo q;
    q.setcode = nSetcode;
    q.gpcode = code;
    q.closeP = fClose;
    q.nowP = fClose;
    q.maxP = fClose;
    q.minP = fClose;
    q.volume = 1000;
    return q;
}

// Saves two settings that outlive a single view and puts them back after the test, so that no test
// depends on which ran before it.
class ZstIntake : public ZstViewTest {
protected:
    void SetUp() override {
        ZstViewTest::SetUp();
        view = MakeView();
        ASSERT_TRUE(view);
        // Both values are read before the line below or any test body changes them; reading them
        // later would save the test's own value.
        m_nBroker = view->m_custom->bbrkfflag();
        m_nCordsys = view->m_custom->m_nzst_cordsys();
        // The price scale expectations, such as the range being symmetric about the close, are
        // checked with this setting at 0.
        view->m_custom->setM_nzst_cordsys(0);
    }
    void TearDown() override {
        // The settings are reached through whatever view the test left in place, so a test that
        // replaces the view must not end with a null one. They are written back before the view is
        // released.
        view->m_custom->setBbrkfflag(m_nBroker);
        view->m_custom->setM_nzst_cordsys(m_nCordsys);
        view = nullptr;
        ZstViewTest::TearDown();
    }

    tk::TRef<EQimZstView> view;

private:
    int8_t m_nBroker = 0;
    int32_t m_nCordsys = 0;
};

// Works on the fixture's raw minutes, so the expected volume scale does not come from the view
// under test. An empty series gives 0.
uint32_t MaxVolume(const std::vector<Minute_Unit>& minutes) {
    uint32_t n = 0;
    for (const Minute_Unit& m : minutes)
        n = std::max(n, m.nowvol);
    return n;
}

TEST_F(ZstIntake, EachFixtureThroughItsIntake) {
    // One row per fixture file: feed sets the mode flags and calls the intake, check looks at the
    // view afterwards. Both get the same fixture, so expectations can be computed from its
    // minutes.
    struct Case {
        const char* pszFixture;
        std::function<void(EQimZstView&, const ZstFixture&)> feed;
        std::function<void(EQimZstView&, const ZstFixture&)> check;
    };
    const auto Live = [](EQimZstView& v, const ZstFixture& f) {
        v.showMinute(f.Minutes(), &f.quote);
    };
    const Case cases[] = {
        {"sh_day.txt", Live,
         [](EQimZstView& v, const ZstFixture& f) {
             // From 570 (09:30) to 900 (15:00) is a span of 331 minutes, yet only 241 are stored,
             // since the midday break has no entries.
             ASSERT_EQ(v.m_MinuteData.size(), 241u);
             EXPECT_EQ(v.m_MinuteData.front().minute, 570);
             EXPECT_EQ(v.m_MinuteData.back().minute, 900);
             EXPECT_TRUE(v.dataFlag);
             EXPECT_EQ(v.ndate, 0);
             EXPECT_TRUE(v.m_bjhjjoverflag);
             EXPECT_FLOAT_EQ(v.m_fbaseprice, 10.00F);
             EXPECT_EQ(v.getMarketTypeFromSetCode(static_cast<int16_t>(v.currInfo->setcode)), 100);
             // The day's range, made symmetric about the close.
             EXPECT_GE(v.m_dMaxPrice, f.quote.maxP);
             // Both distances from the close of 10 must match: a maximum of 10.30, for example,
             // needs a minimum of 9.70.
             EXPECT_NEAR(v.m_dMaxPrice - 10.0F, 10.0F - v.m_dMinPrice, 1e-4);
             // The scale keeps a tenth of headroom above the largest bar: a peak volume of 1000
             // gives a maximum of 1100.
             EXPECT_FLOAT_EQ(v.m_dMaxVol, MaxVolume(f.Minutes()) * 1.1F);
         }},
        {"futures_night.txt", Live,
         [](EQimZstView& v, const ZstFixture& f) {
             ASSERT_EQ(v.m_MinuteData.size(), f.Minutes().size());
             EXPECT_EQ(v.m_MinuteData.front().minute, 1260);
             // Night minutes run on past midnight instead of starting again at 0: 1590 - 1440 =
             // 150, which is 02:30. Index 330 holds 1260 + 330, so the session has one entry a
             // minute up to there.
             EXPECT_EQ(v.m_MinuteData[330].minute, 1590);  // 02:30 of the night session
             EXPECT_EQ(v.getMarketTypeFromSetCode(30), 102);
             int32_t nMaxOi = 0;
             for (const Minute_Unit& m : f.Minutes())
                 nMaxOi = std::max(nMaxOi, m.volinstock);
             // Open interest gets one percent of headroom, not the ten percent of the volume
             // scale.
             EXPECT_FLOAT_EQ(v.m_dMaxCCL, nMaxOi * 1.01F);
             // The last minute's volume is shown for futures.
             EXPECT_EQ(v.m_MinuteData.back().nowvol, f.Minutes().back().nowvol);
         }},
        {"hk_delay.txt", Live,
         [](EQimZstView& v, const ZstFixture& f) {
             ASSERT_EQ(v.m_MinuteData.size(), f.Minutes().size());
             EXPECT_EQ(v.getMarketTypeFromSetCode(31), 101);
             EXPECT_TRUE(v.m_bysflag);  // the delay notice took the label
         }},
        {"history_day.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             // Without this flag the history intake leaves the view unchanged, as
             // ModeAndMarketRules checks.
             v.m_bhisflag = true;
             v.showHisMinute(f.Minutes(), &f.quote, f.Date());
         },
         [](EQimZstView& v, const ZstFixture& f) {
             ASSERT_EQ(v.m_MinuteData.size(), 241u);
             EXPECT_EQ(v.ndate, 20261211);
             EXPECT_EQ(v.hisdate->text(), "20261211");
             // The expected range is taken from the minutes' prices, because the history intake
             // derives the day's high and low from them. The start values are the ones a day
             // without usable prices keeps.
             float fHigh = 0, fLow = 999999;
             for (const Minute_Unit& m : f.Minutes()) {
                 fHigh = std::max(fHigh, m.now);
                 fLow = std::min(fLow, m.now);
             }
             EXPECT_FLOAT_EQ(v.currInfo->maxP, fHigh);
             EXPECT_FLOAT_EQ(v.currInfo->minP, fLow);
             EXPECT_FLOAT_EQ(v.m_fbaseprice, 0);  // the live intake's alone
             EXPECT_FALSE(v.rawcurrInfo.has_value());
             EXPECT_FALSE(v.m_bjhjjoverflag);
         }},
        {"five_days.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             // Multi-day mode takes neither the live nor the history intake.
             v.m_bduorzst = true;
             v.showMinute(f.Minutes(), &f.quote);
             // Set so that the history intake would otherwise be willing to take the data; only
             // multi-day mode is then left as the reason for the refusal.
             v.m_bhisflag = true;
             v.showHisMinute(f.Minutes(), &f.quote, f.Date());
         },
         [](EQimZstView& v, const ZstFixture& f) {
             EXPECT_EQ(f.days.size(), 5u);
             EXPECT_EQ(f.Date(), 20261216);  // newest day first
             EXPECT_TRUE(v.m_MinuteData.empty());
             EXPECT_FALSE(v.currInfo.has_value());
             EXPECT_FALSE(v.dataFlag);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFixture);
        // A new view for each row, since feeds switch on history or multi-day mode and the next
        // row must not inherit that.
        view = MakeView();
        GiveValueLabels(*view);
        const ZstFixture fixture = LoadZstFixture(c.pszFixture);
        ASSERT_FALSE(fixture.days.empty());
        c.feed(*view, fixture);
        // An ASSERT that fails in a check returns from that lambda only, so the remaining fixtures
        // are still tested.
        c.check(*view, fixture);
    }
}

TEST_F(ZstIntake, BarsOfTheVerticalLayout) {
    const ZstFixture day = LoadZstFixture("sh_day.txt");
    std::vector<Minute_Unit> minutes = day.Minutes();
    minutes[5].nowvol = 4000000000u;  // at the limit: a bar volume of 0
    view->m_bqimvertmode = true;
    // Three stale units. Had the intake added to them instead of clearing them, the count below
    // would be 244 and not 241.
    view->m_ZbData.resize(3);
    view->showMinute(minutes, &day.quote);
    ASSERT_EQ(view->m_AnalyseData.size(), minutes.size());
    EXPECT_EQ(view->m_DrawNum, 241);
    EXPECT_EQ(view->m_LeftNum, 0);
    // Emptied by the intake, refilled by the indicator run: one unit a minute.
    EXPECT_EQ(view->m_ZbData.size(), minutes.size());
    for (size_t i = 0; i < minutes.size(); ++i) {
        const Analyse_Unit& bar = view->m_AnalyseData[i];
        EXPECT_EQ(bar.time, minutes[i].minute);
        // A minute has a single price, so a bar opens and closes at the same value. It is compared
        // with the minute the view stored, not with the input.
        EXPECT_EQ(bar.openp, view->m_MinuteData[i].now);
        EXPECT_EQ(bar.closep, view->m_MinuteData[i].now);
        EXPECT_EQ(bar.volumn, i == 5 ? 0.0F : static_cast<float>(minutes[i].nowvol));
        EXPECT_GE(bar.date, 19700101);  // today on the clock in use
    }
    // A past day's bars carry its date.
    view->m_bhisflag = true;
    view->showHisMinute(minutes, &day.quote, 20261211);
    ASSERT_EQ(view->m_AnalyseData.size(), minutes.size());
    EXPECT_EQ(view->m_AnalyseData.front().date, 20261211);
}

// Apart from its last table's switches of m_bhisflag, this test keeps one view throughout, and
// several steps rely on what the step before left in it.
TEST_F(ZstIntake, ModeAndMarketRules) {
    GiveValueLabels(*view);
    // No quote: nothing at all, minutes or not.
    view->showMinute({IntakeMinute(570, 10, 10, 1)}, nullptr);
    EXPECT_FALSE(view->dataFlag);
    EXPECT_TRUE(view->m_MinuteData.empty());

    // A live answer while a past day is shown changes nothing.
    view->m_bhisflag = true;
    const EQimSinHqInfo shanghai = IntakeQuote(1, "600000", 10);
    view->showMinute({IntakeMinute(570, 10, 10, 1)}, &shanghai);
    EXPECT_FALSE(view->currInfo.has_value());
    EXPECT_TRUE(view->m_MinuteData.empty());
    view->m_bhisflag = false;
    // And a history answer while the live day is shown.
    view->showHisMinute({IntakeMinute(570, 10, 10, 1)}, &shanghai, 20261211);
    EXPECT_EQ(view->ndate, 0);
    EXPECT_TRUE(view->m_MinuteData.empty());

    // A live intake with no minutes keeps the call-auction-over flag.
    view->showMinute({}, &shanghai);
    // The quote alone is enough for dataFlag, even with no minutes.
    EXPECT_TRUE(view->dataFlag);
    EXPECT_FALSE(view->m_bjhjjoverflag);
    view->showMinute({IntakeMinute(570, 10, 10, 1)}, &shanghai);
    EXPECT_TRUE(view->m_bjhjjoverflag);
    view->showMinute({}, &shanghai);
    // The empty answer clears the stored minutes but not the flag that the answer with a minute
    // set just before.
    EXPECT_TRUE(view->m_MinuteData.empty());
    EXPECT_TRUE(view->m_bjhjjoverflag);

    // Market 44 is shown as market 1; the raw copy keeps 44.
    const EQimSinHqInfo m44 = IntakeQuote(44, "900901", 10);
    view->showMinute({}, &m44);
    EXPECT_EQ(view->currInfo->setcode, 1);
    EXPECT_EQ(view->rawcurrInfo->setcode, 44);

    // US codes of market 70 hide the last minute's volume; a code of one
    // character is a Hong Kong one.
    struct VolCase {
        const char* pszCode;
        uint32_t nLastVol;
    };
    // Both codes begin with U, so the rows show that the length of the code matters as well as its
    // first letter. The first minute keeps its volume of 5 in both, as only the last entry may be
    // blanked.
    for (const VolCase& c : {VolCase{"USAAPL", 0}, VolCase{"U", 77}}) {
        const EQimSinHqInfo q = IntakeQuote(70, c.pszCode, 10);
        const std::vector<Minute_Unit> minutes = {IntakeMinute(570, 10, 10, 5),
                                                  IntakeMinute(571, 10, 10, 77)};
        view->showMinute(minutes, &q);
        EXPECT_EQ(view->m_MinuteData.front().nowvol, 5u) << c.pszCode;
        EXPECT_EQ(view->m_MinuteData.back().nowvol, c.nLastVol) << c.pszCode;
        EXPECT_EQ(minutes.back().nowvol, 77u);  // the caller's minutes stay its own
    }

    // The foreign-code flag of markets 10 to 20 by the code's first
    // character; the history intake by "A" for every market.
    struct WpCase {
        int32_t nSetcode;
        const char* pszCode;
        bool bHistory;
        bool bWp;
    };
    // The rows run in order on one view, so a row for a market outside 10 to 20, such as the live
    // one for market 1, can be seeing the flag the row before it left. Keep the order when adding
    // rows. The history rows decide afresh: AU gives true, while GC and an empty code give false.
    for (const WpCase& c :
         {WpCase{12, "600000", false, false}, WpCase{12, "GC", false, true},
          WpCase{20, "", false, true}, WpCase{1, "GC", false, true}, WpCase{1, "AU", true, true},
          WpCase{12, "GC", true, false}, WpCase{12, "", true, false}}) {
        view->m_bhisflag = c.bHistory;
        const EQimSinHqInfo q = IntakeQuote(c.nSetcode, c.pszCode, 10);
        if (c.bHistory)
            view->showHisMinute({}, &q, 20261211);
        else
            view->showMinute({}, &q);
        EXPECT_EQ(view->m_bwpflag, c.bWp) << c.nSetcode << " " << c.pszCode << " " << c.bHistory;
    }
}

TEST_F(ZstIntake, HistoryDayRangeAndCaption) {
    GiveValueLabels(*view);
    view->m_bhisflag = true;
    const EQimSinHqInfo q = IntakeQuote(0, "000001", 12.5F);
    // No minute above 0.001: the day keeps the start values.
    view->showHisMinute({IntakeMinute(570, 0.001F, 0, 1), IntakeMinute(571, 0, 0, 2)}, &q,
                        20261211);
    // A price of exactly 0.001 does not count, so neither minute moves the start values 0 and
    // 999999. The quote's own high and low of 12.5 do not survive either.
    EXPECT_FLOAT_EQ(view->currInfo->maxP, 0);
    EXPECT_FLOAT_EQ(view->currInfo->minP, 999999);

    // Without minutes the stored ones go; the captions keep their state.
    view->m_cjllabel->setText("before");
    view->showHisMinute({}, &q, 20261210);
    EXPECT_TRUE(view->m_MinuteData.empty());
    EXPECT_TRUE(view->dataFlag);
    EXPECT_EQ(view->hisdate->text(), "20261210");
    EXPECT_EQ(view->m_cjllabel->text(), "before");
    // A missing quote and no minutes: no data, a quote of zeros.
    view->showHisMinute({}, nullptr, 20261209);
    EXPECT_FALSE(view->dataFlag);
    ASSERT_TRUE(view->currInfo.has_value());
    EXPECT_FLOAT_EQ(view->currInfo->closeP, 0);

    // The volume caption of the vertical history layout.
    struct Case {
        bool bIndex;
        int8_t nBroker;
        const char* pszCaption;
    };
    view->m_bqimvertmode_hisflag = true;
    view->m_strbreedlb.clear();
    // An index shows turnover (额) where a stock shows volume (量). With the broker flag at 1 the
    // caption also carries the quote's total of 1000; otherwise it has only the current figure.
    // The 9000 is the last minute's volume, not the sum of 9100.
    for (const Case& c :
         {Case{false, 0, "成交量   现手 9000"}, Case{true, 0, "成交额 9000"},
          Case{false, 1, "量: 1000   现手: 9000"}, Case{true, 1, "额: 1000   现额: 9000"}}) {
        view->m_custom->setBbrkfflag(c.nBroker);
        EQimSinHqInfo quote = q;
        quote.zsflag = c.bIndex;
        view->showHisMinute(
            {IntakeMinute(570, 12.5F, 12.5F, 100), IntakeMinute(571, 12.6F, 12.5F, 9000)}, &quote,
            20261211);
        EXPECT_EQ(view->m_cjllabel->text(), c.pszCaption);
    }
    view->m_bqimvertmode_hisflag = false;
    view->showHisMinute({IntakeMinute(570, 12.5F, 12.5F, 100)}, &q, 20261211);
    // With the flag off the caption is emptied, so the text of the last row above does not linger.
    EXPECT_EQ(view->m_cjllabel->text(), "");
}

TEST_F(ZstIntake, IndustryCaption) {
    struct Case {
        double fWidth;
        bool bIndex;
        int16_t nHy;
        bool bShown;
        const char* pszText;
    };
    // A width of 340 is the narrowest that shows the caption, and an index never shows it. The
    // industry number counts from 1: number 3 picks the third name, "(null)", which is shown as a
    // single blank, and 4 is already past the end. 32767 is the largest value the int16_t field
    // holds.
    for (const Case& c : {Case{340, false, 2, true, "银行"}, Case{339, false, 2, false, ""},
                          Case{340, true, 2, false, ""}, Case{340, false, 0, false, ""},
                          Case{340, false, 3, true, " "},
                          // Past the end of the names: hidden as number 0.
                          Case{340, false, 4, false, ""}, Case{340, false, 32767, false, ""}}) {
        ZstViewParams params;
        params.fWidth = c.fWidth;
        view = MakeView(params);
        GiveValueLabels(*view);
        view->hyTitleArray = {"银行", "银行", "(null)"};
        EQimSinHqInfo q = IntakeQuote(1, "600000", 10);
        q.zsflag = c.bIndex;
        q.J_hy = c.nHy;
        view->showMinute({IntakeMinute(570, 10, 10, 1)}, &q);
        EXPECT_EQ(view->hyValue->alpha(), c.bShown ? 1.0F : 0.0F) << c.fWidth << " " << c.nHy;
        EXPECT_EQ(view->hyTitle->alpha(), c.bShown ? 1.0F : 0.0F) << c.fWidth << " " << c.nHy;
        EXPECT_EQ(view->hyValue->text(), c.pszText) << c.fWidth << " " << c.nHy;
    }
    // The live intake shows it in the broker layout only.
    view = MakeView();
    GiveValueLabels(*view);
    view->hyTitleArray = {"银行"};
    view->m_bbrkfmode = false;
    EQimSinHqInfo q = IntakeQuote(1, "600000", 10);
    q.J_hy = 1;
    view->showMinute({IntakeMinute(570, 10, 10, 1)}, &q);
    EXPECT_EQ(view->hyValue->alpha(), 0.0F);
    view->m_bhisflag = true;
    view->showHisMinute({IntakeMinute(570, 10, 10, 1)}, &q, 20261211);
    EXPECT_EQ(view->hyValue->alpha(), 1.0F);
}

TEST_F(ZstIntake, OverlayIntakeAndTextHelpers) {
    // The stored price of 3000 differs from the 3100 offered below, so a replacement would show in
    // the value as well as in the count.
    view->m_MinuteData_LayZs = {IntakeMinute(570, 3000, 3000, 1)};
    // No quote: the raw copy goes, IsRightLay answers NO and the index
    // minutes stay.
    view->showMinute_LayZs({IntakeMinute(570, 3100, 3100, 1), IntakeMinute(571, 3101, 3100, 1)},
                           nullptr);
    EXPECT_FALSE(view->rawcurrInfo.has_value());
    ASSERT_EQ(view->m_MinuteData_LayZs.size(), 1u);
    EXPECT_FLOAT_EQ(view->m_MinuteData_LayZs[0].now, 3000);
    view->cleanlaydata();
    EXPECT_TRUE(view->m_MinuteData_LayZs.empty());

    view->sethisflag(true, "ignored");
    EXPECT_TRUE(view->m_bhisflag);
    view->sethisflag(false, "");
    EXPECT_FALSE(view->m_bhisflag);

    struct TrimCase {
        std::optional<std::string> text;
        std::string result;
    };
    // Text ends at its first NUL. The lengths are given because a plain literal would be cut there
    // before trim saw it. The second NUL case is split into two literals since an octal escape
    // takes up to three digits: written in one piece, \0 would swallow two of the following zeros.
    // Its length is 2 + 1 + 4 = 7. Bytes that cannot be converted give an empty string.
    for (const TrimCase& c :
         {TrimCase{std::nullopt, ""}, TrimCase{std::string(), ""},
          TrimCase{std::string("600000\0\0", 8), "600000"},
          TrimCase{std::string("60\0"
                               "0000",
                               7),
                   "60"},
          // GB18030 bytes of "银行" come back as UTF-8.
          TrimCase{std::string("\xd2\xf8\xd0\xd0"), "银行"}, TrimCase{std::string("\xff\xff"), ""}})
        EXPECT_EQ(view->trim(c.text), c.result);

    // Level-2 order detail needs every condition.
    const bool bSetting = view->m_custom->bggjjxwflag();
    view->m_custom->setBggjjxwflag(1);
    view->m_bggl2flag = true;
    view->m_bqimvertmode = true;
    EXPECT_TRUE(view->isggl2flag());
    // Each flag is raised alone and lowered again, so every refusal can be put down to that one
    // flag.
    for (bool EQimZstView::*pFlag : {&EQimZstView::m_bduorzst, &EQimZstView::m_bhisflag,
                                     &EQimZstView::m_bqimvertmode_hisflag}) {
        view.get()->*pFlag = true;
        EXPECT_FALSE(view->isggl2flag());
        view.get()->*pFlag = false;
    }
    view->m_bqimvertmode = false;
    EXPECT_FALSE(view->isggl2flag());
    view->m_custom->setBggjjxwflag(bSetting);
}

// What an intake of bad data must never leave behind: a NaN or infinite
// value in a scale, a minute, a bar or a text.
void ExpectNothingNonFinite(EQimZstView& v) {
    for (float f :
         {v.m_dMaxPrice, v.m_dMinPrice, v.m_dPriceStep, v.m_dMaxVol, v.m_dmaxJhjjVol, v.m_dMaxCCL,
          v.m_dMinCCL, v.m_fbaseprice, v.m_nrightblank, v.perSecWidth, v.mySecWidth})
        EXPECT_TRUE(std::isfinite(f)) << f;
    for (const Minute_Unit& m : v.m_MinuteData)
        EXPECT_TRUE(std::isfinite(m.now) && std::isfinite(m.average)) << m.minute;
    for (const Analyse_Unit& bar : v.m_AnalyseData)
        EXPECT_TRUE(std::isfinite(bar.closep) && std::isfinite(bar.volumn));
    // Guards the reads below. It leaves this helper only, so the calling test goes on with its
    // next check.
    ASSERT_TRUE(v.currInfo.has_value());
    for (float f : {v.currInfo->closeP, v.currInfo->maxP, v.currInfo->minP, v.currInfo->nowP,
                    v.currInfo->volume, v.currInfo->fjj})
        EXPECT_TRUE(std::isfinite(f)) << f;
    // A bad number can also survive as formatted text, where it would appear as nan or inf. The
    // search is case-sensitive.
    for (const std::string& text : ValueLabelTexts(v)) {
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

TEST_F(ZstIntake, BadInputLeavesNoNonFiniteValue) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Passed through initWithInfo, unlike the other quotes, which are filled field by field.
    EQimSinHqInfo zero = EQimSinHqInfo::initWithInfo(EQimSinHqInfo());
    EQimSinHqInfo nan = IntakeQuote(1, "600000", kNan);
    nan.maxP = kInf;
    nan.minP = -kInf;
    nan.volume = kNan;
    nan.fjj = kInf;
    nan.fztj = kNan;
    // Market 31 is one of type 101, as the hk_delay.txt row checks; the delay of 15 minutes makes
    // the infinite prices meet the delay handling too.
    EQimSinHqInfo inf = IntakeQuote(31, "00700", kInf);
    inf.nowP = -kInf;
    inf.ndelaymin = 15;
    struct Case {
        const char* pszName;
        EQimSinHqInfo quote;
        std::vector<Minute_Unit> minutes;
    };
    const Case cases[] = {
        {"an empty series", IntakeQuote(1, "600000", 10), {}},
        {"one minute", IntakeQuote(1, "600000", 10), {IntakeMinute(570, 10.1F, 10.1F, 5)}},
        {"a quote of zeros", zero, {IntakeMinute(570, 10.1F, 10.1F, 5)}},
        {"NaN and infinite quote prices and volume", nan, {IntakeMinute(570, 10, 10, 5)}},
        {"infinite close of a delayed market", inf, {IntakeMinute(570, 10, 10, 5)}},
        {"NaN and infinite minute prices",
         IntakeQuote(30, "AU2612", 480),
         {IntakeMinute(1260, kNan, kInf, 5), IntakeMinute(1261, -kInf, kNan, UINT32_MAX),
          IntakeMinute(1262, kInf, -kInf, 4000000000u)}},
        {"minutes outside the session table",
         IntakeQuote(1, "600000", 10),
         {IntakeMinute(-5, 10, 10, 1), IntakeMinute(3000, 10.2F, 10.1F, 2),
          IntakeMinute(INT16_MIN, 9.9F, 10, 3), IntakeMinute(INT16_MAX, 10, 10, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        for (bool bHistory : {false, true}) {
            // Every input runs through both intakes in both layouts, 7 x 2 x 2 = 28 views.
            // Vertical mode stays on so that bars are built and checked as well.
            for (int nLayout = 0; nLayout < 2; ++nLayout) {
                view = MakeView();
                GiveValueLabels(*view);
                view->m_bqimvertmode = true;
                view->m_bbrkfmode = nLayout == 0;
                view->m_bhisflag = bHistory;
                if (bHistory)
                    view->showHisMinute(c.minutes, &c.quote, 20261211);
                else
                    view->showMinute(c.minutes, &c.quote);
                // Bad entries are kept with cleaned values, not dropped, so the count has to match
                // the input even for minutes outside the session.
                ASSERT_EQ(view->m_MinuteData.size(), c.minutes.size());
                ExpectNothingNonFinite(*view);
                // The next pass starts from what this one left.
                view->calIt();
                ExpectNothingNonFinite(*view);
            }
        }
    }
}

}  // namespace
