// The credit account's debt-management page on a real display (Xvfb): made
// through the page class table as a "ComboJY_Query" item of run tag
// "2,235,1" over the shipped skins, its view on a bridge session logged in
// to trading_peer's demo centre as the credit account. The page shows its
// panel filled with the centre's figures in three steps, and the server's
// pixels of every value equal those of the headless drawing of the same
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Appearance.h"
#include "tests/peers/trading_peer/TradingPeerPanels.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/query/QimQueryController.h"
#include "trade/query/TradeQueryClasses.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using platform::CValue;
using shelltest::Distance;

constexpr int kSameColour = 2;
constexpr double kWidth = 800;
constexpr double kHeight = 400;

class PanelSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

class MarginPanelGtkTest : public ClientInfoPeerTest {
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
    }
    void TearDown() override {
        if (window) window->Close();
        window = nullptr;
        page = nullptr;
        m_loop.RunPending();
        QimPageClassTable::Shared().ResetForTests();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
        m_loop.SetWaiter(nullptr);
    }

    // The demo session as the credit account's, installed in the core.
    void StartCredit() {
        ASSERT_NO_FATAL_FAILURE(Start({}));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        ASSERT_NE(QimCore::sharedInstanceios(&m_sdk), nullptr);
        ZHInfo main;
        main.account = customer.funds[2].account;
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    // The query page of the run tag made through the page class table and
    // shown in a window of its size.
    ETradeUserInfoView* ShowPage(const std::string& runTag) {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text("ComboJY_Query"));
        item.Set(qimitem::kRunTag, CValue::Text(runTag));
        tk::TRef<QimMacBaseViewController> made = QimPageClassTable::Shared().Create(
            QimQueryController::kClassName, QimPageInit{&m_sdk, item, CValue(), {}});
        page = tk::TRef<QimQueryController>(dynamic_cast<QimQueryController*>(made.get()));
        if (!page) return nullptr;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
        window->SetContentView(page->View());
        window->MakeKeyAndOrderFront();
        return page->m_queryview();
    }

    std::string Peer(uint16_t nFunction, WORD wField) {
        return tradingpeer::PanelRow(customer, nFunction)[wField];
    }

    PanelSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    XServer x;
    tk::TRef<tk::CWindow> window;
    tk::TRef<QimQueryController> page;
};

TEST_F(MarginPanelGtkTest, DebtManagementPanelWithTheCentresFigures) {
    ASSERT_NO_FATAL_FAILURE(StartCredit());
    ETradeUserInfoView* pView = ShowPage("2,235,1");
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_pclient, client);
    ASSERT_TRUE(RunUntil([&] {
        return pView->m_kffzglVc && !pView->m_kffzglVc->m_kyzjValue->StringValue().empty() &&
               !pView->m_bbusy;
    }));
    const CKfFzglView& panel = *pView->m_kffzglVc;
    EXPECT_FALSE(pView->myTableView);
    EXPECT_EQ(panel.m_bzjkyyeValue->StringValue(), Peer(3258, 1173));
    EXPECT_EQ(panel.m_khzjValue->StringValue(), Peer(3258, 5513));
    EXPECT_EQ(panel.m_zfzValue->StringValue(), Peer(3218, 1193));
    EXPECT_EQ(panel.m_rqfzValue->StringValue(), Peer(3218, 1066));
    EXPECT_EQ(panel.m_fxztValue->StringValue(), "正常");

    // The screen against the headless drawing of the same window, label by
    // label: every value's and caption's text drawn, and the same pixels.
    ASSERT_TRUE(WaitPainted(window.get()));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, static_cast<int>(kWidth), static_cast<int>(kHeight), &shot));
    shelltest::CWindowImage image(window.get());
    for (tk::CTextField* pLabel : panel.Labels()) {
        SCOPED_TRACE(pLabel->StringValue());
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        shelltest::PixelRect(pLabel, &x0, &y0, &x1, &y1);
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        int nText = 0, nDiffering = 0;
        const unsigned long back = image.Pixel(x0, y0);
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                nText += Distance(image.Pixel(px, py), back) > 40;
                nDiffering += Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
            }
        }
        EXPECT_GE(nText, 5) << "text drawn headless";
        EXPECT_LE(nDiffering * 20, (x1 - x0) * (y1 - y0));
    }
}

}  // namespace
