// What the GTK tests of the running program share: run.sh started in a
// process group of its own on scratch folders, the test's own connection to
// the X server (qim's window, pop-ups, screenshots, XTEST input), the quote
// peer's journals read back by channel function, the menu bar's menus, the
// top-level windows found on the screen and the keyboard genie, PNG files
// of the screen, and the program's main window frame (with a master page of
// the shipped configuration) drawn headless on the hub of the shipped home,
// for comparing the screen with the headless rendering of the same answers.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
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
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
        // Once the script is reaped and its group was seen empty, the number
        // is free and may be another process group's by now.
        if (m_pid <= 0 || m_bGroupGone) return;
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
        // A shell cannot trap a signal that was ignored when it started, and a
        // test run started in the background has SIGINT and SIGQUIT ignored.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int nSignal : {SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&defaults, nSignal);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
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
    // Whether a process of the script's group is still there after a
    // grace of fSeconds: a sanitizer's symbolizer, started by qim to report
    // at its exit, ends just after qim on its own.
    bool GroupAlive(double fSeconds = 5) const {
        if (m_pid <= 0) return false;
        const bool bGone = WaitFor([&] { return kill(-m_pid, 0) != 0; }, fSeconds);
        m_bGroupGone = bGone && m_bReaped;
        return !bGone;
    }

private:
    pid_t m_pid = -1;
    bool m_bReaped = false;
    mutable bool m_bGroupGone = false;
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
    XScreen() : m_pDisplay(XOpenDisplay(nullptr)) {
        if (m_pDisplay) XSetErrorHandler(&XScreen::OnXError);
    }
    ~XScreen() {
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    // qim's windows come and go while the test looks at them: a window gone
    // between the tree query and the next request fails that request (its
    // status says so) instead of ending the test process, as Xlib's own
    // handler would. Other errors are printed and the test goes on.
    static int OnXError(Display* pDisplay, XErrorEvent* pError) {
        if (pError->error_code == BadWindow || pError->error_code == BadDrawable ||
            pError->error_code == BadMatch)
            return 0;
        char szText[256] = {};
        XGetErrorText(pDisplay, pError->error_code, szText, sizeof(szText));
        std::fprintf(stderr, "X error %d (%s), request %d\n", pError->error_code, szText,
                     pError->request_code);
        return 0;
    }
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
    // Gives the keyboard focus to the top-level window of that frame (no
    // window manager does); false when none is there.
    bool Focus(const Frame& f) {
        ::Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned n = 0;
        bool bFound = false;
        if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &n))
            return false;
        for (unsigned i = 0; i < n && !bFound; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_pDisplay, pChildren[i], &a) || a.map_state != IsViewable ||
                a.x != f.x || a.y != f.y || a.width != f.w || a.height != f.h)
                continue;
            XSetInputFocus(m_pDisplay, pChildren[i], RevertToParent, CurrentTime);
            XSync(m_pDisplay, False);
            bFound = true;
        }
        if (pChildren) XFree(pChildren);
        return bFound;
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
    // The frame's main loop on its fake clock.
    FakeMainLoop& Loop() { return m_loop; }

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

