// A login typed into the login window's form against trading_peer's demo
// trading centre through the real bridge: the account, the password and the
// picture's code typed, "登 录" clicked; request 100 carries what was typed,
// the account is logged in and a later login closes the window and switches
// to trading. A wrong password leaves the window open with the centre's
// alert and the form idle, its fields as the trading half left them. A
// broker chosen from the broker list logs in on its own cluster.
#include <gtest/gtest.h>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/widgets/QimWindowController.h"

namespace {

class SwitchingShell : public FakeSdkDelegate {
public:
    std::vector<std::string> calls;
    void SwitchJy() override { calls.push_back("SwitchJy"); }
    void SwitchXyJy() override { calls.push_back("SwitchXyJy"); }
};

class LoginFormPeerTest : public tradelogin_test::TradeLoginPeerTest {
protected:
    void TearDown() override {
        login.reset();
        SetQimTradeLoginWindowController(m_pOld);
        // The broker list's window was made under this test's backend.
        QimWindowRunner::ResetSharedInstances();
        tradelogin_test::TradeLoginPeerTest::TearDown();
    }
    // The centre, a broker file with the login mode and branch of the demo
    // account, and the login window for a later login, shown.
    // before: brokers listed ahead of the demo one.
    void OpenWindow(int32_t nMode = 0, const std::string& before = "") {
        StartCentre();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "jycfg/eTrade.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Classification Name=\"A\">" +
                before +
                "<ITEM QsTag=\"演示证券\" QsId=\"8001\" JyFlag=\"3\" PtjySite=\"700\" "
                "XyjySite=\"701\"><LoginMode><ITEM AccountType=\"8\" Prompt=\"资金账号\" "
                "HostType=\"0\"/></LoginMode><Branch><ITEM ID=\"7\" Name=\"演示营业部\" "
                "HostType=\"0\"/></Branch></ITEM></Classification></Root>\n"));
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom->setM_bsavejyzh(0);
        m_pOld = GetQimTradeLoginWindowController();
        login = QimInstallTradeLoginWindow(&shell, core.get(), m_bridge.get(), custom);
        login->SetLoginMode(nMode);
        login->window()->MakeKeyAndOrderFront();
        login->LoginForm()->ViewDidAppear();
        form = login->LoginForm();
    }
    // Types into the field that has the focus, as the keyboard would.
    void Type(tk::CTextField* pField, const std::string& text) {
        ASSERT_TRUE(login->window()->MakeFirstResponder(pField));
        ASSERT_TRUE(pField->InsertTyped(text));
    }
    void TypeLogin(const std::string& password) {
        Type(form->account_Combobox.get(), tradingpeer::kAccount);
        Type(form->password_Text.get(), password);
        Type(form->yz_Text.get(), form->m_yzmview->m_yzmstr().value_or(""));
        form->m_loginbutton->PerformClick();
    }

    HeadlessScope headless;
    SwitchingShell shell;
    std::unique_ptr<QimTradeLoginWindowController> login;
    QimTradeLoginForm* form = nullptr;
    IQimTradeLoginWindowController* m_pOld = nullptr;
};

TEST_F(LoginFormPeerTest, TypedLoginReachesTheCentre) {
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    TypeLogin(tradingpeer::kPassword);
    QimTradeLoginControllerV2* half = login->TradingHalf();
    ASSERT_TRUE(half->IsBusy()) << (half->Alerts().empty() ? "" : half->Alerts().back());
    // Busy: the indicator turns and the login button waits.
    EXPECT_FALSE(form->m_indicator->IsHidden());
    EXPECT_TRUE(form->m_indicator->IsAnimating());
    EXPECT_FALSE(form->m_loginbutton->IsEnabled());
    ASSERT_TRUE(RunUntil([&] { return !half->IsBusy(); }));
    ASSERT_TRUE(half->Alerts().empty()) << half->Alerts().front();

    auto request = LastLogin();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Get(120), tradingpeer::kAccount);
    EXPECT_EQ(request->Get(134, true), tradingpeer::kPassword);
    ASSERT_EQ(core->clientinfos().size(), 1u);
    EXPECT_EQ(core->clientinfos().front()->inputsave.accoutType, 8);
    EXPECT_EQ(core->clientinfos().front()->khh()->branchId, "7");
    EXPECT_EQ(loginOk.size(), 1u);
    // A later login: the window closes and the main window switches to trading.
    EXPECT_EQ(shell.calls, std::vector<std::string>{"SwitchJy"});
    EXPECT_FALSE(login->window()->IsVisible());
    EXPECT_TRUE(login->IsJyLogin());
    // The form is idle again with its password emptied.
    EXPECT_TRUE(form->m_indicator->IsHidden());
    EXPECT_TRUE(form->m_loginbutton->IsEnabled());
    EXPECT_EQ(form->password_Text->StringValue(), "");
    EXPECT_EQ(form->m_yzmview->m_yzmstr(), half->YzmCode());
}

