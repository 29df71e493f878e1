// The shape records of the candlestick chart's indicator panes, from user
// formulas compiled by the engine and run by the chart over bars that went
// in through its intake: stick lines by width and empty type, candles, a
// band split where its series cross and slope lines by direction.
#include <gtest/gtest.h>

#include <cmath>

#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// 40 day bars alternating rising and falling around 10.
std::vector<Analyse_Unit> Zigzag() {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < 40; ++i) {
        const float o = i % 2 == 0 ? 10.0F : 10.4F;
        const float c = i % 2 == 0 ? 10.4F : 10.0F;
        bars.push_back(FxtDrawTest::Bar(20240101 + i, o, 10.6F, 9.8F, c, 1000));
    }
    return bars;
}

}  // namespace

class FxtShapeTest : public FxtDrawTest {
protected:
    // The bottom pane computes the user formula over the bars and paints.
    ZstDrawList Pane(const char* pszCode, const std::string& text) {
        nIndex = ZstAddUserFormula(*view->m_tcalc, pszCode, text.c_str());
        EXPECT_GE(nIndex, 0) << text;
        view->m_nbotzbindex = nIndex;
        view->m_zbcaptions[2] = pszCode;
        view->m_ntopzbindex = -1;
        view->m_bshowtopzbflag = false;
        view->m_ReadNum = 0;
        Show(Zigzag());
        EXPECT_EQ(view->m_ZbData.size(), 40U);
        tk::CDrawRecorder rec;
        draw->drawZb(rec, view->zbRect, view->m_ZbData, nIndex, 2);
        last = rec;
        return ReadDrawList(rec);
    }
    float X(int i) const {
        return static_cast<float>(view->zbRect.origin.x) +
               DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F) + view->dPer * i + 2;
    }
    int32_t nIndex = -1;
};