// A rectangle of the view as pixels of its window's content (top-left
// origin).
inline tk::CRect PixelsOf(tk::CView* pView, const tk::CRect& r) {
    const tk::CRect w = pView->ConvertRectToView(r, nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    return tk::CRect(w.MinX(), fHeight - w.MaxY(), w.Width(), w.Height());
}

// The whole pixels of a view: its edges may lie within a pixel it shares
// with its neighbours.
inline tk::CRect WholePixels(tk::CView* pView) {
    const tk::CRect edges = PixelsOf(pView, pView->Bounds());
    return tk::CRect(std::ceil(edges.MinX()), std::ceil(edges.MinY()),
                     std::floor(edges.MaxX()) - std::ceil(edges.MinX()),
                     std::floor(edges.MaxY()) - std::ceil(edges.MinY()));
}

// Where a click reaches the view on its headless window: the middle of the
// rows, at the view's middle column, where the view (or one inside it)
// takes the click (another view may lie over part of it); none when no row
// does. Pixels of the window's content.
inline std::optional<tk::CPoint> ClickPoint(tk::CView* pView) {
    const tk::CRect r = WholePixels(pView);
    tk::CWindow* pWindow = pView->Window();
    tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(pWindow);
    if (pHost == nullptr) return std::nullopt;
    tk::CView* pContent = pWindow->ContentView();
    const double x = std::floor(r.MidX());
    std::vector<double> rows;
    auto within = [&](tk::CView* pHit) {
        for (; pHit != nullptr; pHit = pHit->Superview())
            if (pHit == pView) return true;
        return false;
    };
    for (double y = r.MinY(); y < r.MaxY(); ++y)
        if (within(pContent->HitTest(pHost->FromTop(tk::CPoint{x + 0.5, y + 0.5}))))
            rows.push_back(y);
    if (rows.empty()) return std::nullopt;
    return tk::CPoint{x, rows[rows.size() / 2]};
}

// The shell as a master page sees it: the real bridge (its record builders
// and parser only), the shipped interface configuration, the page classes
// of the core and the stock module, no channel.
class PageShell : public QimAppDelegate {
public:
    PageShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();
    FrameConfigInfo frame;
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }
};

// A master page of the shipped configuration (by its item's ID) made
// headless in the main window frame where the program places it.
class HeadlessMasterPage {
public:
    HeadlessMasterPage(int nWidth, int nHeight, const std::string& id) : m_frame(nWidth, nHeight) {
        QimMacCore::QimMacCore_Init(&m_shell, platform::CValue());
        QimMacGG::QimMacGG_Init(&m_shell, platform::CValue());
        m_shell.frame.loadxml();
        const QimItemRef pItem = m_shell.frame.GetFrameItem(id);
        if (!pItem || m_frame.Window() == nullptr) return;
        m_page = m_shell.CreatePage(qimitem::ToValue(*pItem), platform::CValue());
        tk::CView* pContent = m_frame.Window()->contentView();
        if (!m_page || pContent == nullptr) return;
        tk::CView* pView = m_page->View();
        pContent->AddSubview(pView);
        pView->AddLayoutRule(tk::kEdgeTop, pContent, tk::kEdgeTop, 0);
        pView->AddLayoutRule(tk::kEdgeRight, pContent, tk::kEdgeRight, 0);
        pView->AddLayoutRule(tk::kEdgeBottom, pContent, tk::kEdgeBottom, 0);
        pView->AddLayoutRule(tk::kEdgeLeft, pContent, tk::kEdgeLeft,
                             QimAppMainWindowController::kTabBarWidth);
        pContent->LayoutIfNeeded();
    }
    ~HeadlessMasterPage() {
        if (m_page) m_page->View()->RemoveFromSuperview();
        m_page = nullptr;
    }
    HeadlessMasterPage(const HeadlessMasterPage&) = delete;
    HeadlessMasterPage& operator=(const HeadlessMasterPage&) = delete;

