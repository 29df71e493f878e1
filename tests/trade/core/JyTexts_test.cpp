// The money text, the protected-text holder and the saved login input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "trade/core/JYInputSave.h"
#include "trade/core/JyMoneyText.h"
#include "trade/core/JySecretText.h"

namespace {

TEST(JyMoneyText, RoundsTheShortestDecimalFormHalfAwayFromZero) {
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double fValue;
        int nPlaces;
        const char* pszText;
    } cases[] = {
        {2.675, 2, "2.68"},    // "%.2f" gives 2.67
        {1.005, 2, "1.01"},    // "%.2f" gives 1.00
        {1.0005, 3, "1.001"},  // US dollars
        {-2.675, 2, "-2.68"},
        {0.125, 2, "0.13"},
        {1e15 + 0.5, 2, "1000000000000000.50"},
        {std::nan(""), 2, "0.00"},
        {kInf, 2, "0.00"},
        {-kInf, 3, "0.000"},
        {12.3, 2, "12.30"},  // fewer places than asked: as today
        {0, 2, "0.00"},
        {-0.001, 2, "0.00"},  // no "-0.00"
        {9.995, 2, "10.00"},  // the carry runs through
        {99.9995, 3, "100.000"},
        {1234567.891, 2, "1234567.89"},
        {5, 0, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fValue);
        EXPECT_EQ(JyMoneyText(c.fValue, c.nPlaces), c.pszText);
    }
}

TEST(JySecretText, KeepsTheTextSealedAndGivesItBack) {
    JySecretText secret("p&w=1%x");
    ASSERT_TRUE(secret.IsSet());
    EXPECT_EQ(secret.Get(), "p&w=1%x");
    const std::vector<uint8_t>& sealed = secret.Sealed();
    const std::string stored(sealed.begin(), sealed.end());
    EXPECT_EQ(stored.find("p&w=1%x"), std::string::npos);
    EXPECT_GT(sealed.size(), 7u);

    // A fresh nonce per value: the same text twice is stored differently.
    JySecretText again("p&w=1%x");
    EXPECT_NE(again.Sealed(), sealed);

    EXPECT_TRUE(secret.Matches("p&w=1%x"));
    EXPECT_FALSE(secret.Matches("p&w=1%y"));
    EXPECT_FALSE(secret.Matches("p&w=1%"));
    EXPECT_FALSE(JySecretText().Matches(""));

    JySecretText empty(std::string_view(""));
    EXPECT_TRUE(empty.IsSet());
    EXPECT_EQ(empty.Get(), "");
    EXPECT_TRUE(empty.Matches(""));

    secret.Set(std::nullopt);
    EXPECT_FALSE(secret.IsSet());
    EXPECT_EQ(secret.Get(), std::nullopt);
    EXPECT_TRUE(secret.Sealed().empty());

    JySecretText moved(std::move(again));
    EXPECT_EQ(moved.Get(), "p&w=1%x");
    EXPECT_FALSE(again.IsSet());  // NOLINT: the moved-from holder is empty
}

TEST(JYInputSave, PasswordsStayProtectedAndCopy) {
    JYInputSave input;
    EXPECT_EQ(input.accoutType, 0);
    EXPECT_EQ(input.password(), std::nullopt);
    EXPECT_EQ(input.account, std::nullopt);
    input.account = "10001";
    input.setPassword("secret 1");
    input.setTxpassword("comm 2");
    EXPECT_EQ(input.password(), "secret 1");
    EXPECT_EQ(input.txpassword(), "comm 2");

    JYInputSave copy = input;
    EXPECT_EQ(copy.password(), "secret 1");
    EXPECT_EQ(copy.txpassword(), "comm 2");
    copy.setPassword("changed");
    EXPECT_EQ(input.password(), "secret 1");

    InputSave order;
    EXPECT_EQ(order.dbphz_mm(), std::nullopt);
    order.setDbphz_mm("counter");
    EXPECT_EQ(order.dbphz_mm(), "counter");
}

}  // namespace
