// What the GTK tests of the running program share: run.sh started in a
// process group of its own on scratch folders, the test's own connection to
// the X server (qim's window, pop-ups, screenshots, XTEST input), the quote
// peer's journals read back by channel function, and the program's main
// window frame drawn headless on the hub of the shipped home, for comparing
// the screen with the headless rendering of the same answers.
//
// The binary defines QIM_RUN_SCRIPT (scripts/run.sh) and registers
// ShippedHubEnvironment once. Include after the toolkit's headers: Xlib's
// macros (Bool, None, Status) clash with their names.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Appearance.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/util/skin/QimColorSet.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace runtest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kAnswerFunctionAt = 10;  // in a channel answer's 16-byte header

inline uint16_t U16(const std::string& s, size_t nAt) {
    if (s.size() < nAt + 2) return 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(s[nAt]) | static_cast<uint8_t>(s[nAt + 1])
                                                                    << 8);
}

// Waits for the condition, checking every 50 ms; false after the bound.
inline bool WaitFor(const std::function<bool()>& fnDone, double fSeconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(fSeconds);
    for (;;) {
        if (fnDone()) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// run.sh as a child in a process group of its own, so that nothing it
// started outlives a failed case; its output goes to a file.
class ScriptRun {
public:
    ScriptRun() = default;
    ~ScriptRun() {
        if (m_pid <= 0) return;
        kill(-m_pid, SIGKILL);
        if (!m_bReaped) waitpid(m_pid, nullptr, 0);
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The environment is this process's with the entries of env ("NAME=value")
    // in place of its own and the names of unset removed.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::vector<std::string>& unset, const std::string& outPath) {
        m_outPath = outPath;
        std::vector<std::string> argv = {QIM_RUN_SCRIPT};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envv = env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string entry = *p;
            const std::string name = entry.substr(0, entry.find('='));
            auto named = [&](const std::string& e) { return e.substr(0, e.find('=')) == name; };
            if (std::none_of(env.begin(), env.end(), named) &&
                std::find(unset.begin(), unset.end(), name) == unset.end())
                envv.push_back(entry);
        }
        std::vector<char*> pArgs, pEnv;
        for (std::string& s : argv)
            pArgs.push_back(s.data());
        pArgs.push_back(nullptr);
        for (std::string& s : envv)
            pEnv.push_back(s.data());
        pEnv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        const int nError =
            posix_spawn(&m_pid, QIM_RUN_SCRIPT, &actions, &attr, pArgs.data(), pEnv.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (nError != 0) m_pid = -1;
        return nError == 0;
    }

    pid_t Pid() const { return m_pid; }
    std::string Output() const { return ScratchDir::Read(m_outPath); }

    // The exit status once the script ended within fSeconds (128 + the
    // signal when one ended it); none while it runs.
    std::optional<int> Wait(double fSeconds) {
        if (m_bReaped) return m_nStatus;
        int nStatus = 0;
        bool bDone = WaitFor(
            [&] {
                const pid_t r = waitpid(m_pid, &nStatus, WNOHANG);
                return r == m_pid;
            },
            fSeconds);
        if (!bDone) return std::nullopt;
        m_bReaped = true;
        m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        return m_nStatus;
    }
    // Whether a process of the script's group is still there.
    bool GroupAlive() const { return m_pid > 0 && kill(-m_pid, 0) == 0; }

private:
    pid_t m_pid = -1;
    bool m_bReaped = false;
    int m_nStatus = -1;
    std::string m_outPath;
};

// --- the peer's journals ------------------------------------------------------

// One channel entry: the function and the connection.
struct ChannelEntry {
    uint16_t nFunc;
    int nConnection;
    int nListener;
    std::string body;
};

// The quote-channel entries of a journal (those with a connection); the
// function is the request body's first field, or the answer header's.
inline std::vector<ChannelEntry> ChannelEntries(const std::string& path, bool bAnswers) {
    std::vector<ChannelEntry> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(path)) {
        if (e.nConnection < 0) continue;
        const uint16_t nFunc = bAnswers ? U16(e.header, kAnswerFunctionAt) : U16(e.body, 0);
        out.push_back({nFunc, e.nConnection, e.nListener, e.body});
    }
    return out;
}

inline size_t Count(const std::vector<ChannelEntry>& entries, uint16_t nFunc) {
    return static_cast<size_t>(std::count_if(
        entries.begin(), entries.end(), [&](const ChannelEntry& e) { return e.nFunc == nFunc; }));
}

// The test's own connection to the X server: qim's window, screenshots and
// XTEST input.
class XScreen {
public:
    XScreen() : m_pDisplay(XOpenDisplay(nullptr)) {}
    ~XScreen() {
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    bool IsOpen() const { return m_pDisplay != nullptr; }
    Display* XDisplay() const { return m_pDisplay; }

    struct Frame {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The largest viewable top-level window that is not a pop-up (there is
    // no window manager: top levels are the root's children).
    std::optional<Frame> MainWindow() {
        ::Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned n = 0;
        std::optional<Frame> best;
        if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &n))
            return best;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_pDisplay, pChildren[i], &a) || a.override_redirect ||
                a.map_state != IsViewable)
                continue;
            if (!best || a.width * a.height > best->w * best->h)
                best = Frame{a.x, a.y, a.width, a.height};
        }
        if (pChildren) XFree(pChildren);
        return best;
    }
    // The pointer moves there first, so that the press goes to what is
    // under it.
    // Button 3 is the right button.
    void Click(int x, int y, unsigned nButton = 1) {
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
        XSync(m_pDisplay, False);
        XTestFakeButtonEvent(m_pDisplay, nButton, True, CurrentTime);
        XTestFakeButtonEvent(m_pDisplay, nButton, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // A key pressed and released (an X key symbol); it goes where the
    // keyboard focus is.
    void Key(unsigned long nKeySym) {
        const KeyCode nCode = XKeysymToKeycode(m_pDisplay, nKeySym);
        XTestFakeKeyEvent(m_pDisplay, nCode, True, CurrentTime);
        XTestFakeKeyEvent(m_pDisplay, nCode, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // The viewable pop-up windows (menus): top levels that bypass the
    // window manager.
    std::vector<Frame> PopUps() {
        ::Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned n = 0;
        std::vector<Frame> found;
        if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &n))
            return found;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_pDisplay, pChildren[i], &a) && a.override_redirect &&
                a.map_state == IsViewable && a.width > 1 && a.height > 1)
                found.push_back(Frame{a.x, a.y, a.width, a.height});
        }
        if (pChildren) XFree(pChildren);
        return found;
    }

    // A screen area as 0xRRGGBB pixels.
    class Shot {
    public:
        ~Shot() {
            if (m_pImage) XDestroyImage(m_pImage);
        }
        bool IsValid() const { return m_pImage != nullptr; }
        unsigned long Pixel(int x, int y) const { return XGetPixel(m_pImage, x, y) & 0xFFFFFF; }
        int Width() const { return m_pImage->width; }
        int Height() const { return m_pImage->height; }

    private:
        friend class XScreen;
        XImage* m_pImage = nullptr;
    };
    std::unique_ptr<Shot> Grab(int x, int y, int w, int h) {
        auto pShot = std::make_unique<Shot>();
        pShot->m_pImage = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), x, y, unsigned(w),
                                    unsigned(h), AllPlanes, ZPixmap);
        return pShot;
    }

