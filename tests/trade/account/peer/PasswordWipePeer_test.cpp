// A password change's passwords in memory: every heap block released while
// the change goes to trading_peer's demo centre (106 with the current
// password, as BRKF also sends it in 1227, and the new one) and its outcome
// comes back, up to the trading stack's end, is read as it is released, and
// none may still hold either password in the clear. The new password is
// longer than a text keeps in place, so that every copy of it is a heap
// block the scan reads.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FormAlerts.h"
#include "tests/support/ReleasedTexts.h"
#include "tests/trade/account/peer/AccountPeerFixture.h"
#include "trade/account/ETradePasswordView.h"

namespace {

constexpr const char* kNewPassword = "new-pw-long-enough-for-heap";

TEST_F(AccountPeerTest, PasswordChangeReleasesNoPasswordInTheClear) {
    if (!ReleasedTextScan::Available()) GTEST_SKIP() << "needs a sanitizer's release hook";
    ASSERT_NO_FATAL_FAILURE(StartAccount("BRKF", {}));
    tk::TRef<ETradePasswordView> form =
        tk::MakeRef<ETradePasswordView>(tk::CRect(0, 0, 500, 400), &m_sdk, 0);
    Show(form.get());
    form->oldPasswordText->SetStringValue(tradingpeer::kPassword);
    form->newPasswordText->SetStringValue(kNewPassword);
    form->newPasswordConfirmText->SetStringValue(kNewPassword);

    ReleasedTextScan::Arm({kNewPassword, tradingpeer::kPassword});
    bool bDone = false;
    {
        FormAlertAnswerer<ETradePasswordView> answerer(*form, {1, 1});
        form->doneButtonClick();
        bDone = RunUntil([&] { return form->Alerts().size() >= 2 && !form->IsBusy(); });
    }
    // The trading stack goes too: its pooled jobs are released now.
    SessionMgr::DestroyInstance();
    ReleasedTextScan::Disarm();
    ASSERT_TRUE(bDone);
    EXPECT_EQ(form->Alerts()[1], "交易密码已经更改,请记住新交易密码!");
    EXPECT_TRUE(client->inputsave.passwordHolder().Matches(kNewPassword));
    EXPECT_EQ(ReleasedTextScan::Found(0), 0u) << "the new password";
    EXPECT_EQ(ReleasedTextScan::Found(1), 0u) << "the current password";
}

}  // namespace
