// Indicator computation through the real engine: panes against the engine
// run directly on the same bars, one run shared by two panes, the skip
// test, layout limits, host records, the pane formula found by its caption
// name, the choice of a pane's formula, and the data callback's kinds 103
// and 122 against an independent writer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// Builds n made-up bars that every case can predict. Dates count up as plain integers, prices
// repeat every 13 bars between 10.0 and 11.2, and amount and fSettle grow with the position. Bar
// 1, for example, has date 20240102, amount 2000, volume 110 and fSettle 2, the figures the later
// cases rely on.
std::vector<Analyse_Unit> DayBars(size_t n, int32_t nFirst = 20240101) {
    std::vector<Analyse_Unit> bars;
    for (size_t i = 0; i < n; ++i) {
        Analyse_Unit u;
        u.date = nFirst + static_cast<int32_t>(i);
        const float p = 10.0F + static_cast<float>((i * 7) % 13) * 0.1F;
        u.openp = p;
        u.highp = p + 0.3F;
        u.lowp = p - 0.2F;
        u.closep = p + 0.1F;
        u.amount = 1000.0F * static_cast<float>(i + 1);
        u.volumn = 100.0F + static_cast<float>(i % 9) * 10;
        u.fSettle = static_cast<float>(i + 1);
        bars.push_back(u);
    }
    return bars;
}

// Runs a real view on the test core with a counting engine placed around the view's own
// calculator. A case loads bars, sets the pane indexes, calls calZBFromTcalc and then reads both
// the view's lists and the engine's counts. The snapshot and the shared bars are static state of
// EQimFxtView, so they reach beyond a single view.
class FxtCalcTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, false);
        // The counting engine is built around this calculator and the helpers look formulas up in
        // it, so set-up stops here if it is null.
        ASSERT_NE(view->m_tcalc, nullptr);
        engine = std::make_unique<ZstCountingEngine>(view->m_tcalc);
        view->m_calcengine = engine.get();
        // The cases choose each pane's formula by its number.
        view->m_zbcaptions = {};
        // calZBFromTcalc refuses to run without a snapshot code. The volume of 1000 is the
        // baseline that later steps change to force a new run.
        view->currInfo.gpcode = "600000";
        view->currInfo.setcode = 1;
        view->currInfo.volume = 1000;
    }
    void TearDown() override {
        // The view holds a plain pointer to the engine, so the pointer is cleared before the view
        // is released.
        view->m_calcengine = nullptr;
        view = nullptr;
        // The snapshot is static, so one left behind would still answer callbacks in the next
        // test.
        EQimFxtView::SetSharedSnapshot(nullptr);
        ZstContainerTest::TearDown();
    }
    // Turns a formula code into the number that the pane index fields hold. An unknown code fails
    // the test and gives -1.
    int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        EXPECT_NE(p, nullptr) << pszCode;
        return p ? p->nIndexNo : -1;
    }
    // Sets the bar array and the held count together. They are separate fields, and
    // SharedRunsSkipsAndLimits sets them apart on purpose.
    void Load(size_t n) {
        view->m_AnalyseData = DayBars(n);
        view->m_ReadNum = static_cast<int32_t>(n);
    }
    // The engine run directly on the records the view handed in.
    std::vector<std::vector<float>> Direct(const char* pszCode) {
        // Call this only after calZBFromTcalc, because it reads the records the counting engine
        // kept from that run. It goes to the calculator directly, so its own runs do not show up
        // in the engine's counts.
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        std::vector<std::vector<float>> lines;
        CCalcBase* pCalc = view->m_tcalc->CreateIndexCalc(1);
        pCalc->SetData("600000", 1, static_cast<int16_t>(view->periodIndex),
                       engine->counts.records.data(), engine->counts.nRecordCount, 0);
        // Only the first nLineNum slots get a buffer of n values; the rest stay null.
        std::array<float*, kFmlMaxLines> apOut{};
        const int32_t n = engine->counts.nRecordCount;
        for (int j = 0; j < p->nLineNum; ++j)
            apOut[static_cast<size_t>(j)] = pCalc->AllocResult(n);
        pCalc->CalcByIndex(0, p->nIndexNo, apOut.data(), 0);
        for (int j = 0; j < p->nLineNum; ++j) {
            // The values are copied out before the buffer goes back to the calculator on the next
            // line.
            lines.emplace_back(apOut[static_cast<size_t>(j)], apOut[static_cast<size_t>(j)] + n);
            pCalc->FreeResult(apOut[static_cast<size_t>(j)]);
        }
        view->m_tcalc->ReleaseIndexCalc(&pCalc);
        return lines;
    }

    tk::TRef<EQimFxtView> view;
    std::unique_ptr<ZstCountingEngine> engine;
};