    HeadlessFrame& Frame() { return m_frame; }
    // Null when the item or its page is missing.
    tk::CViewController* Page() const { return m_page.get(); }

private:
    HeadlessFrame m_frame;
    PageShell m_shell;
    tk::TRef<tk::CViewController> m_page;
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
                "QIM_RUN_BUILD=" + build,
                // The market's day in the afternoon session at any hour, and
                // the demo account's day whatever the date.
                "QIM_RUN_MARKET_CLOCK=14:00:00", "QIM_RUN_MARKET_DATE=20260105"};
    }
    UserFolders() {
        fs::create_directories(Home());
        fs::create_directories(DataHome());
    }
    // The peer's journal: its folder and its two files.
    std::string Journal() const { return dir / "journal"; }
    std::string Requests() const { return Journal() + "/requests.txt"; }
    std::string Answers() const { return Journal() + "/answers.txt"; }
    // run.sh started with the build's program and peer, the peer
    // journalling into Journal(), its output in run.txt.
    bool StartJournalled(ScriptRun& run, const std::string& build) const {
        fs::create_directories(Journal());
        std::vector<std::string> env = Env(build);
        env.push_back("QIM_RUN_JOURNAL=" + Journal());
        return run.Start({}, env, {"QIM_RESOURCE_DIR"}, dir / "run.txt");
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

// MenuBarHeight once the window has been drawn (a window just mapped may
// not be yet); -1 after fSeconds.
inline int WaitMenuBarHeight(XScreen& x, const XScreen::Frame& win, tk::CWindow* pWindow,
                             int nTitle, double fSeconds = 30) {
    int nMenu = -1;
    WaitFor(
        [&] {
            nMenu = MenuBarHeight(x, win, pWindow, nTitle);
            return nMenu >= 0;
        },
        fSeconds);
    return nMenu;
}

// The middle of a pop-up menu's first item below the menu's top edge (the
// menus' padding, 4, and half an item, 11).
constexpr int kMenuFirstItemY = 4 + 11;

// --- menus and top-level windows of the screen -------------------------------

// The viewable top-level windows that are not pop-ups.
inline std::vector<XScreen::Frame> TopLevels(XScreen& x) {
    ::Window root = 0, parent = 0, *pChildren = nullptr;
    unsigned n = 0;
    std::vector<XScreen::Frame> found;
    if (!XQueryTree(x.XDisplay(), DefaultRootWindow(x.XDisplay()), &root, &parent, &pChildren, &n))
        return found;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x.XDisplay(), pChildren[i], &a) && !a.override_redirect &&
            a.map_state == IsViewable && a.width > 1 && a.height > 1)
            found.push_back(XScreen::Frame{a.x, a.y, a.width, a.height});
    }
    if (pChildren) XFree(pChildren);
    return found;
}

// The top-level window of the width given (the main window is wider).
inline std::optional<XScreen::Frame> TopLevelOfWidth(XScreen& x, int nWidth) {
    for (const XScreen::Frame& f : TopLevels(x))
        if (f.w == nWidth) return f;
    return std::nullopt;
}

// The horizontal middles of the menu bar's titles, left to right: runs of
// columns with ink, apart by gaps wider than a character's own.
inline std::vector<int> MenuTitles(XScreen& x, const XScreen::Frame& win, int nMenu) {
    std::vector<int> out;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(win.x, win.y, win.w, nMenu);
    if (!shot->IsValid() || nMenu < 4) return out;
    const unsigned long back = shot->Pixel(win.w - 2, nMenu / 2);
    constexpr int kGap = 10;
    int nStart = -1, nLast = -1;
    for (int px = 0; px < win.w; ++px) {
        bool bInk = false;
        for (int py = 2; py < nMenu - 2 && !bInk; ++py)
            bInk = shelltest::Distance(shot->Pixel(px, py), back) > 64;
        if (!bInk) continue;
        if (nStart >= 0 && px - nLast > kGap) {
            out.push_back((nStart + nLast) / 2);
            nStart = -1;
        }
        if (nStart < 0) nStart = px;
        nLast = px;
    }
    if (nStart >= 0) out.push_back((nStart + nLast) / 2);
    return out;
}

