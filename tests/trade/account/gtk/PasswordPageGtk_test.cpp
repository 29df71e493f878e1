// The password page on a real display (Xvfb) over the shipped skins: made
// through the page class table as a "ComboJY_PassWord" item on the demo
// account of trading_peer's demo centre. The current and a new trading
// password typed through XTEST, "确定" clicked there and in the question:
// the centre's journal has the change (106) with the new password, and the
// trade core's saved login password is the new one, the one the lock
// screen now takes.
#include <gtest/gtest.h>

#include <string>

#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "trade/account/ETradePasswordView.h"
#include "trade/account/QimPasswordController.h"
#include "trade/account/TradeAccountClasses.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/query/gtk/TradeListGtkFixture.h"

namespace {

constexpr double kWidth = 700;
constexpr double kHeight = 450;

class PasswordPageGtkTest : public tradegtk::TradeListGtkTest {
protected:
    void RegisterMoreClasses() override { RegisterTradeAccountClasses(); }
};

TEST_F(PasswordPageGtkTest, TradingPasswordTypedAndChangedOnScreen) {
    // Broker BRKL's rule takes any character: the demo password has
    // letters, which the digits-only rule of most brokers refuses as typed.
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn("BRKL"));
    auto* pPage = dynamic_cast<QimPasswordController*>(
        ShowPage(QimPasswordController::kClassName, "ComboJY_PassWord", "13", kWidth, kHeight));
    ASSERT_NE(pPage, nullptr);
    ETradePasswordView* f = pPage->m_passview();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->nxgmmlx(), EPasswordKind::kTrade);
    ASSERT_TRUE(f->oldPasswordText && f->newPasswordText && f->newPasswordConfirmText);

    const std::string typed = "new-13579";
    ASSERT_TRUE(TypeInto(f->oldPasswordText.get(), tradingpeer::kPassword));
    ASSERT_TRUE(TypeInto(f->newPasswordText.get(), typed));
    ASSERT_TRUE(TypeInto(f->newPasswordConfirmText.get(), typed));
    ASSERT_TRUE(RunUntil([&] {
        return f->oldPasswordText->StringValue() == tradingpeer::kPassword &&
               f->newPasswordText->StringValue() == typed &&
               f->newPasswordConfirmText->StringValue() == typed;
    })) << "typed "
        << f->oldPasswordText->StringValue().size() << ", "
        << f->newPasswordText->StringValue().size() << ", "
        << f->newPasswordConfirmText->StringValue().size() << " characters";

    tradegtk::ScreenAlertClicker clicker(x, [f] { return f->ShownAlert(); });
    ASSERT_TRUE(f->doneButton);
    ASSERT_TRUE(ClickOn(f->doneButton.get()));
    ASSERT_TRUE(RunUntil([&] { return clicker.Seen().size() >= 2 && !f->IsBusy(); }))
        << "alerts " << clicker.Seen().size();
    EXPECT_EQ(clicker.Seen()[0], "提示|你确定要修改交易密码吗?");
    EXPECT_EQ(clicker.Seen()[1], "提示|交易密码已经更改,请记住新交易密码!");

    const auto changes = CallsOf(106);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->Get(136, true), typed);
    // The saved login password follows, and the lock screen's check with it.
    EXPECT_TRUE(client->inputsave.passwordHolder().Matches(typed));
    EXPECT_TRUE(core->CheckTradePassword(typed));
    EXPECT_FALSE(core->CheckTradePassword(tradingpeer::kPassword));
    // Nothing of the passwords is left on the screen.
    EXPECT_TRUE(f->oldPasswordText->StringValue().empty());
    EXPECT_TRUE(f->newPasswordText->StringValue().empty());
    EXPECT_TRUE(f->newPasswordConfirmText->StringValue().empty());
}

}  // namespace
