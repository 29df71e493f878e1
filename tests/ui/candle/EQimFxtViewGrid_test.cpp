// The chart view's own drawing through the recorder (background, pane
// frames, dotted grid) and its axis labels after the data side's redraw,
// on the view as the container builds it (800 × 600) with the fake measurer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

struct Segment {
    double x1, y1, x2, y2;
};

class FxtGridTest : public ZstContainerTest {
protected:
    tk::TRef<EQimFxtView> Make(const std::string& code = "600000", int32_t nSetcode = 1) {
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        return tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore, code,
                                        nSetcode, false, false, false);
    }
    // The segments of the path (a move followed by a line), in order, and
    // the recorder's calls.
    static std::vector<Segment> Segments(const tk::CDrawRecorder& rec, size_t nFrom = 0,
                                         size_t nTo = SIZE_MAX) {
        std::vector<Segment> out;
        const auto& calls = rec.Calls();
        for (size_t i = nFrom + 1; i < std::min(nTo, calls.size()); ++i)
            if (calls[i].op == "LineTo" && calls[i - 1].op == "MoveTo")
                out.push_back({calls[i - 1].args[0], calls[i - 1].args[1], calls[i].args[0],
                               calls[i].args[1]});
        return out;
    }
    static size_t IndexOf(const tk::CDrawRecorder& rec, const std::string& op, size_t nFrom = 0) {
        const auto& calls = rec.Calls();
        for (size_t i = nFrom; i < calls.size(); ++i)
            if (calls[i].op == op) return i;
        return SIZE_MAX;
    }
    static Analyse_Unit Bar(int32_t nDate, float fPrice, float fVol) {
        Analyse_Unit u;
        u.date = nDate;
        u.openp = u.highp = u.lowp = u.closep = fPrice;
        u.volumn = fVol;
        u.amount = fVol * fPrice;
        return u;
    }
};

}  // namespace

TEST_F(FxtGridTest, BackgroundFramesAndGrid) {
    tk::TRef<EQimFxtView> v = Make();
    const tagEQIMCLRCFG& cfg = v->eGetData->Colorcfg();
    struct Case {
        const char* name;
        int nMode;  // 0 classic, 1 two-pane, 2 vertical (quote-header)
        size_t nFrameLines;
        std::vector<double> gridY;
    };
    tk::CDrawRecorder rec;
    for (int nMode : {0, 1, 2}) {
        SCOPED_TRACE(nMode);
        v->m_bdynaMode = v->m_bqimvertmode = nMode == 2;
        v->m_btwomode = nMode == 1;
        v->SetFrame(v->Frame());
        rec.Clear();
        v->DrawRect(rec, v->Bounds());
        const auto& calls = rec.Calls();
        // Anti-aliasing off, the background over the whole view.
        ASSERT_NE(IndexOf(rec, "SetShouldAntialias"), SIZE_MAX);
        EXPECT_EQ(calls[IndexOf(rec, "SetShouldAntialias")].args[0], 0);
        const size_t nFill = IndexOf(rec, "FillRect");
        ASSERT_NE(nFill, SIZE_MAX);
        EXPECT_EQ(calls[nFill].args, (std::vector<double>{0, 0, 800, 600}));
        const tk::CColor back = EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR);
        const size_t nColour = IndexOf(rec, "SetFillColor");
        EXPECT_EQ(calls[nColour].args, (std::vector<double>{back.r, back.g, back.b, back.a}));
        // Frames before the dash, grid after it.
        const size_t nDash = IndexOf(rec, "SetLineDash");
        ASSERT_NE(nDash, SIZE_MAX);
        EXPECT_EQ(calls[nDash].args, (std::vector<double>{0, 1}));
        const std::vector<Segment> frames = Segments(rec, 0, nDash);
        const std::vector<Segment> grid = Segments(rec, nDash);
        const tk::CRect K = v->kLineRect;
        const double pu = v->m_fPerUnitHeight;
        const double left = K.origin.x - (nMode == 2 ? 0 : 3);
        const size_t nPanes = nMode == 1 ? 2 : 3;
        EXPECT_EQ(frames.size(), 4 * nPanes);
        // The price pane's top edge first, from the offset left edge.
        ASSERT_FALSE(frames.empty());
        EXPECT_NEAR(frames[0].x1, left, 1e-4);
        EXPECT_NEAR(frames[0].y1, K.origin.y, 1e-4);
        EXPECT_NEAR(frames[0].x2, K.origin.x + K.size.width, 1e-4);
        std::vector<double> want = {K.origin.y + 2 * pu, K.origin.y + 4 * pu, K.origin.y + 6 * pu};
        if (nMode == 1) {
            want.push_back(v->zbRect.origin.y + v->titleHeight);
            want.push_back(v->zbRect.origin.y + v->titleHeight + pu);
        } else {
            want.push_back(v->volRect.origin.y + v->volRect.size.height * 0.5);
            want.push_back(v->zbRect.origin.y + v->zbRect.size.height * 0.5);
        }
        ASSERT_EQ(grid.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(grid[i].y1, want[i], 1e-3) << i;
            EXPECT_EQ(grid[i].y1, grid[i].y2);
        }
        EXPECT_NEAR(grid[0].x2, K.origin.x + K.size.width - 1, 1e-4);
        // The grid's alpha, then no dash.
        const size_t nAlpha = IndexOf(rec, "SetAlpha");
        ASSERT_NE(nAlpha, SIZE_MAX);
        EXPECT_FLOAT_EQ(static_cast<float>(calls[nAlpha].args[0]), cfg.HQ_FXTHERIALPHA);
        const size_t nOff = IndexOf(rec, "SetLineDash", nDash + 1);
        ASSERT_NE(nOff, SIZE_MAX);
        EXPECT_TRUE(calls[nOff].args.size() <= 1);
    }

    // A frame of NaN height: only its top edge; the quote-header layout
    // closes a frame on all four sides.
    v->m_bdynaMode = false;
    rec.Clear();
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    v->DrawRect(tk::CRect(10, 20, 100, fNaN), rec);
    ASSERT_EQ(Segments(rec).size(), 1U);
    EXPECT_EQ(Segments(rec)[0].y1, 20);
    v->m_bdynaMode = v->m_bzsmode = true;
    v->m_bdrawrightflag = false;
    rec.Clear();
    v->DrawRect(tk::CRect(10, 20, 100, 50), rec);
    EXPECT_EQ(Segments(rec).size(), 4U);
}

