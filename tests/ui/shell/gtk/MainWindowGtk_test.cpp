// The main window on a real display (Xvfb): the shell started in this
// process as the program starts it, on a scratch home whose engine hosts
// are quote_peer's, with the quote channel's gate opened by the test. The
// window is the program's own frame filling the screen's visible area; what
// the X server shows is what the same window draws into a cairo image, the
// tab column with the shipped icons (its screenshot is written into the
// test's output folder); a click through XTEST on the second tab shows its
// page, and one on the close button ends the application's run through its
// termination steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "net/engine/base/PacketKey.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/WindowHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ViewController.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ZipMaker.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/IndexAnswer.h"
#include "tests/ui/shell/support/StartupLogin.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/QimMacTabBar.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/shell/WfWindowButton.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

namespace {

namespace fs = std::filesystem;

// The shipped home folder as the build stages it for home.zip, with
// quote_peer's clusters in the engine's host file and its key, as the
// archive the shell unpacks.
std::vector<zipmaker::Entry> ArchiveEntries(const QuotePeer& peer) {
    std::vector<zipmaker::Entry> entries;
    const fs::path root = fs::path(QIM_STAGED_HOME).parent_path();
    for (const auto& file : fs::recursive_directory_iterator(root / "home")) {
        if (!file.is_regular_file()) continue;
        const std::string name = fs::relative(file.path(), root).generic_string();
        std::string data = ScratchDir::Read(file.path().string());
        if (name == "home/syscfg/verav.xml") {
            data =
                "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine><CertRoot><Root "
                "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                peer.ClusterElements() + "</ClusterGroup></TAEngine>\n";
        }
        entries.push_back({name, data});
    }
    for (const char* pszFile : peer::kRootCertFiles)
        entries.push_back({std::string("home/cert/") + pszFile,
                           ScratchDir::Read(KeyedPeer::KeyFolder() + pszFile)});
    return entries;
}

using shelltest::IndexAnswer;

using shelltest::CentrePixel;
using shelltest::CWindowImage;
using shelltest::Distance;

struct AtScopeEnd {
    std::function<void()> fn;
    ~AtScopeEnd() { fn(); }
};

struct Area {
    const char* name;
    int x0, y0, x1, y1;  // pixels of the window, top-left origin, end excluded
};

constexpr double kMinIconCover = 0.05;  // of an icon's square, unlike the button
constexpr int kSameColour = 2;          // channel difference of one colour drawn twice

// The shot's pixels of an area as a PNG file.
bool WriteShot(const XServer::Shot& shot, const Area& r, const std::string& path) {
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.x1 - r.x0, r.y1 - r.y0);
    unsigned char* pData = cairo_image_surface_get_data(pSurface);
    const int nStride = cairo_image_surface_get_stride(pSurface);
    for (int y = r.y0; y < r.y1; ++y) {
        auto* pRow = reinterpret_cast<uint32_t*>(pData + size_t(y - r.y0) * size_t(nStride));
        for (int x = r.x0; x < r.x1; ++x)
            pRow[x - r.x0] = uint32_t(shot.Pixel(x, y));
    }
    cairo_surface_mark_dirty(pSurface);
    const bool bWritten =
        cairo_surface_write_to_png(pSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pSurface);
    return bWritten;
}

