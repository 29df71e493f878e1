// The indicator run of the intraday chart through the real formula engine:
// each distinct formula once, the records handed in byte for byte, results
// per minute against the engine run directly, the recompute cache, the pane
// set, and the result kinds from user formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

int64_t Today() {
    const std::time_t nNow = std::time(nullptr);
    std::tm t{};
    localtime_r(&nNow, &t);
    return (t.tm_year + 1900) * 10000LL + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// The 44-byte records written here from the minutes: kept minutes packed
// from slot 0, the rest zero.
std::vector<uint8_t> Records(const std::vector<Minute_Unit>& day, float fVolRate, bool bInstock) {
    std::vector<uint8_t> out(day.size() * 44, 0);
    size_t k = 0;
    for (size_t i = 0; i < day.size(); ++i) {
        const Minute_Unit& m = day[i];
        if (m.nowvol == 0 && (i == 0 || m.now < 0.00001F)) continue;
        uint8_t* p = out.data() + 44 * k++;
        const int64_t nDate = Today();
        const int64_t nSeconds = int64_t{m.minute} * 60;
        const float fAmount = bInstock ? static_cast<float>(m.volinstock)
                                       : m.now * static_cast<float>(m.nowvol) * fVolRate;
        const float fVol = static_cast<float>(m.nowvol);
        std::memcpy(p, &nDate, 8);
        std::memcpy(p + 8, &nSeconds, 8);
        for (int j = 0; j < 4; ++j)
            std::memcpy(p + 16 + 4 * j, &m.now, 4);
        std::memcpy(p + 32, &fAmount, 4);
        std::memcpy(p + 36, &fVol, 4);
        std::memcpy(p + 40, &m.average, 4);
    }
    return out;
}

void ExpectUnitsMatch(const std::vector<zb_Unit>& units,
                      const std::vector<std::vector<float>>& lines, const char* pszWhat) {
    SCOPED_TRACE(pszWhat);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(units.size(), lines[0].size());
    for (size_t p = 0; p < lines.size(); ++p)
        for (size_t i = 0; i < units.size(); ++i)
            ASSERT_TRUE(ZstSameValue(units[i].GetValue(static_cast<int32_t>(p + 1)), lines[p][i]))
                << "line " << p + 1 << " minute " << i << ": "
                << units[i].GetValue(static_cast<int32_t>(p + 1)) << " against " << lines[p][i];
}

}  // namespace

TEST_F(ZstCalcTest, OneRunPerFormulaResultsPerMinuteAndTheRecordsHandedIn) {
    view->m_bqimvertmode = true;  // panes 0, 1 and 2 shown
    Give(0, "MACD");
    Give(1, "MACD");
    Give(2, "MACD");
    Feed();
    // Three panes, one formula: one run.
    EXPECT_EQ(engine->counts.nCallbacks, 1);
    EXPECT_EQ(engine->counts.calcIndexes, std::vector<int32_t>{IndexOf("MACD")});
    EXPECT_EQ(engine->counts.nCreated, engine->counts.nReleased);
    EXPECT_EQ(engine->counts.nAlloc, engine->counts.nFree);
    EXPECT_EQ(engine->counts.nPeriod, 7);
    EXPECT_EQ(engine->counts.code, "000002");
    EXPECT_EQ(engine->counts.nMarket, 0);
    // 240 minutes told.
    ASSERT_EQ(engine->counts.nRecordCount, 240);
    // The minutes as the value pass left them (prices repaired), the first
    // one left out: 239 records and one zero slot.
    EXPECT_EQ(engine->counts.records, Records(view->m_MinuteData, view->m_fvolrate, false));
    EXPECT_EQ(std::count(engine->counts.records.end() - 44, engine->counts.records.end(), 0), 44);

    const tag_INDEXINFO& macd = *Calc().GetFormulaAt(0, IndexOf("MACD"));
    const auto direct = ZstRunDirect(Calc(), "000002", 0, engine->counts.records, 240, macd);
    ExpectUnitsMatch(view->m_ZbData, direct, "pane 2");
    ExpectUnitsMatch(view->m_ZbDataMid, direct, "pane 1");
    ExpectUnitsMatch(view->m_ZbDataTop, direct, "pane 0");

    // Unchanged: nothing runs and the lists stay.
    EXPECT_FALSE(view->calZBFromTcalc());
    EXPECT_EQ(engine->counts.calcIndexes.size(), 1u);
    ExpectUnitsMatch(view->m_ZbData, direct, "pane 2 after the second call");

    // A new day volume: every shown pane again.
    quote.volume += 100;
    view->showMinute(minutes, &quote);
    EXPECT_EQ(engine->counts.calcIndexes.size(), 2u);
}

