// The password form headless on the fake clock: the broker rules (length,
// characters, tip, kind choice, field 110), the checks in order with their
// messages and focus 0.1 s after the alert, the kind switch, Enter and
// clicks while busy, and the fixed layout.
#include "trade/account/ETradePasswordView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/FormAlerts.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

// Exercises the password form in a headless window, from the broker's input rules through the
// local checks to the confirmation. Form() sets the broker and then builds the form, while LogIn()
// is called by the tests that need a client and gives it kSaved as the password that the form's
// local check compares with. Clicks and Enter are made by calling the form's methods, with an
// answerer set up before each alert. The focus change after an alert is a delayed step, so it is
// seen once RunFor() has moved the fake clock.
constexpr const char* kSaved = "482916";

class PasswordFormTest : public ::testing::Test {
protected:
    // No trade core is made here, so a test that does not call LogIn() runs without a login.
    void SetUp() override {
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_custom = QimCore::sharedInstanceios(&m_sdk)->GetCustomSetting();
        ASSERT_TRUE(m_custom);
    }
    // The shared core pointer is cleared before the core is destroyed, and queued steps are run
    // while the shared objects still exist. The core may be null here, when a test did not log in.
    void TearDown() override {
        if (m_form) m_form->RemoveFromSuperview();
        m_form = nullptr;
        if (m_window) m_window->Close();
        m_window = nullptr;
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        m_loop.Loop().RunPending();
        m_pShared.reset();
    }

    // A trade core with one logged-in client whose login password is kSaved.
    void LogIn() {
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{m_home.Home(), m_home.Path()});
        m_client = std::make_shared<QimTC50ClientInfo>();
        m_client->sessionid = 1;
        m_client->inputsave.setPassword(kSaved);
        m_client->m_bconlogflag = true;
        // A fatal check inside a helper leaves the helper and not the test, which is why callers
        // wrap LogIn() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_core->AddClient(m_client));
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }

    // The reference lasts until the next call, which replaces form and window; loops detach the
    // old form at the end of each round. A form built before LogIn() has to be told by
    // OnUserLogin().
    ETradePasswordView& Form(const std::string& broker, double H = 400) {
        m_custom->setM_qsjc(broker);
        m_form = tk::MakeRef<ETradePasswordView>(tk::CRect(0, 0, 500, H), &m_sdk, 0);
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 500, H));
        m_window->ContentView()->AddSubview(m_form.get());
        m_window->MakeKeyAndOrderFront();
        return *m_form;
    }

    // Runs what is due within the next second of the fake clock.
    void RunFor(double fSeconds) {
        // Moving the clock runs nothing by itself: time jumps once, and RunPending() then runs
        // what has come due.
        m_loop.Clock().Advance(fSeconds);
        m_loop.Loop().RunPending();
    }

    ScratchHome m_home;
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    FakeSdkDelegate m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimJyCoreV2> m_core;
    QimTC50ClientInfoPtr m_client;
    tk::TRef<ETradePasswordView> m_form;
    tk::TRef<tk::CWindow> m_window;
};