// The start-up login: the window stays for the quotes that follow, and the
// shell is not switched to trading yet.
TEST_F(LoginFormPeerTest, StartupLoginKeepsTheWindow) {
    OpenWindow(1);
    ASSERT_FALSE(HasFatalFailure());
    TypeLogin(tradingpeer::kPassword);
    QimTradeLoginControllerV2* half = login->TradingHalf();
    ASSERT_TRUE(half->IsBusy());
    ASSERT_TRUE(RunUntil([&] { return !half->IsBusy(); }));
    ASSERT_TRUE(half->Alerts().empty()) << half->Alerts().front();
    EXPECT_EQ(core->clientinfos().size(), 1u);
    EXPECT_TRUE(login->IsJyLogin());
    EXPECT_TRUE(login->window()->IsVisible());
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(login->m_bmainlogin());
}

TEST_F(LoginFormPeerTest, WrongPasswordKeepsTheWindow) {
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    TypeLogin("000000");
    QimTradeLoginControllerV2* half = login->TradingHalf();
    ASSERT_TRUE(RunUntil([&] { return !half->IsBusy(); }));
    ASSERT_FALSE(half->Alerts().empty());
    // The centre's text, or the trading stack's own code for the refusal.
    const std::string text = half->Alerts().back();
    EXPECT_TRUE(text == "用户名或密码错误" || text.find("(2:6)") != std::string::npos) << text;
    EXPECT_TRUE(core->clientinfos().empty());
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(login->window()->IsVisible());
    EXPECT_FALSE(login->IsJyLogin());
    EXPECT_TRUE(form->m_loginbutton->IsEnabled());
    EXPECT_TRUE(form->m_indicator->IsHidden());
    // The centre's refusal empties the secrets and draws a new code; the
    // stack's own refusal of the connect keeps them. The fields show the same.
    EXPECT_EQ(form->password_Text->StringValue(), half->PasswordText());
    EXPECT_EQ(form->yz_Text->StringValue(), half->YzText());
    EXPECT_EQ(form->m_yzmview->m_yzmstr(), half->YzmCode());
    EXPECT_EQ(form->account_Combobox->StringValue(), tradingpeer::kAccount);
}

// Another broker chosen from the broker list: the form's login goes to that
// broker's trading cluster. The first broker's cluster is in no host
// table; the demo broker's is the centre's.
TEST_F(LoginFormPeerTest, ChosenBrokerLogsInOnItsOwnCluster) {
    OpenWindow(0,
               "<ITEM QsTag=\"甲证券\" QsId=\"8002\" JyFlag=\"1\" PtjySite=\"709\"><LoginMode>"
               "<ITEM AccountType=\"8\" Prompt=\"资金账号\" HostType=\"0\"/></LoginMode></ITEM>");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form->qsTagLabel->StringValue(), "甲证券");
    form->SelQsButtonClick2();
    ASSERT_TRUE(form->m_selqsview);
    ASSERT_EQ(login->window()->AttachedSheet(), form->m_selqsview->Window());
    form->m_selqsview->tableView()->SelectRowIndexes(tk::CIndexSet(1), false);
    form->m_selqsview->OnClickOk();
    ASSERT_TRUE(RunUntil([&] { return form->qsTagLabel->StringValue() == "演示证券"; }));
    QimTradeLoginControllerV2* half = login->TradingHalf();
    EXPECT_EQ(half->selectQsid, 8001u);
    EXPECT_EQ(half->selectBranchID, "7");
    // The bridge names the chosen broker too.
    EXPECT_EQ(SessionMgr::Instance().QSID(), 8001);
    TypeLogin(tradingpeer::kPassword);
    ASSERT_TRUE(half->IsBusy()) << (half->Alerts().empty() ? "" : half->Alerts().back());
    ASSERT_TRUE(RunUntil([&] { return !half->IsBusy(); }));
    ASSERT_TRUE(half->Alerts().empty()) << half->Alerts().front();
    EXPECT_EQ(LoginCount(), 1u);
    ASSERT_EQ(core->clientinfos().size(), 1u);
    EXPECT_EQ(core->clientinfos().front()->qsid, 8001u);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"SwitchJy"});
}

}  // namespace
