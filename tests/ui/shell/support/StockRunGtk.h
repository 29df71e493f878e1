// What the GTK tests of the running program's stock tab share: run.sh on
// scratch folders with the peer journalling, the quotes-only way in, a
// Shanghai security opened through the keyboard genie, and the shipped
// "GGCOMBO" single-stock page made headless at the size the program shows
// it, for comparing the screen with the headless rendering of the same
// answers. The screen's picture written as a PNG file, and the input focus
// given to the main window as a window manager would.
//
// The binary defines QIM_RUN_SCRIPT and QIM_RUN_BUILD; the shipped hub's
// environment is registered here. Include after the toolkit's headers:
// Xlib's macros (Bool, None, Status) clash with their names.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/util/QimUtil.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/trade/login/gtk/LoginOnScreen.h"
#include "tests/ui/shell/support/RunGtk.h"

namespace runtest {

constexpr uint16_t kMinutesFunc = 4653, kBookFunc = 4650;

// The quote hub on the shipped home, once for the binary.
inline const ::testing::Environment* const g_pShippedHub =
    ::testing::AddGlobalTestEnvironment(new ShippedHubEnvironment);

// Gives the main window the input focus, as a window manager would when the
// genie closes (there is none): the program's main window is then the key
// window again, where the charts' tracking areas take the pointer's moves.
inline void FocusMainWindow(XScreen& x) {
    Display* d = x.XDisplay();
    ::Window root = 0, parent = 0, *pChildren = nullptr, best = 0;
    unsigned n = 0;
    long nBest = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &pChildren, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, pChildren[i], &a) && !a.override_redirect &&
            a.map_state == IsViewable && long(a.width) * a.height > nBest) {
            nBest = long(a.width) * a.height;
            best = pChildren[i];
        }
    }
    if (pChildren) XFree(pChildren);
    if (best != 0) XSetInputFocus(d, best, RevertToParent, CurrentTime);
    XSync(d, False);
}

// The shipped stock tab made headless where the program places it, showing
// the security; a test hands the answers to its pages as their channel
// handlers would (there is no channel).
class HeadlessStock {
public:
    HeadlessStock(int nWidth, int nHeight) : m_page(nWidth, nHeight, "GGCOMBO") {}
    // The security shown, as the main window hands it to the page.
    void Show(const std::string& code, int32_t nMarket) {
        m_code = code;
        platform::CValue secu = platform::CValue::Dictionary();
        secu.Set("ZQCODE", platform::CValue::Text(code));
        secu.Set("ZQSETCODE", platform::CValue::Integer(nMarket));
        secu.Set("TARGET", platform::CValue::Integer(0));
        if (QimGgComboController* pGg = Gg()) pGg->OnSwitchGg(secu);
        if (QimZstView* pZst = Container()) m_secu = pZst->m_cur_fxzst_secu.DeepCopy();
        m_secu.Set("CUSTOM_DATE", platform::CValue::Integer(0));
    }
    const std::string& Code() const { return m_code; }
    // The security as the intraday chart's answers take it.
    const platform::CValue& Secu() const { return m_secu; }
    WfAppStoreWindow* Window() { return m_page.Frame().Window(); }
    QimGgComboController* Gg() const { return dynamic_cast<QimGgComboController*>(m_page.Page()); }
    // The analysis page in the middle, its view made.
    QimFxZstViewController* Analysis() const {
        QimGgComboController* pGg = Gg();
        auto* pPage =
            pGg != nullptr ? dynamic_cast<QimFxZstViewController*>(pGg->m_zsfxtvc()) : nullptr;
        if (pPage != nullptr) pPage->View();
        return pPage;
    }
    // The analysis page's intraday chart (shown first).
    QimZstView* Container() const {
        QimFxZstViewController* pPage = Analysis();
        return pPage != nullptr ? pPage->m_ezst.get() : nullptr;
    }
    QimMmpViewController* Book() const {
        QimGgComboController* pGg = Gg();
        // The book at the top of the stock information column.
        auto* pInfo =
            pGg != nullptr ? dynamic_cast<QimGgInfoComboController*>(pGg->m_gginfovc()) : nullptr;
        return pInfo != nullptr ? dynamic_cast<QimMmpViewController*>(pInfo->m_mmpvc()) : nullptr;
    }
    // The fake clock advanced by that long and what fell due run, as the
    // program's loop would in that time (a clicked label acts after a
    // short delay).
    void Settle(double fSeconds) {
        FakeMainLoop& loop = m_page.Frame().Loop();
        loop.Clock().Advance(fSeconds);
        loop.Loop().RunPending();
        // A task that fell due may post another for the next pass.
        for (int i = 0; i < 2; ++i) {
            loop.Clock().Advance(0.001);
            loop.Loop().RunPending();
        }
    }
    // What the program does on the scheme's menu item, for this page.
    void ChangeScheme(int32_t nScheme) {
        QimUtil::SetSkinScheme(static_cast<uint64_t>(nScheme));
        QimCore::sharedInstanceios(nullptr)->ChangeScheme(nScheme);
        if (QimGgComboController* pGg = Gg()) pGg->changeScheme();
    }

private:
    HeadlessMasterPage m_page;
    std::string m_code;
    platform::CValue m_secu;
};

