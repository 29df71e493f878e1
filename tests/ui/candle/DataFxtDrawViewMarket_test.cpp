// The chart painted end to end over quote_peer's market: "999999"'s day
// bars through the container's own request 4654, the MA main-pane formula,
// the VOL pane and the MACD pane, drawn by the headless backend's cairo
// window and read back as pixels. Where each body, column and stick lies is
// worked out here from the bars the peer journalled (and MACD from their
// closes), with only the window, slot width and price scale taken from the
// chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/candle/FxtMarketFixture.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"

namespace {

using namespace fxtmarket;

double Distance(const tk::CColor& a, const tk::CColor& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

class FxtMarketPaintTest : public FxtMarketTest {
protected:
    void SetUp() override {
        FxtMarketTest::SetUp();
        // Filled bodies of both kinds.
        nSavedStyle = ZstTestCore()->GetCustomSetting()->nklinetype();
        ZstTestCore()->GetCustomSetting()->setNklinetype(0);
    }
    void TearDown() override {
        ZstTestCore()->GetCustomSetting()->setNklinetype(nSavedStyle);
        FxtMarketTest::TearDown();
    }
    int32_t nSavedStyle = 1;
    bool Is(const tk::CColor& a, const tk::CColor& b) const { return Distance(a, b) < 3.0 / 255; }
};

TEST_F(FxtMarketPaintTest, BodiesColumnsAndSticksOfTheMarketsDayBars) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    QIMCoreSDKDelegateios* pCore = ZstTestCore();
    // The drawing view and panes as the chart's construction lays them out
    // at 800 × 600, in the vertical layout (volume and bottom panes shown).
    auto draw = tk::MakeRef<DataFxtDrawViewEx>(tk::CRect(0, 0, 800, 600), pCore->GetFxtColorData(),
                                               pCore, false);
    draw->setM_pparent(&v);
    v.drawView = draw;
    v.kLineRect = tk::CRect(0, 26, 791, 321.6);
    v.volRect = tk::CRect(0, 347.6, 791, 120.2);
    v.zbRect = tk::CRect(0, 467.8, 791, 120.2);
    // Eight grid rows in the vertical layout.
    v.m_fPerUnitHeight = 321.6F / 8;
    v.m_bqimvertmode = true;
    v.m_bshowf3zbflag = v.m_bshowf4zbflag = v.m_bshowf5zbflag = false;
    const int32_t nMa = v.m_tcalc->FindFormula(0, "MA")->nIndexNo;
    const int32_t nVol = v.m_tcalc->FindFormula(0, "VOL")->nIndexNo;
    const int32_t nMacd = v.m_tcalc->FindFormula(0, "MACD")->nIndexNo;
    v.m_ntopzbindex = nMa;
    v.m_nvolzbindex = v.m_nmidzbindex = nVol;
    v.m_nbotzbindex = nMacd;
    v.m_DrawNum = 40;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    const std::string body = AwaitAnswer(0, v);
    const int16_t n = CountOf(body);
    ASSERT_GT(n, 60);
    v.display2();
    ASSERT_EQ(v.m_ZbDataTop.size(), static_cast<size_t>(n));
    ASSERT_EQ(v.m_ZbData.size(), static_cast<size_t>(n));

    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 800, 600));
    pWindow->SetContentView(draw.get());
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();

    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    const tk::CColor up = EQimGetData::GetNSColor(cfg.HQ_KPCOLOR);
    const tk::CColor down = EQimGetData::GetNSColor(cfg.HQ_KNCOLOR2);

    // The bars in view, as the peer sent them.
    const int32_t nLeft = v.m_LeftNum;
    const int32_t nShown = std::min<int32_t>(v.m_DrawNum, n - nLeft);
    ASSERT_GT(nShown, 20);
    std::vector<WireBar> bars;
    for (int16_t i = 0; i < n; ++i)
        bars.push_back(BarOf(body, static_cast<size_t>(i)));
    const float fHalf = std::ceil(v.m_dWidth) / 2;  // the body's half width, up to 0.5
    auto X = [&](int32_t nSlot) {                   // the body's centre
        return static_cast<float>(v.kLineRect.origin.x) + 2 + v.dPer * static_cast<float>(nSlot) +
               fHalf;
    };
    auto Y = [&](float fPrice) { return 347.6F - (fPrice - v.m_MinPrice) * v.m_PricePerUnit; };
    ASSERT_GE(fHalf, 3);

    // The tallest rising and falling bodies: their colour inside (the MA
    // lines may cross a few rows), another colour just left of them.
    for (const bool bRising : {true, false}) {
        SCOPED_TRACE(bRising ? "rising body" : "falling body");
        int32_t nBest = -1;
        float fTallest = 0;
        for (int32_t s = 1; s < nShown; ++s) {
            const WireBar& b = bars[static_cast<size_t>(nLeft + s)];
            const float h = (b.fClose - b.fOpen) * (bRising ? 1 : -1);
            if (h > fTallest) {
                fTallest = h;
                nBest = s;
            }
        }
        ASSERT_GE(nBest, 0);
        const WireBar& b = bars[static_cast<size_t>(nLeft + nBest)];
        const float y0 = std::min(Y(b.fOpen), Y(b.fClose)), y1 = std::max(Y(b.fOpen), Y(b.fClose));
        ASSERT_GT(y1 - y0, 6);
        const tk::CColor colour = bRising ? up : down;
        int nInside = 0, nSamples = 0;
        for (float y = std::floor(y0) + 2.5F; y < y1 - 1; y += 1, ++nSamples)
            if (Is(host.PixelAt(X(nBest) - fHalf / 2, y), colour)) ++nInside;
        EXPECT_GE(nInside * 10, nSamples * 7) << nInside << " of " << nSamples;
        const float yMid = std::floor((y0 + y1) / 2) + 0.5F;
        EXPECT_FALSE(Is(host.PixelAt(std::floor(X(nBest) - fHalf) - 1.5F, yMid), colour));
    }

    // The largest volume's column at the volume pane's bottom, in its
    // bar's colour.
    {
        int32_t nBest = 0;
        for (int32_t s = 1; s < nShown; ++s)
            if (bars[static_cast<size_t>(nLeft + s)].fVolume >
                bars[static_cast<size_t>(nLeft + nBest)].fVolume)
                nBest = s;
        const WireBar& b = bars[static_cast<size_t>(nLeft + nBest)];
        const tk::CColor colour = b.fClose >= b.fOpen ? up : down;
        const float fBottom = 347.6F + 120.2F;
        EXPECT_TRUE(Is(host.PixelAt(X(nBest) - fHalf / 2, std::floor(fBottom) - 2.5F), colour));
    }

    // MACD = 2 (DIF - DEA) from the closes; the largest positive stick in
    // the rising colour above the zero line, the most negative in the
    // falling colour below it, their lengths in proportion.
    {
        std::vector<double> macd(bars.size());
        double e12 = bars[0].fClose, e26 = bars[0].fClose, dea = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            if (i > 0) {
                e12 = (2 * bars[i].fClose + 11 * e12) / 13;
                e26 = (2 * bars[i].fClose + 25 * e26) / 27;
            }
            const double dif = e12 - e26;
            dea = i == 0 ? dif : (2 * dif + 8 * dea) / 10;
            macd[i] = 2 * (dif - dea);
        }
        int32_t nHigh = 0, nLow = 0;
        for (int32_t s = 1; s < nShown; ++s) {
            const double m = macd[static_cast<size_t>(nLeft + s)];
            if (m > macd[static_cast<size_t>(nLeft + nHigh)]) nHigh = s;
            if (m < macd[static_cast<size_t>(nLeft + nLow)]) nLow = s;
        }
        const double fHigh = macd[static_cast<size_t>(nLeft + nHigh)];
        const double fLow = macd[static_cast<size_t>(nLeft + nLow)];
        ASSERT_GT(fHigh, 0);
        ASSERT_LT(fLow, 0);
        // The stick's pixels in its column (the best of the three around
        // its x), as the longest run with gaps of one pixel at most: a
        // one-point line tints its pixels, so a pixel counts when it stands
        // out from the pixel between this slot and the next one and is
        // nearer this colour than the other.
        struct Run {
            int nTop = 0, nBottom = -1;
            int Length() const { return nBottom - nTop + 1; }
        };
        auto RunOf = [&](int32_t nSlot, const tk::CColor& colour) {
            const tk::CColor& other = &colour == &up ? down : up;
            const float xGap = std::floor(X(nSlot) + v.dPer / 2) + 0.5F;
            Run best;
            for (int dx = -1; dx <= 1; ++dx) {
                const float x = std::floor(X(nSlot)) + 0.5F + static_cast<float>(dx);
                Run r;
                int nLast = -10;
                for (int y = 468; y < 588; ++y) {
                    const float fy = static_cast<float>(y) + 0.5F;
                    const tk::CColor px = host.PixelAt(x, fy);
                    if (Distance(px, host.PixelAt(xGap, fy)) <= 15.0 / 255 ||
                        Distance(px, colour) >= Distance(px, other))
                        continue;
                    if (y - nLast > 2) r = Run{y, y};
                    r.nBottom = y;
                    nLast = y;
                    if (r.Length() > best.Length()) best = r;
                }
            }
            return best;
        };
        const Run rUp = RunOf(nHigh, up), rDown = RunOf(nLow, down);
        ASSERT_GT(rUp.Length(), 3);
        ASSERT_GT(rDown.Length(), 3);
        EXPECT_LE(rUp.nBottom, rDown.nTop + 1) << "above and below one zero line";
        EXPECT_GE(rUp.nBottom, rDown.nTop - 2) << "from one zero line";
        const double fRatio = static_cast<double>(rUp.Length()) / rDown.Length();
        EXPECT_NEAR(fRatio, fHigh / -fLow, 0.1 * fHigh / -fLow + 2.0 / rDown.Length());
    }
    pWindow->Close();
}

}  // namespace
