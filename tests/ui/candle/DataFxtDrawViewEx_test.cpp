// The bar drawing view: the value-to-position mappings as tables, the
// rescale scan of the repaint entry, the strips and the paint passes of the
// price pane (candles in three styles, dots, the date row) read back
// through the recorder, over bars that went in through the chart's intake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/stock/EChipView.h"

namespace {

bool IsMarker(float f) {
    return !std::isnan(f) && !FxtIsValid(f);
}

// Five day bars of March 2024 between 9.5 and 12.
std::vector<Analyse_Unit> MarchBars() {
    return {FxtDrawTest::Bar(20240301, 10.0F, 11.2F, 9.9F, 11.0F),
            FxtDrawTest::Bar(20240302, 11.0F, 11.1F, 10.4F, 10.5F),
            FxtDrawTest::Bar(20240303, 10.5F, 10.8F, 10.2F, 10.5F),
            FxtDrawTest::Bar(20240304, 10.5F, 12.0F, 9.5F, 11.5F),
            FxtDrawTest::Bar(20240305, 11.5F, 11.9F, 11.0F, 11.6F)};
}

}  // namespace

TEST_F(FxtDrawTest, StripsAndChipHostCarryTheirTags) {
    ASSERT_EQ(draw->Subviews().size(), 2U);
    EXPECT_EQ(draw->m_leftview->Tag(), 1737);
    EXPECT_EQ(draw->m_rightview->Tag(), 1738);
    EXPECT_EQ(draw->m_nleftviewtag, 1737);
    EXPECT_EQ(draw->m_nrightviewtag, 1738);
    EXPECT_FALSE(draw->m_chipview);

    // The chip views are made once, on the right strip, and placed only
    // while the chips are on.
    view->m_bmobilechipflag = true;
    view->titleHeight = 13;
    draw->UpdateRightView();
    ASSERT_TRUE(draw->m_chipview);
    EChipView* pChip = draw->m_chipview.get();
    draw->UpdateRightView();
    EXPECT_EQ(draw->m_chipview.get(), pChip);
    EXPECT_EQ(pChip->Tag(), 1741);
    EXPECT_EQ(draw->m_chipviewback->Tag(), 1742);
    EXPECT_EQ(pChip->Superview(), draw->m_rightview.get());
    const float x = static_cast<float>(791 + 0.5);
    EXPECT_FLOAT_EQ(static_cast<float>(draw->m_rightview->Frame().origin.x), x);
    EXPECT_FLOAT_EQ(static_cast<float>(draw->m_rightview->Frame().size.width), 800 - x);
    EXPECT_FLOAT_EQ(static_cast<float>(pChip->Frame().origin.y), 26 - 13 + 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(pChip->Frame().origin.x), 5);
    EXPECT_EQ(pChip->Alpha(), 1.0);
    view->m_bmobilechipflag = false;
    draw->UpdateRightView();
    EXPECT_EQ(pChip->Alpha(), 0.0);
    EXPECT_EQ(pChip->Frame().size.width, 0);
    // A hidden chip view is left alone.
    draw->ShowChipInfo(3);

    // A repaint removes what a pass placed, never the strips.
    draw->AddSubview(tk::MakeRef<tk::CView>(tk::CRect(1, 1, 5, 5)).get());
    draw->drawTheView();
    EXPECT_EQ(draw->Subviews().size(), 2U);
}

