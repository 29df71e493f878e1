// Both peers under a real display (Xvfb) over the shipped skins and home:
// the order page fixture's peers and trade core, the bridge's loop waiting
// inside the GLib context (so GTK draws and takes input while a test waits
// for the centre's answers), the light appearance and the order page
// classes registered. The test's window and page go at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/Appearance.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/order/QimTradeController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

class OrderGtkTest : public OrderBothPeersTest {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
        OrderBothPeersTest::SetUp();
        m_loop.SetWaiter(tk::CGtkBackend::Instance()->Waiter());
        tk::SetDarkAppearance(false);
        ASSERT_TRUE(x.IsOpen());
        // The bridge's configuration is written over the shipped home
        // when the centre starts.
        StageShippedHome(m_home);
        ASSERT_EQ(UseShippedSkins(0), 2u);
        RegisterTradeOrderClasses();
    }
    void TearDown() override {
        if (window) window->Close();
        window = nullptr;
        page = nullptr;
        ReleaseViews();
        m_loop.RunPending();
        QimPageClassTable::Shared().ResetForTests();
        OrderBothPeersTest::TearDown();
        m_loop.SetWaiter(nullptr);
    }
    // A test's further views, let go with the window.
    virtual void ReleaseViews() {}

    // The order page of the item made through the page class table at
    // 310 points wide and fHeight high (not yet in a window); false when
    // the table made no order page.
    bool MakePage(const std::string& itemID, const std::string& runTag, double fHeight) {
        platform::CValue item = platform::CValue::Dictionary();
        item.Set(qimitem::kItemID, platform::CValue::Text(itemID));
        item.Set(qimitem::kRunTag, platform::CValue::Text(runTag));
        tk::TRef<QimMacBaseViewController> made = QimPageClassTable::Shared().Create(
            "QimTradeController", QimPageInit{&m_sdk, item, platform::CValue(), {}});
        page = tk::TRef<QimTradeController>(dynamic_cast<QimTradeController*>(made.get()));
        if (!page) return false;
        page->setM_fwtwidth(kPageWidth);
        page->setM_fwtheight(fHeight);
        return true;
    }
    static constexpr double kPageWidth = 310;

    XServer x;
    tk::TRef<tk::CWindow> window;
    tk::TRef<QimTradeController> page;
};
