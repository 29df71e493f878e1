// The trading pages on a real display (Xvfb) over the shipped skins and
// home: trading_peer's demo centre with its account logged in on a bridge
// session, the trade core installed with the account's holders, the bridge's
// loop waiting inside the GLib context (so GTK draws and takes input while a
// test waits for the centre), the order and query page classes registered.
// Pages are made through the page class table and shown in a window of
// their own; clicks and keys go through the X server (XTEST), and the
// modal alerts a page runs are answered by clicking their buttons there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/query/TradeQueryClasses.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace tradegtk {

constexpr int kSameColour = 2;

// A pixel rectangle of a window's content (top-left origin), x1 and y1 past
// the last column and row.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// A rectangle in a view's coordinates as pixels of its window.
inline PixelBox BoxOf(tk::CView* pView, const tk::CRect& r) {
    const tk::CPoint a = pView->ConvertPointToView(r.origin, nullptr);
    const tk::CPoint c =
        pView->ConvertPointToView({r.origin.x + r.size.width, r.origin.y + r.size.height}, nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    PixelBox b;
    b.x0 = int(std::lround(std::min(a.x, c.x)));
    b.x1 = int(std::lround(std::max(a.x, c.x)));
    b.y0 = int(std::lround(fHeight - std::max(a.y, c.y)));
    b.y1 = int(std::lround(fHeight - std::min(a.y, c.y)));
    return b;
}

// The screen against the headless drawing of one window, box by box.
struct ScreenCompare {
    int nPixels = 0;     // compared
    int nDiffering = 0;  // by more than kSameColour in a channel
    int nInk = 0;        // headless pixels that differ from the box's first
};

class TradeListGtkTest : public ClientInfoPeerTest {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
        ClientInfoPeerTest::SetUp();
        m_loop.SetWaiter(tk::CGtkBackend::Instance()->Waiter());
        tk::SetDarkAppearance(false);
        ASSERT_TRUE(x.IsOpen());
        StageShippedHome(m_home);
        ASSERT_EQ(UseShippedSkins(0), 2u);
        RegisterTradeOrderClasses();
        RegisterTradeQueryClasses();
        RegisterMoreClasses();
    }
    void TearDown() override {
        if (window) window->Close();
        window = nullptr;
        page = nullptr;
        m_loop.RunPending();
        QimPageClassTable::Shared().ResetForTests();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
        m_loop.SetWaiter(nullptr);
    }
    // A test binary's further page classes.
    virtual void RegisterMoreClasses() {}

    // The centre started, the demo account logged in and installed in the
    // core with its holders (kinds 40 and 41 left out, as the login does),
    // the broker's settings.
    void StartLoggedIn(const std::string& broker = "", std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options)));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setM_qsjc(broker);
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    // The page of the class made for the item through the page class table
    // and shown (so that it appears) in a window of the size at the origin; null when the table
    // made none.
    QimMacBaseViewController* ShowPage(const std::string& className, const std::string& itemID,
                                       const std::string& runTag, double fWidth, double fHeight,
                                       tk::CPoint origin = {100, 100}) {
        platform::CValue item = platform::CValue::Dictionary();
        item.Set(qimitem::kItemID, platform::CValue::Text(itemID));
        item.Set(qimitem::kTemplateName, platform::CValue::Text("Custom"));
        item.Set(qimitem::kRunTag, platform::CValue::Text(runTag));
        page = QimPageClassTable::Shared().Create(
            className, QimPageInit{&m_sdk, item, platform::CValue(), {}});
        if (!page) return nullptr;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(origin.x, origin.y, fWidth, fHeight));
        window->SetContentView(page->View());
        window->MakeKeyAndOrderFront();
        return page.get();
    }

    // A click (two for a double click) through the X server at a point of
    // the view.
    bool ClickAt(tk::CView* pView, const tk::CPoint& pt, int nClicks = 1) {
        int ox = 0, oy = 0;
        if (!x.AreaOrigin(pView->Window(), &ox, &oy)) return false;
        const tk::CPoint w = pView->ConvertPointToView(pt, nullptr);
        const int px = ox + int(std::floor(w.x));
        const int py = oy + int(std::floor(pView->Window()->ContentSize().height - w.y));
        x.Move(px - 5, py);
        for (int i = 0; i < nClicks; ++i)
            x.Click(px, py);
        XSync(x.XDisplay(), False);
        return true;
    }
    bool ClickOn(tk::CView* pView, int nClicks = 1) {
        const tk::CRect b = pView->Bounds();
        return ClickAt(pView, {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2},
                       nClicks);
    }
    // Text (ASCII without capitals) typed through the X server into a
    // field made first responder, the pointer over it.
    bool TypeInto(tk::CView* pField, const std::string& text) {
        if (!WaitPainted(window.get())) return false;
        window->MakeFirstResponder(pField);
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (!x.AreaOrigin(window.get(), &ox, &oy)) return false;
        shelltest::CentrePixel(pField, &cx, &cy);
        x.Move(ox + cx, oy + cy);
        if (!RunUntil([&] { return window->FirstResponder() == pField; })) return false;
        for (char c : text)
            x.Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
        XSync(x.XDisplay(), False);
        return true;
    }

    // The screen read back from the X server against the headless drawing
    // of the same window over the boxes.
    ScreenCompare CompareBoxes(const std::vector<PixelBox>& boxes) {
        ScreenCompare r;
        int ox = 0, oy = 0;
        const tk::CSize size = window->ContentSize();
        XServer::Shot shot;
        if (!x.AreaOrigin(window.get(), &ox, &oy) ||
            !x.Grab(ox, oy, int(size.width), int(size.height), &shot))
            return r;
        shelltest::CWindowImage image(window.get());
        for (const PixelBox& b : boxes) {
            const int x1 = std::min(b.x1, int(size.width)), y1 = std::min(b.y1, int(size.height));
            if (b.Empty() || b.x0 < 0 || b.y0 < 0) continue;
            const unsigned long back = image.Pixel(b.x0, b.y0);
            for (int py = b.y0; py < y1; ++py) {
                for (int px = b.x0; px < x1; ++px) {
                    ++r.nPixels;
                    r.nDiffering +=
                        shelltest::Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
                    r.nInk += shelltest::Distance(image.Pixel(px, py), back) > 40;
                }
            }
        }
        return r;
    }

    // The calls of the function the peer received on the first centre,
    // oldest first.
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> CallsOf(int nFunction) {
        std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand) continue;
            if (e.option.size() < 4 || e.body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            if (pOption[1] != 0 || peer::Get16(pOption + 2) != nFunction) continue;
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
            calls.push_back(std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary("trading_market_dict.xml").pDict.get(),
                static_cast<WORD>(nFunction),
                e.body.substr(4, std::min(nLength, e.body.size() - 4))));
        }
        return calls;
    }

    querytest::ListPeerSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    XServer x;
    tk::TRef<tk::CWindow> window;
    tk::TRef<QimMacBaseViewController> page;
};