TEST_F(PasswordFormTest, BrokerRulesShapeTheFields) {
    const struct {
        const char* pszBroker;
        int nMax;
        bool bAny;
        bool bKind;
        const char* psz110;
        const char* pszTip;
    } rows[] = {
        {"BRKU", 8, false, true, "0", "您最多可以设置8位新密码,建议使用6位新密码，只允许输入0－9"},
        {"BRKL", 15, true, false, "E", "您最多可以设置15位新密码,可以输入数字、字母或字符。"},
        {"BRKB", 6, false, false, "7", "您最多可以设置6位新密码,建议使用6位新密码，只允许输入0－9"},
        {"BRKC", 6, false, false, "0", "您最多可以设置6位新密码,建议使用6位新密码，只允许输入0－9"},
        {"BRKF", 6, false, true, "0", "您最多可以设置6位新密码,建议使用6位新密码，只允许输入0－9"},
        {"QIM", 6, false, true, "0", "您最多可以设置6位新密码,建议使用6位新密码，只允许输入0－9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszBroker);
        ETradePasswordView& f = Form(row.pszBroker);
        EXPECT_EQ(f.Rule().nMaxLength, row.nMax);
        EXPECT_STREQ(f.Rule().pszField110, row.psz110);
        EXPECT_EQ(f.showTipsLabel->text(), row.pszTip);
        EXPECT_EQ(f.xgmmxlComboBox->IsEnabled(), row.bKind);
        EXPECT_EQ(f.xgmmxlComboBox->StringValue(), "交易密码");
        // One formatter for the three fields: the current password too.
        const std::string longest(static_cast<size_t>(row.nMax), '7');
        // The longest text has to pass and one character more has to fail: for BRKU eight digits
        // are accepted and nine refused.
        for (CustomSecureTextField* p :
             {f.oldPasswordText.get(), f.newPasswordText.get(), f.newPasswordConfirmText.get()}) {
            ASSERT_NE(p->Formatter(), nullptr);
            EXPECT_TRUE(p->Formatter()->IsPartialStringValid(longest));
            EXPECT_FALSE(p->Formatter()->IsPartialStringValid(longest + "7"));
            // Four characters are within every broker's limit, so a refusal here comes from the
            // letters and the sign and not from the length.
            EXPECT_EQ(p->Formatter()->IsPartialStringValid("ab#1"), row.bAny);
        }
        m_form->RemoveFromSuperview();
    }
}

TEST_F(PasswordFormTest, ChecksInOrderWithMessageAndFocus) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Each row passes the checks of the rows before it and fails at the next one, which fixes the
    // order: current password present, current password right, new one present, confirmation
    // present, both equal. A wrong current password empties its field, and a mismatch empties the
    // new one.
    const struct {
        const char* pszCurrent;
        const char* pszNew;
        const char* pszConfirm;
        const char* pszMessage;
        // Tags count from 1, so the field is looked up below at nFocusTag - 1.
        int nFocusTag;  // the field focused 0.1 s after the alert
        const char* pszCurrentAfter;
        const char* pszNewAfter;
    } rows[] = {
        {"", "111111", "111111", "请输入当前交易密码", 1, "", "111111"},
        {"999999", "111111", "111111", "当前交易密码输入错误,请重新输入!", 1, "", "111111"},
        {kSaved, "", "", "请输入新交易密码", 2, kSaved, ""},
        {kSaved, "111111", "", "请确认新交易密码", 3, kSaved, "111111"},
        {kSaved, "111111", "111112", "两次输入的交易密码不一致，请重新输入!", 2, kSaved, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszMessage);
        ETradePasswordView& f = Form("QIM");
        f.oldPasswordText->SetStringValue(row.pszCurrent);
        f.newPasswordText->SetStringValue(row.pszNew);
        f.newPasswordConfirmText->SetStringValue(row.pszConfirm);
        // The focus is taken away first; otherwise the check at 0.05 s could not tell an early
        // follow-up from a focus that was there before.
        m_window->MakeFirstResponder(nullptr);
        FormAlertAnswerer<ETradePasswordView> answerer(f, {1});
        f.doneButtonClick();
        EXPECT_EQ(f.Alerts(), std::vector<std::string>{row.pszMessage});
        // The follow-up waits 0.1 s.
        RunFor(0.05);
        EXPECT_EQ(m_window->FirstResponder(), nullptr);
        // Together with the 0.05 s before, this makes 0.11 s, just past the delay.
        RunFor(0.06);
        tk::CTextField* fields[] = {f.oldPasswordText.get(), f.newPasswordText.get(),
                                    f.newPasswordConfirmText.get()};
        EXPECT_EQ(m_window->FirstResponder(), fields[row.nFocusTag - 1]);
        EXPECT_EQ(f.oldPasswordText->StringValue(), row.pszCurrentAfter);
        EXPECT_EQ(f.newPasswordText->StringValue(), row.pszNewAfter);
        EXPECT_FALSE(f.IsBusy());
        m_form->RemoveFromSuperview();
    }
}

TEST_F(PasswordFormTest, WithoutLoginAlertsAndFundKindSkipsTheLocalCheck) {
    ETradePasswordView& f = Form("QIM");
    f.oldPasswordText->SetStringValue("1");
    {
        // The inner block ends this answerer before the second one is set up for the same form.
        FormAlertAnswerer<ETradePasswordView> answerer(f, {1});
        f.doneButtonClick();
    }
    EXPECT_EQ(f.Alerts(), std::vector<std::string>{"请登录交易系统!"});
    EXPECT_EQ(f.m_pclient(), nullptr);

    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The form was built before the login and still has no client, so it has to be told to pick it
    // up.
    f.OnUserLogin();
    f.xgmmxlComboBox->SelectItemAtIndex(1);
    EXPECT_EQ(f.newPasswordConfirmLabel->text(), "确认新资金密码:");
    // As a trading password this would stop at the local comparison, as 999999 does in the table
    // above. For the fund password the form goes straight on to the confirmation.
    f.oldPasswordText->SetStringValue("000000");  // not the login password
    f.newPasswordText->SetStringValue("222222");
    f.newPasswordConfirmText->SetStringValue("222222");
    FormAlertAnswerer<ETradePasswordView> answerer(f, {0});
    f.doneButtonClick();
    // The list keeps the login alert from the first click, so the newest entry is looked at.
    EXPECT_EQ(f.Alerts().back(), "你确定要修改资金密码吗?");
    RunFor(1);
    EXPECT_FALSE(f.IsBusy());  // "取消" sends nothing
}

