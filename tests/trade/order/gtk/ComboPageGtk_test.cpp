// The composite order pages on a real display (Xvfb), made through the page
// class table as the trading tabs make them, their order form on a bridge
// session logged in to trading_peer's demo centre and on quote_peer's
// channels; everything typed goes through the X server.
// - "买入" ("ComboJY_Buy2"): a code typed into the order form's code field
//   shows the security's name from the peers, and the bid/ask panel and
//   the intraday chart beside and below the form follow the code; the
//   screen shows what the headless drawing of the same window shows.
// - "担保品划转" ("ComboJY_XyBuy2", credit): the counterpart-account lock
//   screen covers the form; the counterpart account and its password
//   typed and "确定" clicked send the holder lookup to the centre, and
//   the form comes back with the counterpart holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/order/OrderAlerts.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/QimComboBuyController2.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstViewController.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/skin/QimColorSet.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/order/gtk/OrderGtkFixture.h"

namespace {

using platform::CValue;
using shelltest::Distance;

constexpr int kSameColour = 2;

class ComboPageGtkTest : public OrderGtkTest {
protected:
    void ReleaseViews() override { combo = nullptr; }

    // The composite page of the trading tab's item, shown in a window of
    // 1000 × 640 with its order form on the fixture's session.
    ETradeWTView* ShowCombo(const std::string& itemID, const std::string& runTag,
                            const std::string& feature) {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text(itemID));
        item.Set(qimitem::kTemplateName, CValue::Text("Custom"));
        item.Set(qimitem::kRunTag, CValue::Text(runTag));
        item.Set("menuFeatureID", CValue::Text(feature));
        std::string cls;
        for (const QimMacTradePluginPlus::CEntry& e : QimMacTradePluginPlus::Table())
            if (cls.empty() && itemID == e.pszName) cls = e.pszClass;
        tk::TRef<QimMacBaseViewController> made =
            QimPageClassTable::Shared().Create(cls, QimPageInit{&m_sdk, item, CValue(), {}});
        combo = tk::TRef<QimComboBuyController2>(dynamic_cast<QimComboBuyController2*>(made.get()));
        if (!combo) return nullptr;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(60, 60, 1000, 640));
        window->SetContentView(combo->View());
        if (combo->m_buyvc() == nullptr) return nullptr;
        ETradeWTView* pForm = combo->m_buyvc()->m_wtview();
        if (pForm == nullptr) return nullptr;
        pForm->m_SessionMgrPro = m_bridge.get();
        if (DBPHZLockScreen* pScreen = combo->m_buyvc()->m_dbphzlockview_())
            pScreen->m_SessionMgrPro = m_bridge.get();
        window->MakeKeyAndOrderFront();
        return pForm;
    }

    // The field given the focus through the window and the text typed into
    // it through the X server (printable ASCII without Shift).
    bool TypeInto(tk::CView* pField, const std::string& text) {
        if (!WaitPainted(window.get())) return false;
        window->MakeFirstResponder(pField);
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (!x.AreaOrigin(window.get(), &ox, &oy)) return false;
        shelltest::CentrePixel(pField, &cx, &cy);
        x.Move(ox + cx, oy + cy);
        if (!RunUntil([&] { return window->FirstResponder() == pField; })) {
            ADD_FAILURE() << "the field never took the focus";
            return false;
        }
        for (char c : text)
            x.Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
        XSync(x.XDisplay(), False);
        return true;
    }

    // A click through the X server at the view's centre.
    bool ClickOn(tk::CView* pView) {
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (!x.AreaOrigin(window.get(), &ox, &oy)) return false;
        shelltest::CentrePixel(pView, &cx, &cy);
        x.Click(ox + cx, oy + cy);
        XSync(x.XDisplay(), False);
        return true;
    }

    // How many of the view's screen pixels differ from the headless
    // drawing of the same window, and how many it has.
    void CompareWithHeadless(tk::CView* pView, int* pnDiffering, int* pnPixels) {
        *pnDiffering = *pnPixels = 0;
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        const tk::CSize size = window->ContentSize();
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, int(size.width), int(size.height), &shot));
        shelltest::CWindowImage image(window.get());
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        shelltest::PixelRect(pView, &x0, &y0, &x1, &y1);
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                ++*pnPixels;
                *pnDiffering += Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
            }
    }

    // The credit account logged in on the fixture's session.
    void LogInCredit() {
        ZHInfo main = *client->mainzjzh();
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        client->m_bconlogflag = true;
        ASSERT_EQ(core->GetActiveClient(1), client);
    }

    tk::TRef<QimComboBuyController2> combo;
};

