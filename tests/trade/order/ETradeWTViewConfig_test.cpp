// The form's side of the unit rule and of the price decimals: a unit name
// reaches both unit labels and the form's unit, a digit changes nothing, the
// price field takes the form's decimals after UpdateXsflag, and the market
// information's decimals reach it only within the form's bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/widgets/customTextFieldFormatter.h"

namespace {

using ConfigFormTest = OrderFormTest;

TEST_F(ConfigFormTest, UnitNamesReachTheLabelsAndDigitsChangeNothing) {
    auto form = Form(0, 0);
    struct Case {
        const char* dw;
        int32_t nResult, nGzdw;
        bool bBond;
        const char* label;
    } cases[] = {
        {"张", -1, 2, true, "张"},  {"手", -1, 1, true, "手"}, {"股", -1, 0, false, "股"},
        {"份", -1, 0, false, "份"}, {"2", 2, 0, false, "份"},  // the digit leaves the last name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dw);
        EXPECT_EQ(form->UpdateGzdwFromStrDw(c.dw, 1), c.nResult);
        EXPECT_EQ(form->m_ngzdw, c.nGzdw);
        EXPECT_EQ(form->m_bolzq, c.bBond);
        EXPECT_EQ(form->m_strjydw, c.label);
        EXPECT_EQ(form->gpnumdwLabel->StringValue(), c.label);
        EXPECT_EQ(form->gpnumdwLabel2->StringValue(), c.label);
    }
    // Without a session the bond unit of any market is 0.
    EXPECT_EQ(form->UpdateGzdwFromStrDw("", 1), 0);
    EXPECT_TRUE(form->IsDigitDw("1"));
    EXPECT_FALSE(form->IsDigitDw("3"));
}

TEST_F(ConfigFormTest, ThePriceFieldTakesTheFormsDecimals) {
    auto form = Form(0, 0);
    for (int32_t n : {3, 0, 4}) {
        SCOPED_TRACE(n);
        form->m_xsflag = n;
        form->m_setcode = 1;  // the Shenzhen bond rule does not apply
        form->UpdateXsflag();
        EXPECT_EQ(form->m_xsflag, n);
        tk::ITextFormatter* pPrice = form->gppriceText->Formatter();
        ASSERT_NE(pPrice, nullptr);
        EXPECT_TRUE(pPrice->IsPartialStringValid("10." + std::string(size_t(n), '1')));
        EXPECT_FALSE(pPrice->IsPartialStringValid("10." + std::string(size_t(n) + 1, '1')));
        EXPECT_FALSE(pPrice->IsPartialStringValid("1234567890"));
    }
}

// Decimals of the market information (field 1228) outside 0..kMaxDecimals
// count as absent: the form keeps its own and stays open to the quote's.
TEST_F(ConfigFormTest, MarketInformationDecimalsWithinTheBoundOnly) {
    struct Case {
        const char* pszDecimals;
        int32_t nDecimals;
        bool bSure;
    } cases[] = {{"3", 3, true},   {"0", 0, true},   {"10", 10, true},
                 {"15", 2, false}, {"11", 2, false}, {"-1", 2, false},
                 {"", 2, false},   {"x", 2, false},  {"99999999999", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszDecimals);
        auto form = Form(0, 0);
        form->setM_strzqdm("600000");
        ASSERT_EQ(form->m_xsflag, 2);
        // The decimals the price field's formatter admits (-1: none set).
        auto admitted = [&form] {
            auto* p = dynamic_cast<customTextFieldFormatter*>(form->gppriceText->Formatter());
            return p != nullptr ? p->ndotnum : -1;
        };
        const int nBefore = admitted();
        ParseRecv answer;
        ASSERT_EQ(
            answer.parseit(tradecore_test::Answer({{140, "代码"}, {100, "市场"}, {1228, "小数"}},
                                                  {{"600000", "1", c.pszDecimals}})),
            0);
        form->ProcessHsCm(answer, 0);
        EXPECT_EQ(form->m_xsflag, c.nDecimals);
        EXPECT_EQ(form->m_bsurexsflag, c.bSure);
        EXPECT_EQ(admitted(), c.bSure ? c.nDecimals : nBefore);
        EXPECT_LE(admitted(), wtkind::kMaxDecimals);
    }
    EXPECT_EQ(WtPriceDecimals(wtkind::kMaxDecimals), wtkind::kMaxDecimals);
    EXPECT_EQ(WtPriceDecimals(wtkind::kMaxDecimals + 1), std::nullopt);
    EXPECT_EQ(WtPriceDecimals(-1), std::nullopt);
}

// A market rule's decimals beyond the bound leave the form's own.
TEST_F(ConfigFormTest, MarketRuleDecimalsWithinTheBoundOnly) {
    const std::string home = m_home.Home();
    std::filesystem::create_directories(home + "jycfg");
    std::ofstream(home + "jycfg/scinfo2.ini", std::ios::binary)
        << "SC_NUM=2\n"
           "SC_0001=1,60,1,1,A,15,0,-1,g,1,1,1,100,100,1000000,0.1,0.2,a,\n"
           "SC_0002=1,68,1,1,K,3,0,-1,g,1,1,1,100,100,1000000,0.1,0.2,k,\n";
    QimJyCoreV2 core(QimJyCoreV2::Folders{home, home});
    ASSERT_TRUE(core.LoadSCinfoFile());
    QimJyCoreV2::SetSharedInstance(&core);
    for (const auto& [pszCode, nDecimals] : {std::pair{"600000", 2}, std::pair{"688001", 3}}) {
        SCOPED_TRACE(pszCode);
        auto form = Form(0, 0);
        form->setM_strzqdm(pszCode);
        form->OnUpdateSetCode2(1, true);
        EXPECT_EQ(form->m_xsflag, nDecimals);
    }
    QimJyCoreV2::SetSharedInstance(nullptr);
}

}  // namespace
