// The shell on a real display (Xvfb): started in this process as the
// program starts it, on a scratch home and the shipped home.zip, it shows
// its main window with the menu bar GTK built from its main menu, keys typed
// through the X server reach its key handling, and termination ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/StartupLogin.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;

// The labels of a menu model's items, sections flattened.
std::vector<std::string> Labels(GMenuModel* pModel) {
    std::vector<std::string> labels;
    for (int i = 0; i < g_menu_model_get_n_items(pModel); ++i) {
        if (GMenuModel* pSection = g_menu_model_get_item_link(pModel, i, G_MENU_LINK_SECTION)) {
            for (std::string& s : Labels(pSection))
                labels.push_back(std::move(s));
            g_object_unref(pSection);
            continue;
        }
        char* pszLabel = nullptr;
        if (g_menu_model_get_item_attribute(pModel, i, G_MENU_ATTRIBUTE_LABEL, "s", &pszLabel)) {
            labels.push_back(pszLabel);
            g_free(pszLabel);
        }
    }
    return labels;
}

// The labels of the submenu under the bar's item named strTitle.
std::vector<std::string> SubmenuLabels(GMenuModel* pBar, const std::string& strTitle) {
    for (int i = 0; i < g_menu_model_get_n_items(pBar); ++i) {
        char* pszLabel = nullptr;
        if (!g_menu_model_get_item_attribute(pBar, i, G_MENU_ATTRIBUTE_LABEL, "s", &pszLabel))
            continue;
        bool bMatch = strTitle == pszLabel;
        g_free(pszLabel);
        if (!bMatch) continue;
        GMenuModel* pSub = g_menu_model_get_item_link(pBar, i, G_MENU_LINK_SUBMENU);
        if (!pSub) return {};
        std::vector<std::string> labels = Labels(pSub);
        g_object_unref(pSub);
        return labels;
    }
    return {};
}

// The menu bar GTK shows in the window (null when there is none).
GtkWidget* FindMenuBar(GtkWidget* pWidget) {
    if (GTK_IS_POPOVER_MENU_BAR(pWidget)) return pWidget;
    for (GtkWidget* p = gtk_widget_get_first_child(pWidget); p; p = gtk_widget_get_next_sibling(p))
        if (GtkWidget* pFound = FindMenuBar(p)) return pFound;
    return nullptr;
}

// Runs fn when the scope ends, failed assertions included.
struct AtScopeEnd {
    std::function<void()> fn;
    ~AtScopeEnd() { fn(); }
};

// When GDK hands each key press to GTK, on the run loop's clock: the clock
// the backend stamps key events with. An emission hook runs before any
// handler of the surface's "event" signal.
gboolean NoteKeyPress(GSignalInvocationHint*, guint nValues, const GValue* pValues, gpointer p) {
    if (nValues >= 2) {
        auto* pEvent = static_cast<GdkEvent*>(g_value_peek_pointer(&pValues[1]));
        if (pEvent && gdk_event_get_event_type(pEvent) == GDK_KEY_PRESS)
            static_cast<std::vector<double>*>(p)->push_back(tk::CRunLoop::Main().Now());
    }
    return TRUE;  // stays installed
}

