// The password form against trading_peer's demo centre: the change of the
// trading password (106) for every broker's rule, the saved login password
// that later requests carry, the fund password (108) refused and accepted,
// the local check of the current trading password, a time-out and a client
// gone before the question is accepted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Window.h"
#include "tests/peers/trading_peer/TradingPeerAccount.h"
#include "tests/support/FormAlerts.h"
#include "tests/trade/account/peer/AccountPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/account/ETradePasswordView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

class PasswordPeerTest : public AccountPeerTest {
protected:
    // The centre started, the account logged in and the form of the broker
    // in a shown window.
    ETradePasswordView& StartForm(const std::string& broker, std::vector<std::string> options = {},
                                  const std::string& featureId = "") {
        StartAccount(broker, std::move(options));
        m_form = tk::MakeRef<ETradePasswordView>(tk::CRect(0, 0, 500, 400), &m_sdk, 0);
        m_form->menuFeatureID = featureId;
        Show(m_form.get());
        return *m_form;
    }

    static void Type(ETradePasswordView& f, const std::string& current, const std::string& typed,
                     const std::string& confirm) {
        f.oldPasswordText->SetStringValue(current);
        f.newPasswordText->SetStringValue(typed);
        f.newPasswordConfirmText->SetStringValue(confirm);
    }

    // The question accepted and the outcome alert answered: the form idle
    // again with nAlerts shown.
    bool Change(ETradePasswordView& f, size_t nAlerts = 2) {
        FormAlertAnswerer<ETradePasswordView> answerer(f, {1, 1});
        f.doneButtonClick();
        return RunUntil([&] { return f.Alerts().size() >= nAlerts && !f.IsBusy(); });
    }

    tk::TRef<ETradePasswordView> m_form;
};

TEST_F(PasswordPeerTest, TradingPasswordChangesForEveryBrokerAndTheSavedLoginFollows) {
    const struct {
        const char* pszBroker;
        const char* pszNew;
        bool b1227;
    } rows[] = {
        {"QIM", "246802", false},  {"BRKU", "13572468", false}, {"BRKL", "Ab#1234567890xy", false},
        {"BRKB", "112233", false}, {"BRKC", "445566", false},   {"BRKF", "778899", true},
    };
    bool bFirst = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszBroker);
        if (!bFirst) Restart();
        bFirst = false;
        ETradePasswordView& f = StartForm(row.pszBroker, {}, "MAC.JY.PASS");
        Type(f, tradingpeer::kPassword, row.pszNew, row.pszNew);
        ASSERT_TRUE(Change(f));
        EXPECT_EQ(f.Alerts()[0], "你确定要修改交易密码吗?");
        EXPECT_EQ(f.Alerts()[1], "交易密码已经更改,请记住新交易密码!");
        EXPECT_TRUE(client->inputsave.passwordHolder().Matches(row.pszNew));
        EXPECT_TRUE(f.oldPasswordText->StringValue().empty());
        EXPECT_TRUE(f.newPasswordText->StringValue().empty());
        EXPECT_TRUE(f.newPasswordConfirmText->StringValue().empty());

        std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(106);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]->Get(136, true), row.pszNew);
        EXPECT_EQ(calls[0]->Get(1227, true), row.b1227 ? tradingpeer::kPassword : "");
        EXPECT_EQ(calls[0]->Get(362), "MAC.JY.PASS");
        EXPECT_TRUE(CallsOf(108).empty());

        // The next request logs in with the new password: changing it back
        // succeeds at the centre.
        Type(f, row.pszNew, tradingpeer::kPassword, tradingpeer::kPassword);
        ASSERT_TRUE(Change(f, 4));
        EXPECT_EQ(f.Alerts()[3], "交易密码已经更改,请记住新交易密码!");
        EXPECT_TRUE(client->inputsave.passwordHolder().Matches(tradingpeer::kPassword));
        EXPECT_EQ(CallsOf(106).size(), 2u);
    }
}

