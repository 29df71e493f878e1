// The candlestick chart on a real display (Xvfb): a GTK window holding the
// chart view with its drawing view, fed "999999"'s day bars of a quote_peer
// market as the chart reads its own answer to request 4654, with the MA
// main-pane formula, the VOL pane and the MACD pane. The server's pixels of
// the drawing view equal the headless drawing of the same window at every
// 4th pixel, and bodies, columns and sticks are there in their colours.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

constexpr int kSameColour = 2;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class FxtGtkHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

class FxtGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home = MakeShippedHome();
        ASSERT_EQ(UseShippedSkins(0), 2u);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        pCore = QimCore::sharedInstanceios(&m_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        ASSERT_TRUE(x.IsOpen());
    }
    void TearDown() override {
        if (window) window->Close();
        if (chart) chart->PreDealloc();
        draw = nullptr;
        chart = nullptr;
        window = nullptr;
        pCore = nullptr;
        m_pShared.reset();
        m_home.reset();
        platform::SetMainThread(m_pOldMain);
    }

    XServer x;
    QimCore* pCore = nullptr;
    tk::TRef<tk::CWindow> window;
    tk::TRef<EQimFxtView> chart;
    tk::TRef<DataFxtDrawViewEx> draw;

private:
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    FxtGtkHost m_host;
};

TEST_F(FxtGtkTest, ChartOnTheScreenAsHeadless) {
    const quotepeer::MarketWalk walk(58, 20);
    const quotepeer::MarketDay day(walk, 20261216, 10 * 3600 + 31 * 60);
    FxtRequest request;
    request.nMarket = 1;
    request.code = "999999";
    request.nPeriod = 4;
    request.nCount = 150;
    std::string answer;
    ASSERT_TRUE(day.BarsAnswer(FxtRequestBody(request), &answer));
    FxtAnswer read = ReadFxtAnswer(
        std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()), false, false);
    ASSERT_GT(read.bars.size(), 60u);

    window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
    const tk::CRect frame(0, 0, kWidth, kHeight);
    chart = tk::MakeRef<EQimFxtView>(frame, 13.0F, 12.0F, 30.0F, 12.0F, 12.0F, true,
                                     pCore->GetFxtColorData(), false, pCore, "999999", 1, false,
                                     false, true);
    draw = tk::MakeRef<DataFxtDrawViewEx>(frame, pCore->GetFxtColorData(), pCore, false);
    draw->setM_pparent(chart.get());
    chart->drawView = draw;
    chart->AddSubview(draw.get());
    window->SetContentView(chart.get());
    // The panes of the vertical layout at 800 × 600 (eight price rows).
    EQimFxtView& v = *chart;
    v.kLineRect = tk::CRect(0, 26, 791, 321.6);
    v.volRect = tk::CRect(0, 347.6, 791, 120.2);
    v.zbRect = tk::CRect(0, 467.8, 791, 120.2);
    v.m_fPerUnitHeight = 321.6F / 8;
    v.m_bqimvertmode = true;
    v.m_bshowf3zbflag = v.m_bshowf4zbflag = v.m_bshowf5zbflag = false;
    ASSERT_NE(v.m_tcalc, nullptr);
    v.m_ntopzbindex = v.m_tcalc->FindFormula(0, "MA")->nIndexNo;
    v.m_nvolzbindex = v.m_nmidzbindex = v.m_tcalc->FindFormula(0, "VOL")->nIndexNo;
    v.m_nbotzbindex = v.m_tcalc->FindFormula(0, "MACD")->nIndexNo;
    const int32_t nSavedStyle = pCore->GetCustomSetting()->nklinetype();
    pCore->GetCustomSetting()->setNklinetype(0);
    v.m_DrawNum = 60;
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "999999";
    info.zsflag = true;
    window->MakeKeyAndOrderFront();
    v.showAnalyse(read.bars, info);
    v.display2();
    ASSERT_TRUE(WaitPainted(window.get()));

    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
    shelltest::CWindowImage image(window.get());
    pCore->GetCustomSetting()->setNklinetype(nSavedStyle);

    // Every 4th pixel each way of the drawing view, and how many are of the
    // rising and the falling colour.
    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    const unsigned long up = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KPCOLOR));
    const unsigned long down = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KNCOLOR2));
    int nDiffer = 0, nUp = 0, nDown = 0, nUpVol = 0, nDownVol = 0;
    std::string first;
    for (int py = 0; py < kHeight; py += 4)
        for (int px = 0; px < kWidth; px += 4) {
            const unsigned long s = shot.Pixel(px, py);
            if (shelltest::Distance(s, image.Pixel(px, py)) > kSameColour && nDiffer++ == 0)
                first = std::to_string(px) + "," + std::to_string(py);
            const bool bVol = py >= 348 && py < 468;
            if (shelltest::Distance(s, up) <= kSameColour) ++(bVol ? nUpVol : nUp);
            if (shelltest::Distance(s, down) <= kSameColour) ++(bVol ? nDownVol : nDown);
        }
    EXPECT_EQ(0, nDiffer) << "first at " << first;
    std::printf("sampled: %d rising and %d falling body pixels, %d and %d column pixels\n", nUp,
                nDown, nUpVol, nDownVol);
    EXPECT_GT(nUp, 20);
    EXPECT_GT(nDown, 20);
    EXPECT_GT(nUpVol, 20);
    EXPECT_GT(nDownVol, 20);

    // The screen as a picture, when asked for (QIM_FXT_PNG=/path/file.png).
    if (const char* pszDump = std::getenv("QIM_FXT_PNG")) {
        cairo_surface_t* pPng = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        unsigned char* pData = cairo_image_surface_get_data(pPng);
        const int nStride = cairo_image_surface_get_stride(pPng);
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const uint32_t c = static_cast<uint32_t>(shot.Pixel(px, py));
                std::memcpy(pData + size_t(py) * nStride + size_t(px) * 4, &c, 4);
            }
        cairo_surface_mark_dirty(pPng);
        cairo_surface_write_to_png(pPng, pszDump);
        cairo_surface_destroy(pPng);
    }
}

}  // namespace