TEST(MainWindowGtk, FillsTheScreenDrawsAsHeadlessSwitchesTabsAndClosesTheProgram) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    ScratchHome home;
    const std::string resources = home / "resources/";
    fs::create_directories(resources);
    fs::copy(QIM_STAGED_RESOURCES, resources, fs::copy_options::recursive);
    home.Set("QIM_RESOURCE_DIR", resources);
    QuotePeer peer;
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    ASSERT_TRUE(
        peer.Start("cluster 100 hosts=2 channel\ncluster 101 channel\ncluster 300\ncluster 501\n"
                   "chan 4651 hex=" +
                       Hex(IndexAnswer()) + "\n",
                   {std::string("--packet-key=") + szKey}));
    const std::string archive = home / "home.zip";
    ASSERT_TRUE(zipmaker::Make(archive, ArchiveEntries(peer)));

    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    // The core goes before the exit handlers take the tables it uses.
    AtScopeEnd restore{[&] {
        qim::bridge::SessionMgr::DestroyInstance();
        platform::SetMainThread(pOldMain);
    }};
    {
        QimAppDelegateConfig config;
        config.bundle.shortVersion = "2.15.3";
        config.bundle.buildVersion = 7;
        config.bundle.archivePath = archive;
        config.programFolder = home / "program";
        QimAppDelegate app(std::move(config));
        tk::CApplication& application = tk::CApplication::Shared();
        application.SetApplicationDelegate(&app);
        AtScopeEnd undo{[&] { application.SetApplicationDelegate(nullptr); }};
        app.MakeApplicationMenu();
        app.InstallWidgetHooks();
        application.FinishLaunching();

        tk::CRunLoop& loop = tk::CRunLoop::Main();
        // The login window comes first; passing it brings the main window.
        ASSERT_TRUE(shelltest::PassStartupLogin(60));
        ASSERT_TRUE(loop.RunUntil([&] { return app.m_bmainframeflag(); }, loop.Now() + 60));
        ASSERT_NE(app.HostTable(), nullptr);
        app.HostTable()->GetHqHostComm()->setM_bloginflag(true);

        QimAppMainWindowController* pController = app.appMainWindowController();
        WfAppStoreWindow* pWindow = pController->mainWindow();
        ASSERT_NE(pWindow, nullptr);
        ASSERT_EQ(app.GetMainWindow(), pWindow);
        // With the gate open the bottom bar's index requests are answered:
        // three index blocks beside the version line.
        auto* pStrip = dynamic_cast<WfBottomBarView*>(pWindow->bottomBarView());
        ASSERT_NE(pStrip, nullptr);
        ASSERT_TRUE(RunUntil([&] { return pStrip->m_zshqdict().size() == 3; }, 30));
        EXPECT_EQ(pStrip->m_zshqdict().at("1999999").ZQNAME, "SHZS");
        ASSERT_TRUE(WaitPainted(pWindow));

        // The program's own frame, no system one, over the visible area.
        auto* pHost = tk::CGtkWindowHost::Of(pWindow);
        ASSERT_NE(pHost, nullptr);
        EXPECT_TRUE(pWindow->StyleMask().Has(tk::kStyleUndecorated));
        EXPECT_FALSE(gtk_window_get_decorated(pHost->NativeWindow()));
        const tk::CRect visible = tk::MainScreenVisibleFrame();
        XServer x;
        ASSERT_TRUE(x.IsOpen());
        XWindowAttributes a;
        const ::Window top = XServer::TopLevel(pWindow);
        ASSERT_TRUE(XGetWindowAttributes(x.XDisplay(), top, &a));
        int tx = -1, ty = -1;
        ::Window child;
        XTranslateCoordinates(x.XDisplay(), top, DefaultRootWindow(x.XDisplay()), 0, 0, &tx, &ty,
                              &child);
        const int nScreenHeight = DisplayHeight(x.XDisplay(), DefaultScreen(x.XDisplay()));
        EXPECT_EQ(tx, int(visible.origin.x));
        EXPECT_EQ(ty, nScreenHeight - int(visible.origin.y + visible.size.height));
        EXPECT_EQ(a.width, int(visible.size.width));
        EXPECT_EQ(a.height, int(visible.size.height));
        // The application's menu bar, which GTK shows inside the window,
        // takes the top of it: the content keeps the width and the bottom.
        const tk::CRect content = pWindow->ContentRect();
        EXPECT_EQ(content.origin, visible.origin);
        EXPECT_EQ(content.size.width, visible.size.width);
        EXPECT_LE(content.size.height, visible.size.height);
        EXPECT_GT(content.size.height, visible.size.height - 60);
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));

        // The screen against the cairo image of the same window, at a grid
        // over the title bar, the tab column, the bottom bar and the page.
        const int w = int(pWindow->ContentSize().width), h = int(pWindow->ContentSize().height);
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, w, h, &shot));
        {
            CWindowImage image(pWindow);
            const int nBar = int(pWindow->titleBarHeight());
            const Area areas[] = {{"title bar", 0, 0, w, nBar},
                                  {"tab column", 0, nBar, 70, h - nBar},
                                  {"bottom bar", 0, h - nBar, w, h},
                                  {"page", 70, nBar, w, h - nBar}};
            for (const Area& r : areas) {
                int nCompared = 0, nDiffer = 0;
                std::string strFirst;
                for (int py = r.y0 + 1; py < r.y1; py += 4)
                    for (int px = r.x0 + 1; px < r.x1; px += 4) {
                        ++nCompared;
                        if (Distance(shot.Pixel(px, py), image.Pixel(px, py)) <= kSameColour)
                            continue;
                        if (++nDiffer == 1)
                            strFirst = std::to_string(px) + "," + std::to_string(py);
                    }
                EXPECT_GT(nCompared, 10) << r.name;
                EXPECT_EQ(nDiffer, 0)
                    << r.name << ": of " << nCompared << ", first at " << strFirst;
            }
        }

        // Each tab shows its icon: in its 25-point square, pixels unlike
        // the button's background.
        QimMacTabBar* pTabs = pController->tabbar();
        ASSERT_NE(pTabs, nullptr);
        ASSERT_EQ(pTabs->items().size(), 8u);
        for (const auto& pItem : pTabs->items()) {
            SCOPED_TRACE(pItem->itemImageName());
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            shelltest::PixelRect(pItem->itemImageView(), &x0, &y0, &x1, &y1);
            EXPECT_EQ(x1 - x0, 25);
            EXPECT_EQ(y1 - y0, 25);
            const unsigned long back = shelltest::Rgb(pItem->BackgroundColor());
            int nUnlike = 0;
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                    nUnlike += Distance(shot.Pixel(px, py), back) > kSameColour ? 1 : 0;
            EXPECT_GE(nUnlike, kMinIconCover * (x1 - x0) * (y1 - y0));
        }
        const Area column{"tab column", 0, int(pWindow->titleBarHeight()), 70,
                          h - int(pWindow->titleBarHeight())};
        EXPECT_TRUE(WriteShot(shot, column, std::string(QIM_TEST_OUTPUT_DIR) + "/tab-column.png"));

        // A click on the second tab shows its page in the window.
        QimMacBaseViewController* pFirst = pController->curVC();
        ASSERT_NE(pFirst, nullptr);
        int px = 0, py = 0;
        CentrePixel(pTabs->items()[1].get(), &px, &py);
        x.Click(ox + px, oy + py);
        ASSERT_TRUE(RunUntil([&] {
            return pController->PageAt(1) != nullptr &&
                   pController->curVC() == pController->PageAt(1);
        }));
        tk::CView* pPage = pController->PageAt(1)->View();
        EXPECT_EQ(pPage->Window(), pWindow);
        EXPECT_FALSE(pPage->IsHiddenOrHasHiddenAncestor());
        EXPECT_TRUE(pFirst->View()->Window() != pWindow ||
                    pFirst->View()->IsHiddenOrHasHiddenAncestor());

        // A click on the close button: the window closes, the application
        // terminates (its steps run once) and the main loop's run returns,
        // where the program's main goes on to exit. A watchdog stops a run
        // that would never end.
        bool bWatchdog = false;
        int watchdogTarget = 0;
        loop.PerformAfterDelay(60, &watchdogTarget, [&] {
            bWatchdog = true;
            loop.Stop();
        });
        tk::CView* pClose = pWindow->LaidOutButton(0);
        ASSERT_NE(pClose, nullptr);
        ASSERT_FALSE(pClose->IsHiddenOrHasHiddenAncestor());
        CentrePixel(pClose, &px, &py);
        // The button acts on release over it, after a press over it.
        x.Move(ox + px, oy + py);
        ASSERT_TRUE(WaitPainted(pWindow));
        x.Click(ox + px, oy + py);
        application.Run();
        loop.CancelPerforms(&watchdogTarget);
        EXPECT_FALSE(bWatchdog) << "the close button did not end the run";
        EXPECT_TRUE(app.m_bwillexitflag());
        EXPECT_FALSE(pWindow->IsVisible());
    }
}

}  // namespace