// The program started on scratch folders with the peer journalling, a
// Shanghai security opened through the genie and the headless page of the
// same size showing it.
class StockRun {
public:
    StockRun() : m_nScheme(QimUtil::GetSkinScheme()) {}
    // The hub back in the scheme the program starts with, for the next case.
    ~StockRun() {
        page.reset();
        QimUtil::SetSkinScheme(m_nScheme);
        QimCore::sharedInstanceios(nullptr)->ChangeScheme(static_cast<int32_t>(m_nScheme));
    }
    StockRun(const StockRun&) = delete;
    StockRun& operator=(const StockRun&) = delete;

    // digits: typed into the genie (its first row opens).
    void Open(const std::string& digits = "6") {
        ASSERT_NE(g_pShippedHub, nullptr);
        requests = user.Requests();
        answers = user.Answers();
        ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
        // The login window comes first: the quotes-only way in.
        ASSERT_TRUE(x.IsOpen());
        ASSERT_TRUE(logintest::EnterQuotesOnly(x, 300)) << run.Output();
        // The quotes tab asks its ranking once the quote login is done (qim
        // under the sanitizers starts slowly).
        constexpr uint16_t kRanking = 4652;
        ASSERT_TRUE(
            WaitFor([&] { return Count(ChannelEntries(answers, true), kRanking) > 0; }, 300))
            << run.Output();
        ASSERT_TRUE(x.IsOpen());
        std::optional<XScreen::Frame> found;
        ASSERT_TRUE((found = logintest::WaitMainWindow(x)).has_value());
        win = *found;
        // GTK's menu bar takes the top of the window: the headless window
        // is the rest.
        {
            HeadlessFrame frame(win.w, win.h);
            nMenu =
                WaitMenuBarHeight(x, win, frame.Window(), int(frame.Window()->titleBarHeight()));
        }
        ASSERT_GE(nMenu, 0) << "no title bar on the screen";
        page = std::make_unique<HeadlessStock>(win.w, win.h - nMenu);
        ASSERT_NE(page->Container(), nullptr);
        ASSERT_NE(page->Book(), nullptr);

        // A security opened: the chart asks its minutes (code at 4 of the
        // request) and the order book its levels (count at 31).
        auto opened = [&](std::string* pCode, int32_t* pnMarket) {
            std::string code;
            for (const ChannelEntry& e : ChannelEntries(requests, false)) {
                if (e.nFunc == kMinutesFunc && code.empty() && !CodeAt(e.body, 4).empty()) {
                    code = CodeAt(e.body, 4);
                    if (pnMarket != nullptr) *pnMarket = U16(e.body, 2);
                }
                if (!code.empty() && e.nFunc == kBookFunc && e.body.size() > 31 && e.body[31] > 0 &&
                    CodeAt(e.body, 4) == code) {
                    if (pCode != nullptr) *pCode = code;
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(OpenWithGenie(x, win, digits, [&] { return opened(nullptr, nullptr); }))
            << "the stock tab asked nothing; asked: " << [&] {
                   std::set<std::string> seen;
                   for (const ChannelEntry& e : ChannelEntries(requests, false))
                       seen.insert(std::to_string(e.nFunc) + ":" + CodeAt(e.body, 4));
                   std::string out;
                   for (const std::string& t : seen)
                       out += t + " ";
                   return out;
               }();
        std::string code;
        int32_t nMarket = 0;
        ASSERT_TRUE(opened(&code, &nMarket));
        page->Show(code, nMarket);
    }
    // qim ended by SIGTERM, and all it started with it.
    void End() {
        kill(run.Pid(), SIGTERM);
        const std::optional<int> status = run.Wait(120);
        ASSERT_TRUE(status.has_value()) << run.Output();
        EXPECT_FALSE(run.GroupAlive());
    }

    UserFolders user;
    std::string requests, answers;
    ScriptRun run;
    XScreen x;
    XScreen::Frame win;
    int nMenu = -1;
    std::unique_ptr<HeadlessStock> page;

private:
    uint64_t m_nScheme;
};

}  // namespace runtest