TEST_F(FxtGridTest, AxisTextsAndDates) {
    tk::TRef<EQimFxtView> v = Make();
    EQimFxtView& c = *v;
    // The classic layout, a stock's day bars, a largest volume 250,000,000
    // with the volume unit 1.
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < 10; ++i)
        bars.push_back(Bar(20240301 + i, 10 + 0.1F * i, 1e6F));
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    info.dataPreMac = 2;
    c.m_DrawNum = 10;
    c.showAnalyse(bars, info);
    c.m_fvolunit = 1;
    c.m_MaxVol = 2.5e8F;
    c.m_MaxPrice = 16;
    c.m_MinPrice = 10;
    c.m_LeftNum = 2;
    c.m_DrawNum = 20;
    c.drawAxis();
    const auto text = [&](size_t i) { return c.axisArray[i]->text(); };
    EXPECT_EQ(text(0), "15.00");
    EXPECT_EQ(text(4), "11.00");
    EXPECT_EQ(text(5), "25000");
    EXPECT_EQ(text(6), "12500");
    EXPECT_EQ(text(7), "X1万");
    // Label 4 hidden for a stock's day bars outside the dynamic mode.
    EXPECT_EQ(c.axisArray[4]->alpha(), 0);
    EXPECT_EQ(c.axisArray[3]->alpha(), 1);
    // Labels 17 and 18 outside the vertical layout: no stale text.
    c.axisArray[17]->setText("old");
    c.drawAxis();
    EXPECT_EQ(text(17), "");
    // Dates: the first bar in view and the last bar held.
    EXPECT_EQ(c.minDate->text(), "0303");
    EXPECT_EQ(c.maxDate->text(), "0310");

    // An index above 1000 in whole numbers, label 4 kept.
    c.currInfo.zsflag = true;
    c.m_MaxPrice = 3600;
    c.m_MinPrice = 3000;
    c.drawAxis();
    EXPECT_EQ(text(0), "3500");
    EXPECT_EQ(c.axisArray[4]->alpha(), 1);
    c.currInfo.zsflag = false;

    // A text too wide even at 9 points gets 8 points; one that fits 11.
    c.m_MaxPrice = 1e12F;
    c.m_MinPrice = 0;
    c.drawAxis();
    ASSERT_TRUE(c.axisArray[0]->font());
    EXPECT_EQ(c.axisArray[0]->font()->size, 8);
    c.m_MaxPrice = 16;
    c.m_MinPrice = 10;
    c.drawAxis();
    EXPECT_EQ(c.axisArray[0]->font()->size, 11);

    // The vertical layout: prices at 0, 2, 4, 6 and 8 units, 1 and 3 empty,
    // sub-pane labels of missing panes empty with zero frames.
    c.m_bdynaMode = c.m_bqimvertmode = true;
    c.m_nftnum = 2;
    c.SetFrame(c.Frame());
    c.m_MaxPrice = 18;
    c.m_MinPrice = 10;
    c.m_MaxVol = 2.5e8F;
    c.drawAxis();
    EXPECT_EQ(text(0), "18.00");
    EXPECT_EQ(text(2), "16.00");
    EXPECT_EQ(text(6), "10.00");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(7), "");
    EXPECT_NEAR(c.axisArray[0]->Frame().origin.y, c.kLineRect.origin.y - 4, 1e-4);
    EXPECT_NEAR(c.axisArray[6]->Frame().origin.y,
                c.kLineRect.origin.y + 8 * c.m_fPerUnitHeight - 16, 1e-3);
    // Labels 8 to 10 serve the volume pane here.
    EXPECT_EQ(text(9), "");
    EXPECT_EQ(text(10), "X1万");
    EXPECT_EQ(text(13), "");
    EXPECT_EQ(text(14), "");
    // Dynamic mode with one lower pane: labels 11 and up empty.
    c.m_nftnum = 1;
    c.axisArray[11]->setText("x");
    c.drawAxis();
    EXPECT_EQ(text(11), "");

    // The provider tip is hidden outside market type 101.
    c.ggtiplabel->setAlpha(1);
    c.eGetData->setM_nggqsflag(1);
    c.drawAxis();
    EXPECT_EQ(c.ggtiplabel->alpha(), 0);
    c.eGetData->setM_nggqsflag(0);

    // No bars: no dates.
    c.showAnalyse({}, info);
    c.cleanDataAndZb();
    c.drawAxis();
    EXPECT_EQ(c.minDate->text(), "");
    EXPECT_EQ(c.maxDate->text(), "");
}

