// The bank form against trading_peer's demo centre: the bank list, a
// transfer in that moves money from the bank balance to the fund account,
// the checks before anything is sent, a refused transfer, balances at once
// and through polls with the waiting box's count-down, and the cancel of
// the waiting box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Window.h"
#include "tests/peers/trading_peer/TradingPeerAccount.h"
#include "tests/peers/trading_peer/TradingPeerBank.h"
#include "tests/support/FormAlerts.h"
#include "tests/trade/account/peer/AccountPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/account/ETradeBankView.h"
#include "trade/core/ParseRecv.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

class BankPeerTest : public AccountPeerTest {
protected:
    // The form of the kind with the bank list received.
    ETradeBankView& StartForm(const std::string& broker, EBankKind kind,
                              std::vector<std::string> options = {}) {
        StartAccount(broker, std::move(options));
        m_form = tk::MakeRef<ETradeBankView>(tk::CRect(0, 0, 800, 400), &m_sdk, 0);
        m_form->nzztype = kind;
        m_form->menuFeatureID = "MAC.BANK.IN";
        m_form->menuFeatureID2 = "MAC.BANK.OUT";
        Show(m_form.get());
        m_form->SetFrame(tk::CRect(0, 0, 800, 400));
        m_form->viewDidAppear();
        EXPECT_TRUE(RunUntil([&] { return m_form->m_bqueryyhflag(); }));
        return *m_form;
    }

    // The available renminbi funds (field 301) of the centre's funds query
    // 104, in fen; -1 without a renminbi row.
    int64_t AvailableFen() {
        ParseRecv parsed;
        parsed.parseit(Send(104, core->Create5XCommon(m_nSession, 0)));
        for (int64_t r = 0; r < parsed.nrownum; ++r) {
            if (parsed.getFieldData(r, 132) != "0") continue;
            return std::llround(std::stod(parsed.getFieldData(r, 301)) * 100);
        }
        return -1;
    }

    tk::TRef<ETradeBankView> m_form;
};

TEST_F(BankPeerTest, TransferInMovesMoneyFromTheBank) {
    // The first demo bank: no password for a transfer in.
    ETradeBankView& f = StartForm("QIM", EBankKind::kIn);
    const tradingpeer::DemoBank& bank = tradingpeer::DemoBanks()[0];
    ASSERT_TRUE(f.m_pyhmx());
    EXPECT_EQ(f.m_pyhmx()->yhdm.value_or(""), bank.pszCode);
    EXPECT_EQ(f.xzyhComboBox->StringValue(), std::string(bank.pszCode) + "  " + bank.pszName);
    EXPECT_EQ(f.zjmmText->Frame(), tk::CRect());  // rule 0: no password rows

    const int64_t nAvailableBefore = AvailableFen();
    f.zzjeText->SetStringValue("1000.00");
    f.ControlTextDidChange(f.zzjeText.get());
    EXPECT_EQ(f.zzjehzText->StringValue(), "元 (壹仟元)");
    FormAlertAnswerer<ETradeBankView> answerer(f, {1, 1});
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 2 && !f.IsBusy(); }));
    EXPECT_EQ(f.Alerts()[0].title, "转账提示");
    EXPECT_EQ(f.Alerts()[0].text,
              std::string("请确认以下信息:\r\r操作类别:   银行转证券(转入)\r银      行:   ") +
                  bank.pszName + "\r转入金额:   1000.00 元\r");
    EXPECT_EQ(f.Alerts()[1].text, "转账成功");
    EXPECT_TRUE(f.zzjeText->StringValue().empty());

    std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(900);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->Get(1101), bank.pszCode);
    EXPECT_EQ(calls[0]->Get(1103), bank.pszAccount);
    EXPECT_EQ(calls[0]->Get(1108), "0");
    EXPECT_EQ(calls[0]->Get(1107), "1000.00");
    EXPECT_EQ(calls[0]->Get(132), "0");
    EXPECT_EQ(calls[0]->Get(113), "0");
    EXPECT_EQ(calls[0]->Get(362), "MAC.BANK.IN");
    // The centre's funds query sees the money in the fund account.
    EXPECT_EQ(AvailableFen(), nAvailableBefore + 100000);
    // The peer runs in its own process: its balance is read back with 904.
    f.nzztype = EBankKind::kBalance;
    f.dealOutLook();
    f.zjmmText->SetStringValue(tradingpeer::kFundPassword);  // balance rule 2: bank
    f.yhmmText->SetStringValue(tradingpeer::kBankPassword);
    answerer.Then(1);
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 3 && !f.IsBusy(); }));
    EXPECT_EQ(f.yhyeText->text(), "49000.00");
    // The centre's "\r\n" is shown as a line break, never as characters.
    EXPECT_EQ(f.Alerts()[2].text.rfind("余额查询成功\r", 0), 0u);
    EXPECT_EQ(f.Alerts()[2].text.find('\\'), std::string::npos);
    EXPECT_TRUE(f.yhmmText->StringValue().empty());
}

