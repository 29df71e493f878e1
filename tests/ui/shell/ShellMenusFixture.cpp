/*
 * Keeps one quote hub for the whole test binary and gives each case a fresh shell wired to
 * recording doubles. Calls on the doubles and posted notifications end up in one log, so a case
 * can check their order across sources. Since the hub and several settings outlive a case, SetUp
 * and TearDown put back what a case may have changed. Modal runs are answered by work queued on
 * the main loop beforehand.
 */
#include "tests/ui/shell/ShellMenusFixture.h"

#include <filesystem>
#include <utility>

#include "platform/SharedObjects.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/QimUtil.h"

namespace {

// One scratch home for the binary: the hub, made once on it with a shell
// as its service object, stays on it, and goes with that shell before the
// home does.
class ShellHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        m_pShared = std::make_unique<platform::CSharedObjects>();
    }
    void TearDown() override {
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

    QimCore& Hub() {
        // The owner doubles as the "already made" mark. Creation waits for the first call because
        // the hub needs the home and the shared objects that SetUp makes.
        if (m_pOwner == nullptr) {
            m_pOwner = std::make_unique<QimAppDelegate>(QimAppDelegateConfig{});
            m_pHub = QimCore::sharedInstanceios(m_pOwner.get());
        }
        return *m_pHub;
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<QimAppDelegate> m_pOwner;  // the hub's service object
    QimCore* m_pHub = nullptr;                 // m_pShared's
};

// Registered during static initialization, before the tests run. GoogleTest owns and deletes the
// object, so this pointer must not be deleted here.
ShellHomeEnvironment* const g_pEnvironment = static_cast<ShellHomeEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new ShellHomeEnvironment));

// The names of the notifications the shell posts.
const char* const kPostedNames[] = {
    qimnote::kJyLocked,  qimnote::kHqEnter,    qimnote::kHqArrowUp, qimnote::kHqArrowDown,
    qimnote::kHqPageUp,  qimnote::kHqPageDown, qimnote::kFxtInitUp, qimnote::kFxtInitDown,
    qimnote::kActionF10, qimnote::kLoginQuit,  qimnote::kLoginOk,
};

}  // namespace

QimCore& TestHub() {
    return g_pEnvironment->Hub();
}

void SetBroker(const std::string& code) {
    TestHub().GetCustomSetting()->setM_qsjc(code);
}

void ShellMenusTest::SetUp() {
    (void)g_pEnvironment;
    TestHub();
    SetBroker("");
    SetQimJyCoreV2(&core);
    // The raw pointer is taken before the move, after which the shell owns the controller.
    auto pMain = std::make_unique<TestMainController>(&log);
    main = pMain.get();
    shell.SetAppMainWindowController(std::move(pMain));
    shell.setM_ggfxtDelegate(&chart);
    shell.setM_ggzstDelegate(&chart);
    for (const char* pszName : kPostedNames) {
        // Each observer is registered under this fixture, so a single RemoveObserver call drops
        // the whole set.
        tk::CNotificationCenter::Default().AddObserver(
            this, pszName, nullptr, [this, &chartKeys = chart](const tk::CNotification& n) {
                std::string entry = "post " + n.name;
                // The cast yields the address of the interface part, the one a sender holding an
                // IQimGgChartKeys pointer would pass. An entry then reads "post", the name and
                // "chart".
                if (n.object == static_cast<IQimGgChartKeys*>(&chartKeys)) {
                    entry += " chart";
                } else if (n.object != nullptr) {
                    entry += " object";
                }
                if (n.Has(qimnote::kArrowKey))
                    entry +=
                        std::string(" ") + qimnote::kArrowKey + "=" + n.Text(qimnote::kArrowKey);
                log.push_back(entry);
            });
    }
    // A modal run a case fails to end must not wait for ever.
    watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
        ADD_FAILURE() << "a modal run did not end";
        tk::CApplication::Shared().AbortModal();
    });
}

void ShellMenusTest::TearDown() {
    // The timer and the observers go first, since their callbacks would otherwise reach into later
    // cases or a destroyed log.
    watchdog->Invalidate();
    tk::CNotificationCenter::Default().RemoveObserver(this);
    // The core is a member of the fixture, so the global pointer to it must be cleared before the
    // fixture dies.
    SetQimJyCoreV2(nullptr);
    SetQimTradeLoginWindowController(nullptr);
    SetBroker("");
    // These flags live in process-wide objects, and a value left set would leak into the next
    // case.
    ControllerCustomSetting::sharedInstance().setBL2OffFlag(0);
    TestHub().setM_bl2hqflag(false);
    TestHub().setM_bGgl2hqflag(false);
}

void ShellMenusTest::Later(double fSeconds, std::function<void()> fn) {
    loop.Loop().PerformAfterDelay(fSeconds, nullptr, std::move(fn));
}

// Call it before the modal run starts. The key window is looked up when the timer fires, because
// the alert doesn't exist yet at the call.
void ShellMenusTest::AnswerAlert(uint16_t nKey) {
    Later(1, [nKey] {
        tk::CWindow* p = tk::CApplication::Shared().KeyWindow();
        ASSERT_NE(p, nullptr);
        tk::CHeadlessWindowHost::Of(p)->KeyDown(nKey, "");
    });
}

// Both character fields get the same text, as for a key pressed without modifiers.
tk::CEvent ShellMenusTest::Key(uint16_t nKey, const std::string& chars, double fTimestamp) {
    tk::CEvent e;
    e.nType = tk::kEventKeyDown;
    e.nKeyCode = nKey;
    e.strCharacters = chars;
    e.strCharactersIgnoringModifiers = chars;
    e.fTimestamp = fTimestamp;
    return e;
}
