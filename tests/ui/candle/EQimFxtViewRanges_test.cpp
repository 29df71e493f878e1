// Value ranges, scale factors and axis texts: the price margin cases, the
// flat range, indicator ranges by formula kind, the volume unit, the
// overlay lookup and the price axis decimals taken from an answer.
#include <gtest/gtest.h>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

Analyse_Unit RangeBar(int32_t nDate, float fLow, float fHigh, float fVol = 100) {
    Analyse_Unit u;
    u.date = nDate;
    u.openp = u.closep = (fLow + fHigh) / 2;
    u.lowp = fLow;
    u.highp = fHigh;
    u.volumn = fVol;
    return u;
}

class FxtRangesTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, false);
        view->m_fPerUnitHeight = 30;
    }
    void TearDown() override {
        view = nullptr;
        ZstContainerTest::TearDown();
    }
    void Show(std::vector<Analyse_Unit> bars) {
        view->m_AnalyseData = std::move(bars);
        view->m_ReadNum = static_cast<int32_t>(view->m_AnalyseData.size());
        view->m_LeftNum = 0;
        view->m_DrawNum = view->m_ReadNum;
    }
    int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        EXPECT_NE(p, nullptr) << pszCode;
        return p ? p->nIndexNo : -1;
    }
    // n records whose every line holds fValue (or fLow … fHigh by bar).
    std::vector<zb_Unit> Lines(const char* pszCode, size_t n, float fLow, float fHigh) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        std::vector<zb_Unit> list(n);
        for (size_t i = 0; i < n; ++i)
            for (int L = 1; L <= p->nLineNum; ++L)
                list[i].SetFloatValue(L, n == 1 ? fLow
                                                : fLow + (fHigh - fLow) * static_cast<float>(i) /
                                                             static_cast<float>(n - 1));
        return list;
    }

    tk::TRef<EQimFxtView> view;
};

