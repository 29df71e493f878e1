// The chip view beside the candlestick chart's price pane on a real display
// (Xvfb): a GTK window holding the chart container as the single-stock page
// makes it, with the chips on, fed the day bars of a quote_peer market stock
// as the chart reads its own answer to request 4654. The
// view shows coloured rows and its panel; clicks on the mode buttons through
// the X server switch to modes 2 and 3; in each mode the server's pixels
// equal the headless drawing of the same window at every 4th pixel of the
// chip view.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/EChipView.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

constexpr int kSameColour = 2;
constexpr int kWidth = 900;
constexpr int kHeight = 640;

// The hub's host: the skin's images (the chip view's mode buttons) and the
// main quote host's markets.
class ChipGtkHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

class ChipGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(m_scope.Open(0, &strError)) << strError;
        m_scope.OwnSharedObjects();
        pCore = QimCore::sharedInstanceios(&m_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        // The chip function on: the chart keeps the chip column.
        nSavedGn = pCore->GetCustomSetting()->bmobilechip_gnflag();
        pCore->GetCustomSetting()->setBmobilechip_gnflag(1);
        ASSERT_TRUE(x.IsOpen());
    }
    void TearDown() override {
        if (EChipView* p = Chip()) RunUntil([p] { return !p->IsCalculating(); });
        if (window) window->Close();
        if (chart) chart->RemoveFromSuperview();
        if (pCore != nullptr) pCore->GetCustomSetting()->setBmobilechip_gnflag(nSavedGn);
        chart = nullptr;
        window = nullptr;
        pCore = nullptr;
        m_scope.Close();
    }

    // The drawing view's chip view, when made.
    EChipView* Chip() const {
        if (!chart) return nullptr;
        auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(chart->m_efxt->drawView.get());
        return pDraw != nullptr ? pDraw->m_chipview.get() : nullptr;
    }

    XServer x;
    QimCore* pCore = nullptr;
    tk::TRef<tk::CWindow> window;
    tk::TRef<QimFxtView> chart;
    int32_t nSavedGn = 0;

private:
    GtkShippedScope m_scope;
    ChipGtkHost m_host;
};

// Whether the pixel is the background tinted toward the colour (a row's
// half-point line covers part of its pixels) by a fifth or more.
bool Tinted(unsigned long s, unsigned long back, unsigned long colour) {
    auto C = [](unsigned long v, int shift) { return int((v >> shift) & 0xFF); };
    int nBest = 16;
    for (int shift : {0, 8, 16})
        if (std::abs(C(colour, shift) - C(back, shift)) >
            std::abs(C(colour, nBest) - C(back, nBest)))
            nBest = shift;
    const int d = C(colour, nBest) - C(back, nBest);
    if (std::abs(d) < 40) return false;
    const double a = double(C(s, nBest) - C(back, nBest)) / d;
    if (a < 0.2 || a > 1.05) return false;
    for (int shift : {0, 8, 16})
        if (std::abs(C(back, shift) + a * (C(colour, shift) - C(back, shift)) - C(s, shift)) > 8)
            return false;
    return true;
}

// The chip view's pixels on the screen against the headless drawing of the
// same window, every 4th pixel each way; returns how many of the compared
// pixels are of each colour given, or tinted toward it (rows and panel are
// there).
std::vector<int> ExpectChipViewAsHeadless(XServer& x, tk::CWindow* pWindow, EChipView* pChip,
                                          unsigned long back,
                                          const std::vector<unsigned long>& colours) {
    // The counts, then the pixels of exactly the first colour (the
    // panel's filled bar, the rows being half-point lines).
    std::vector<int> counts(colours.size() + 1, 0);
    int ox = 0, oy = 0;
    EXPECT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
    const tk::CSize size = pWindow->ContentSize();
    XServer::Shot shot;
    EXPECT_TRUE(x.Grab(ox, oy, int(size.width), int(size.height), &shot));
    shelltest::CWindowImage image(pWindow);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    shelltest::PixelRect(pChip, &x0, &y0, &x1, &y1);
    EXPECT_GT(x1 - x0, 100);
    EXPECT_GT(y1 - y0, 300);
    int nDiffer = 0;
    std::string first;
    for (int py = y0; py < y1; py += 4)
        for (int px = x0; px < x1; px += 4) {
            const unsigned long s = shot.Pixel(px, py);
            if (shelltest::Distance(s, image.Pixel(px, py)) > kSameColour && nDiffer++ == 0)
                first = std::to_string(px) + "," + std::to_string(py);
            for (size_t i = 0; i < colours.size(); ++i)
                if (Tinted(s, back, colours[i])) ++counts[i];
            if (shelltest::Distance(s, colours[0]) <= kSameColour) ++counts.back();
        }
    EXPECT_EQ(0, nDiffer) << "first at " << first;
    // The screen as a picture, when asked for (QIM_CHIP_PNG=/path/prefix).
    if (const char* pszDump = std::getenv("QIM_CHIP_PNG")) {
        cairo_surface_t* pPng =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(size.width), int(size.height));
        unsigned char* pData = cairo_image_surface_get_data(pPng);
        const int nStride = cairo_image_surface_get_stride(pPng);
        for (int py = 0; py < int(size.height); ++py)
            for (int px = 0; px < int(size.width); ++px) {
                const uint32_t v = static_cast<uint32_t>(shot.Pixel(px, py));
                std::memcpy(pData + size_t(py) * nStride + size_t(px) * 4, &v, 4);
            }
        cairo_surface_mark_dirty(pPng);
        static int nShot = 0;
        cairo_surface_write_to_png(
            pPng, (std::string(pszDump) + std::to_string(++nShot) + ".png").c_str());
        cairo_surface_destroy(pPng);
    }
    return counts;
}