// The vertical middles of a menu's item titles, top to bottom: runs of
// rows with ink (the menu's edges, a pixel or two, are no title).
inline std::vector<int> MenuRows(XScreen& x, const XScreen::Frame& menu) {
    std::vector<int> out;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(menu.x, menu.y, menu.w, menu.h);
    if (!shot->IsValid() || menu.w < 20) return out;
    const unsigned long back = shot->Pixel(menu.w / 2, menu.h / 2);
    constexpr int kMinTitle = 6;
    int nStart = -1;
    for (int py = 0; py <= menu.h; ++py) {
        bool bInk = false;
        for (int px = 8; py < menu.h && px < menu.w - 8 && !bInk; ++px)
            bInk = shelltest::Distance(shot->Pixel(px, py), back) > 64;
        if (bInk && nStart < 0) nStart = py;
        if (!bInk && nStart >= 0) {
            if (py - nStart >= kMinTitle) out.push_back((nStart + py) / 2);
            nStart = -1;
        }
    }
    return out;
}

// The vertical middles of the tab column's items, top to bottom: runs of
// rows whose middle (where the icons are) differs from the column's
// background at its foot.
std::vector<int> TabItems(XScreen& x, const XScreen::Frame& win, int nTop) {
    std::vector<int> out;
    constexpr int kColumn = 70;
    const int nHeight = win.h - nTop;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(win.x, win.y + nTop, kColumn, nHeight);
    if (!shot->IsValid()) return out;
    const unsigned long back = shot->Pixel(kColumn / 2, nHeight - 2);
    constexpr int kMinItem = 12;
    int nStart = -1;
    for (int py = 0; py <= nHeight; ++py) {
        bool bInk = false;
        for (int px = 22; py < nHeight && px < 48 && !bInk; ++px)
            bInk = shelltest::Distance(shot->Pixel(px, py), back) > 48;
        if (bInk && nStart < 0) nStart = py;
        if (!bInk && nStart >= 0) {
            if (py - nStart >= kMinItem) out.push_back(nTop + (nStart + py) / 2);
            nStart = -1;
        }
    }
    return out;
}

// Opens the menu bar's menu and presses its item.
// The menu opens under the pointer's press; a press before it takes input
// is lost, so the menu is opened again until the item was pressed.
inline bool PressMenuItem(XScreen& x, const XScreen::Frame& win, int nMenu, size_t nTitle,
                          int nItem, const std::function<bool()>& fnDone, std::string* pSeen) {
    for (int nTry = 0; nTry < 5; ++nTry) {
        const std::vector<int> titles = MenuTitles(x, win, nMenu);
        *pSeen += "titles";
        for (int t : titles)
            *pSeen += " " + std::to_string(t);
        if (titles.size() <= nTitle) return false;
        std::vector<XScreen::Frame> popUps = x.PopUps();
        if (popUps.empty()) {
            x.Click(win.x + titles[nTitle], win.y + nMenu / 2);
            WaitFor([&] { return !(popUps = x.PopUps()).empty(); }, 10);
        }
        for (const XScreen::Frame& f : popUps)
            *pSeen += "; menu " + std::to_string(f.w) + "x" + std::to_string(f.h) + "+" +
                      std::to_string(f.x) + "+" + std::to_string(f.y);
        *pSeen += "\n";
        if (popUps.empty()) continue;
        const XScreen::Frame menu = popUps.front();
        // Drawn a little after it is shown, and on a busy machine not all at
        // once: wait for the item's row.
        std::vector<int> rows;
        WaitFor([&] { return (rows = MenuRows(x, menu)).size() > size_t(nItem); }, 10);
        *pSeen += "rows";
        for (int r : rows)
            *pSeen += " " + std::to_string(r);
        *pSeen += "\n";
        if (rows.size() <= size_t(nItem)) continue;
        // The item takes a press once the pointer is over it (it shows so).
        const int nX = menu.x + menu.w / 2, nY = menu.y + rows[size_t(nItem)];
        XTestFakeMotionEvent(x.XDisplay(), -1, nX - 5, nY, CurrentTime);
        XTestFakeMotionEvent(x.XDisplay(), -1, nX, nY, CurrentTime);
        XFlush(x.XDisplay());
        WaitFor([&] { return MenuRows(x, menu) != rows; }, 1);
        x.Click(nX, nY);
        if (WaitFor(fnDone, 10)) return true;
        // Or by the keyboard, should the menu take no press.
        if (x.PopUps().empty()) continue;
        for (int i = 0; i <= nItem; ++i)
            x.Key(XK_Down);
        x.Key(XK_Return);
        if (WaitFor(fnDone, 10)) return true;
    }
    return false;
}

