// The full tick window on a real display (Xvfb): the tick page ("TICK") in a
// GTK window against quote_peer on 127.0.0.1 through the real channels. A
// button press and release sent through the X server (XTEST) onto the tick
// list opens the full tick window in the shared runner: a top level of its
// own is mapped on the server, its list holds the 1,000 ticks the peer
// sends, and the server's pixels over the last row equal the headless
// drawing of the same window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/SkinSdkHost.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/EMFullTickController.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/intraday/RegisterIntradayClasses.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/ui/intraday/gtk/LabelOnScreen.h"

namespace {

using platform::CValue;

constexpr int kSameColour = 2;

// Whether the X window is mapped and viewable.
bool Viewable(Display* d, ::Window w) {
    XWindowAttributes a;
    return w != 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The tick requests for 1,000 ticks (the count at 34), the window's; the
// page asks 50 at a time.
size_t FullFetches(QuotePeer& peer) {
    size_t n = 0;
    for (const auto& r : peer.ChannelRequests(4655))
        n += r.body.size() > 35 && uint8_t(r.body[34]) + 256 * uint8_t(r.body[35]) == 1000 ? 1 : 0;
    return n;
}

TEST(FullTickGtk, TickListClickOnTheServerOpensTheFullTickWindow) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    setenv("TZ", "CST-8", 1);
    tzset();
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    std::unique_ptr<ScratchHome> home = MakeShippedHome();
    ASSERT_EQ(UseShippedSkins(0), 2u);
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    {
        // The hub and the other shared objects go before the home.
        platform::CSharedObjects shared;
        ResolverTable names;
        LoopbackOnly filter;
        SkinSdkHost host;
        QimCore* pCore = QimCore::sharedInstanceios(&host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        RegisterIntradayClasses();
        pCore->GetCustomSetting()->setM_bfulltick_l2zbcjmx(0);
        // The pages and the full tick window send on channels of their
        // own; the hub's own fetches stay home.
        pCore->setIsbackground(true);

        QuotePeer peer;
        ASSERT_TRUE(
            peer.Start("cluster 100 channel\ncluster 101 channel\n"
                       "zsttick 1 600000 gen=1200\n"));
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine><ClusterGroup>" +
            peer.ClusterElements() + "</ClusterGroup></TAEngine></Optional>";
        auto hosts =
            std::make_unique<QimQuoteHosts>([xml] { return xml; }, [] { return CValue(); });
        QimQuoteHosts::SetShared(hosts.get());
        hosts->LoadVeRAVXml();
        hosts->MakeChannels();
        hosts->GetHqHostComm()->setM_bloginflag(true);
        hosts->GetsfHqHostComm2()->setM_bloginflag(true);
        host.hosts = hosts.get();

        // The tick page as the shell makes it, in a window of its own.
        QimPageInit init;
        init.sdk = &host;
        tk::TRef<QimMacBaseViewController> pMade =
            QimPageClassTable::Shared().Create(QimTickViewController::kClassName, init);
        tk::TRef<QimTickViewController> page(dynamic_cast<QimTickViewController*>(pMade.get()));
        ASSERT_TRUE(page);
        tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(tk::CRect(60, 60, 300, 400));
        window->SetContentView(page->View());
        CValue secu = CValue::Dictionary();
        secu.Set("ZQCODE", CValue::Text("600000"));
        secu.Set("ZQSETCODE", CValue::Integer(1));
        secu.Set("ZQNAME", CValue::Text("浦发银行"));
        CValue infos = CValue::Array();
        infos.Append(secu);
        page->InitWithGGInfos(infos);
        window->MakeKeyAndOrderFront();
        DataFulltickComponent& panel = *page->m_etick;
        ASSERT_TRUE(RunUntil([&] { return panel.m_tickData.size() == 50; }, 20))
            << panel.m_tickData.size() << " ticks in the page";
        ASSERT_TRUE(WaitPainted(window));

        // Before the click the runner's window shows nothing of the page.
        QimWindowController* pRunner = QimWindowController::sharedInstance();
        ASSERT_NE(pRunner, nullptr);
        ASSERT_TRUE(panel.m_pfullvc) << "made with the security";
        EMFullTickController& full = *panel.m_pfullvc;
        tk::CWindow* pFullWindow = pRunner->myWindow();
        ASSERT_NE(pFullWindow, nullptr);
        EXPECT_FALSE(Viewable(x.XDisplay(), XServer::TopLevel(pFullWindow)));
        EXPECT_EQ(FullFetches(peer), 0u) << "the page's fetches only";

        // The press and release on the list, through the server.
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
        int px = 0, py = 0;
        shelltest::CentrePixel(&panel, &px, &py);
        x.Click(ox + px, oy + py);
        ASSERT_TRUE(RunUntil(
            [&] {
                return pFullWindow->ContentView() == full.View() &&
                       full.m_etick->NumberOfRows() == 1000 &&
                       Viewable(x.XDisplay(), XServer::TopLevel(pFullWindow));
            },
            20))
            << "rows " << full.m_tickarr.size() << ", opened " << panel.m_bfulltickflag;
        EXPECT_NE(XServer::TopLevel(pFullWindow), XServer::TopLevel(window));
        EXPECT_EQ(pFullWindow->Title(), "浦发银行  600000 成交明细");
        EXPECT_EQ(FullFetches(peer), 1u);
        ASSERT_TRUE(WaitPainted(pFullWindow));

        // The last row, the newest of the 1,200 ticks, on show at the
        // bottom: every pixel of its time and volume on the server as the
        // headless drawing has them, with the glyphs' ink among them.
        tk::CView* pRow = full.m_etick->ViewAtColumn(0, 999, true);
        ASSERT_NE(pRow, nullptr);
        auto* pTime = dynamic_cast<NSLabelEx*>(pRow->ViewWithTag(EMFullTickController::kTagTime));
        auto* pVolume =
            dynamic_cast<NSLabelEx*>(pRow->ViewWithTag(EMFullTickController::kTagVolume));
        ASSERT_TRUE(pTime != nullptr && pVolume != nullptr);
        EXPECT_EQ(pTime->text(), EMFullTickController::getTimeFromSecond(34200 + 3 * 1199));
        EXPECT_EQ(pVolume->text(), "1209");
        int fx = 0, fy = 0;
        ASSERT_TRUE(x.AreaOrigin(pFullWindow, &fx, &fy));
        const tk::CSize size = pFullWindow->ContentSize();
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(fx, fy, int(size.width), int(size.height), &shot));
        shelltest::CWindowImage image(pFullWindow);
        for (NSLabelEx* pLabel : {pTime, pVolume}) {
            const LabelOnScreen on = CompareOnScreen(shot, image, pLabel, kSameColour);
            SCOPED_TRACE(pLabel->text() + " at " + on.Where());
            ASSERT_TRUE(on.bInside);
            EXPECT_EQ(on.nDiffer, 0);
            EXPECT_GE(on.nInk, 10) << "no text drawn";
        }

        pRunner->CloseWindow();
        EXPECT_FALSE(panel.m_bfulltickflag);
        window->Close();
        page = nullptr;
        pMade = nullptr;
        window = nullptr;
        QimWindowRunner::ResetSharedInstances();
        QimQuoteHosts::SetShared(nullptr);
        host.hosts = nullptr;
        hosts.reset();
        peer.Stop();
        // Notices still posted reach channels that are gone: run them off.
        RunUntil([] { return false; }, 0.2);
        pCore->setIsbackground(false);
    }
    platform::SetMainThread(pOldMain);
}

}  // namespace