TEST_F(BankPeerTest, ChecksComeBeforeAnythingIsSent) {
    ETradeBankView& f = StartForm("QIM", EBankKind::kOut);  // rule 1: fund password
    EXPECT_NE(f.zjmmText->Frame(), tk::CRect());
    EXPECT_EQ(f.yhmmText->Frame(), tk::CRect());
    {
        FormAlertAnswerer<ETradeBankView> answerer(f, {1});
        f.doneButtonClick();
        ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 1; }));
    }
    EXPECT_EQ(f.Alerts()[0].text, "请输入资金密码");
    f.zjmmText->SetStringValue("1");
    f.zzjeText->SetStringValue("0.00");
    {
        FormAlertAnswerer<ETradeBankView> answerer(f, {1});
        f.doneButtonClick();
        ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 2; }));
    }
    EXPECT_EQ(f.Alerts()[1].text, "请输入转账金额");
    EXPECT_TRUE(RunUntil([&] { return m_window->FirstResponder() == f.zzjeText.get(); }));
    // "取消" on the confirmation sends nothing and leaves the form usable.
    f.zzjeText->SetStringValue("5");
    {
        FormAlertAnswerer<ETradeBankView> answerer(f, {0});
        f.doneButtonClick();
        ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 3; }));
    }
    EXPECT_FALSE(f.IsBusy());
    Barrier();
    EXPECT_TRUE(CallsOf(900).empty());
}

TEST_F(BankPeerTest, RefusedTransferShowsTheCentresReason) {
    ETradeBankView& f = StartForm("QIM", EBankKind::kOut);
    f.zjmmText->SetStringValue("000000");  // not the fund password
    f.zzjeText->SetStringValue("10");
    FormAlertAnswerer<ETradeBankView> answerer(f, {1, 1});
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 2 && !f.IsBusy(); }));
    EXPECT_EQ(f.Alerts()[1].text,
              "转帐请求已提交,证券系统返回的原因:\rbank or fund password wrong");
    EXPECT_EQ(f.zzjeText->StringValue(), "10");
    ASSERT_EQ(CallsOf(900).size(), 1u);
    EXPECT_EQ(CallsOf(900)[0]->Get(1108), "1");
    EXPECT_EQ(CallsOf(900)[0]->Get(362), "MAC.BANK.OUT");
}

TEST_F(BankPeerTest, AsynchronousBalanceCountsDownWithThePolls) {
    // The balance comes with the third poll; each pending one lowers the box.
    ETradeBankView& f = StartForm("BRKC", EBankKind::kBalance, {"--bank-async=3"});
    f.yhmmText->SetStringValue(tradingpeer::kBankPassword);
    f.zjmmText->SetStringValue(tradingpeer::kFundPassword);
    std::vector<std::string> seen;
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] {
        const std::string& t = f.m_yhyeWaitLabel->text();
        if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
        return !seen.empty() && !f.IsBusy();
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"正在查询，请稍候60秒!", "正在查询，请稍候58秒!",
                                              "正在查询，请稍候56秒!"}));
    EXPECT_EQ(f.yhyeText->text(), "50000.00");
    EXPECT_TRUE(f.m_yhyeWaitLabel->IsHidden());
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(904);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0]->Get(113), "0");  // the second form: 113 "0", 1106 empty
    EXPECT_EQ(calls[0]->Get(1106), "");
    EXPECT_EQ(calls[1]->Get(113), "1");
    EXPECT_EQ(calls[1]->Get(1106), tradingpeer::kBankSerial);
}

TEST_F(BankPeerTest, CancelledWaitingBoxIgnoresLatePolls) {
    ETradeBankView& f = StartForm("BRKC", EBankKind::kBalance, {"--bank-async=0"});
    f.yhmmText->SetStringValue(tradingpeer::kBankPassword);
    f.zjmmText->SetStringValue(tradingpeer::kFundPassword);
    f.doneButtonClick();
    ASSERT_TRUE(
        RunUntil([&] { return !f.m_yhyeWaitLabel->IsHidden() && CallsOf(904).size() >= 2; }));
    f.OnCancelYecx();
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.m_yhyeWaitLabel->IsHidden());
    const size_t nCalls = CallsOf(904).size();
    // A late answer changes nothing and no further poll goes out.
    Barrier();
    Barrier();
    EXPECT_TRUE(f.m_yhyeWaitLabel->IsHidden());
    EXPECT_TRUE(f.Alerts().empty());
    EXPECT_LE(CallsOf(904).size(), nCalls + 1);
}

