// The form's side of the unit rule and of the price decimals: a unit name
// reaches both unit labels and the form's unit, a digit changes nothing, and
// the price field takes the form's decimals after UpdateXsflag.
#include <gtest/gtest.h>

#include "tests/trade/order/OrderFormFixture.h"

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

}  // namespace