TEST_F(FxtDrawTest, PriceAndVolumeMappings) {
    view->m_MinPrice = 10;
    view->m_MaxPrice = 20;
    view->m_PricePerUnit = 32.16F;
    view->m_MaxVol = 0;
    struct Case {
        const char* name;
        float fValue;
        int32_t nSec;
        float fWant;  // NaN: NaN wanted
    };
    const Case cases[] = {
        {"marker", FxtInvalidValue(), 1, kNaN},   {"NaN", kNaN, 1, kNaN},
        {"price 15", 15, 1, 347.6F - 5 * 32.16F}, {"price at the minimum", 10, 1, 347.6F},
        {"volume with no maximum", 500, 0, 0},    {"volume marker", FxtInvalidValue(), 0, kNaN},
    };
    for (const Case& c : cases) {
        const float f = draw->getYPos(c.fValue, c.nSec);
        if (std::isnan(c.fWant))
            EXPECT_TRUE(std::isnan(f)) << c.name;
        else
            EXPECT_NEAR(f, c.fWant, 1e-3) << c.name;
    }
    view->m_MaxVol = 1000;
    EXPECT_FLOAT_EQ(draw->getYPos(500, 0), view->GetZbHeight() / 2);
    // getYPos4: heights up to the maximum, no height for a maximum of at
    // most 0.0001, NaN for a missing maximum; getYPos2 against m_MaxVol.
    EXPECT_FLOAT_EQ(draw->getYPos4(50, 0, 120, 100), 60);
    EXPECT_EQ(draw->getYPos4(50, 0, 120, 0.0001F), 0);
    EXPECT_TRUE(std::isnan(draw->getYPos4(50, 0, 120, FxtInvalidValue())));
    EXPECT_FLOAT_EQ(draw->getYPos2(250, 0, 120), 30);
    custom->setBnoyxztzb(1);
    EXPECT_NEAR(draw->getYPos4(10, 1, 0, 0), 347.6F - 321.6F * 10 / 20, 1e-3);
    custom->setBnoyxztzb(0);
    EXPECT_NEAR(draw->getYPos4(15, 1, 0, 0), 347.6F - 5 * 32.16F, 1e-3);

    // The half-unit rounding of a half width.
    const std::pair<float, float> rates[] = {
        {2.5F, 2.5F}, {0.75F, 1.0F}, {0.04F, 0.0F}, {1.25F, 1.5F}, {2.75F, 3.0F}};
    for (const auto& [fIn, fOut] : rates)
        EXPECT_FLOAT_EQ(draw->Get5Rate(fIn), fOut) << fIn;
}

TEST_F(FxtDrawTest, IndicatorMappingsByPaneAndMode) {
    const int32_t nMacd = view->m_tcalc->FindFormula(0, "MACD")->nIndexNo;
    const int32_t nKdj = view->m_tcalc->FindFormula(0, "KDJ")->nIndexNo;
    view->zbRect = tk::CRect(0, 467.8, 791, 100);  // half 50
    view->m_MaxZb = 10;
    view->m_MinZb = -20;
    struct Case {
        const char* name;
        float fValue;
        int32_t nMode;
        float fWant;
    };
    const Case heights[] = {
        {"mode 3 min", -20, 3, -48},
        {"mode 3 beyond", 40, 3, 48},
        {"mode 3 zero", 0, 3, 0},
        {"mode 1 max 4 below the top", 10, 1, 96},
        {"mode 1 min 4 above the bottom", -20, 1, 4},
        {"mode 2 min at the bottom", -20, 2, 0},
        {"mode 2 max 8 below the top", 10, 2, 92},
        {"missing value: the middle", FxtInvalidValue(), 2, 50},
        {"unknown mode", 5, 7, 0},
    };
    for (const Case& c : heights)
        EXPECT_NEAR(draw->getZBYPos2(c.fValue, c.nMode, nKdj, 2), c.fWant, 1e-3) << c.name;
    // A flat range and a value on it.
    view->m_MaxZb = view->m_MinZb = 3;
    EXPECT_FLOAT_EQ(draw->getZBYPos2(3, 2, nKdj, 2), 2.0F);
    EXPECT_FLOAT_EQ(draw->getZBYPos2(4, 1, nKdj, 2), 50);

    // Pane 0: above the pane the point is not drawn with bnoyxztzb, else it
    // sticks half a point below the top.
    view->m_ntopzbindex = nMacd;
    view->m_MaxZb_top = 10;
    view->m_MinZb_top = 0;
    custom->setBnoyxztzb(1);
    EXPECT_TRUE(IsMarker(draw->getZBYPos(50, 2, nMacd, 0)));
    custom->setBnoyxztzb(0);
    EXPECT_FLOAT_EQ(draw->getZBYPos(50, 2, nMacd, 0), 26.5F);
    EXPECT_FLOAT_EQ(draw->getZBYPos(-50, 2, nMacd, 0), 347.6F - 0.5F);
    // A pane number outside 0 to 5 is a pane of no size at 0.
    EXPECT_FLOAT_EQ(draw->getZBYPos(5, 2, nMacd, 9), -0.5F);
    // Sub-panes of the two-pane mode lose the caption's height.
    view->m_btwomode = true;
    view->titleHeight = 20;
    view->m_MaxZb = 10;
    view->m_MinZb = 0;
    EXPECT_NEAR(draw->getZBYPos2(10, 2, nKdj, 2), 72, 1e-3);
}