private:
    Display* m_pDisplay;
};

// --- the same window drawn headless ---------------------------------------------

// The quote hub on the shipped home with the scheme the program takes at
// start, made once for the binary.
class ShippedHubEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pOwner = std::make_unique<QimAppDelegate>(QimAppDelegateConfig{});
        QimCore* pHub = QimCore::sharedInstanceios(m_pOwner.get());
        FrameConfigInfo shipped;
        shipped.initialize();
        const QimColorCfgList& skins = shipped.skinCfgArray();
        QimUtil::SetSkinCfg(skins ? *skins : std::vector<QimColorCfg>());
        QimColorSet::sharedInstance();
        const std::shared_ptr<CustomSetting> custom = pHub->GetCustomSetting();
        const int32_t nScheme = custom ? custom->m_nscheme() : 0;
        QimUtil::SetSkinScheme(static_cast<uint64_t>(static_cast<int64_t>(nScheme)));
        pHub->ChangeScheme(nScheme);
    }
    void TearDown() override {
        // The hub goes with its service object, before the home.
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<QimAppDelegate> m_pOwner;  // the hub's service object
};

// The program's main-window frame without a shell, on the headless backend
// with a screen of the given size, drawn into cairo images on white.
class HeadlessFrame {
public:
    HeadlessFrame(int nWidth, int nHeight) {
        m_headless.Backend().SetScreenFrame(tk::CRect(0, 0, nWidth, nHeight));
        m_headless.Backend().SetVisibleScreenFrame(tk::CRect(0, 0, nWidth, nHeight));
        tk::SetDarkAppearance(false);
        m_pController = std::make_unique<QimAppMainWindowController>(nullptr);
        m_pWindow = dynamic_cast<WfAppStoreWindow*>(m_pController->window());
        if (m_pWindow != nullptr) {
            m_pWindow->MakeKeyAndOrderFront();
            m_pBar = dynamic_cast<WfBottomBarView*>(m_pWindow->bottomBarView());
        }
    }
    ~HeadlessFrame() {
        if (m_pWindow != nullptr) m_pWindow->Close();
        m_pController.reset();
        m_loop.Loop().RunPending();
    }
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    WfAppStoreWindow* Window() const { return m_pWindow; }
    WfBottomBarView* Bar() const { return m_pBar; }