// Answers a page's modal alerts through the X server: each alert that shows
// (fnShown gives the one showing, null when none) is recorded as
// "message|informative" once its window has painted, and its button of the
// title is clicked; a click the alert did not take is repeated. Polls on the
// main loop, also inside the alerts' own modal loops, until it goes.
class ScreenAlertClicker {
public:
    ScreenAlertClicker(XServer& x, std::function<tk::CAlert*()> fnShown,
                       std::string button = "确定")
        : m_pState(std::make_shared<State>(x)) {
        m_pState->fnShown = std::move(fnShown);
        m_pState->button = std::move(button);
        Poll(m_pState);
    }
    ~ScreenAlertClicker() {
        m_pState->bAlive = false;
        tk::CRunLoop::Main().CancelPerforms(m_pState.get());
    }
    ScreenAlertClicker(const ScreenAlertClicker&) = delete;
    ScreenAlertClicker& operator=(const ScreenAlertClicker&) = delete;

    const std::vector<std::string>& Seen() const { return m_pState->seen; }

private:
    static constexpr double kPollSeconds = 0.02;
    static constexpr auto kRetry = std::chrono::milliseconds(1500);
    struct State {
        explicit State(XServer& server) : x(server) {}
        XServer& x;
        std::function<tk::CAlert*()> fnShown;
        std::string button;
        std::vector<std::string> seen;
        tk::TRef<tk::CAlert> last;  // the alert last clicked, held so that none takes its place
        std::chrono::steady_clock::time_point clicked;
        bool bAlive = true;
    };
    static void Poll(const std::shared_ptr<State>& p) {
        tk::CRunLoop::Main().PerformAfterDelay(kPollSeconds, p.get(), [p] {
            if (!p->bAlive) return;
            Answer(*p);
            Poll(p);
        });
    }
    static void Answer(State& s) {
        tk::CAlert* pAlert = s.fnShown();
        if (pAlert == nullptr || !pAlert->IsShowing()) return;
        const bool bNew = pAlert != s.last.get();
        if (!bNew && std::chrono::steady_clock::now() - s.clicked < kRetry) return;
        tk::CWindow* pWindow = pAlert->Window();
        auto* host = tk::CGtkWindowHost::Of(pWindow);
        if (host == nullptr || host->DrawCount() == 0 || pWindow->NeedsDisplay()) return;
        tk::CButton* pButton = nullptr;
        for (const tk::TRef<tk::CButton>& b : pAlert->Buttons())
            if (b->Title() == s.button) pButton = b.get();
        if (pButton == nullptr) return;
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (!s.x.AreaOrigin(pWindow, &ox, &oy)) return;
        if (bNew) s.seen.push_back(pAlert->MessageText() + "|" + pAlert->InformativeText());
        s.last = pAlert;
        s.clicked = std::chrono::steady_clock::now();
        shelltest::CentrePixel(pButton, &cx, &cy);
        s.x.Move(ox + cx - 3, oy + cy);
        s.x.Click(ox + cx, oy + cy);
        XSync(s.x.XDisplay(), False);
    }
    std::shared_ptr<State> m_pState;
};

}  // namespace tradegtk