TEST_F(FxtDrawTest, RepaintRescalesOnlyForABarOffTheScale) {
    std::vector<Analyse_Unit> bars = MarchBars();
    bars[1].highp = 30;  // off any window that leaves it out
    Show(bars);
    ASSERT_EQ(view->m_ReadNum, 5);
    view->m_LeftNum = 2;
    view->m_DrawNum = 3;
    view->m_fklineoffset = 0;
    // No pane shows the volume: only m_MaxVol bounds it.
    view->m_bshowtopzbflag = view->m_bshowmidzbflag = view->m_bshowbotzbflag = false;
    view->m_bshowf3zbflag = view->m_bshowf4zbflag = view->m_bshowf5zbflag = false;

    struct Case {
        const char* name;
        float fMax;
        float fOffset;
        bool bRescale;
    };
    const Case cases[] = {
        {"a high equal to the maximum", 12.0F, 0, false},
        {"a high a hundredth above", 11.99F, 0, true},
        {"the bar left of the window while offset", 12.5F, 3, true},
        {"the same bar without the offset", 12.5F, 0, false},
    };
    for (const Case& c : cases) {
        view->m_MaxPrice = c.fMax;
        view->m_MinPrice = 9.5F;
        view->m_MaxVol = 1e9F;
        view->m_fklineoffset = c.fOffset;
        draw->drawTheView();
        EXPECT_EQ(view->m_MaxPrice != c.fMax, c.bRescale) << c.name << " " << view->m_MaxPrice;
    }
}