// Opens the menu bar's menu, presses its item nItem, which opens a submenu,
// and presses the submenu's item nSubItem. GTK shows the submenu as a
// pop-up of its own beside the menu, or in the menu's place headed by the
// submenu's title; both are taken.
inline bool PressSubmenuItem(XScreen& x, const XScreen::Frame& win, int nMenu, size_t nTitle,
                             int nItem, int nSubItem, const std::function<bool()>& fnDone,
                             std::string* pSeen) {
    auto press = [&](int nX, int nY) {
        XTestFakeMotionEvent(x.XDisplay(), -1, nX - 5, nY, CurrentTime);
        XTestFakeMotionEvent(x.XDisplay(), -1, nX, nY, CurrentTime);
        XFlush(x.XDisplay());
        x.Click(nX, nY);
    };
    auto frameText = [](const XScreen::Frame& f) {
        return std::to_string(f.w) + "x" + std::to_string(f.h) + "+" + std::to_string(f.x) + "+" +
               std::to_string(f.y);
    };
    for (int nTry = 0; nTry < 5; ++nTry) {
        const std::vector<int> titles = MenuTitles(x, win, nMenu);
        if (titles.size() <= nTitle) return false;
        std::vector<XScreen::Frame> popUps = x.PopUps();
        if (popUps.empty()) {
            x.Click(win.x + titles[nTitle], win.y + nMenu / 2);
            WaitFor([&] { return !(popUps = x.PopUps()).empty(); }, 10);
        }
        if (popUps.size() != 1) {
            *pSeen += std::to_string(popUps.size()) + " pop-ups; ";
            // Closed by a press outside them, to start again.
            if (!popUps.empty()) x.Key(XK_Escape);
            WaitFor([&] { return x.PopUps().empty(); }, 5);
            continue;
        }
        const XScreen::Frame menu = popUps.front();
        std::vector<int> rows;
        WaitFor([&] { return (rows = MenuRows(x, menu)).size() > size_t(nItem); }, 10);
        *pSeen += "menu " + frameText(menu) + " rows " + std::to_string(rows.size()) + "; ";
        if (rows.size() <= size_t(nItem)) continue;
        press(menu.x + menu.w / 2, menu.y + rows[size_t(nItem)]);
        // The submenu beside the menu, or in its place.
        std::optional<XScreen::Frame> sub;
        bool bInPlace = false;
        WaitFor(
            [&] {
                for (const XScreen::Frame& f : x.PopUps())
                    if (f.x != menu.x || f.y != menu.y || f.w != menu.w || f.h != menu.h) sub = f;
                if (!sub && MenuRows(x, menu) != rows) {
                    sub = menu;
                    bInPlace = true;
                }
                return sub.has_value();
            },
            10);
        if (!sub) continue;
        const int nRow = nSubItem + (bInPlace ? 1 : 0);
        std::vector<int> subRows;
        WaitFor([&] { return (subRows = MenuRows(x, *sub)).size() > size_t(nRow); }, 10);
        *pSeen += (bInPlace ? "in place " : "submenu ") + frameText(*sub) + " rows " +
                  std::to_string(subRows.size()) + "\n";
        if (subRows.size() <= size_t(nRow)) continue;
        press(sub->x + sub->w / 2, sub->y + subRows[size_t(nRow)]);
        if (WaitFor(fnDone, 10)) return true;
    }
    return false;
}

// --- the keyboard genie and screenshots ---------------------------------------