TEST_F(ZstCalcTest, MinutesWithoutTradeAreLeftOutAndResultIGoesToMinuteI) {
    Give(2, "VOL");
    Feed(false);
    // A mid-day minute without volume or price (the value pass repairs
    // prices, so it is set after it): left out too, the rest move up.
    view->m_MinuteData[130].nowvol = 0;
    view->m_MinuteData[130].now = 0;
    view->m_nlastdatanum = -1;
    ASSERT_TRUE(view->calZBFromTcalc());
    ASSERT_EQ(engine->counts.nRecordCount, 240);
    EXPECT_EQ(engine->counts.records, Records(view->m_MinuteData, view->m_fvolrate, false));
    int64_t nSeconds = 0;
    std::memcpy(&nSeconds, engine->counts.records.data() + 44 * 129 + 8, 8);
    EXPECT_EQ(nSeconds, int64_t{view->m_MinuteData[131].minute} * 60);
    std::memcpy(&nSeconds, engine->counts.records.data() + 44 * 237 + 8, 8);
    EXPECT_EQ(nSeconds, int64_t{view->m_MinuteData[239].minute} * 60);
    EXPECT_EQ(std::count(engine->counts.records.end() - 88, engine->counts.records.end(), 0), 88);
    // Result i is stored at minute i: VOL stands one minute early and the
    // last two minutes come from zero records.
    const tag_INDEXINFO& vol = *Calc().GetFormulaAt(0, IndexOf("VOL"));
    ExpectUnitsMatch(view->m_ZbData,
                     ZstRunDirect(Calc(), "000002", 0, engine->counts.records, 240, vol), "VOL");
    const float fUnit = view->m_ZbData[0].GetValue(1) / static_cast<float>(minutes[1].nowvol);
    EXPECT_GT(fUnit, 0.0F);
    EXPECT_FLOAT_EQ(view->m_ZbData[128].GetValue(1),
                    fUnit * static_cast<float>(minutes[129].nowvol));
    EXPECT_FLOAT_EQ(view->m_ZbData[129].GetValue(1),
                    fUnit * static_cast<float>(minutes[131].nowvol));
    EXPECT_EQ(view->m_ZbData[239].GetValue(1), 0.0F);
}

TEST_F(ZstCalcTest, FuturesMarketsHandInTheOpenInterestAsAmount) {
    view->m_gglb = "MAINQH";
    Give(2, "VOL");
    Feed();
    EXPECT_EQ(engine->counts.records, Records(view->m_MinuteData, view->m_fvolrate, true));
}

TEST_F(ZstCalcTest, VerticalModeWithThreeSubPanesLeavesPanesFourAndFiveAlone) {
    view->m_custom->setNftnum_zst(3);
    view->m_bqimvertmode = true;
    Give(0, "MA");
    Give(1, "VOL");
    Give(2, "MACD");
    Give(3, "KDJ");
    Give(4, "RSI");
    Give(5, "BOLL");
    view->m_ZbDataf4.resize(7);
    view->m_ZbDataf5.resize(5);
    Feed();
    std::vector<int32_t> ran = engine->counts.calcIndexes;
    std::sort(ran.begin(), ran.end());
    std::vector<int32_t> want = {IndexOf("MA"), IndexOf("VOL"), IndexOf("MACD"), IndexOf("KDJ")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ran, want);
    EXPECT_EQ(view->m_ZbDataf3.size(), 240u);
    EXPECT_EQ(view->m_ZbDataf4.size(), 7u);
    EXPECT_EQ(view->m_ZbDataf5.size(), 5u);
}

TEST_F(ZstCalcTest, SarRunsNothingAndLeavesEmptyUnits) {
    Give(0, "SAR");
    Give(1, "SAR");
    Give(2, "SAR");
    Feed();
    EXPECT_TRUE(engine->counts.calcIndexes.empty());
    ASSERT_EQ(view->m_ZbData.size(), 240u);
    for (const zb_Unit& u : view->m_ZbData)
        EXPECT_EQ(u.GetZbType(1), -1);
    EXPECT_EQ(view->m_MaxZb, 0.0F);
    EXPECT_EQ(view->m_MinZb, 0.0F);
}

