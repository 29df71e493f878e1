// Termination of a launched shell that never configured (so no quote hub is
// made, and each case has a shell of its own): the data folder check is
// joined or never started, nothing is configured afterwards, and the
// program is started anew only when the restart flag is set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ZipMaker.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/shell/QimDylibLoader.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;

class CountingController : public QimAppMainWindowController {
public:
    void CloseOtherWindow() override { ++nClosedOthers; }
    int nClosedOthers = 0;
};

class ShellTerminateTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_archive = m_home / "home.zip";
        ASSERT_TRUE(zipmaker::Make(
            m_archive, {{"home/syscfg.json", "{}"}, {"home/syscfg/UIConfig.xml", "<Root/>"}}));
    }
    void TearDown() override { platform::SetMainThread(m_pOldMain); }

    std::unique_ptr<QimAppDelegate> MakeShell(const std::string& recordPath) {
        QimAppDelegateConfig config;
        config.bundle.shortVersion = "1.0.0";
        config.bundle.buildVersion = 1;
        config.bundle.archivePath = m_archive;
        config.programFolder = m_home / "program";
        config.relaunchExecutable = QIM_START_RECORDER;
        config.relaunchArguments = {recordPath, "--restarted", "two words"};
        auto p = std::make_unique<QimAppDelegate>(std::move(config));
        auto pController = std::make_unique<CountingController>();
        m_pController = pController.get();
        p->SetAppMainWindowController(std::move(pController));
        return p;
    }
    std::string RecordPath() const {
        return QimDataFolder::VersionRecordPath(QimUtil::GetUnZipPath());
    }

    ScratchHome m_home;
    FakeMainLoop m_loop;
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    std::string m_archive;
    CountingController* m_pController = nullptr;  // owned by the shell
};

// With the check under way: termination waits for it, and its hand-over
// then configures nothing. The restart flag alone decides the relaunch,
// which gets the program's arguments as they were.
TEST_F(ShellTerminateTest, JoinsTheCheckAndRelaunchesOnlyWhenAsked) {
    for (bool bRestart : {false, true}) {
        SCOPED_TRACE(bRestart ? "restart" : "no restart");
        fs::remove_all(QimUtil::GetUnZipPath());
        const std::string started = m_home / (bRestart ? "started-1" : "started-0");
        std::unique_ptr<QimAppDelegate> app = MakeShell(started);
        app->ApplicationDidFinishLaunching();
        m_loop.Clock().Advance(0.11);
        m_loop.Loop().RunPending();  // starts the check on its thread
        app->setM_brestartflag(bRestart);
        app->ApplicationWillTerminate();
        EXPECT_TRUE(app->m_bwillexitflag());
        EXPECT_EQ(m_pController->nClosedOthers, 1);
        // Joined: the check has written its record by now.
        EXPECT_TRUE(fs::exists(RecordPath()));
        m_loop.Clock().Advance(1);
        m_loop.Loop().RunPending();
        EXPECT_FALSE(app->IsConfigured());
        EXPECT_EQ(app->HostTable(), nullptr);

        if (!bRestart) {
            // Nothing was started, so nothing can appear later.
            EXPECT_FALSE(fs::exists(started));
            continue;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(started) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fs::exists(started)) << "the program was not started again";
        const std::string record = ScratchDir::Read(started);
        // The arguments after the record's path, each ended by a NUL.
        static constexpr char kArgs[] = "--restarted\0two words";
        const std::string args(kArgs, sizeof(kArgs));  // with the last NUL
        ASSERT_GE(record.size(), args.size());
        EXPECT_EQ(record.substr(record.size() - args.size()), args);
    }
}

// The plug-ins a shell opened are closed at termination.
TEST_F(ShellTerminateTest, UnloadsThePlugins) {
    const std::string program = m_home / "program";
    fs::create_directories(program + "/dynalib");
    fs::permissions(program, fs::perms(0755));
    fs::permissions(program + "/dynalib", fs::perms(0755));
    fs::copy_file(QIM_TEST_PLUGIN, program + "/dynalib/qimplug.so");
    fs::permissions(program + "/dynalib/qimplug.so", fs::perms(0755));
    std::unique_ptr<QimAppDelegate> app = MakeShell(m_home / "started");
    ASSERT_TRUE(app->LoadDylib("qimplug"));
    ASSERT_EQ(app->dylibLoader().m_dylibarr().size(), 1u);
    app->ApplicationWillTerminate();
    EXPECT_TRUE(app->dylibLoader().m_dylibarr().empty());
}

// Terminated before the 0.1 s passed: the check never starts.
TEST_F(ShellTerminateTest, TerminationBeforeTheCheckCancelsIt) {
    std::unique_ptr<QimAppDelegate> app = MakeShell(m_home / "started");
    app->ApplicationDidFinishLaunching();
    app->ApplicationWillTerminate();
    m_loop.Clock().Advance(1);
    m_loop.Loop().RunPending();
    EXPECT_FALSE(fs::exists(RecordPath()));
    EXPECT_FALSE(app->IsConfigured());
    // A second termination changes nothing.
    app->ApplicationWillTerminate();
    EXPECT_EQ(m_pController->nClosedOthers, 1);
}

}  // namespace