TEST_F(FxtRangesTest, PriceRangeAndScale) {
    struct Case {
        const char* name;
        std::vector<Analyse_Unit> bars;
        float fMax, fMin;
    };
    const Case cases[] = {
        {"R 0.08",
         {RangeBar(1, 10.0F, 10.5F), RangeBar(2, 10.3F, 10.8F), RangeBar(3, 10.5F, 10.6F)},
         10.8162F,
         9.985F},
        {"lowest low 0.005",
         {RangeBar(1, 0.005F, 0.02F), RangeBar(2, 0.01F, 0.03F)},
         0.03F * 1.0015F,
         0.005F * 0.9985F},
        {"flat 8.00", {RangeBar(1, 8, 8), RangeBar(2, 8, 8)}, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_MinPrice = 5;  // not a cheap previous low
        Show(c.bars);
        view->calIt();
        EXPECT_NEAR(view->m_MaxPrice, c.fMax, 1e-4);
        EXPECT_NEAR(view->m_MinPrice, c.fMin, 1e-4);
        EXPECT_FLOAT_EQ(view->m_MaxVol, 101);
    }
    // The flat range maps nothing through an infinity.
    EXPECT_EQ(view->m_PricePerUnit, 0.0F);
    EXPECT_EQ(view->m_PricePerUnitZB, 0.0F);
    // CalcMaxMin widens it with an ordinary main-pane formula.
    view->m_ntopzbindex = IndexOf("KDJ");
    view->CalcMaxMin();
    EXPECT_NEAR(view->m_MaxPrice, 8.88F, 1e-4);
    EXPECT_NEAR(view->m_MinPrice, 7.04F, 1e-4);
    EXPECT_NEAR(view->m_PricePerUnit, 6 * 30 / (8.88F - 7.04F), 1e-3);

    // No bars: zero factors, nothing infinite.
    Show({});
    view->calIt();
    EXPECT_EQ(view->m_PricePerUnit, 0.0F);
    // High and low bar indices: the earliest of equal values.
    Show({RangeBar(1, 9, 11), RangeBar(2, 8, 11), RangeBar(3, 8, 10)});
    view->calIt();
    EXPECT_EQ(view->m_MaxIndex, 0);
    EXPECT_EQ(view->m_MinIndex, 1);
}

// A layout pass without a range pass (the cross-hair's creation lays the
// panes out again) keeps the price scale on the pane's new height.
TEST_F(FxtRangesTest, TheScaleFollowsANewPaneHeight) {
    view->m_bqimvertmode = true;
    Show({RangeBar(1, 10.0F, 10.5F), RangeBar(2, 10.3F, 10.8F)});
    view->SetFrame(tk::CRect(0, 0, 800, 500));
    view->calIt();
    const float fSpan = view->m_MaxPrice - view->m_MinPrice;
    ASSERT_GT(fSpan, 0);
    const double fBefore = view->kLineRect.size.height;
    view->viewHeight = 380;
    view->setShowStyle(view->m_nShowStyle);
    ASSERT_NE(view->kLineRect.size.height, fBefore);
    EXPECT_NEAR(view->m_PricePerUnit, view->kLineRect.size.height / fSpan, 1e-3);
}

TEST_F(FxtRangesTest, IndicatorRanges) {
    Show({RangeBar(1, 9, 11), RangeBar(2, 9, 11), RangeBar(3, 9, 11)});
    view->calIt();
    struct Case {
        const char* name;
        const char* code;
        float fLow, fHigh;
        float fMax, fMin;
    };
    const Case cases[] = {
        {"all 5.0", "KDJ", 5, 5, 5.1F, 0.4F},
        {"all 0", "KDJ", 0, 0, 0.0102F, 0},
        {"all -5.0", "KDJ", -5, -5, -5.1F, -0.4F},
        {"MACD -0.3 … 0.1", "MACD", -0.3F, 0.1F, 0.3F, -0.3F},
        {"MACD -0.1 … 0.3", "MACD", -0.1F, 0.3F, 0.3F, -0.1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float fMax = 0, fMin = 0;
        view->CalcMaxMin_unit(IndexOf(c.code), Lines(c.code, 3, c.fLow, c.fHigh), true, &fMax,
                              &fMin, "");
        EXPECT_NEAR(fMax, c.fMax, 1e-5);
        EXPECT_NEAR(fMin, c.fMin, 1e-5);
    }
    // Hidden, or no formula: the marker.
    float fMax = 0, fMin = 0;
    view->CalcMaxMin_unit(IndexOf("KDJ"), Lines("KDJ", 3, 1, 2), false, &fMax, &fMin, "");
    EXPECT_FALSE(FxtIsValid(fMax));
    view->CalcMaxMin_unit(99999, Lines("KDJ", 3, 1, 2), true, &fMax, &fMin, "");
    EXPECT_FALSE(FxtIsValid(fMin));
    // By its name when the number names nothing.
    view->CalcMaxMin_unit(99999, Lines("KDJ", 3, 5, 5), true, &fMax, &fMin, "KDJ");
    EXPECT_NEAR(fMax, 5.1F, 1e-5);

    // CalcMaxMin: a bottom-pane range goes to the middle pane of the same
    // formula.
    view->m_nbotzbindex = view->m_nmidzbindex = IndexOf("KDJ");
    view->m_ZbData = Lines("KDJ", 3, 5, 5);
    view->m_ZbDataMid.clear();
    view->CalcMaxMin();
    EXPECT_NEAR(view->m_MaxZb, 5.1F, 1e-5);
    EXPECT_NEAR(view->m_MaxZb_mid, 5.1F, 1e-5);
}

TEST_F(FxtRangesTest, UnitsAxesAndOverlayLookup) {
    view->m_fvolunit = 1;  // volumes in shares here, not the stock's hands
    struct Unit {
        double fVolume;
        float fUnit;
    };
    for (Unit u : {Unit{5e7, 1000}, Unit{2e9, 1e4F}, Unit{1e13, 1e8F}, Unit{1e5, 10}, Unit{9, 1}})
        EXPECT_EQ(view->GetVolUnit(static_cast<float>(u.fVolume)), u.fUnit) << u.fVolume;

    Show({RangeBar(1, 9, 11, 2.5e8F)});
    view->calIt();
    EXPECT_EQ(view->GetVolAxis(false), "X1万");
    EXPECT_EQ(view->GetVolAxis(true), "25250");
    // Decimals from an answer outside 0 to 5 count as 2; at most 4 here.
    EXPECT_EQ(view->GetMainAxis(-1, 10.126F), "10.13");
    EXPECT_EQ(view->GetMainAxis(12, 10.126F), "10.13");
    EXPECT_EQ(view->GetMainAxis(5, 10.125F), "10.1250");
    EXPECT_EQ(view->GetMainAxis(3, FxtInvalidValue()), "");

    view->m_AnalyseData_LayZs = {RangeBar(20240101, 1, 2), RangeBar(20240102, 1, 2),
                                 RangeBar(20240103, 1, 2), RangeBar(20240104, 1, 2)};
    EXPECT_EQ(view->GetZsUnit(20240102, 3), &view->m_AnalyseData_LayZs[1]);
    EXPECT_EQ(view->GetZsUnit(20240104, 1), &view->m_AnalyseData_LayZs[3]);
    EXPECT_EQ(view->GetZsUnit(20240104, 9), &view->m_AnalyseData_LayZs[3]);
    EXPECT_EQ(view->GetZsUnit(20240109, 2), nullptr);
    EXPECT_EQ(view->GetZsUnit(20240101, -1), nullptr);
}

}  // namespace

namespace {

TEST_F(FxtRangesTest, IndicatorAxisTextsAndOrderings) {
    Show({RangeBar(1, 9, 11)});
    view->currInfo.dataPreMac = 2;
    view->m_nbotzbindex = IndexOf("OBV");
    view->m_MaxZb = 4e8F;
    view->m_MinZb = 0;
    EXPECT_EQ(view->GetZbAxis(2, 0), "400百万");
    EXPECT_EQ(view->GetZbAxis(2, 1), "200百万");
    EXPECT_EQ(view->GetZbAxis(2, 2), "0.00");
    view->m_MaxZb = 4e6F;
    EXPECT_EQ(view->GetZbAxis(2, 0), "400.00万");
    view->m_nmidzbindex = IndexOf("MACD");
    view->m_MaxZb_mid = 0.3F;
    view->m_MinZb_mid = -0.3F;
    EXPECT_EQ(view->GetZbAxis(1, 0), "0.30");
    EXPECT_EQ(view->GetZbAxis(1, 1), "0");
    EXPECT_EQ(view->GetZbAxis(1, 2), "-0.30");
    // Decimals of 3 or more: three places; out of range: two.
    view->m_nf3zbindex = IndexOf("KDJ");
    view->m_MaxZb_f3 = 80;
    view->m_MinZb_f3 = 20;
    view->currInfo.dataPreMac = 3;
    EXPECT_EQ(view->GetZbAxis(3, 1), "50.000");
    view->currInfo.dataPreMac = 40;
    EXPECT_EQ(view->GetZbAxis(3, 1), "50.00");
    // A marker end: nothing; the main pane maximised: nothing.
    view->m_MaxZb_f3 = FxtInvalidValue();
    EXPECT_EQ(view->GetZbAxis(3, 0), "");
    view->m_bftmaxflag = true;
    view->m_nftmaxindex = 0;
    EXPECT_EQ(view->GetZbAxis(2, 0), "");

    // The orderings over a table of records.
    auto unit = [](std::initializer_list<float> values) {
        zb_Unit u;
        int32_t L = 1;
        for (float f : values)
            u.SetFloatValue(L++, f);
        return u;
    };
    const zb_Unit none;
    const zb_Unit invalid = unit({FxtInvalidValue()});
    const zb_Unit one = unit({1}), five = unit({5});
    struct Case {
        const char* name;
        const zb_Unit* a;
        const zb_Unit* b;
        bool bMaxBefore, bMinBefore;
    };
    const Case cases[] = {
        {"larger first / smaller first", &five, &one, true, false},
        {"equal", &one, &one, false, false},
        {"valid before invalid by max", &one, &invalid, true, false},
        {"invalid after valid by max", &invalid, &one, false, true},
        {"kind before none by max", &one, &none, true, false},
        // The lines counted are a's: a record without lines has no kind,
        // nor then has b.
        {"no lines: equal", &none, &one, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EQimFxtView::CompareZbUnitByMax(*c.a, *c.b), c.bMaxBefore) << c.name;
        EXPECT_EQ(EQimFxtView::CompareZbUnitByMin(*c.a, *c.b), c.bMinBefore) << c.name;
    }
}

}  // namespace