TEST_F(BankPeerTest, DollarEntryWithBothPasswordsLaysOutAndReadsThreeDecimals) {
    ETradeBankView& f = StartForm("QIM", EBankKind::kIn);
    const tradingpeer::DemoBank& dollar = tradingpeer::DemoBanks()[1];  // rule 3 for transfer in
    f.xzyhComboBox->SelectItemAtIndex(1);
    ASSERT_EQ(f.m_pyhmx()->yhdm.value_or(""), dollar.pszCode);
    // Rows from the top: direction, bank, fund password, bank password, amount.
    const double y0 = f.zzfsComboBox->Frame().origin.y;
    EXPECT_EQ(f.xzyhComboBox->Frame().origin.y, y0 - 25);
    EXPECT_EQ(f.zjmmText->Frame(), tk::CRect(100, y0 - 50, 300, 25));
    EXPECT_EQ(f.yhmmText->Frame(), tk::CRect(100, y0 - 75, 300, 25));
    EXPECT_EQ(f.zzjeText->Frame(), tk::CRect(100, y0 - 100, 300, 25));
    EXPECT_EQ(f.doneButton->Frame(), tk::CRect(330, y0 - 125 - 5, 70, 25));  // under the amount
    EXPECT_EQ(m_window->FirstResponder(), f.zjmmText.get());
    f.getEnter(ETradeBankView::kZjmmTag);
    EXPECT_EQ(m_window->FirstResponder(), f.yhmmText.get());
    f.getEnter(ETradeBankView::kYhmmTag);
    EXPECT_EQ(m_window->FirstResponder(), f.zzjeText.get());

    // The numerals read the third decimal the dollar amount admits.
    f.zzjeText->SetStringValue("1.005");
    f.ControlTextDidChange(f.zzjeText.get());
    EXPECT_EQ(f.zzjehzText->StringValue(), "美元 (壹美元零伍厘)");
    f.zzjeText->SetStringValue("");
    f.ControlTextDidChange(f.zzjeText.get());
    EXPECT_EQ(f.zzjehzText->StringValue(), "美元");

    // Both passwords are asked for, the bank one first.
    f.zzjeText->SetStringValue("5");
    FormAlertAnswerer<ETradeBankView> answerer(f, {1, 1});
    f.doneButtonClick();
    f.yhmmText->SetStringValue(tradingpeer::kBankPassword);
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return f.Alerts().size() == 2; }));
    EXPECT_EQ(f.Alerts()[0].text, "请输入银行密码");
    EXPECT_EQ(f.Alerts()[1].text, "请输入资金密码");
}

// Brokers BRKH and BRKD take the balance from a second query (948) after the
// first one's message; BRKD shows it in no row: the balance row stays empty
// above the button.
class SecondBalanceQueryTest : public BankPeerTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondBalanceQueryTest, FollowsTheMessageOfTheFirst) {
    const std::string broker = GetParam();
    ETradeBankView& f = StartForm(broker, EBankKind::kBalance);
    const double yBank = f.xzyhComboBox->Frame().origin.y;
    // Balance rule 2: the bank password; then the currency row.
    EXPECT_EQ(f.yhmmText->Frame(), tk::CRect(100, yBank - 25, 300, 25));
    EXPECT_EQ(f.xzbzComboBox->Frame(), tk::CRect(100, yBank - 50, 300, 25));
    const bool bRow = broker != "BRKD";
    EXPECT_EQ(f.yhyeText->Frame(), bRow ? tk::CRect(100, yBank - 75, 300, 25) : tk::CRect());
    EXPECT_EQ(f.doneButton->Frame(), tk::CRect(330, yBank - 100 - 5, 70, 25));

    f.yhmmText->SetStringValue(tradingpeer::kBankPassword);
    FormAlertAnswerer<ETradeBankView> answerer(f, {1});
    f.doneButtonClick();
    const bool bDone =
        RunUntil([&] { return f.yhyeText->text() == "50000.00" && CallsOf(948).size() == 1; });
    ASSERT_TRUE(bDone) << f.yhyeText->text() << "|" << f.Alerts().size() << "|"
                       << CallsOf(904).size() << "|"
                       << (f.Alerts().empty() ? "" : f.Alerts()[0].text);
    EXPECT_FALSE(f.IsBusy());
    ASSERT_EQ(f.Alerts().size(), 1u);
    EXPECT_EQ(f.Alerts()[0].nTag, EBankAlertTag::kSecondQuery);
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(948);
    EXPECT_EQ(calls[0]->Get(1101), tradingpeer::DemoBanks()[0].pszCode);
    EXPECT_EQ(calls[0]->Get(1103), "");  // the second query names the bank alone
    EXPECT_EQ(calls[0]->Get(113), "1");
    EXPECT_EQ(calls[0]->Get(1106), "");
    EXPECT_EQ(calls[0]->Get(362), "MAC.BANK.IN");
    // The first request of these brokers is the first form: 113 "1".
    EXPECT_EQ(CallsOf(904)[0]->Get(113), "1");
    EXPECT_EQ(CallsOf(904)[0]->Get(1106), "");
}

INSTANTIATE_TEST_SUITE_P(BrokersHAndD, SecondBalanceQueryTest, ::testing::Values("BRKH", "BRKD"));

}  // namespace