// A mode button of the chip view (tags 1101..1103 for modes 1..3).
tk::CView* ModeButton(EChipView* pChip, int32_t nMode) {
    for (const tk::TRef<tk::CView>& p : pChip->Subviews()) {
        auto* pView = dynamic_cast<QimNSView*>(p.get());
        if (pView != nullptr && pView->ntag == 1100 + nMode) return pView;
    }
    return nullptr;
}

TEST_F(ChipGtkTest, RowsAndPanelOnTheScreenAsHeadlessInEachMode) {
    const quotepeer::MarketWalk walk(58, 20);
    const quotepeer::MarketDay day(walk, 20261216, 10 * 3600 + 31 * 60);
    const quotepeer::MarketSecurity* pStock = nullptr;
    for (const quotepeer::MarketSecurity& s : walk.Securities())
        if (!s.bIndex && pStock == nullptr) pStock = &s;
    ASSERT_NE(pStock, nullptr);

    // The stock's 250 day bars as the chart reads the market's answer.
    FxtRequest request;
    request.nMarket = static_cast<int16_t>(pStock->nMarket);
    request.code = pStock->code;
    request.nPeriod = 4;
    request.nCount = 250;
    std::string answer;
    ASSERT_TRUE(day.BarsAnswer(FxtRequestBody(request), &answer));
    const std::vector<Analyse_Unit> bars =
        ReadFxtAnswer(std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()),
                      false, false)
            .bars;
    ASSERT_EQ(250u, bars.size());

    // The container as the single-stock page makes it (no channels: its
    // own requests go nowhere), the price pane over the volume and
    // indicator panes: the chip view's panel stands beside the lower ones.
    window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
    chart = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, kWidth, kHeight), pCore, nullptr, true);
    chart->SetFxtMode(1);
    chart->ProcessTimer(false);
    window->SetContentView(chart.get());
    EQimFxtView& v = *chart->m_efxt;
    EQimSinHqInfo info;
    info.setcode = static_cast<uint16_t>(pStock->nMarket);
    info.gpcode = pStock->code;
    info.xsflag = 2;
    v.m_DrawNum = 80;
    v.showAnalyse(bars, info);
    v.EnableCmfb();
    v.SetFrame(v.Frame());
    window->MakeKeyAndOrderFront();
    EChipView* pChip = Chip();
    ASSERT_NE(pChip, nullptr);
    ASSERT_EQ(1.0f, pChip->Alpha());
    dynamic_cast<DataFxtDrawViewEx&>(*v.drawView).drawChip();
    ASSERT_TRUE(RunUntil([pChip] { return !pChip->IsCalculating() && pChip->ShownKeys(0); }));
    ASSERT_TRUE(WaitPainted(window.get()));

    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    auto Rgb = [](const _EQIMCOLORREF& c) { return shelltest::Rgb(EQimGetData::GetNSColor(c)); };
    const unsigned long back = Rgb(cfg.CMFB_BackColor);
    // Mode 1: profit and loss rows (and the panel's profit bar) in their
    // colours.
    const std::vector<int> n1 = ExpectChipViewAsHeadless(
        x, window.get(), pChip, back, {Rgb(cfg.CMFB_ZBColor1), Rgb(cfg.CMFB_ZBColor2)});
    std::printf("mode 1: %d profit, %d loss pixels of the sampled ones, %d of the panel's bar\n",
                n1[0], n1[1], n1[2]);
    EXPECT_GT(n1[0], 20);
    // This stock closes near its high: few loss rows.
    EXPECT_GT(n1[1], 0);
    EXPECT_GT(n1[2], 0) << "the panel's profit bar";

    for (int32_t nMode : {2, 3}) {
        SCOPED_TRACE(nMode);
        tk::CView* pButton = ModeButton(pChip, nMode);
        ASSERT_NE(pButton, nullptr);
        int cx = 0, cy = 0, ox = 0, oy = 0;
        shelltest::CentrePixel(pButton, &cx, &cy);
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        x.Click(ox + cx, oy + cy);
        ASSERT_TRUE(RunUntil([&] { return pChip->m_nchiptype == nMode; }));
        ASSERT_TRUE(RunUntil([pChip] { return !pChip->IsCalculating(); }));
        ASSERT_TRUE(WaitPainted(window.get()));
        const unsigned long rows = Rgb(nMode == 2 ? cfg.CMFB_OutColor0 : cfg.CMFB_InColor0);
        const std::vector<int> n = ExpectChipViewAsHeadless(x, window.get(), pChip, back, {rows});
        std::printf("mode %d: %d row pixels of the sampled ones\n", static_cast<int>(nMode), n[0]);
        EXPECT_GT(n[0], 20);
    }
}

}  // namespace