TEST(ShellGtk, StartedShellShowsItsMenuBarTakesKeysAndTerminates) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    ScratchHome home;
    const std::string resources = home / "resources/";
    fs::create_directories(resources);
    fs::copy(std::string(QIM_SOURCE_ROOT) + "/resources/bundle", resources,
             fs::copy_options::recursive);
    home.Set("QIM_RESOURCE_DIR", resources);
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    {
        QimAppDelegateConfig config;
        config.bundle.shortVersion = "1.0.0";
        config.bundle.buildVersion = 1;
        config.bundle.archivePath = QIM_HOME_ZIP;
        QimAppDelegate app(std::move(config));
        tk::CApplication& application = tk::CApplication::Shared();
        application.SetApplicationDelegate(&app);
        app.MakeApplicationMenu();
        app.InstallWidgetHooks();
        application.FinishLaunching();

        tk::CRunLoop& loop = tk::CRunLoop::Main();
        // The login window comes first; passing it brings the main window.
        ASSERT_TRUE(shelltest::PassStartupLogin(60));
        ASSERT_TRUE(loop.RunUntil([&] { return app.m_bmainframeflag(); }, loop.Now() + 60));
        tk::CWindow* pWindow = app.GetMainWindow();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(pWindow->IsVisible());
        EXPECT_NE(tk::CGtkWindowHost::Of(pWindow), nullptr);
        EXPECT_TRUE(fs::exists(QimDataFolder::VersionRecordPath(QimUtil::GetUnZipPath())));

        // The menu bar, read from the model the backend built from the main
        // menu: the default broker has no help menu, trading only logs in.
        GtkWidget* pBar = FindMenuBar(GTK_WIDGET(tk::CGtkWindowHost::Of(pWindow)->NativeWindow()));
        ASSERT_NE(pBar, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(pBar));
        GMenuModel* pModel = gtk_popover_menu_bar_get_menu_model(GTK_POPOVER_MENU_BAR(pBar));
        ASSERT_NE(pModel, nullptr);
        std::vector<std::string> titles;
        for (int i = 0; i < g_menu_model_get_n_items(pModel); ++i) {
            char* pszLabel = nullptr;
            ASSERT_TRUE(
                g_menu_model_get_item_attribute(pModel, i, G_MENU_ATTRIBUTE_LABEL, "s", &pszLabel));
            titles.push_back(pszLabel);
            g_free(pszLabel);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"qim", "功能", "交易", "系统"}));
        EXPECT_EQ(SubmenuLabels(pModel, "交易"), std::vector<std::string>{"登录账户"});

        // Keys typed into the main window through the X server: the window
        // leaves them unhandled and the application's key handling posts.
        ASSERT_NE(application.Delegate(), nullptr);  // the shell's, from InstallWidgetHooks
        std::vector<std::string> posted;
        tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
        for (const char* pszName : {"MSG_HQ_ENTER", "MSG_HQ_PAGEDOWN"})
            center.AddObserver(&posted, pszName, nullptr,
                               [&](const tk::CNotification& n) { posted.push_back(n.name); });
        AtScopeEnd undo{[&] { center.RemoveObserver(&posted); }};
        XServer x;
        ASSERT_TRUE(x.IsOpen());
        ASSERT_TRUE(WaitPainted(pWindow));
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
        // No window manager gives it the focus: the test does.
        x.Move(ox + 20, oy + 20);
        XSetInputFocus(x.XDisplay(), XServer::TopLevel(pWindow), RevertToParent, CurrentTime);
        XSync(x.XDisplay(), False);
        x.Key(XK_Return);
        EXPECT_TRUE(loop.RunUntil([&] { return !posted.empty(); }, loop.Now() + 10));
        EXPECT_EQ(posted, std::vector<std::string>{"MSG_HQ_ENTER"});

        // Two Page Down presses 20 ms apart post once: a key within 0.1 s
        // of the last handled one is dropped. The backend stamps a key when
        // GTK gets it, so the verdict follows the gap the loop saw.
        std::vector<double> presses;
        guint nSignal = g_signal_lookup("event", GDK_TYPE_SURFACE);
        gulong nHook = g_signal_add_emission_hook(nSignal, 0, NoteKeyPress, &presses, nullptr);
        loop.RunUntil([] { return false; }, loop.Now() + 0.2);  // past the Return
        posted.clear();
        Display* d = x.XDisplay();
        KeyCode k = XKeysymToKeycode(d, XK_Page_Down);
        XTestFakeKeyEvent(d, k, True, CurrentTime);
        XTestFakeKeyEvent(d, k, False, CurrentTime);
        XTestFakeKeyEvent(d, k, True, 20);  // the server waits 20 ms first
        XTestFakeKeyEvent(d, k, False, CurrentTime);
        XFlush(d);
        EXPECT_TRUE(loop.RunUntil([&] { return presses.size() >= 2; }, loop.Now() + 10));
        // Whatever the second press posts, it has posted by the time it
        // returns; the loop runs a little more for any late one.
        loop.RunUntil([] { return false; }, loop.Now() + 0.05);
        g_signal_remove_emission_hook(nSignal, nHook);
        ASSERT_EQ(presses.size(), 2u);
        const double fGap = presses[1] - presses[0];
        if (fGap < 0.09) {
            EXPECT_EQ(posted, std::vector<std::string>{"MSG_HQ_PAGEDOWN"}) << fGap;
        } else if (fGap > 0.11) {
            // A loaded machine let more than 0.1 s pass: both are handled.
            EXPECT_EQ(posted, (std::vector<std::string>{"MSG_HQ_PAGEDOWN", "MSG_HQ_PAGEDOWN"}))
                << fGap;
        }

        application.Terminate();
        EXPECT_TRUE(app.m_bwillexitflag());
        application.SetApplicationDelegate(nullptr);
    }
    // The core goes before the exit handlers take the tables it uses.
    qim::bridge::SessionMgr::DestroyInstance();
    platform::SetMainThread(pOldMain);
}

}  // namespace