TEST_F(FxtDrawTest, CandleStylesAndBodies) {
    Show(MarchBars());
    view->m_bshowtopzbflag = false;
    view->m_dWidth = 5.5F;  // half 2.75 rounds to 3: bodies 6 wide
    const float w = 3;
    auto X = [&](int i) { return 0 + w + 2 + view->dPer * static_cast<float>(i); };
    const tk::CColor up = C(Cfg().HQ_KPCOLOR), down = C(Cfg().HQ_KNCOLOR2);
    const tk::CColor level = C(Cfg().HQ_LEVELCOLOR), back = C(Cfg().HQ_BACKCOLOR);
    const std::vector<Analyse_Unit>& bars = view->m_AnalyseData;

    struct Case {
        int32_t nStyle;
        tk::CColor risingFill;
    };
    for (const Case& c : {Case{0, up}, Case{1, back}}) {
        custom->setNklinetype(c.nStyle);
        const ZstDrawList list = PaintBars();
        // One body per changed bar, exactly from open to close, 6 wide.
        auto bodyAt = [&](int i) -> const ZstFilledRect* {
            for (const ZstFilledRect& r : list.rects)
                if (std::fabs(r.r.origin.x - (X(i) - w)) < 1e-3) return &r;
            return nullptr;
        };
        for (int i : {0, 1, 3, 4}) {
            const ZstFilledRect* p = bodyAt(i);
            ASSERT_NE(p, nullptr) << i;
            const float yo = draw->getYPos(bars[i].openp, 1), yc = draw->getYPos(bars[i].closep, 1);
            EXPECT_FLOAT_EQ(static_cast<float>(p->r.size.width), 6) << i;
            EXPECT_NEAR(p->r.origin.y, std::min(yo, yc), 1e-3) << i;
            EXPECT_NEAR(p->r.size.height, std::fabs(yo - yc), 1e-3) << i;
            const bool bRising = bars[i].closep > bars[i].openp;
            EXPECT_EQ(p->state.fill, bRising ? c.risingFill : down) << c.nStyle << " " << i;
        }
        // The unchanged bar: a cross of body width and full height.
        EXPECT_EQ(bodyAt(2), nullptr);
        const std::vector<const ZstPath*> crosses = StrokesOf(list, level);
        ASSERT_EQ(crosses.size(), 1U);
        const std::vector<ZstPath::Point>& pts = crosses[0]->points;
        ASSERT_EQ(pts.size(), 4U);
        EXPECT_NEAR(pts[0].x, X(2) - w, 1e-3);
        EXPECT_NEAR(pts[1].x, X(2) + w, 1e-3);
        EXPECT_NEAR(pts[2].y, draw->getYPos(bars[2].lowp, 1), 1e-3);
        EXPECT_NEAR(pts[3].y, draw->getYPos(bars[2].highp, 1), 1e-3);
        // Shadows stop at the body: the rising bar's upper shadow ends at
        // its close.
        bool bShadow = false;
        for (const ZstPath* p : StrokesOf(list, up))
            for (const ZstPath::Segment& s : p->Segments())
                if (std::fabs(s.x1 - X(0)) < 1e-3 &&
                    std::fabs(s.y1 - draw->getYPos(bars[0].highp, 1)) < 1e-3)
                    bShadow = std::fabs(s.y2 - draw->getYPos(bars[0].closep, 1)) < 1e-3;
        EXPECT_TRUE(bShadow);
    }

    // Style 2: open-high-low-close bars with ticks 1.5 long, no bodies.
    custom->setNklinetype(2);
    const ZstDrawList ohlc = PaintBars();
    EXPECT_TRUE(ohlc.rects.empty());
    const std::vector<const ZstPath*> ups = StrokesOf(ohlc, up);
    ASSERT_FALSE(ups.empty());
    const std::vector<ZstPath::Point>& p0 = ups[0]->points;
    ASSERT_EQ(p0.size(), 6U);
    EXPECT_NEAR(p0[3].x, X(0) - 1.5, 1e-3);
    EXPECT_NEAR(p0[5].x, X(0) + 1.5, 1e-3);
}

TEST_F(FxtDrawTest, SmallRisingBodyCoversOpenToClose) {
    std::vector<Analyse_Unit> bars = MarchBars();
    bars[4] = Bar(20240305, 11.0F, 11.3F, 10.9F, 11.015F);
    Show(bars);
    view->m_bshowtopzbflag = false;
    custom->setNklinetype(0);
    const float yo = draw->getYPos(11.0F, 1), yc = draw->getYPos(11.015F, 1);
    ASSERT_LT(yo - yc, 2);
    ASSERT_GT(yo - yc, 0);
    const ZstDrawList list = PaintBars();
    bool bFound = false;
    for (const ZstFilledRect& r : list.rects) {
        if (std::fabs(r.r.origin.y - yc) < 1e-3) {
            bFound = true;
            EXPECT_NEAR(r.r.size.height, yo - yc, 1e-3);
        }
    }
    EXPECT_TRUE(bFound);
}

TEST_F(FxtDrawTest, BarOffTheScaleIsNotDrawnNorItsLabel) {
    Show(MarchBars());
    view->m_bshowtopzbflag = false;
    view->setM_bqimvertmode(true);
    const float w = DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F);
    // The first bar's high a hundredth above the scale.
    view->m_MaxPrice = view->m_AnalyseData[0].highp - 0.01F;
    const ZstDrawList list = PaintBars();
    for (const ZstPath& p : list.paths)
        for (const ZstPath::Point& pt : p.points)
            EXPECT_GT(pt.x, w + 2 + w) << "slot 0 drawn";
    for (const ZstFilledRect& r : list.rects)
        EXPECT_GT(r.r.origin.x, 2 + w) << "slot 0 drawn";
    // The next drawn bar carries the first-bar label.
    const std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].text, "24/03/02");
}

