// The bank page on a real display (Xvfb) over the shipped skins, beside the
// holdings page of the same demo account of trading_peer's demo centre:
// the bank page made as a "ComboJY_Bank" item of run tag "0" (bank to
// securities), the holdings page as a "ComboJY_Query" item of "1,146,0".
// 1000.00 typed through XTEST shows "(壹仟元)" beside the field; "确定"
// clicked there and in the confirmation sends the transfer (900) with the
// demo bank, and after the holdings bar's "刷新" its funds line shows the
// available funds 1,000.00 higher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/peers/trading_peer/TradingPeerBank.h"
#include "trade/account/ETradeBankView.h"
#include "trade/account/QimBankController.h"
#include "trade/account/TradeAccountClasses.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/QimQueryController.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/query/gtk/TradeListGtkFixture.h"

namespace {

using platform::CValue;

// Apart on the screen, so that neither window covers the other.
const tk::CRect kBankFrame(100, 80, 800, 400);
const tk::CRect kHoldingsFrame(100, 540, 900, 420);

class BankPageGtkTest : public tradegtk::TradeListGtkTest {
protected:
    void RegisterMoreClasses() override { RegisterTradeAccountClasses(); }
    void TearDown() override {
        if (holdingsWindow) holdingsWindow->Close();
        holdingsWindow = nullptr;
        holdings = nullptr;
        tradegtk::TradeListGtkTest::TearDown();
    }

    // The holdings page in a window of its own, its list and funds loaded.
    ETradeUserInfoView* ShowHoldings() {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text("ComboJY_Query"));
        item.Set(qimitem::kRunTag, CValue::Text("1,146,0"));
        tk::TRef<QimMacBaseViewController> made = QimPageClassTable::Shared().Create(
            QimQueryController::kClassName, QimPageInit{&m_sdk, item, CValue(), {}});
        holdings = tk::TRef<QimQueryController>(dynamic_cast<QimQueryController*>(made.get()));
        if (!holdings) return nullptr;
        holdingsWindow = tk::MakeRef<tk::CWindow>(kHoldingsFrame);
        holdingsWindow->SetContentView(holdings->View());
        holdingsWindow->MakeKeyAndOrderFront();
        return holdings->m_queryview();
    }

    // The available funds (fen) of the bar's renminbi line "… 可用:x …";
    // -1 while the line has none.
    static int64_t AvailableFen(const ETradeUserInfoView& v) {
        if (!v.barView || !v.barView->rmbInfoLabel) return -1;
        const std::string& line = v.barView->rmbInfoLabel->text();
        const std::string key = "可用:";
        const size_t at = line.find(key);
        if (at == std::string::npos) return -1;
        return std::llround(std::strtod(line.c_str() + at + key.size(), nullptr) * 100);
    }

    tk::TRef<QimQueryController> holdings;
    tk::TRef<tk::CWindow> holdingsWindow;
};

TEST_F(BankPageGtkTest, TransferInTypedOnScreenRaisesTheHoldingsFunds) {
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn("QIM"));
    ETradeUserInfoView* pList = ShowHoldings();
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !pList->m_bbusy && AvailableFen(*pList) >= 0; }))
        << "funds line "
        << (pList->barView && pList->barView->rmbInfoLabel ? pList->barView->rmbInfoLabel->text()
                                                           : std::string("none"));
    const int64_t nBefore = AvailableFen(*pList);

    auto* pPage = dynamic_cast<QimBankController*>(
        ShowPage(QimBankController::kClassName, "ComboJY_Bank", "0", kBankFrame.size.width,
                 kBankFrame.size.height, kBankFrame.origin));
    ASSERT_NE(pPage, nullptr);
    ETradeBankView* f = pPage->m_bankview();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->nzztype, EBankKind::kIn);
    ASSERT_TRUE(RunUntil([&] { return f->m_bqueryyhflag() && f->m_pyhmx(); }));
    const tradingpeer::DemoBank& bank = tradingpeer::DemoBanks()[0];
    EXPECT_EQ(f->m_pyhmx()->yhdm.value_or(""), bank.pszCode);
    // The demo bank asks no password for a transfer in (rule 0): the form
    // shows no password field to type into.
    EXPECT_EQ(f->yhmmText->Frame(), tk::CRect());
    EXPECT_EQ(f->zjmmText->Frame(), tk::CRect());

    ASSERT_TRUE(TypeInto(f->zzjeText.get(), "1000.00"));
    ASSERT_TRUE(RunUntil([&] { return f->zzjeText->StringValue() == "1000.00"; }))
        << f->zzjeText->StringValue();
    ASSERT_TRUE(RunUntil([&] { return f->zzjehzText->StringValue() == "元 (壹仟元)"; }))
        << f->zzjehzText->StringValue();

    tradegtk::ScreenAlertClicker clicker(x, [f] { return f->ShownAlert(); });
    ASSERT_TRUE(ClickOn(f->doneButton.get()));
    ASSERT_TRUE(RunUntil([&] { return clicker.Seen().size() >= 2 && !f->IsBusy(); }))
        << "alerts " << clicker.Seen().size();
    EXPECT_EQ(
        clicker.Seen()[0],
        std::string("转账提示|请确认以下信息:\r\r操作类别:   银行转证券(转入)\r银      行:   ") +
            bank.pszName + "\r转入金额:   1000.00 元\r");
    EXPECT_EQ(clicker.Seen()[1], "提示|转账成功");
    const auto transfers = CallsOf(900);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0]->Get(1101), bank.pszCode);
    EXPECT_EQ(transfers[0]->Get(1107), "1000.00");
    EXPECT_EQ(transfers[0]->Get(1108), "0");

    // The holdings bar's "刷新" through the X server: the funds line follows.
    ASSERT_TRUE(pList->barView && pList->barView->refreshButton);
    ASSERT_TRUE(WaitPainted(holdingsWindow.get()));
    ASSERT_TRUE(ClickOn(pList->barView->refreshButton.get()));
    ASSERT_TRUE(RunUntil([&] { return !pList->m_bbusy && AvailableFen(*pList) != nBefore; }))
        << pList->barView->rmbInfoLabel->text();
    EXPECT_EQ(AvailableFen(*pList), nBefore + 100000) << pList->barView->rmbInfoLabel->text();
}

}  // namespace
