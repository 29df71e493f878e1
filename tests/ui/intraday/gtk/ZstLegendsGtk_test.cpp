// The intraday chart's indicator panes and their legends on a real display
// (Xvfb): a GTK window holding the view in the vertical layout with the
// price pane's moving averages, the volume pane and two indicator panes,
// fed the Shanghai day through its intake, the indicators computed by the
// formula engine. The server's pixels over the panes and their legend rows
// (every 4th pixel) equal the headless drawing of the same window, and the
// legend texts the labels hold are the texts a recording of the same window
// draws, for the last minute. A click through the X server in the price pane
// shows the cross-hair, a move along the price pane and down over the MACD
// pane leaves every legend on the minute under the pointer, on the screen as
// in the headless drawing. With QIM_LEGENDS_SHOT set, the screen's picture of
// the window (before the click) is written to that PNG file.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/timecfgInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr int kSameColour = 2;
constexpr int kWidth = 800;
constexpr int kHeight = 560;
constexpr int kStep = 4;

class LegendGtkHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

// The legend texts of the six panes, non-empty ones.
std::vector<std::string> LegendTexts(EQimZstView& v) {
    std::vector<std::string> out;
    for (auto* pRow : {&v.topzb, &v.midzb, &v.zb, &v.f3zb, &v.f4zb, &v.f5zb})
        for (const tk::TRef<NSLabelEx>& p : *pRow)
            if (!p->text().empty()) out.push_back(p->text());
    return out;
}

void WriteShot(const XServer::Shot& shot, const char* pszPath) {
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    unsigned char* pData = cairo_image_surface_get_data(pSurface);
    const int nStride = cairo_image_surface_get_stride(pSurface);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto rgb = static_cast<uint32_t>(shot.Pixel(x, y) & 0xFFFFFF);
            std::memcpy(pData + y * nStride + 4 * x, &rgb, 4);
        }
    cairo_surface_mark_dirty(pSurface);
    EXPECT_EQ(cairo_surface_write_to_png(pSurface, pszPath), CAIRO_STATUS_SUCCESS) << pszPath;
    cairo_surface_destroy(pSurface);
}

// The screen against the headless drawing at every 4th pixel of the panes
// with their legend rows, and at every pixel of the two columns a vertical
// line at nLineX (1 wide, centred on a pixel edge) shares when one is
// asked for; the legend texts among what a recording of the window draws.
void ExpectPanesAsHeadless(XServer& x, tk::CWindow* pWindow, EQimZstView& v,
                           const std::vector<std::string>& texts, const char* pszShot,
                           int nLineX = -1) {
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
    if (pszShot) WriteShot(shot, pszShot);
    shelltest::CWindowImage image(pWindow);
    const unsigned long back =
        shelltest::Rgb(EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_BACKCOLOR));
    int nCompared = 0, nDiffer = 0, nInk = 0, nLine = 0, nLineInk = 0;
    for (int nPane = 0; nPane < 6; ++nPane) {
        const CRect r = v.GetZbRect(nPane);
        if (r.Height() <= 0) continue;
        const int y0 = std::max(0, static_cast<int>(r.Y()) - 17);
        const int y1 = std::min(kHeight, static_cast<int>(r.Y() + r.Height()));
        for (int py = y0; py < y1; py += kStep)
            for (int px = 0; px < kWidth; px += kStep) {
                ++nCompared;
                const unsigned long want = image.Pixel(px, py);
                nInk += shelltest::Distance(want, back) > 32 ? 1 : 0;
                if (shelltest::Distance(shot.Pixel(px, py), want) > kSameColour) ++nDiffer;
            }
        if (nLineX < 1) continue;
        for (int py = static_cast<int>(r.Y()); py < y1; ++py)
            for (int px : {nLineX - 1, nLineX}) {
                ++nLine;
                const unsigned long want = image.Pixel(px, py);
                nLineInk += shelltest::Distance(want, back) > 8 ? 1 : 0;
                if (shelltest::Distance(shot.Pixel(px, py), want) > kSameColour) ++nDiffer;
            }
    }
    if (nLineX >= 1) {
        std::printf("line at %d: %d pixels, %d drawn\n", nLineX, nLine, nLineInk);
        EXPECT_GE(nLineInk * 10, nLine * 9) << "no line down the panes at " << nLineX;
    }
    std::printf("legend panes: %d pixels compared, %d differ, %d drawn\n", nCompared, nDiffer,
                nInk);
    EXPECT_GT(nCompared, 10000);
    EXPECT_EQ(nDiffer, 0);
    EXPECT_GT(nInk, 100);

    tk::CDrawRecorder recorder;
    pWindow->Draw(recorder, CRect(0, 0, kWidth, kHeight));
    std::vector<std::string> drawn;
    for (const tk::CDrawCall& call : recorder.Calls())
        if (call.op.rfind("DrawText", 0) == 0) drawn.push_back(call.text);
    for (const std::string& t : texts)
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), t), drawn.end()) << t;
}

