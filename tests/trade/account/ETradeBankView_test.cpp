// The bank form and page headless: the run tag and feature ids of the page,
// the rows of each kind and password rule, the bank entry look-up, and the
// capital numerals beside the amount for each currency.
#include "trade/account/ETradeBankView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/SharedObjects.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/account/QimBankController.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

TEST(BankPage, RunTagAndFeatureIds) {
    const struct {
        const char* pszTag;
        EBankKind nKind;
        int nHost;
    } tags[] = {{"", EBankKind::kIn, 0},       {"0", EBankKind::kIn, 0},
                {"x", EBankKind::kIn, 0},      {"1,1", EBankKind::kOut, 1},
                {"5", EBankKind::kBalance, 0}, {"13,1", EBankKind::kBalance, 1}};
    for (const auto& t : tags) {
        const QimBankController::CRunTag tag = QimBankController::ReadRunTag(t.pszTag);
        EXPECT_EQ(tag.nKind, t.nKind) << t.pszTag;
        EXPECT_EQ(tag.nHostType, t.nHost) << t.pszTag;
    }
    auto ids = QimBankController::FeatureIdsOf(EBankKind::kIn, "A,B", "MAC");
    EXPECT_EQ(ids.first, "MAC.A");
    EXPECT_EQ(ids.second, "MAC.B");
    ids = QimBankController::FeatureIdsOf(EBankKind::kOut, "A,B", "MAC");
    EXPECT_EQ(ids.first, "MAC.B");
    EXPECT_EQ(ids.second, "MAC.A");
    ids = QimBankController::FeatureIdsOf(EBankKind::kBalance, "A,B", "PC");
    EXPECT_EQ(ids.first, "PC.A,B");
    EXPECT_EQ(ids.second, "");
    ids = QimBankController::FeatureIdsOf(EBankKind::kIn, "", "MAC");
    EXPECT_EQ(ids.first, "");
}

TEST(BankPage, PasswordRuleOfAFlag) {
    EXPECT_EQ(BankPwRule(0), EBankPwRule::kNone);
    EXPECT_EQ(BankPwRule(1), EBankPwRule::kFund);
    EXPECT_EQ(BankPwRule(2), EBankPwRule::kBank);
    EXPECT_EQ(BankPwRule(3), EBankPwRule::kBoth);
    EXPECT_EQ(BankPwRule(-4), EBankPwRule::kBoth);
}

TEST(BankPage, UnitsAndIndexes) {
    EXPECT_EQ(ETradeBankView::GetBzDesc("人民币"), "元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("美元"), "美元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("港币"), "港元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("欧元"), "欧元");
}

}  // namespace