TEST_F(FxtCalcTest, PanesEqualTheEngineRunDirectly) {
    Load(120);
    view->m_ntopzbindex = IndexOf("MA");
    view->m_nmidzbindex = IndexOf("VOL");
    view->m_nbotzbindex = IndexOf("MACD");
    ASSERT_TRUE(view->calZBFromTcalc());
    ASSERT_EQ(view->m_ZbDataTop.size(), 120u);
    for (const auto& [pszCode, pList] :
         {std::pair{"MA", &view->m_ZbDataTop}, std::pair{"MACD", &view->m_ZbData}}) {
        SCOPED_TRACE(pszCode);
        const std::vector<std::vector<float>> lines = Direct(pszCode);
        ASSERT_FALSE(lines.empty());
        size_t nCompared = 0;
        for (size_t L = 0; L < lines.size(); ++L)
            for (size_t i = 0; i < 120; ++i) {
                // GetValue counts lines from 1 while the direct result counts from 0, hence L + 1.
                const float f = (*pList)[i].GetValue(static_cast<int32_t>(L + 1));
                EXPECT_TRUE(ZstSameValue(f, lines[L][i])) << L << " " << i;
                ++nCompared;
            }
        // A formula with a single line would give exactly 120 comparisons, so this also demands at
        // least two lines for each formula.
        EXPECT_GT(nCompared, 120u);
    }
    // Three panes, three distinct formulas.
    EXPECT_EQ(engine->counts.calcIndexes.size(), 3u);
    EXPECT_EQ(engine->counts.nCallbacks, 1);
    // Each calculator and result buffer the view takes from the engine has to be given back within
    // the run.
    EXPECT_EQ(engine->counts.nCreated, engine->counts.nReleased);
    EXPECT_EQ(engine->counts.nAlloc, engine->counts.nFree);
    // The run leaves the shared bars pointing at this view's own array, not at a copy.
    EXPECT_EQ(EQimFxtView::SharedBars(), &view->m_AnalyseData);
}