TEST_F(ComboPageGtkTest, CodeTypedIntoTheBuyPageReachesTheMarketPanes) {
    // The price from the quote: the security lookup brings none.
    const tradingpeer::DemoPosition* p = HeldUnderItsHolder();
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(*p), {"--empty=1124:145"}));
    const std::string name = centre.Find(p->code, p->nMarket)->name;
    ETradeWTView* pForm = ShowCombo("ComboJY_Buy2", "0,0,0", "Stock.Buy");
    ASSERT_NE(pForm, nullptr);
    ASSERT_EQ(pForm->m_pclient, client);
    QimMmpViewController* pMmp = combo->m_mmpvc();
    QimZstViewController* pZst = combo->m_zstvc();
    ASSERT_NE(pMmp, nullptr);
    ASSERT_NE(pZst, nullptr);
    ASSERT_TRUE(WaitPainted(window.get()));

    // The panes on the screen: the bid/ask panel 180 wide right of the
    // 310-wide order form, the chart below both.
    int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0, mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
    int zx0 = 0, zy0 = 0, zx1 = 0, zy1 = 0;
    shelltest::PixelRect(pForm, &fx0, &fy0, &fx1, &fy1);
    shelltest::PixelRect(pMmp->View(), &mx0, &my0, &mx1, &my1);
    shelltest::PixelRect(pZst->View(), &zx0, &zy0, &zx1, &zy1);
    EXPECT_EQ(fx0, 0);
    EXPECT_EQ(fx1, 310);
    EXPECT_EQ(mx0, 310);
    EXPECT_EQ(mx1, 490);
    EXPECT_EQ(my1, fy1);
    EXPECT_EQ(zx0, 0);
    EXPECT_EQ(zx1, 490);
    EXPECT_EQ(zy0, fy1);
    EXPECT_EQ(zy1, 640);

    ASSERT_TRUE(TypeInto(pForm->gpcodeText.get(), p->code));
    const bool bDone = RunUntil([&] {
        return pForm->gpnameLabel->text() == p->code + "  " + name &&
               !pForm->gppriceText->StringValue().empty() &&
               pForm->AnswersPassed() == pForm->RequestsSent();
    });
    ASSERT_TRUE(bDone) << "typed " << pForm->gpcodeText->StringValue() << ", name "
                       << pForm->gpnameLabel->text() << ", answers " << pForm->AnswersPassed()
                       << "/" << pForm->RequestsSent();

    // The panes follow the form's security and ask quote_peer for it.
    ASSERT_TRUE(RunUntil([&] {
        return pMmp->m_zqdm == p->code && pZst->Container()->m_zqdm == p->code;
    })) << "bid/ask "
        << pMmp->m_zqdm << ", chart " << pZst->Container()->m_zqdm;
    EXPECT_EQ(pMmp->m_setcode, p->nMarket);
    EXPECT_EQ(pZst->Container()->m_setcode, p->nMarket);
    EXPECT_EQ(qimitem::Text(combo->m_ggdict(), "ZQCODE"), p->code);
    ASSERT_TRUE(RunUntil([&] {
        for (const peer::JournalEntry& e : m_peer.ChannelRequests(kHubMmpFunction))
            if (e.body.find(p->code) != std::string::npos) return true;
        return false;
    })) << "no bid/ask request for "
        << p->code;

    // The name label on the screen as the headless drawing shows it.
    ASSERT_TRUE(WaitPainted(window.get()));
    int nDiffering = 0, nPixels = 0;
    ASSERT_NO_FATAL_FAILURE(CompareWithHeadless(pForm->gpnameLabel.get(), &nDiffering, &nPixels));
    EXPECT_GT(nPixels, 0);
    EXPECT_LE(nDiffering * 20, nPixels);

    // 100 typed and the order button clicked: the confirmation names the
    // security; after "确定" the centre takes the order and the result box
    // shows its contract number.
    ASSERT_TRUE(TypeInto(pForm->gpnumText.get(), "100"));
    ASSERT_TRUE(RunUntil([&] { return pForm->gpnumText->StringValue() == "100"; }))
        << pForm->gpnumText->StringValue();
    ASSERT_TRUE(pForm->doneButton);
    // The buy takes the ask (the form empties its fields after a success).
    const std::string price = pForm->gppriceText->StringValue();
    EXPECT_EQ(price, tradingpeer::DemoCentre::PriceText(*centre.Find(p->code, p->nMarket),
                                                        Ask(*centre.Find(p->code, p->nMarket))));
    OrderAlertAnswerer answer(*pForm, {1, 1});
    ASSERT_TRUE(ClickOn(pForm->doneButton.get()));
    ASSERT_TRUE(RunUntil([&] { return pForm->Alerts().size() >= 2; }))
        << "boxes " << pForm->Alerts().size();
    EXPECT_NE(pForm->Alerts()[0].informative.find(p->code), std::string::npos)
        << pForm->Alerts()[0].informative;
    const std::string accepted = "委托已提交,合同号是";
    const std::string result = pForm->Alerts()[1].informative;
    ASSERT_EQ(result.rfind(accepted, 0), 0u) << result;
    const std::string contract = result.substr(accepted.size());
    EXPECT_FALSE(contract.empty());
    EXPECT_EQ(contract.find_first_not_of("0123456789"), std::string::npos) << contract;
    auto order = LastOf(202);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Get(140), p->code);
    EXPECT_EQ(order->Get(144), "100");
    EXPECT_EQ(order->Get(145), price);
    EXPECT_EQ(order->Get(130), "0");
}