TEST_F(FxtGridTest, HeadlessPixelsOfFramesAndGrid) {
    tk::TRef<EQimFxtView> v = Make();
    // Chart mode 1 as the container sets it: the vertical layout.
    v->m_bdynaMode = v->m_bqimvertmode = true;
    v->m_nftnum = 2;
    v->m_bvert_midzq = false;  // the worked example's panes
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 800, 600));
    pWindow->SetContentView(v.get());
    pWindow->MakeKeyAndOrderFront();
    v->SetFrame(tk::CRect(0, 0, 800, 600));
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();
    const tagEQIMCLRCFG& cfg = v->eGetData->Colorcfg();
    auto distance = [](const tk::CColor& a, const tk::CColor& b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    };
    // The quote-header layout fills the chart area; away from every line
    // the pixel is that colour.
    const tk::CColor area = EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR_FULLFXT);
    const tk::CRect K = v->kLineRect;
    const double xMid = K.origin.x + 301.5;
    EXPECT_LT(distance(host.PixelAt(xMid, K.origin.y + 0.5 * v->m_fPerUnitHeight), area),
              2.0 / 255);
    // The volume pane's bottom edge (at 447.625: the half-point line
    // without anti-aliasing covers the pixel row whose centre it spans).
    const tk::CColor frame = EQimGetData::GetNSColor(cfg.HQ_FXTHERICOLOR);
    const double yBottom = v->volRect.origin.y + v->volRect.size.height;
    ASSERT_NEAR(yBottom, 447.625, 1e-3);
    EXPECT_LT(distance(host.PixelAt(xMid, 447.5), frame), distance(area, frame));
    // The grid line at 2 unit heights dotted: its pixels from the pane's
    // left edge on alternate between the frame colour and the area's; the
    // rows around it in the area's.
    const double yGrid = std::floor(K.origin.y + 2 * v->m_fPerUnitHeight) + 0.5;
    for (int i = 0; i < 4; ++i) {
        const double x = K.origin.x + 300.5 + i;
        EXPECT_LT(distance(host.PixelAt(x, yGrid), i % 2 == 0 ? frame : area), 2.0 / 255) << x;
    }
    EXPECT_LT(distance(host.PixelAt(xMid, yGrid - 2), area), 2.0 / 255);
    EXPECT_LT(distance(host.PixelAt(xMid, yGrid + 2), area), 2.0 / 255);
    pWindow->Close();
}