TEST_F(PasswordFormTest, KindSwitchEmptiesFieldsAndRenamesCaptions) {
    ETradePasswordView& f = Form("QIM");
    // The form starts at index 0, so going to 1 first makes both selections real changes of the
    // kind.
    for (int nIndex : {1, 0}) {
        f.oldPasswordText->SetStringValue("1");
        f.newPasswordText->SetStringValue("2");
        f.newPasswordConfirmText->SetStringValue("3");
        f.xgmmxlComboBox->SelectItemAtIndex(nIndex);
        EXPECT_EQ(static_cast<int>(f.nxgmmlx()), nIndex);
        EXPECT_TRUE(f.oldPasswordText->StringValue().empty());
        EXPECT_TRUE(f.newPasswordText->StringValue().empty());
        EXPECT_TRUE(f.newPasswordConfirmText->StringValue().empty());
        EXPECT_EQ(m_window->FirstResponder(), f.oldPasswordText.get());
        EXPECT_EQ(f.oldPasswordLabel->text(), nIndex == 1 ? "当前资金密码:" : "当前交易密码:");
        EXPECT_EQ(f.newPasswordLabel->text(), nIndex == 1 ? "新资金密码:" : "新交易密码:");
    }
}

TEST_F(PasswordFormTest, EnterMovesThroughTheFieldsAndBusyIgnoresClicks) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ETradePasswordView& f = Form("QIM");
    f.getEnter(ETradePasswordView::kCurrentTag);
    EXPECT_EQ(m_window->FirstResponder(), f.newPasswordText.get());
    f.getEnter(ETradePasswordView::kNewTag);
    EXPECT_EQ(m_window->FirstResponder(), f.newPasswordConfirmText.get());
    {
        FormAlertAnswerer<ETradePasswordView> answerer(f, {0});
        // All fields are still empty, so the click that Enter stands for stops at the first check.
        f.getEnter(ETradePasswordView::kConfirmTag);  // as the button
    }
    EXPECT_EQ(f.Alerts(), std::vector<std::string>{"请输入当前交易密码"});

    f.startanimate();
    EXPECT_FALSE(f.oldPasswordText->IsEnabled());
    f.doneButtonClick();
    // The one alert is the earlier one: while the form is busy, the click does not even get as far
    // as the checks.
    EXPECT_EQ(f.Alerts().size(), 1u);
    f.viewDidAppear();  // showing the page ends the busy state
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.newPasswordConfirmText->IsEnabled());
}

TEST_F(PasswordFormTest, RowsStandAtFixedDistancesFromTheTop) {
    // Two heights show that rows hang from the top edge: the current password is at 260 for 400
    // and at 160 for 300. From the kind choice down to the confirmation rows are 35 apart, and the
    // button follows 50 below.
    for (double H : {400.0, 300.0}) {
        ETradePasswordView& f = Form("QIM", H);
        f.SetFrame(tk::CRect(0, 0, 500, H));
        EXPECT_EQ(f.showTipsLabel->Frame(), tk::CRect(30, H - 65, 500, 50));
        EXPECT_EQ(f.xgmmxlComboBox->Frame(), tk::CRect(150, H - 105, 120, 25));
        EXPECT_EQ(f.oldPasswordLabel->Frame(), tk::CRect(30, H - 140, 120, 25));
        EXPECT_EQ(f.oldPasswordText->Frame(), tk::CRect(150, H - 140, 120, 25));
        EXPECT_EQ(f.newPasswordText->Frame(), tk::CRect(150, H - 175, 120, 25));
        EXPECT_EQ(f.newPasswordConfirmText->Frame(), tk::CRect(150, H - 210, 120, 25));
        EXPECT_EQ(f.doneButton->Frame(), tk::CRect(150, H - 260, 120, 25));
        m_form->RemoveFromSuperview();
    }
}

}  // namespace
