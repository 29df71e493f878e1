// The set-up of the shell's menu, key and service tests: one scratch home for
// the binary (the quote hub, which gives the broker code and the level-2
// flags, is made once for the binary on it), and per case a shell with a test
// main window controller, a test trade core and a recorder of the
// notifications the shell posts, on the headless backend with a fake clock.
// Nothing of the shell's start-up runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class QimCore;

// The process-wide quote hub, made on the first call.
QimCore& TestHub();
// Sets the broker code (the hub's user settings' m_qsjc).
void SetBroker(const std::string& code);

// What the shell asked of the main window, in order, into a shared log.
class TestMainController : public QimAppMainWindowController {
public:
    explicit TestMainController(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    bool bGgTab = false;
    void SwitchHq() override { m_pLog->push_back("SwitchHq"); }
    void SWitchZxg() override { m_pLog->push_back("SWitchZxg"); }
    void SwitchInfo() override { m_pLog->push_back("SwitchInfo"); }
    void SWitchGg2() override { m_pLog->push_back("SWitchGg2"); }
    void SWitchGg_F10() override { m_pLog->push_back("SWitchGg_F10"); }
    void SwitchJy() override { m_pLog->push_back("SwitchJy"); }
    void SwitchXyJy() override { m_pLog->push_back("SwitchXyJy"); }
    bool IsGgGnTab() override { return bGgTab; }
    void UpdateGgTitlex() override { m_pLog->push_back("UpdateGgTitlex"); }
    void PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) override {
        m_pLog->push_back("PopKeyGuy(" + std::to_string(nFlag) + "," + gname + "," + chars + ")");
    }
    void CloseOtherWindow() override { m_pLog->push_back("CloseOtherWindow"); }

private:
    std::vector<std::string>* m_pLog;
};

// The logged-in accounts as the trade core holds them; counts the activity
// reports.
class TestTradeCore : public IQimJyCoreV2 {
public:
    std::vector<QimJyClientInfo> clients;
    int nActivity = 0;

    void UpdateOperTime() override { ++nActivity; }
    const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) override {
        for (const QimJyClientInfo& c : clients) {
            if (nKind == 8 || (c.mainzjzh.xyjyflag != 0) == (nKind == 1)) return &c;
        }
        return nullptr;
    }
    std::vector<QimJyClientInfo> GetAllClientInfo() override { return clients; }

    static QimJyClientInfo Account(const std::string& zjzh, int32_t nCredit,
                                   const std::string& display) {
        QimJyClientInfo c;
        c.mainzjzh.zjzh = zjzh;
        c.mainzjzh.xyjyflag = nCredit;
        c.sessionid = "s-" + zjzh;
        c.displayText = display;
        return c;
    }
};

// The trade login window controller: its window (made on first ask) and
// whether a trading login exists.
class TestLogin : public IQimTradeLoginWindowController {
public:
    explicit TestLogin(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    ~TestLogin() override {
        if (m_pWindow) m_pWindow->Close();
    }
    bool bJyLogin = false;
    void SetLoginMode(int32_t nMode) override {
        m_pLog->push_back("SetLoginMode " + std::to_string(nMode));
    }
    bool IsJyLogin() override { return bJyLogin; }
    tk::CWindow* window() override {
        if (!m_pWindow) m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 300, 200));
        return m_pWindow.get();
    }

private:
    std::vector<std::string>* m_pLog;
    tk::TRef<tk::CWindow> m_pWindow;
};

// The current stock chart views.
class TestChart : public IQimGgChartKeys {
public:
    bool bFxt = false;       // the candlestick view is on screen
    bool bFxtCross = false;  // it shows a cross-hair (closed when asked)
    bool bZst = false;
    bool bZstCross = false;
    bool IsNowFxtGn() override { return bFxt; }
    bool CloseGgFxtCross() override { return std::exchange(bFxtCross, false); }
    bool IsNowZstGn() override { return bZst; }
    bool CloseGgZstCross() override { return std::exchange(bZstCross, false); }
};

// The shell with the quit actions recorded.
class RecordingShell : public QimAppDelegate {
public:
    explicit RecordingShell(std::vector<std::string>* pLog)
        : QimAppDelegate(QimAppDelegateConfig{}), m_pLog(pLog) {}
    void OnQuitJy() override { m_pLog->push_back("OnQuitJy"); }
    void OnQuitJy2(int nIndex) override {
        m_pLog->push_back("OnQuitJy2 " + std::to_string(nIndex));
    }

private:
    std::vector<std::string>* m_pLog;
};

class ShellMenusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs fn on the main loop fSeconds from now (fake clock): the way a case
    // answers a modal run.
    void Later(double fSeconds, std::function<void()> fn);
    // Answers the alert that is key window with the key (Return: "确定",
    // Esc: "取消") one second from now.
    void AnswerAlert(uint16_t nKey);
    // A key-down event.
    static tk::CEvent Key(uint16_t nKey, const std::string& chars, double fTimestamp);

    FakeMainLoop loop;
    HeadlessScope headless;
    std::vector<std::string> log;  // main window, login window, quit actions, notifications
    TestTradeCore core;
    TestChart chart;
    RecordingShell shell{&log};
    TestMainController* main = nullptr;  // owned by the shell
    std::shared_ptr<tk::CTimer> watchdog;
};