// The steps build on each other: each starts from the indexes, volume and results the step before
// left, so their order matters.
TEST_F(FxtCalcTest, SharedRunsSkipsAndLimits) {
    Load(60);
    view->m_ntopzbindex = IndexOf("MA");
    view->m_nmidzbindex = IndexOf("MACD");
    view->m_nbotzbindex = IndexOf("MACD");
    view->m_nf3zbindex = IndexOf("KDJ");
    ASSERT_TRUE(view->calZBFromTcalc());
    // MACD once for both panes; sub-pane 3 is not computed outside the
    // vertical layout.
    EXPECT_EQ(engine->counts.calcIndexes, (std::vector<int32_t>{IndexOf("MACD"), IndexOf("MA")}));
    EXPECT_EQ(view->m_ZbDataMid.size(), 60u);
    EXPECT_TRUE(view->m_ZbDataf3.empty());
    for (size_t i = 0; i < 60; ++i)
        EXPECT_TRUE(ZstSameValue(view->m_ZbDataMid[i].GetValue(1), view->m_ZbData[i].GetValue(1)));

    // Nothing changed: no run. Another bottom index: only the bottom pane.
    engine->counts.calcIndexes.clear();
    ASSERT_TRUE(view->calZBFromTcalc());
    EXPECT_TRUE(engine->counts.calcIndexes.empty());
    view->m_nbotzbindex = IndexOf("RSI");
    ASSERT_TRUE(view->calZBFromTcalc());
    EXPECT_EQ(engine->counts.calcIndexes, (std::vector<int32_t>{IndexOf("RSI")}));
    // Another newest volume: every shown pane the layout allows.
    engine->counts.calcIndexes.clear();
    view->currInfo.volume = 2000;
    ASSERT_TRUE(view->calZBFromTcalc());
    // With RSI now at the bottom the three panes hold three different formulas, so there are three
    // runs where the first pass needed two.
    EXPECT_EQ(engine->counts.calcIndexes.size(), 3u);

    // Vertical layout with two indicator windows: main, middle, bottom.
    engine->counts.calcIndexes.clear();
    // The volume stays at 2000 in this step and ResetFlags precedes the run. The next step raises
    // the volume to 3000 instead.
    view->m_bqimvertmode = true;
    view->m_nftnum = 2;
    view->ResetFlags();
    ASSERT_TRUE(view->calZBFromTcalc());
    EXPECT_EQ(engine->counts.calcIndexes.size(), 3u);
    EXPECT_TRUE(view->m_ZbDataf3.empty());
    // A third indicator window brings in sub-pane 3, whose KDJ index was set at the start but had
    // produced no data so far.
    view->m_nftnum = 3;
    view->currInfo.volume = 3000;
    ASSERT_TRUE(view->calZBFromTcalc());
    EXPECT_EQ(view->m_ZbDataf3.size(), 60u);

    // 300 held, 250 in the array: 250 records handed over, 300 units.
    view->m_bqimvertmode = false;
    view->m_AnalyseData = DayBars(250);
    view->m_ReadNum = 300;
    ASSERT_TRUE(view->calZBFromTcalc());
    EXPECT_EQ(engine->counts.nRecordCount, 250);
    EXPECT_EQ(view->m_ZbData.size(), 300u);
    // Units 250 to 299 have no bar behind them. They exist so that the list matches the held
    // count, but carry no values.
    EXPECT_TRUE(view->m_ZbData[299].zbarr().empty());

    // No snapshot code: nothing is touched.
    view->currInfo.gpcode = "";
    // Emptied first, so that anything written by the refused call would show.
    view->m_ZbData.clear();
    EXPECT_FALSE(view->calZBFromTcalc());
    EXPECT_TRUE(view->m_ZbData.empty());
}