TEST_F(ZstCalcTest, TheUsersParametersChangeTheValues) {
    std::shared_ptr<ZbxxInfo> pZbxx = ZstTestCore()->GetZbxxInfo();
    ASSERT_TRUE(pZbxx);
    const int32_t nMacd = IndexOf("MACD");
    QIMCoreSDKDelegateios::ZbxxmxPtr pSaved = ZstTestCore()->GetZbmx(nMacd);
    ASSERT_TRUE(pSaved);
    const Zbxxmx before = *pSaved;
    auto pUser = std::make_shared<Zbxxmx>(before);
    pUser->nParamarr = {5, 13, 4};
    ASSERT_TRUE(ZstTestCore()->SetZbmx(pUser));

    Give(2, "MACD");
    Feed();
    tag_INDEXINFO& macd = *Calc().GetFormulaAt(0, nMacd);
    ASSERT_GE(macd.nParaNum, 3);
    float afSaved[3];
    for (int i = 0; i < 3; ++i)
        afSaved[i] = macd.aPara[i].afValue[7];
    EXPECT_EQ(afSaved[0], 5.0F);
    EXPECT_EQ(afSaved[1], 13.0F);
    EXPECT_EQ(afSaved[2], 4.0F);
    ExpectUnitsMatch(view->m_ZbData,
                     ZstRunDirect(Calc(), "000002", 0, engine->counts.records, 240, macd),
                     "user parameters");
    // The name carries them.
    view->GenZbName();
    EXPECT_EQ(view->m_zblabel->text(), "MACD(5,13,4)");

    // Back to the saved set: the defaults give other values.
    ASSERT_TRUE(ZstTestCore()->SetZbmx(std::make_shared<Zbxxmx>(before)));
    view->GenZbName();
    EXPECT_EQ(view->m_zblabel->text(), "MACD(12,26,9)");
    const std::vector<zb_Unit> userRun = view->m_ZbData;
    view->DoAfterChangeZbParam();
    int nDiffer = 0;
    for (size_t i = 0; i < userRun.size(); ++i)
        if (!ZstSameValue(userRun[i].GetValue(1), view->m_ZbData[i].GetValue(1))) ++nDiffer;
    EXPECT_GT(nDiffer, 100);
}

TEST_F(ZstCalcTest, EveryRecordKindComesFromTheEngine) {
    struct Kind {
        const char* pszCode;
        const char* pszText;
        std::function<void(const zb_Unit&, size_t)> check;
    };
    const std::vector<Kind> kinds = {
        {"TNODRAW", "A:CLOSE,NODRAW;",
         [](const zb_Unit& u, size_t) {
             EXPECT_EQ(u.GetZbType(1), 255);
             EXPECT_TRUE(FmlIsValid(u.GetValue(1)));
         }},
        {"TSTICK", "STICKLINE(CLOSE>OPEN-1,CLOSE,OPEN,3,1);",
         [](const zb_Unit& u, size_t) {
             EXPECT_EQ(u.GetZbType(1), 2);
             EXPECT_EQ(u.GetStickValue_emptype(1), 1);
             EXPECT_EQ(u.GetStickValue_width(1), 3.0F);
         }},
        {"TTEXT", "DRAWTEXT(CLOSE>0,CLOSE,'up');",
         [](const zb_Unit& u, size_t) {
             EXPECT_TRUE(u.GetTextValue_has(1));
             EXPECT_EQ(u.GetTextString(1), "up");
         }},
        {"TNUM", "DRAWNUMBER(CLOSE>0,CLOSE,VOL);",
         [](const zb_Unit& u, size_t) {
             EXPECT_EQ(u.GetZbType(1), 6);
             EXPECT_TRUE(u.GetNumValue_has(1));
         }},
    };
    Feed();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.pszCode);
        const int32_t n = ZstAddUserFormula(Calc(), k.pszCode, k.pszText);
        ASSERT_GE(n, 0);
        Give(2, k.pszCode);
        view->m_nlastbotindex = -1;  // as a choice of the pane does
        view->calZBFromTcalc();
        ASSERT_EQ(view->m_ZbData.size(), 240u);
        for (size_t i = 1; i < 200; i += 37)
            k.check(view->m_ZbData[i], i);
        Calc().DeleteUserFormula(0, k.pszCode);
    }
}