    // The bar fed one answer of its index request.
    bool Feed(const std::string& body) {
        platform::CValue answer = platform::CValue::Dictionary();
        answer.Set("ERR_CODE", platform::CValue::Integer(0));
        answer.Set("KEY_DATA", platform::CValue::Bytes(body));
        return m_pBar != nullptr && m_pBar->OnReceiveHq2(answer, "0");
    }

private:
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    std::unique_ptr<QimAppMainWindowController> m_pController;
    WfAppStoreWindow* m_pWindow = nullptr;  // owned by the controller
    WfBottomBarView* m_pBar = nullptr;      // held by the window's view tree
};

// Scratch folders of the user's and the environment run.sh is started in.
struct UserFolders {
    ScratchDir dir;
    std::string Home() const { return dir / "home"; }
    std::string DataHome() const { return dir / "data"; }
    std::string Market() const { return dir / "data/qim-local"; }
    std::vector<std::string> Env(const std::string& build) const {
        return {"HOME=" + Home(), "XDG_DATA_HOME=" + DataHome(),
                "XDG_CONFIG_HOME=" + (dir / "config"), "XDG_CACHE_HOME=" + (dir / "cache"),
                "QIM_RUN_BUILD=" + build};
    }
    UserFolders() {
        fs::create_directories(Home());
        fs::create_directories(DataHome());
    }
};

// The height of the menu bar GTK puts at the top of the window, above the
// window's own content: found by the title bar's rows of the headless
// frame; -1 when the title bar is not on the screen.
inline int MenuBarHeight(XScreen& x, const XScreen::Frame& win, tk::CWindow* pWindow, int nTitle) {
    shelltest::CWindowImage image(pWindow);
    std::unique_ptr<XScreen::Shot> shot = x.Grab(win.x, win.y, win.w, win.h / 4);
    if (!shot->IsValid()) return -1;
    for (int m = 0; m + nTitle <= shot->Height(); ++m) {
        bool bAll = true;
        for (int py = 0; py < nTitle && bAll; ++py)
            for (int px = 100; px < 400 && bAll; px += 3)
                bAll = shelltest::Distance(shot->Pixel(px, m + py), image.Pixel(px, py)) <= 2;
        if (bAll) return m;
    }
    return -1;
}

// The middle of a pop-up menu's first item below the menu's top edge (the
// menus' padding, 4, and half an item, 11).
constexpr int kMenuFirstItemY = 4 + 11;

}  // namespace runtest
