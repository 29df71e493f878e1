// The login window that run.sh's qim shows first, on the X server: drawn
// headless over the shipped home for comparison, found on the screen, its
// controls clicked where the headless drawing places them. Needs the
// shipped hub of runtest::ShippedHubEnvironment.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/trade/login/gtk/LoginScreenPoints.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/ui/shell/support/RunGtk.h"

namespace logintest {

using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

inline constexpr int kSameColour = 2;

// The login window as the program shows it at start, drawn headless over
// the shipped home: the hub's settings, the shipped broker file.
class HeadlessLogin {
public:
    HeadlessLogin() {
        tk::SetDarkAppearance(false);
        std::string home = QimUtil::GetHomePath();
        if (!home.empty() && home.back() != '/') home += '/';
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, m_docs.Path()});
        m_bLoaded = m_core->LoadTradeXMLFile();
        std::shared_ptr<CustomSetting> custom =
            QimCore::sharedInstanceios(nullptr)->GetCustomSetting();
        m_core->setM_custom(custom);
        m_login = QimInstallTradeLoginWindow(&m_shell, m_core.get(), nullptr, custom);
        m_login->ShowAtStart();
    }
    ~HeadlessLogin() {
        m_login.reset();
        m_core.reset();
        m_loop.Loop().RunPending();
    }
    HeadlessLogin(const HeadlessLogin&) = delete;
    HeadlessLogin& operator=(const HeadlessLogin&) = delete;

    bool IsLoaded() const { return m_bLoaded && Form() != nullptr; }
    QimTradeLoginForm* Form() const { return m_login->LoginForm(); }
    tk::CWindow* Window() const { return m_login->window(); }
    // The picture's pixels (its view's rectangle) showing the code.
    std::vector<unsigned long> CodePixels(const std::string& code, const tk::CRect& r) {
        Form()->m_yzmview->setM_yzmstr(code);
        CWindowImage image(Window());
        std::vector<unsigned long> pixels;
        for (int py = int(r.Y()); py < int(r.MaxY()); ++py)
            for (int px = int(r.X()); px < int(r.MaxX()); ++px)
                pixels.push_back(image.Pixel(px, py));
        return pixels;
    }

private:
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    ScratchDir m_docs;
    logintest::StartShell m_shell;
    std::unique_ptr<QimJyCoreV2> m_core;
    std::unique_ptr<QimTradeLoginWindowController> m_login;
    bool m_bLoaded = false;
};

// The login window on the screen: its top-level frame and where its
// content starts there.
struct LoginScreen {
    XScreen::Frame frame;
    int ox = 0, oy = 0;  // the content's top left on the screen
};

// Finds the content within the top-level window: the offset at which the
// screen equals the headless drawing on a grid of points (the code's
// picture and the account box, which differ by their code and caret, left
// out).
inline std::optional<LoginScreen> LocateLogin(XScreen& x, const XScreen::Frame& win,
                                              const CWindowImage& image,
                                              const std::vector<tk::CRect>& skip) {
    const int w = image.Width(), h = image.Height();
    if (win.w < w || win.h < h) return std::nullopt;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(win.x, win.y, win.w, win.h);
    if (!shot->IsValid()) return std::nullopt;
    std::vector<std::pair<int, int>> points;
    for (int py = 3; py < h; py += 7)
        for (int px = 3; px < w; px += 7) {
            bool bSkip = false;
            for (const tk::CRect& r : skip)
                bSkip = bSkip || (px >= r.X() && px < r.MaxX() && py >= r.Y() && py < r.MaxY());
            if (!bSkip) points.push_back({px, py});
        }
    const size_t nAllowed = points.size() / 50;
    for (int oy = 0; oy + h <= win.h; ++oy)
        for (int ox = 0; ox + w <= win.w; ++ox) {
            size_t nDiffer = 0;
            for (const auto& [px, py] : points) {
                if (Distance(shot->Pixel(ox + px, oy + py), image.Pixel(px, py)) <= kSameColour)
                    continue;
                if (++nDiffer > nAllowed) break;
            }
            if (nDiffer <= nAllowed) return LoginScreen{win, win.x + ox, win.y + oy};
        }
    return std::nullopt;
}

// The screen's point of a form control's centre.
inline void ClickControl(XScreen& x, const LoginScreen& at, tk::CView* pView) {
    int cx = 0, cy = 0;
    logintest::CentreOf(pView, &cx, &cy);
    x.Click(at.ox + cx, at.oy + cy);
}

// Waits up to fSeconds for the login window on the screen (the top-level
// window whose content equals the headless drawing, the code's picture and
// the account box left out); none when it never showed.
inline std::optional<LoginScreen> WaitLogin(XScreen& x, HeadlessLogin& login, double fSeconds) {
    QimTradeLoginForm* form = login.Form();
    tk::CView* pCode = form->m_yzmview.get();
    tk::CView* pAccount = form->account_Combobox.get();
    const std::vector<tk::CRect> skip = {runtest::PixelsOf(pCode, pCode->Bounds()),
                                         runtest::PixelsOf(pAccount, pAccount->Bounds())};
    CWindowImage image(login.Window());
    std::optional<LoginScreen> found;
    runtest::WaitFor(
        [&] {
            std::optional<XScreen::Frame> win = x.MainWindow();
            return win && (found = LocateLogin(x, *win, image, skip)).has_value();
        },
        fSeconds);
    return found;
}

// Waits up to fSeconds for the login window and takes the quotes-only way
// in ("独立行情"); false when the window never showed.
inline bool EnterQuotesOnly(XScreen& x, double fSeconds) {
    HeadlessLogin login;
    if (!login.IsLoaded()) return false;
    std::optional<LoginScreen> found = WaitLogin(x, login, fSeconds);
    if (!found) return false;
    x.Focus(found->frame);
    ClickControl(x, *found, login.Form()->hqButton.get());
    return true;
}

// The main window once the login has gone: the largest top-level, wider
// than the login window; none after fSeconds.
inline std::optional<XScreen::Frame> WaitMainWindow(XScreen& x, double fSeconds = 120) {
    std::optional<XScreen::Frame> win;
    runtest::WaitFor(
        [&] {
            win = x.MainWindow();
            return win && win->w > 700;
        },
        fSeconds);
    if (win && win->w <= 700) win.reset();
    return win;
}

}  // namespace logintest