TEST(ZstLegendsGtk, PanesAndLegendsOnTheScreenAsHeadless) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    std::unique_ptr<ScratchHome> home = MakeShippedHome();
    ASSERT_EQ(UseShippedSkins(0), 2u);
    QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
    ASSERT_TRUE(ScratchDir::Write(timecfgInfo::TimeCfgPath(),
                                  ScratchDir::Read(std::string(QIM_SOURCE_ROOT) +
                                                   "/tests/ui/intraday/fixtures/timecfg.ini")));
    auto pTimes = std::make_shared<timecfgInfo>();
    pTimes->loadTimeCfgFromFile();
    {
        platform::CSharedObjects shared;
        LegendGtkHost host;
        QimCore* pCore = QimCore::sharedInstanceios(&host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        pCore->GetCustomSetting()->setNftnum_zst(3);
        ZstSessionContainer container(pTimes);
        const ZstFixture day = LoadZstFixture("sh_day.txt");
        ASSERT_EQ(day.Minutes().size(), 241u);

        XServer x;
        ASSERT_TRUE(x.IsOpen());
        tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(100, 100, kWidth, kHeight));
        tk::TRef<EQimZstView> view = tk::MakeRef<EQimZstView>(
            CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F, pCore->GetFxtColorData(), pCore,
            "600000", 1, false, false, false);
        EQimZstView& v = *view;
        v.m_delegate = &container;
        v.m_bqimvertmode = true;
        v.m_bdynaMode = true;  // takes the cursor
        const char* const codes[] = {"MA", "VOL", "MACD", "KDJ"};
        int32_t* indexes[] = {&v.m_ntopzbindex, &v.m_nmidzbindex, &v.m_nbotzbindex,
                              &v.m_nf3zbindex};
        NSLabelEx* titles[] = {v.m_topzblabel.get(), v.m_midzblabel.get(), v.m_zblabel.get(),
                               v.m_f3zblabel.get()};
        for (size_t n = 0; n < 4; ++n) {
            const tag_INDEXINFO* p = v.m_tcalc->FindFormula(0, codes[n]);
            ASSERT_NE(p, nullptr) << codes[n];
            *indexes[n] = p->nIndexNo;
            titles[n]->textgs = codes[n];
            titles[n]->setText(codes[n]);
        }
        window->SetContentView(view.get());
        v.showMinute2(day.Minutes(), &day.quote);
        ASSERT_EQ(v.m_ZbData.size(), 241u);
        // The legends of the last minute, as the pane drawing leaves them.
        v.OnReSize();
        v.ShowTopZbInfo(-1);
        v.ShowMidZbInfo(-1);
        v.ShowZbInfo(-1);
        v.Showf3ZbInfo(-1);
        const std::vector<std::string> texts = LegendTexts(v);
        ASSERT_GE(texts.size(), 6u);
        EXPECT_EQ(v.zb[0]->text().rfind("DIF ", 0), 0u) << v.zb[0]->text();
        EXPECT_EQ(v.f3zb[0]->text().rfind("K ", 0), 0u) << v.f3zb[0]->text();
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(WaitPainted(window));

        ExpectPanesAsHeadless(x, window, v, texts, std::getenv("QIM_LEGENDS_SHOT"));

        // The cursor: a click in the price pane shows the cross-hair; the
        // pointer moves along the pane (moves are taken over the price pane
        // only, where the cross-hair's tracking area is) and then straight
        // down over the MACD pane. Every legend shows the minute under the
        // pointer, the later panes' too.
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
        const CRect r0 = v.GetZbRect(0);
        const CRect r2 = v.GetZbRect(2);
        ASSERT_GT(r2.Height(), 20);
        const int nPriceY = static_cast<int>(r0.Y() + r0.Height() / 2);
        x.Click(ox + static_cast<int>(r0.X() + r0.Width() * 0.3), oy + nPriceY);
        ASSERT_TRUE(RunUntil([&] { return v.IsZstCrossflag(); })) << "no cross-hair";
        const int32_t nClicked = v.GetCursorFromXPos(static_cast<float>(r0.X() + r0.Width() * 0.3));
        const int nMoveX = static_cast<int>(r0.X() + r0.Width() * 0.6);
        const int32_t nMinute = v.GetCursorFromXPos(static_cast<float>(nMoveX));
        ASSERT_NE(nMinute, nClicked);
        ASSERT_LT(nMinute, 240);
        x.Move(ox + nMoveX, oy + nPriceY);
        ASSERT_TRUE(RunUntil([&] {
            return v.zstCross->m_strtime == v.GetMinuteFromXpos(static_cast<float>(nMoveX));
        })) << v.zstCross->m_strtime;
        x.Move(ox + nMoveX, oy + static_cast<int>(r2.Y() + r2.Height() / 2));
        ASSERT_TRUE(WaitPainted(window));
        ASSERT_TRUE(v.IsZstCrossflag());
        const std::vector<std::string> onScreen = LegendTexts(v);
        EXPECT_NE(onScreen, texts);
        // The texts the legends give for that minute, asked anew.
        v.ShowTopZbInfo(nMinute);
        v.ShowMidZbInfo(nMinute);
        v.ShowZbInfo(nMinute);
        v.Showf3ZbInfo(nMinute);
        EXPECT_EQ(LegendTexts(v), onScreen);
        const zb_Unit& k = v.m_ZbDataf3[static_cast<size_t>(nMinute)];
        char acK[32];
        std::snprintf(acK, sizeof(acK), "K %.2f", static_cast<double>(k.GetValue(1)));
        EXPECT_EQ(v.f3zb[0]->text(), acK);
        const zb_Unit& macd = v.m_ZbData[static_cast<size_t>(nMinute)];
        char acDif[32];
        std::snprintf(acDif, sizeof(acDif), "DIF %.2f", static_cast<double>(macd.GetValue(1)));
        EXPECT_EQ(v.zb[0]->text(), acDif);
        // The screen shows those legends and the cross-hair's lines, as the
        // headless drawing of the same state.
        ASSERT_TRUE(WaitPainted(window));
        ExpectPanesAsHeadless(x, window, v, onScreen, nullptr, nMoveX);

        window->Close();
        view = nullptr;
        window = nullptr;
    }
    platform::SetMainThread(pOldMain);
}

}  // namespace