TEST_F(ZstCalcTest, MarkerAndNaNPlanesStoreNoTextNoIconAndNoKind) {
    // The engine's buffers of a compiled text, icon and background formula,
    // holding the invalid marker everywhere (the kind of line 4 too) and NaN
    // on bar 5, as a formula without values on its first bars leaves them.
    const int32_t n = ZstAddUserFormula(Calc(), "TBAD",
                                        "DRAWTEXT(CLOSE>0,CLOSE,'t');\n"
                                        "DRAWICON(CLOSE>0,CLOSE,1);\n"
                                        "DRAWGBK(CLOSE>0,RGB(255,0,0),RGB(0,0,255),1,'x',0);\n"
                                        "A:CLOSE;");
    ASSERT_GE(n, 0);
    const tag_INDEXINFO& formula = *Calc().GetFormulaAt(0, n);
    ASSERT_EQ(formula.nLineNum, 4);
    constexpr int N = 10;
    const float kKinds[4] = {4, 3, 10, FmlInvalidValue()};
    std::vector<std::vector<float>> planes(4, std::vector<float>(6 * N + 2, FmlInvalidValue()));
    float* apOut[kFmlMaxLines] = {};
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 6; ++k)
            planes[p][static_cast<size_t>(k * N + 5)] = std::nanf("");
        planes[p][6 * N] = kKinds[p];
        apOut[p] = planes[p].data();
    }
    view->m_DrawNum = N;
    std::vector<zb_Unit> units(N);
    view->ProcessCalc(&formula, apOut, N, units);
    for (int i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        const zb_Unit& u = units[static_cast<size_t>(i)];
        EXPECT_FALSE(u.GetTextValue_has(1));
        EXPECT_EQ(u.GetTextString(1), "");
        EXPECT_EQ(u.GetIconValue_type(2), 0);
        EXPECT_EQ(u.GetGBK_Text(3), "");
        EXPECT_EQ(u.GetGBK_Color1(3), 0u);
        EXPECT_LE(u.GetZbType(4), 0);
    }
    Calc().DeleteUserFormula(0, "TBAD");
}

TEST_F(ZstCalcTest, TheEngineAsksTheChartsCallbackDuringTheRun) {
    // Share capital per bar (kind 103, one pair per bar into the engine's
    // buffer of exactly that many pairs) and the average price (kind 102).
    quote.ActiveCapital = 2.5F;
    quote.J_zgb = 3.25F;
    quote.fjj = 10.05F;
    ZstSetCalcSnapshot(std::make_shared<const EQimSinHqInfo>(quote));
    const int32_t n = ZstAddUserFormula(Calc(), "TASK", "A:FINANCE(7);B:DYNAINFO(11);");
    ASSERT_GE(n, 0);
    Give(2, "TASK");
    Feed();
    ASSERT_EQ(view->m_ZbData.size(), 240u);
    for (size_t i : {size_t{0}, size_t{100}, size_t{238}}) {
        EXPECT_FLOAT_EQ(view->m_ZbData[i].GetValue(1), 2.5F * 10000.0F) << i;
        EXPECT_FLOAT_EQ(view->m_ZbData[i].GetValue(2), 10.05F) << i;
    }
    // Another security's snapshot: no data.
    ZstSetCalcSnapshot(std::make_shared<const EQimSinHqInfo>(ZstCalcQuote(0, "000001")));
    view->m_nlastbotindex = -1;
    view->calZBFromTcalc();
    EXPECT_NE(view->m_ZbData[100].GetValue(1), 2.5F * 10000.0F);
    Calc().DeleteUserFormula(0, "TASK");
}

TEST_F(ZstCalcTest, NoMinutesNoRun) {
    Give(2, "MACD");
    view->showMinute({}, &quote);
    EXPECT_FALSE(view->calZBFromTcalc());
    EXPECT_TRUE(engine->counts.calcIndexes.empty());
    EXPECT_TRUE(view->m_ZbData.empty());
    // No quote, or one without a code: nothing either.
    Feed();
    engine->counts.calcIndexes.clear();
    view->m_nlastdatanum = -1;
    view->currInfo->gpcode = "";
    EXPECT_FALSE(view->calZBFromTcalc());
    view->currInfo.reset();
    EXPECT_FALSE(view->calZBFromTcalc());
    EXPECT_TRUE(engine->counts.calcIndexes.empty());
}