TEST_F(FxtShapeTest, StickLinesByWidthAndEmptyType) {
    struct Case {
        const char* code;
        const char* text;
        int nFilled;    // filled rectangles
        bool bCentred;  // drawn as a line at the centre
        bool bDashed;
    };
    const Case cases[] = {
        {"CSTK0", "X:STICKLINE(1,C,C+0.1,0,0);", 0, true, false},
        {"CSTK100", "X:STICKLINE(1,C,C+0.1,100,0);", 40, false, false},
        {"CSTK100H", "X:STICKLINE(1,C,C+0.1,100,1);", 0, false, false},
        // The engine's empty argument -1 is the dashed type, 2 the hollow.
        {"CSTKD", "X:STICKLINE(1,C,C+0.1,100,-1);", 0, false, true},
        {"CSTK2", "X:STICKLINE(1,C,C+0.1,100,2);", 0, false, false},
        {"CSTKN", "X:STICKLINE(1,C,C+0.1,-1,0);", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ZstDrawList list = Pane(c.code, c.text);
        if (c.nFilled >= 0) {
            EXPECT_EQ(static_cast<int>(list.rects.size()), c.nFilled);
        }
        const float fBody = view->m_dWidth;
        if (std::string(c.code) == "CSTK100") {
            const float w = 100 * fBody * 0.16F + 1;
            EXPECT_NEAR(list.rects[0].r.origin.x, X(0) - w, 1e-3);
            EXPECT_NEAR(list.rects[0].r.size.width, 2 * w + 1, 1e-3);
        }
        if (std::string(c.code) == "CSTKN") {
            // A negative width: half the body width times the thickness.
            const float w = fBody * 0.5F;
            if (2 * w + 1 > 2) {
                ASSERT_FALSE(list.rects.empty());
                EXPECT_NEAR(list.rects[0].r.size.width, 2 * w + 1, 1e-3);
            }
        }
        if (c.bCentred) {
            ASSERT_FALSE(list.paths.empty());
            EXPECT_NEAR(list.paths[0].points[0].x, X(0) + 0.5, 1e-3);
        }
        bool bDash = false;
        for (const ZstPath& p : list.paths)
            bDash = bDash || !p.state.dash.empty();
        EXPECT_EQ(bDash, c.bDashed);
        if (std::string(c.code) == "CSTK100H" || std::string(c.code) == "CSTK2") {
            ASSERT_FALSE(list.paths.empty());
            EXPECT_EQ(list.paths[0].points.size(), 5U);  // an outline
        }
    }
}

TEST_F(FxtShapeTest, CandleRecordsFollowTheBarStyle) {
    custom->setNklinetype(1);
    const ZstDrawList list = Pane("CKL", "X:DRAWKLINE(H,O,L,C);");
    // Rising bars hollow (background inside), falling ones filled.
    ASSERT_EQ(list.rects.size(), 40U);
    EXPECT_EQ(list.rects[0].state.fill, C(Cfg().HQ_BACKCOLOR));
    EXPECT_EQ(list.rects[0].state.stroke, C(Cfg().HQ_KPCOLOR));
    EXPECT_EQ(list.rects[1].state.fill, C(Cfg().HQ_KNCOLOR2));
    custom->setNklinetype(2);
    const ZstDrawList bars = Pane("CKL2", "X:DRAWKLINE(H,O,L,C);");
    EXPECT_TRUE(bars.rects.empty());
    ASSERT_FALSE(bars.paths.empty());
    EXPECT_NEAR(bars.paths[0].points[3].x, X(0) - 1.5, 1e-3);
}

TEST_F(FxtShapeTest, BandSplitWhereItsSeriesCross) {
    const ZstDrawList list = Pane("CBAND", "X:DRAWBAND(C,RGB(255,0,0),O,RGB(0,0,255));");
    // Close and open cross between every two bars: two triangles a slot,
    // the first joining slots 0 and 1.
    ASSERT_EQ(list.paths.size(), 2U * 39);
    for (const ZstPath& p : list.paths) {
        EXPECT_EQ(p.points.size(), 3U);
        EXPECT_EQ(p.nMode, tk::kPathFillStroke);
    }
    EXPECT_NEAR(list.paths[0].points[0].x, X(0), 1e-3);
    EXPECT_NEAR(list.paths[1].points[0].x, X(1), 1e-3);
    // Both triangles meet at the crossing point, halfway between the slots.
    EXPECT_NEAR(list.paths[0].points[2].x, (X(0) + X(1)) / 2, 1e-3);
    EXPECT_EQ(list.paths[0].points[2].x, list.paths[1].points[2].x);
    const tk::CColor red = EQimGetData::GetNSColor2(0x0000FF);
    const tk::CColor blue = EQimGetData::GetNSColor2(0xFF0000);
    // Bar 0 rises (close above open: colour 1), bar 1 falls (colour 2).
    EXPECT_EQ(list.paths[0].state.fill, red);
    EXPECT_EQ(list.paths[1].state.fill, blue);
}

TEST_F(FxtShapeTest, SlopeLinesByDirection) {
    struct Case {
        const char* code;
        const char* text;
        size_t nStrokes;
    };
    const Case cases[] = {
        {"CSLV", "Y:C;X:DRAWSL(BARSCOUNT(C)=20,10.2,10000,2000,0);", 1},
        {"CSLV2", "Y:C;X:DRAWSL(BARSCOUNT(C)=20,10.2,10000,2000,2);", 2},
        {"CSLD3", "Y:C;X:DRAWSL(BARSCOUNT(C)=20,10.2,10000,20,3);", 0},
        {"CSLH", "Y:C;X:DRAWSL(BARSCOUNT(C)=20,10.2,0,20,1);", 1},
        {"CSLW", "Y:C;X:DRAWSL(BARSCOUNT(C)=20,10.2,0.01,4,0);", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ZstDrawList list = Pane(c.code, c.text);
        // The first path is line Y.
        ASSERT_EQ(list.paths.size(), c.nStrokes + 1);
        if (c.nStrokes == 0) continue;
        // BARSCOUNT counts from 0 here: the anchor is bar 20.
        const float x = X(20);
        EXPECT_NEAR(list.paths[1].points[0].x, x, 1e-3);
        const std::string code = c.code;
        const float fTop = static_cast<float>(view->zbRect.origin.y);
        if (code == "CSLV" || code == "CSLV2") {
            // Cut one point inside the pane.
            EXPECT_NEAR(list.paths[1].points[1].y, fTop + 1, 1e-3);
            if (code == "CSLV2") {
                EXPECT_NEAR(list.paths[2].points[1].y, Bottom(view->zbRect) - 1, 1e-3);
            }
        }
        if (code == "CSLH") {
            EXPECT_NEAR(list.paths[1].points[1].x, x - 20, 1e-3);
        }
        if (code == "CSLW") {
            // Anchor to bar i + 1, then bar i + 2 to bar i + 3.
            EXPECT_NEAR(list.paths[1].points[1].x, X(21), 1e-3);
            EXPECT_NEAR(list.paths[2].points[0].x, X(22), 1e-3);
            EXPECT_NEAR(list.paths[2].points[1].x, X(23), 1e-3);
        }
    }
}

TEST_F(FxtShapeTest, TextsAndNumbersStayInsideThePane) {
    const float fTop = static_cast<float>(view->zbRect.origin.y);
    const float fBottom = Bottom(view->zbRect);
    Pane("CTXT", "X:DRAWTEXT(BARSCOUNT(C)=10,1000,'hi');Y:DRAWTEXT(BARSCOUNT(C)=20,-1000,'lo');");
    const std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 2U);
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(8, false);
    const double h = QimNSString::sizeWithMyFont("lo", &font, 0).height;
    EXPECT_EQ(texts[0].text, "hi");
    EXPECT_NEAR(texts[0].x, X(10), 1e-3);
    EXPECT_GE(texts[0].y, fTop + 2);
    EXPECT_EQ(texts[1].text, "lo");
    EXPECT_NEAR(texts[1].y, fBottom - h - 1, 1e-3);

    // Numbers 2 points right of the centre with the security's decimals.
    const ZstDrawList list = Pane("CNUM", "X:DRAWNUMBER(BARSCOUNT(C)=10,C,12.3456);");
    (void)list;
    struct Case {
        int32_t nXsflag;
        const char* pszWant;
    };
    for (const Case& c : {Case{3, "12.346"}, Case{0, "12"}, Case{9, "12.35"}}) {
        view->currInfo.xsflag = c.nXsflag;
        tk::CDrawRecorder rec;
        draw->drawZb(rec, view->zbRect, view->m_ZbData, nIndex, 2);
        last = rec;
        ASSERT_EQ(Texts().size(), 1U) << c.nXsflag;
        EXPECT_EQ(Texts()[0].text, c.pszWant);
        EXPECT_NEAR(Texts()[0].x, X(10) + 2, 1e-3);
    }

    // A fixed text: once, from the first bar that has it.
    Pane("CFIX", "X:DRAWTEXT_FIX(BARSCOUNT(C)>=10,0,0,0,'fx');");
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_NEAR(Texts()[0].x, view->zbRect.origin.x + 1, 1e-3);
    EXPECT_NEAR(Texts()[0].y, fTop + 2, 1e-3);
}

TEST_F(FxtShapeTest, PaneFillsAndRelativeRectangles) {
    // Two equal colours fill the whole pane over the line before it.
    ZstDrawList list = Pane("CGBK1", "Y:C;X:DRAWGBK(1,RGB(0,255,0),RGB(0,255,0),0,'',0);");
    ASSERT_EQ(list.paths.size(), 1U);
    ASSERT_EQ(list.rects.size(), 1U);
    EXPECT_EQ(list.rects[0].r, view->zbRect);
    EXPECT_EQ(list.rects[0].state.fill, EQimGetData::GetNSColor2(0x00FF00));
    size_t nLine = 0, nFill = 0;
    for (size_t i = 0; i < last.Calls().size(); ++i) {
        if (last.Calls()[i].op == "DrawPath") nLine = i;
        if (last.Calls()[i].op == "FillRect") nFill = i;
    }
    EXPECT_LT(nLine, nFill);
    // Two colours: a horizontal gradient clipped to the pane.
    Pane("CGBK2", "X:DRAWGBK(BARSCOUNT(C)>=5,RGB(255,0,0),RGB(0,0,255),0,'',0);");
    const std::vector<std::string> gradients = last.StringsOf("DrawLinearGradient");
    ASSERT_EQ(gradients.size(), 1U);
    EXPECT_EQ(last.StringsOf("ClipToRect").size(), 1U);
    // Both colours 0: nothing.
    EXPECT_TRUE(Pane("CGBK0", "X:DRAWGBK(1,0,0,0,'',0);").rects.empty());

    struct Case {
        const char* code;
        const char* text;
        double x, w;
    };
    const double x0 = view->zbRect.origin.x, w0 = view->zbRect.size.width;
    for (const Case& c :
         {Case{"CREL", "X:DRAWRECTREL(0,0,1000,1000,RGB(0,0,255));", x0, w0},
          Case{"CRELR", "X:DRAWRECTREL(1000,1000,0,0,RGB(0,0,255));", x0 + w0, -w0}}) {
        list = Pane(c.code, c.text);
        ASSERT_EQ(list.rects.size(), 1U) << c.code;
        EXPECT_NEAR(list.rects[0].r.origin.x, c.x, 1e-3) << c.code;
        EXPECT_NEAR(list.rects[0].r.size.width, c.w, 1e-3) << c.code;
    }
}