TEST_F(ComboPageGtkTest, CollateralTransferUnlockedWithTheCounterpartAccount) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_NO_FATAL_FAILURE(LogInCredit());
    ETradeWTView* pForm = ShowCombo("ComboJY_XyBuy2", "8,8,1", "Credit.Dbphz");
    ASSERT_NE(pForm, nullptr);
    DBPHZLockScreen* pScreen = combo->m_buyvc()->m_dbphzlockview_();
    ASSERT_NE(pScreen, nullptr);

    // The screen covers the form: its fields, its button and the red hint
    // on the screen as the headless drawing shows them.
    EXPECT_EQ(pScreen->Superview(), combo->m_buyvc()->View());
    EXPECT_EQ(pForm->Alpha(), 0.0F);
    ASSERT_TRUE(pScreen->tf_info);
    EXPECT_EQ(pScreen->tf_info->StringValue(),
              "可以无需输入账号和密码，直接点击确定进入下一步操作");
    ASSERT_TRUE(WaitPainted(window.get()));
    for (tk::CView* pView :
         std::vector<tk::CView*>{pScreen->tf_info.get(), pScreen->ptGDDMText.get(),
                                 pScreen->passwordText.get(), pScreen->doneButton.get()}) {
        int nDiffering = 0, nPixels = 0;
        ASSERT_NO_FATAL_FAILURE(CompareWithHeadless(pView, &nDiffering, &nPixels));
        EXPECT_GT(nPixels, 0);
        EXPECT_LE(nDiffering * 20, nPixels);
    }

    // The counterpart account and the password typed, "确定" clicked.
    ASSERT_TRUE(TypeInto(pScreen->ptGDDMText.get(), customer.counterpart));
    ASSERT_TRUE(TypeInto(pScreen->passwordText.get(), tradingpeer::kPassword));
    ASSERT_TRUE(RunUntil([&] {
        return pScreen->ptGDDMText->StringValue() == customer.counterpart &&
               pScreen->passwordText->StringValue() == tradingpeer::kPassword;
    })) << "typed "
        << pScreen->ptGDDMText->StringValue();
    ASSERT_TRUE(ClickOn(pScreen->doneButton.get()));

    // The lookup reached the centre with what was typed; the answer's
    // ordinary holders came back to the form, which shows again.
    ASSERT_TRUE(RunUntil([&] { return pScreen->Superview() == nullptr; }))
        << "alerts " << pScreen->Alerts().size();
    EXPECT_EQ(pForm->Alpha(), 1.0F);
    EXPECT_EQ(pScreen->passwordText->StringValue(), "");
    auto set = LastOf(1122);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(113), "1");
    EXPECT_EQ(set->Get(298), customer.counterpart);
    EXPECT_EQ(set->Get(158, true), tradingpeer::kPassword);
    EXPECT_EQ(set->Get(362), "MAC.Credit.Dbphz");
    std::string firstHolder;
    for (const tradingpeer::DemoHolder& h : customer.holders) {
        if (h.nCredit == 0 && (h.nKind == 0 || h.nKind == 1)) {
            firstHolder = h.code;
            break;
        }
    }
    ASSERT_FALSE(firstHolder.empty());
    ASSERT_TRUE(pForm->saveDate);
    EXPECT_EQ(pForm->saveDate->DBPHZ_ptgddm.value_or(""), firstHolder);
    EXPECT_EQ(pForm->saveDate->DBPHZ_dfkhh.value_or(""), customer.counterpart);
    ASSERT_TRUE(pForm->PTgddmCombobox);
    const std::string shown = pForm->PTgddmCombobox->StringValue();
    EXPECT_NE(shown.find(firstHolder), std::string::npos) << shown;
    ASSERT_TRUE(WaitPainted(window.get()));
    int nDiffering = 0, nPixels = 0;
    ASSERT_NO_FATAL_FAILURE(
        CompareWithHeadless(pForm->PTgddmCombobox.get(), &nDiffering, &nPixels));
    EXPECT_GT(nPixels, 0);
    EXPECT_LE(nDiffering * 20, nPixels);
}

}  // namespace
