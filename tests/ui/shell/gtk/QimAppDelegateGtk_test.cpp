// The shell on a real display (Xvfb): started in this process as the
// program starts it, on a scratch home and the shipped home.zip, it shows
// its main window; termination then ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "tests/support/ScratchHome.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;

TEST(ShellGtk, StartedShellShowsItsMainWindowAndTerminates) {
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
        application.FinishLaunching();

        tk::CRunLoop& loop = tk::CRunLoop::Main();
        ASSERT_TRUE(loop.RunUntil([&] { return app.m_bmainframeflag(); }, loop.Now() + 60));
        tk::CWindow* pWindow = app.GetMainWindow();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(pWindow->IsVisible());
        EXPECT_NE(tk::CGtkWindowHost::Of(pWindow), nullptr);
        EXPECT_TRUE(fs::exists(QimDataFolder::VersionRecordPath(QimUtil::GetUnZipPath())));

        application.Terminate();
        EXPECT_TRUE(app.m_bwillexitflag());
        application.SetApplicationDelegate(nullptr);
    }
    // The core goes before the exit handlers take the tables it uses.
    qim::bridge::SessionMgr::DestroyInstance();
    platform::SetMainThread(pOldMain);
}

}  // namespace
