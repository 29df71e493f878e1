// The trading login's passwords in memory: every heap block released during
// a login against trading_peer's demo centre (request 100 with both
// passwords, then 1122) is read as it is released, and none may still hold a
// password in the clear, as typed or as the request text escapes it. The
// passwords are longer than a text keeps in place, so that every copy of
// one is a heap block the scan reads.
#include <gtest/gtest.h>

#include "tests/support/ReleasedTexts.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"

namespace {

using tradelogin_test::TradeLoginPeerTest;

constexpr const char* kPassword = "pw-2468-long-enough-for-heap";
constexpr const char* kTxPassword = "tx&=1-long-enough-for-heap";
constexpr const char* kTxEscaped = "tx%26%3D1-long-enough-for-heap";

TEST_F(TradeLoginPeerTest, LoginReleasesNoPasswordInTheClear) {
    if (!ReleasedTextScan::Available()) GTEST_SKIP() << "needs a sanitizer's release hook";
    StartCentre({std::string("--account=") + tradingpeer::kAccount + "," + kPassword});
    page->selectHostType = 1;
    page->selectSecureType = 2;
    page->SetAuthpassText(kTxPassword);
    const std::string typed = kPassword;  // the test's own copy, released after the scan
    ReleasedTextScan::Arm({kPassword, kTxPassword, kTxEscaped});
    const bool bLoggedIn = Login(typed);
    // The records and the trading stack go too: whatever they held is
    // released now.
    page.reset();
    core.reset();
    SessionMgr::DestroyInstance();
    ReleasedTextScan::Disarm();
    ASSERT_TRUE(bLoggedIn);
    ASSERT_EQ(LoginCount(), 1u);
    EXPECT_EQ(ReleasedTextScan::Found(0), 0u) << "the trading password";
    EXPECT_EQ(ReleasedTextScan::Found(1), 0u) << "the communication password";
    EXPECT_EQ(ReleasedTextScan::Found(2), 0u) << "the communication password, escaped";
}

}  // namespace