TEST_F(FxtDrawTest, OffsetDrawsTheBarLeftOfTheFirstSlot) {
    Show(MarchBars());
    view->m_bshowtopzbflag = false;
    view->m_LeftNum = 2;
    view->m_DrawNum = 3;
    view->m_fklineoffset = 3;
    view->m_MaxPrice = 12.5F;
    view->m_MinPrice = 9;
    const float w = DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F);
    custom->setNklinetype(0);
    const ZstDrawList list = PaintBars();
    // Bar 1 (falling) one slot left of slot 0, everything shifted by 3.
    const float x = w + 2 - view->dPer + 3;
    bool bFound = false;
    for (const ZstFilledRect& r : list.rects)
        if (std::fabs(r.r.origin.x - (x - w)) < 1e-3) {
            bFound = true;
            EXPECT_EQ(r.state.fill, C(Cfg().HQ_KNCOLOR2));
        }
    EXPECT_TRUE(bFound);
}

TEST_F(FxtDrawTest, DotMarketsDrawClosesJoinedByALine) {
    Show(MarchBars(), 33);
    ASSERT_EQ(view->currInfo.setcode, 33);
    view->m_bshowtopzbflag = true;  // no main-pane indicator in dot mode
    const float w = DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F);
    const ZstDrawList list = PaintBars();
    const tk::CColor up = C(Cfg().HQ_KPCOLOR);
    ASSERT_EQ(list.rects.size(), 5U);
    for (size_t i = 0; i < 5; ++i) {
        const float x = w + 2 + view->dPer * static_cast<float>(i);
        const float y = draw->getYPos(view->m_AnalyseData[i].closep, 1);
        EXPECT_NEAR(list.rects[i].r.origin.x, x - 1.5, 1e-3);
        EXPECT_NEAR(list.rects[i].r.origin.y, y - 1.5, 1e-3);
        EXPECT_EQ(list.rects[i].r.size.width, 3);
        EXPECT_EQ(list.rects[i].state.fill, up);
    }
    // Four joining segments and nothing else.
    EXPECT_EQ(list.paths.size(), 4U);
    for (const ZstPath& p : list.paths)
        EXPECT_EQ(p.state.stroke, up);
    EXPECT_TRUE(draw->IsDotLine(58));
    EXPECT_FALSE(draw->IsDotLine(1));
    view->m_bjzflag = true;
    EXPECT_TRUE(draw->IsDotLine(1));
}

TEST_F(FxtDrawTest, MainPaneFormulaOfModeFiveTwelveHidesTheBars) {
    Show(MarchBars());
    // MA made to replace the price scale for this test.
    tag_INDEXINFO* pFormula = view->m_tcalc->FindFormula(0, "MA");
    const auto nSaved = pFormula->nDrawMode;
    pFormula->nDrawMode = 512;
    view->m_ntopzbindex = pFormula->nIndexNo;
    view->m_bshowtopzbflag = true;
    custom->setNklinetype(0);
    const ZstDrawList list = PaintBars();
    EXPECT_TRUE(list.rects.empty());
    pFormula->nDrawMode = nSaved;
    view->m_bshowtopzbflag = false;
    EXPECT_FALSE(PaintBars().rects.empty());
}