TEST_F(FxtCalcTest, HostRecords) {
    struct Case {
        const char* name;
        int32_t nPeriod;
        std::string breed;
        int32_t nSetcode;
    };
    // Bar 1 is the one examined. It starts with amount 2000 and gets a time, a stock volume and a
    // negative settle value, so each source field can be told apart in the record.
    Load(3);
    view->m_AnalyseData[1].time = 575;
    view->m_AnalyseData[1].fVolInStock = 4321;
    view->m_AnalyseData[1].fSettle = -2.5F;
    view->currInfo.buyV = {"17"};
    view->currInfo.sellV = {"23"};
    const Case cases[] = {
        {"5-minute stock", 0, "AGG", 1},
        {"day futures", 4, "MAINQH", 1},
        {"day index", 4, "JYSZS", 1},
        {"index of another market", 4, "JYSZS", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->periodIndex = c.nPeriod;
        view->m_gglb = c.breed;
        view->m_nsetcode = c.nSetcode;
        const std::vector<HostBarRecord> r = view->HostRecords(3);
        ASSERT_EQ(r.size(), 3u);
        // Packed fields: read by value.
        const int64_t nDate = r[1].nDate, nSeconds = r[1].nSeconds;
        const float fAmount = r[1].fAmount, fVolume = r[1].fVolume;
        EXPECT_EQ(nDate, 20240102);
        // The bar's time is in minutes and the record's in seconds: 575 becomes 34500 for the
        // 5-minute period, while day bars carry 0.
        EXPECT_EQ(nSeconds, c.nPeriod == 0 ? 575 * 60 : 0);
        // For MAINQH the amount field is filled from fVolInStock, 4321; the other breeds keep the
        // bar's amount, 2000.
        EXPECT_FLOAT_EQ(fAmount, c.breed == "MAINQH" ? 4321.0F : 2000.0F);
        EXPECT_FLOAT_EQ(fVolume, view->m_AnalyseData[1].volumn);
        // The same extra bytes have two layouts. JYSZS with setcode 1 stores the first buy and
        // sell volumes, parsed from text, as two 16-bit integers. The other cases, JYSZS with
        // setcode 5 included, store the settle value as a float without its sign, so -2.5 reads
        // back as 2.5.
        if (c.breed == "JYSZS" && c.nSetcode == 1) {
            int16_t an[2];
            std::memcpy(an, r[1].abExtra, sizeof(an));
            EXPECT_EQ(an[0], 17);
            EXPECT_EQ(an[1], 23);
        } else {
            float f;
            std::memcpy(&f, r[1].abExtra, sizeof(f));
            EXPECT_FLOAT_EQ(f, 2.5F);
        }
    }
}

// The second argument is the pane: 0 is the main pane, 2 the bottom one, 3 and 4 the sub-panes.
TEST_F(FxtCalcTest, PaneFormulaAndChoice) {
    const int32_t nMa = IndexOf("MA"), nVol = IndexOf("VOL"), nMacd = IndexOf("MACD");
    const int32_t nKdj = IndexOf("KDJ");
    // A main-pane formula is refused below the main pane, a pane formula
    // in the main pane; a name no formula bears gives the pane's default.
    view->SetInitZb("MA", 2);
    EXPECT_EQ(view->m_nbotzbindex, nMacd);
    // In this mode the bottom pane falls back to VOL instead of MACD.
    view->m_btwomode = true;
    view->SetInitZb("MA", 2);
    EXPECT_EQ(view->m_nbotzbindex, nVol);
    view->m_btwomode = false;
    view->SetInitZb("MACD", 0);
    EXPECT_EQ(view->m_ntopzbindex, nMa);
    view->SetInitZb("NO_SUCH", 3);
    EXPECT_EQ(view->m_nf3zbindex, nKdj);
    // Takes a formula number instead of a name and also records the formula's name as the pane's
    // caption, which PaneFormula later searches by.
    view->SetInitZb2(nKdj, 4);
    EXPECT_EQ(view->m_nf4zbindex, nKdj);
    EXPECT_EQ(view->m_zbcaptions[4], "KDJ");
    view->SetInitZb("KDJ", 6);  // stores nothing
    EXPECT_EQ(view->GetFtZbIndex(4), nKdj);
    // A pane number outside the known ones answers with the bottom pane's index.
    EXPECT_EQ(view->GetFtZbIndex(9), view->m_nbotzbindex);

    // The index no longer names the caption's formula: found by name.
    view->m_nbotzbindex = 99999;
    view->m_zbcaptions[2] = "KDJ";
    const tag_INDEXINFO* p = view->PaneFormula(2);
    ASSERT_NE(p, nullptr);
    // PaneFormula does more than look up: it writes the number it found back into the pane's
    // index.
    EXPECT_EQ(view->m_nbotzbindex, nKdj);
    // An index that now holds another formula than the caption's.
    view->m_nbotzbindex = nMacd;
    // MACD is a valid number, yet the caption is still KDJ from the step above, and the caption
    // wins.
    view->PaneFormula(2);
    EXPECT_EQ(view->m_nbotzbindex, nKdj);
}

// The callback's answers against records laid out here from the table.
TEST_F(FxtCalcTest, CallbackKinds) {
    auto pInfo = std::make_shared<EQimSinHqInfo>();
    pInfo->gpcode = "600000";
    pInfo->setcode = 1;
    pInfo->J_zgb = 2.0F;
    pInfo->ActiveCapital = 1.5F;
    pInfo->hqdate = 20240304;
    pInfo->hqtime = 93000;
    // The callback is a free function with no view argument. It answers from this shared snapshot
    // and from the bars a view has claimed, so both must be in place before the first call.
    EQimFxtView::SetSharedSnapshot(pInfo);
    Load(5);  // dates 20240101 … 20240105, fSettle 1 … 5
    view->ClaimSharedBars();

    // Lays out one capital answer as two floats. The first is J_zgb times 10000. The second is the
    // matching bar's fSettle times 10000, or ActiveCapital times 10000 when no bar matches:
    // 20240103 gives 20000 and 30000, 20240301 gives 20000 and 15000.
    auto pair = [](float a, float b) {
        std::array<uint8_t, 8> r{};
        std::memcpy(r.data(), &a, 4);
        std::memcpy(r.data() + 4, &b, 4);
        return r;
    };
    // Dates: a bar's, none, and 1985 looking for 1990.
    const int32_t anDates[3] = {20240103, 20240301, 19850101};
    std::array<uint8_t, 24> buf{};
    EXPECT_EQ(FxtCalcDataCallback("600000", 1, kFmlHostCapital, buf.data(), 3, 0, 0, 0,
                                  reinterpret_cast<uintptr_t>(anDates)),
              1);
    EXPECT_EQ(std::memcmp(buf.data(), pair(20000, 30000).data(), 8), 0);
    EXPECT_EQ(std::memcmp(buf.data() + 8, pair(20000, 15000).data(), 8), 0);
    EXPECT_EQ(std::memcmp(buf.data() + 16, pair(20000, 15000).data(), 8), 0);
    // By bar index, never more than the count.
    std::array<uint8_t, 40> all{};
    // A last argument of 0 means no date list, so bars 0 and 1 answer with 10000 and 20000. The
    // third pair must stay zero because only two were asked for.
    EXPECT_EQ(FxtCalcDataCallback("600000", 1, kFmlHostCapital, all.data(), 2, 0, 0, 0, 0), 1);
    EXPECT_EQ(std::memcmp(all.data(), pair(20000, 10000).data(), 8), 0);
    EXPECT_EQ(std::memcmp(all.data() + 8, pair(20000, 20000).data(), 8), 0);
    EXPECT_EQ(std::memcmp(all.data() + 16, std::array<uint8_t, 8>{}.data(), 8), 0);

    // 122 with yesterday's date of the wall clock (10:30 of its day).
    std::array<uint8_t, 112> expected{};
    expected[0] = 1;
    expected[9] = 1;
    const float f68 = 6.8F, f088 = 0.88F;
    const int16_t n4 = 4;
    const int64_t nDate = 20240304, nTime = 93000;
    // The values are copied byte by byte because the 64-bit fields sit at offsets 76 and 84, which
    // are not multiples of 8.
    std::memcpy(expected.data() + 64, &f68, 4);
    std::memcpy(expected.data() + 68, &f088, 4);
    std::memcpy(expected.data() + 72, &n4, 2);
    std::memcpy(expected.data() + 76, &nDate, 8);
    std::memcpy(expected.data() + 84, &nTime, 8);
    expected[106] = 1;
    expected[110] = 1;
    std::array<uint8_t, 112> got{};
    // The filler makes a byte the callback leaves unwritten differ from the expected zeros, so the
    // whole 112-byte record has to be set.
    got.fill(0xAB);
    EXPECT_EQ(FxtCalcDataCallback("600000", 1, kFmlHostQuoteDate, got.data(), 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(got, expected);

    // Another market or code: 0, untouched.
    std::array<uint8_t, 8> untouched{};
    untouched.fill(0x5A);
    const std::array<uint8_t, 8> before = untouched;
    EXPECT_EQ(FxtCalcDataCallback("600000", 0, kFmlHostCapital, untouched.data(), 1, 0, 0, 0, 0),
              0);
    EXPECT_EQ(FxtCalcDataCallback("600004", 1, kFmlHostCapital, untouched.data(), 1, 0, 0, 0, 0),
              0);
    EXPECT_EQ(untouched, before);

    // Two views of one security: each computes from its own bars.
    tk::TRef<EQimFxtView> other = tk::MakeRef<EQimFxtView>(
        tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F, 12.0F, true,
        ZstTestCore()->GetFxtColorData(), false, ZstTestCore(), "600000", 1, false, false, false);
    // These bars are dated 20230101 to 20230105, so none matches 20240103. Answering from them
    // would give 15000 as the second value instead of 30000.
    other->m_AnalyseData = DayBars(5, 20230101);
    view->ClaimSharedBars();
    EXPECT_EQ(FxtCalcDataCallback("600000", 1, kFmlHostCapital, buf.data(), 1, 0, 0, 0,
                                  reinterpret_cast<uintptr_t>(anDates)),
              1);
    EXPECT_EQ(std::memcmp(buf.data(), pair(20000, 30000).data(), 8), 0);
    // Releasing the other view must not disturb the claim this view holds on the shared bars.
    other = nullptr;
    EXPECT_EQ(EQimFxtView::SharedBars(), &view->m_AnalyseData);
}

}  // namespace