// The text of a fixed-width code field at nAt of a body (up to its first
// NUL); empty past the body's end.
inline std::string CodeAt(const std::string& body, size_t nAt) {
    if (body.size() <= nAt) return {};
    const size_t nEnd = body.find('\0', nAt);
    return body.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
}

// Opens a security through the keyboard genie: the code's first digit,
// typed into the main window, opens the genie with it; the other digits go
// to the genie, where the pointer is (no window manager gives it the
// focus), and Enter there opens its first row.
inline bool OpenWithGenie(XScreen& x, const XScreen::Frame& win, const std::string& code,
                          const std::function<bool()>& fnOpened) {
    constexpr int kGenieWidth = 350, kGenieHeight = 430;
    if (code.empty()) return false;
    auto digit = [](char c) { return static_cast<unsigned long>(XK_0 + (c - '0')); };
    for (int nTry = 0; nTry < 5 && !fnOpened(); ++nTry) {
        std::optional<XScreen::Frame> genie;
        XTestFakeMotionEvent(x.XDisplay(), -1, win.x + win.w / 2, win.y + win.h / 2, CurrentTime);
        XFlush(x.XDisplay());
        x.Key(digit(code[0]));
        WaitFor(
            [&] {
                genie = TopLevelOfWidth(x, kGenieWidth);
                if (genie && genie->x + genie->w != win.x + win.w) genie.reset();
                return genie.has_value();
            },
            10);
        if (!genie) continue;
        const int nTop = genie->y + genie->h - kGenieHeight;
        XTestFakeMotionEvent(x.XDisplay(), -1, genie->x + genie->w / 2, nTop + 15, CurrentTime);
        XFlush(x.XDisplay());
        if (code.size() > 1) {
            // The genie's list once it has looked the whole code up: no
            // longer the first digit's, and still for a moment.
            auto pixels = [&] {
                std::vector<unsigned long> out;
                std::unique_ptr<XScreen::Shot> shot =
                    x.Grab(genie->x, genie->y, genie->w, genie->h);
                if (!shot->IsValid()) return out;
                for (int py = 0; py < shot->Height(); py += 2)
                    for (int px = 0; px < shot->Width(); px += 2)
                        out.push_back(shot->Pixel(px, py));
                return out;
            };
            std::vector<unsigned long> first, last;
            WaitFor(
                [&] {
                    std::vector<unsigned long> now = pixels();
                    const bool bStill = !now.empty() && now == first;
                    first = std::move(now);
                    return bStill;
                },
                5);
            for (size_t i = 1; i < code.size(); ++i)
                x.Key(digit(code[i]));
            last = first;
            WaitFor(
                [&] {
                    std::vector<unsigned long> now = pixels();
                    const bool bSettled = now != first && now == last;
                    last = std::move(now);
                    return bSettled;
                },
                10);
        }
        // Enter again until the security opens.
        for (int nPress = 0; nPress < 5 && !fnOpened(); ++nPress) {
            x.Key(XK_Return);
            WaitFor(fnOpened, 5);
        }
    }
    return fnOpened();
}

// Pixels (0xRRGGBB) as a PNG file.
inline void WritePng(int w, int h, const std::function<unsigned long(int, int)>& fnPixel,
                     const char* pszPath) {
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* pData = cairo_image_surface_get_data(pSurface);
    const int nStride = cairo_image_surface_get_stride(pSurface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto rgb = static_cast<uint32_t>(fnPixel(x, y));
            std::memcpy(pData + y * nStride + 4 * x, &rgb, 4);
        }
    cairo_surface_mark_dirty(pSurface);
    EXPECT_EQ(cairo_surface_write_to_png(pSurface, pszPath), CAIRO_STATUS_SUCCESS) << pszPath;
    cairo_surface_destroy(pSurface);
}
inline void WritePng(const XScreen::Shot& shot, const char* pszPath) {
    WritePng(
        shot.Width(), shot.Height(), [&](int x, int y) { return shot.Pixel(x, y); }, pszPath);
}

}  // namespace runtest
