// A quote hub made with the plain constructor on a scratch home whose
// folders (and the skin and web folders) lie in the home folder; the
// toolkit's run loop on the system clock as the main thread; a fresh
// session manager per case. Configuration files are written by the case.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

class HubDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        QimUtil::SetUseDocumentPath(1);
        m_home.MakeProgramHome({"config", "webApp"});
        mkdir(QimUtil::GetWebPath().c_str(), 0700);
        qim::bridge::SessionMgr::CreateInstance();
        m_core = std::make_unique<QimCore>();
    }
    void TearDown() override {
        m_core.reset();
        qim::bridge::SessionMgr::DestroyInstance();
        m_loop.RunPending();
        platform::SetMainThread(m_pOldMain);
        tk::CRunLoop::SetMain(m_pOldLoop);
    }

    QimCore& Core() { return *m_core; }
    std::string Home() const { return m_home.DataHome() + "qim/home/"; }
    void WriteHome(const std::string& relativePath, const std::string& text) {
        ASSERT_TRUE(ScratchDir::Write(Home() + relativePath, text)) << relativePath;
    }
    void RemoveHome(const std::string& relativePath) {
        std::remove((Home() + relativePath).c_str());
    }

    // Runs the main loop until the condition holds; false after 20 s.
    template <class Cond>
    bool RunUntil(Cond cond) {
        return m_loop.RunUntil(cond, m_loop.Now() + 20.0);
    }

    ScratchHome m_home;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_mainThread;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
    std::unique_ptr<QimCore> m_core;
};