TEST_F(PasswordPeerTest, WrongCurrentTradingPasswordIsCaughtLocally) {
    ETradePasswordView& f = StartForm("QIM");
    Type(f, "not-it", "111111", "111111");
    FormAlertAnswerer<ETradePasswordView> answerer(f, {1});
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return m_window->FirstResponder() == f.oldPasswordText.get(); }));
    EXPECT_EQ(f.Alerts(), std::vector<std::string>{"当前交易密码输入错误,请重新输入!"});
    EXPECT_TRUE(f.oldPasswordText->StringValue().empty());
    EXPECT_EQ(f.newPasswordText->StringValue(), "111111");
    EXPECT_FALSE(f.IsBusy());
    Barrier();
    EXPECT_TRUE(CallsOf(106).empty());
    EXPECT_TRUE(client->inputsave.passwordHolder().Matches(tradingpeer::kPassword));
}

TEST_F(PasswordPeerTest, FundPasswordRefusedThenChanged) {
    ETradePasswordView& f = StartForm("QIM");
    f.xgmmxlComboBox->SelectItemAtIndex(1);
    ASSERT_EQ(f.nxgmmlx(), EPasswordKind::kFund);
    EXPECT_EQ(f.oldPasswordLabel->text(), "当前资金密码:");

    // Not checked locally: the centre refuses, the fields keep their texts.
    Type(f, "000000", "224466", "224466");
    ASSERT_TRUE(Change(f));
    EXPECT_EQ(f.Alerts()[1], "错误信息:" + std::to_string(tradingpeer::kFundPasswordNo) +
                                 tradingpeer::kFundPasswordText);
    EXPECT_EQ(f.oldPasswordText->StringValue(), "000000");
    EXPECT_EQ(f.newPasswordText->StringValue(), "224466");

    Type(f, tradingpeer::kFundPassword, "224466", "224466");
    ASSERT_TRUE(Change(f, 4));
    EXPECT_EQ(f.Alerts()[3], "资金密码已经更改,请记住新资金密码!");
    EXPECT_TRUE(RunUntil([&] { return f.oldPasswordText->StringValue().empty(); }));

    std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(108);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]->Get(135, true), tradingpeer::kFundPassword);
    EXPECT_EQ(calls[1]->Get(137, true), "224466");
    EXPECT_EQ(calls[1]->Get(136, true), "");
    EXPECT_TRUE(CallsOf(106).empty());
    // The login password is the trading one: untouched.
    EXPECT_TRUE(client->inputsave.passwordHolder().Matches(tradingpeer::kPassword));
}

TEST_F(PasswordPeerTest, TimeOutLeavesTheFieldsAndTheFormUsable) {
    ETradePasswordView& f = StartForm("QIM", {"--timeout=106"});
    Type(f, tradingpeer::kPassword, "135135", "135135");
    FormAlertAnswerer<ETradePasswordView> answerer(f, {1});
    f.doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return CallsOf(106).size() == 1 && !f.IsBusy(); }));
    EXPECT_EQ(f.Alerts().size(), 1u);
    EXPECT_EQ(f.newPasswordText->StringValue(), "135135");
    EXPECT_TRUE(f.newPasswordText->IsEnabled());
    EXPECT_TRUE(client->inputsave.passwordHolder().Matches(tradingpeer::kPassword));
}

TEST_F(PasswordPeerTest, ClientLoggedOutBeforeTheQuestionSendsNothingAndEndsBusy) {
    ETradePasswordView& f = StartForm("QIM");
    Type(f, tradingpeer::kPassword, "135135", "135135");
    // The question was accepted after the client logged out.
    client->m_bconlogflag = false;
    f.dealErrorFocus(EPassAlertTag::kSend);
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.newPasswordText->IsEnabled());
    EXPECT_EQ(f.newPasswordText->StringValue(), "135135");
    Barrier();
    EXPECT_TRUE(CallsOf(106).empty());
    // The form is usable: a click asks the question again.
    FormAlertAnswerer<ETradePasswordView> answerer(f, {0});
    f.doneButtonClick();
    EXPECT_EQ(f.Alerts(), std::vector<std::string>{"你确定要修改交易密码吗?"});
}

}  // namespace