TEST_F(FxtDrawTest, DateRowByPeriodAndLayout) {
    struct Case {
        const char* name;
        int32_t nPeriod;
        bool bVert;
        bool bBrkf;
        const char* pszWant;  // empty: no label
        bool bLeft;           // the first bar's label at the left
    };
    const Case cases[] = {
        {"day bars, plain layout", 4, false, false, "24/03/05", false},
        {"day bars, vertical layout", 4, true, false, "24/03/01", true},
        {"5 minutes, vertical layout", 0, true, false, "03/01", true},
        {"5 minutes, plain layout", 0, false, false, "24/03/05", false},
        {"weeks, plain layout", 5, false, false, "24/03", false},
        {"bbrkfflag", 4, false, true, "2024/03/05", false},
        {"N days, vertical layout", 9, true, false, "", true},
        {"quarters, plain layout: no last-bar label", 10, false, false, "", false},
        {"quarters, vertical layout", 10, true, false, "24/03", true},
    };
    Show(MarchBars());
    view->m_bshowtopzbflag = false;
    view->m_bvert_midzq = false;  // no middle period bar above the row
    for (const Case& c : cases) {
        view->periodIndex = c.nPeriod;
        view->setM_bqimvertmode(c.bVert);
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        PaintBars();
        const std::vector<Text> texts = Texts();
        if (*c.pszWant == 0) {
            EXPECT_TRUE(texts.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(texts.size(), 1U) << c.name;
        EXPECT_EQ(texts[0].text, c.pszWant) << c.name;
        const tk::CFontDesc font = QimNSFont::qimFontOfSize(11, false);
        const double width = QimNSString::sizeWithMyFont(c.pszWant, &font, 0).width;
        EXPECT_NEAR(texts[0].x, c.bLeft ? 0 : 791 - width, 1e-3) << c.name;
        EXPECT_NEAR(texts[0].y, 347.6, 1e-3) << c.name;
    }
    // The vertical layout with the bottom-time setting puts the row under
    // the lowest pane shown.
    view->periodIndex = 4;
    view->setM_bqimvertmode(true);
    custom->setBbrkfflag(1);
    PaintBars();
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_NEAR(Texts()[0].y, 467.8 + 120.2, 1e-3);
}

TEST_F(FxtDrawTest, OverlaidSecurityRescaledToTheFirstOpen) {
    const int32_t nSavedLay = custom->m_nautolayType_fxt();
    const int8_t nSavedGn = custom->blayzs_gnflag();
    custom->setM_nautolayType_fxt(1);
    custom->setBlayzs_gnflag(1);
    custom->setNklinetype(0);
    view->m_zscode = "000001";
    view->m_nzssetcode = 1;
    const tk::CColor lay = draw->m_colorInfo->PZDJSZ_FxtDjColor1().value_or(tk::CColor::Clear());
    auto layRects = [&](const ZstDrawList& list) {
        std::vector<tk::CRect> out;
        for (const ZstFilledRect& r : list.rects)
            if (r.state.fill == lay) out.push_back(r.r);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Analyse_Unit> overlay;
        bool bDyna;
        size_t nWant;     // overlay bodies drawn
        float fFirstTop;  // the first body's top as a main price
    };
    const Case cases[] = {
        {"from the first slot",
         {Bar(20240301, 3000, 3040, 2990, 3030), Bar(20240302, 3030, 3050, 3000, 3010)},
         true,
         2,
         10.10F},
        {"starting later",
         {Bar(20240303, 3000, 3040, 2990, 3030), Bar(20240304, 3030, 3050, 3000, 3060)},
         true,
         2,
         10.10F},
        {"an open of 0 first",
         {Bar(20240301, 0, 3040, 0, 3030), Bar(20240302, 3000, 3050, 2990, 3030)},
         true,
         1,
         10.10F},
        {"neither dynamic mode nor bbrkfflag",
         {Bar(20240301, 3000, 3040, 2990, 3030)},
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        view->m_ReadNum = 0;
        view->m_AnalyseData_LayZs.clear();
        Show(MarchBars());
        view->m_bshowtopzbflag = false;
        view->m_bdynaMode = c.bDyna;
        view->updateKLine2_LayZs(c.overlay, 0);
        // A wide scale so that no overlay bar leaves the pane.
        view->m_MaxPrice = 13;
        view->m_MinPrice = 9;
        view->m_PricePerUnit = 321.6F / 4;
        const std::vector<tk::CRect> bodies = layRects(PaintBars());
        ASSERT_EQ(bodies.size(), c.nWant) << c.name;
        if (c.nWant > 0) {
            EXPECT_NEAR(bodies[0].origin.y, draw->getYPos(c.fFirstTop, 1), 1e-3) << c.name;
        }
    }
    // Style 2: the overlay as open-high-low-close bars, whatever
    // blay_AmeriLine says.
    custom->setNklinetype(2);
    view->m_bdynaMode = true;
    const ZstDrawList ohlc = PaintBars();
    EXPECT_TRUE(layRects(ohlc).empty());
    EXPECT_FALSE(StrokesOf(ohlc, lay).empty());
    custom->setM_nautolayType_fxt(nSavedLay);
    custom->setBlayzs_gnflag(nSavedGn);
}
