// The trading login against trading_peer's demo trading centre (--market)
// through the real bridge: the connect on the broker's ordinary cluster
// "700" or credit cluster "701", request 100 read back from the peer's
// journal, the answer's rows in the account record, the holder accounts
// 1122, the client list, "MSG_LOGIN_OK" and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "platform/ui/NotificationCenter.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

using tradecore_test::LastRequest;
using tradecore_test::PeerDictionary;
using tradelogin_test::kQsid;
using tradelogin_test::RecordingWindow;
using tradelogin_test::TradeLoginPeerTest;
constexpr const char* kMarketDict = "trading_market_dict.xml";

// An ordinary login: request 100 field by field, the demo rows placed, the
// holder accounts, the client list, the accounts used before and the
// announcement with its keys.
TEST_F(TradeLoginPeerTest, OrdinaryLoginCompletes) {
    StartCentre();
    page->shortVersion = "7.05";
    ASSERT_TRUE(Login());
    ASSERT_TRUE(page->Alerts().empty()) << page->Alerts().front();
    EXPECT_TRUE(page->LoginButtonEnabled());

    // What the centre took (the trading stack writes its own terminal,
    // version and reconnect fields over the page's).
    auto login = LastLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Get(120), tradingpeer::kAccount);
    EXPECT_EQ(login->Get(134, true), tradingpeer::kPassword);
    EXPECT_EQ(login->Get(123), tradingpeer::kAccount);
    EXPECT_EQ(login->Get(1206), "39");
    EXPECT_EQ(login->Get(1300), "7.05");
    EXPECT_EQ(login->Get(1210), "0");
    EXPECT_EQ(login->Get(1211, true), "");
    EXPECT_EQ(login->Get(361), "1,KCB,GZ,CYBXG,BJS,#0300000100#,");

    int nFunction = 0;
    auto holders = LastRequest(m_trading, &nFunction, kMarketDict);
    ASSERT_TRUE(holders);
    EXPECT_EQ(nFunction, 1122);
    EXPECT_EQ(holders->Get(1207), "P");
    EXPECT_EQ(holders->Get(134, true), tradingpeer::kPassword);

    ASSERT_EQ(core->clientinfos().size(), 1u);
    QimTC50ClientInfoPtr a = core->clientinfos().front();
    EXPECT_EQ(a, page->m_clientinfo());
    ASSERT_TRUE(a->khh() && a->mainzjzh());
    EXPECT_EQ(a->khh()->account, customer.number);
    EXPECT_EQ(a->khh()->zhlb, 9);
    EXPECT_EQ(a->khh()->branchId, "7");
    // Main account (nojyflag 0), the dollar account (1) a further one; the
    // credit account dropped on an ordinary login.
    EXPECT_EQ(a->mainzjzh()->account, customer.funds[0].account);
    ASSERT_EQ(a->subzjzh->size(), 1u);
    EXPECT_EQ(a->subzjzh->front()->account, customer.funds[1].account);
    EXPECT_EQ(a->curptzjzh, customer.funds[0].account);
    EXPECT_EQ(a->inputsave.hostType, 0);  // the customer row's 281 "2" matches the asked type
    ASSERT_TRUE(a->gdinfo);
    EXPECT_FALSE(a->gdinfo->empty());
    for (const GDInfoPtr& g : *a->gdinfo)
        EXPECT_NE(g->zhlb, 41);
    EXPECT_EQ(core->GetActiveClient(0), a);
    EXPECT_FALSE(core->histAccountInfo().IsNull());
    EXPECT_EQ(window.credits, std::vector<int32_t>{0});

    ASSERT_EQ(loginOk.size(), 1u);
    const platform::CValue& info = loginOk[0];
    EXPECT_EQ(info.Get("KHH").AsText(), customer.number);
    EXPECT_EQ(info.Get("ZJZH").Count(), 2u);
    EXPECT_EQ(info.Get("ZJZH").At(0).AsText(), customer.funds[0].account);
    EXPECT_EQ(info.Get("HostType").AsText(), "0");
    EXPECT_EQ(info.Get("SessionID").AsText(), std::to_string(a->sessionid));
    EXPECT_EQ(info.Get("QSID").AsText(), "8001");
    EXPECT_EQ(info.Get("AccontType").AsText(), "8");
    EXPECT_EQ(info.Get("BranchID").AsText(), "7");
    // The broker's messages of the first row, as text.
    EXPECT_EQ(popups.size(), 2u);
    // A later login resets the form: a new code and the password's focus.
    EXPECT_EQ(page->PasswordText(), "");
    EXPECT_EQ(page->YzmDraws(), 1u);
    EXPECT_EQ(page->PasswordFocusCount(), 1u);
}

// A completed first login arms the broken-link popup: two failures of the
// link give one popup and keep the account.
TEST_F(TradeLoginPeerTest, LinkEventsAfterTheLogin) {
    StartCentre();
    ASSERT_TRUE(Login());
    ASSERT_EQ(core->clientinfos().size(), 1u);
    QimTC50ClientInfoPtr a = core->clientinfos().front();
    EXPECT_TRUE(a->m_bconlogflag);
    popups.clear();
    const platform::CValue session = platform::CValue::Integer(a->sessionid);
    const platform::CValue error = platform::CValue::Text("link lost");
    page->OnConnected(&error, session);
    page->OnConnected(&error, session);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("的交易连接已断开!\r错误信息:link lost"), std::string::npos);
    EXPECT_FALSE(a->m_bconlogflag);

    EXPECT_EQ(core->clientinfos().size(), 1u);
}

// A credit login connects to "701"; its request carries the communication
// password protected when a security mode asks for it.
TEST_F(TradeLoginPeerTest, CreditLoginWithCommunicationPassword) {
    StartCentre();
    page->selectHostType = 1;
    page->selectSecureType = 2;
    page->SetAuthpassText("tx&=1");
    ASSERT_TRUE(Login());
    ASSERT_TRUE(page->Alerts().empty()) << page->Alerts().front();
    auto login = LastLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Get(1210), "2");
    EXPECT_EQ(login->Get(1211, true), "tx&=1");
    ASSERT_EQ(core->clientinfos().size(), 1u);
    QimTC50ClientInfoPtr a = core->clientinfos().front();
    EXPECT_EQ(a->mainzjzh()->account, customer.funds[2].account);
    EXPECT_EQ(a->mainzjzh()->xyjyflag, 1);
    EXPECT_EQ(a->curxyzjzh, customer.funds[2].account);
    EXPECT_EQ(a->inputsave.hostType, 1);
    EXPECT_EQ(window.credits, std::vector<int32_t>{1});
}

// Failures: each ends idle, with the alert, the session gone and no client.
// A refused login: the centre's answer ("用户名或密码错误") or, when the
// trading stack closes the link first, the bridge's text for the closed
// link; either way the attempt ends.
TEST_F(TradeLoginPeerTest, FailuresEndIdle) {
    struct Case {
        const char* pszName;
        uint64_t nHostType;
        const char* pszPassword;
        const char* pszAlert;  // nullptr: the answer's or the bridge's text
        bool bConnects;
    } cases[] = {
        {"wrong password", 0, "nope", nullptr, true},
        {"futures host type", 2, tradingpeer::kPassword, "不支持该交易类型!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartCentre();
        page->selectHostType = c.nHostType;
        page->toDoLogin(tradingpeer::kAccount, c.pszPassword);
        if (c.bConnects) {
            ASSERT_TRUE(page->IsBusy());
            EXPECT_FALSE(page->LoginButtonEnabled());
            ASSERT_TRUE(RunUntil([&] { return !page->IsBusy(); }));
        }
        EXPECT_FALSE(page->IsBusy());
        EXPECT_TRUE(page->LoginButtonEnabled());
        ASSERT_EQ(page->Alerts().size(), 1u);
        if (c.pszAlert != nullptr) {
            EXPECT_EQ(page->Alerts()[0], c.pszAlert);
        } else {
            const std::string& text = page->Alerts()[0];
            EXPECT_TRUE(text == "用户名或密码错误" || text.find("(2:6)") != std::string::npos)
                << text;
        }
        EXPECT_TRUE(core->clientinfos().empty());
        EXPECT_TRUE(loginOk.empty());
        TearDown();
        loginOk.clear();
        popups.clear();
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
}

// The page's text of request 100 in its field order: the terminal tag's
// field by the machine-information switch, 1214 only on a held session,
// 1203 only with a version, 1211 only with a security mode, "20" for "BRW".
std::vector<std::pair<int, std::string>> MixFields(const std::string& text) {
    std::vector<std::pair<int, std::string>> fields;
    size_t nAt = 0;
    while (nAt < text.size()) {
        size_t nEnd = text.find('&', nAt);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string piece = text.substr(nAt, nEnd - nAt);
        const size_t nEq = piece.find('=');
        if (piece.size() > 1 && nEq != std::string::npos)
            fields.push_back({std::atoi(piece.c_str() + 1), piece.substr(nEq + 1)});
        nAt = nEnd + 1;
    }
    return fields;
}

TEST_F(TradeLoginPeerTest, Request100Fields) {
    using Fields = std::vector<std::pair<int, std::string>>;
    struct Case {
        int nMachInfo;
        const char* pszBroker;
        uint64_t nSecure;
        const char* pszVersion;
        bool bHeld;
        Fields expected;
    } cases[] = {
        {3,
         "QIM",
         0,
         "7.05",
         false,
         {{120, "A1"},
          {134, "pw"},
          {125, "8"},
          {123, "A1"},
          {1206, "39"},
          {1235, "verav"},
          {1203, "7.05"},
          {1210, "0"},
          {138, ""},
          {1300, "7.05"},
          {361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,"}}},
        {0,
         "BRW",
         2,
         "",
         true,
         {{120, "A1"},
          {134, "pw"},
          {125, "8"},
          {123, "A1"},
          {1206, "20"},
          {1214, "1"},
          {1292, "verav"},
          {1210, "2"},
          {1211, "tx"},
          {138, ""},
          {1300, ""},
          {361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,"}}},
        {2,
         "",
         3,
         "1.0",
         false,
         {{120, "A1"},
          {134, "pw"},
          {125, "8"},
          {123, "A1"},
          {1206, "39"},
          {1235, "verav"},
          {1203, "1.0"},
          {1210, "3"},
          {1211, "tx"},
          {138, ""},
          {1300, "1.0"},
          {361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,"}}},
        {4,
         "QIM",
         0,
         "7.05",
         false,
         {{120, "A1"},
          {134, "pw"},
          {125, "8"},
          {123, "A1"},
          {1206, "39"},
          {1292, "verav"},
          {1203, "7.05"},
          {1210, "0"},
          {138, ""},
          {1300, "7.05"},
          {361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMachInfo);
        StartCentre({}, "{\"Public\":{\"MachInfo\":" + std::to_string(c.nMachInfo) + "}}");
        custom->setM_qsjc(c.pszBroker);
        page->selectSecureType = c.nSecure;
        page->shortVersion = c.pszVersion;
        QimTC50ClientInfo client;
        client.inputsave.account = "A1";
        client.inputsave.setPassword("pw");
        client.inputsave.accoutType = 8;
        client.inputsave.secureType = static_cast<int16_t>(c.nSecure);
        client.inputsave.setTxpassword("tx");
        EXPECT_EQ(MixFields(page->Build100Text(client, c.bHeld)), c.expected);
        // 1122 carries the main fund account only for "BRKE".
        ZHInfo main;
        main.account = "F9";
        client.setMainzjzh(main);
        const Fields holder = MixFields(page->Build1122Text(client));
        EXPECT_EQ(std::count_if(holder.begin(), holder.end(),
                                [](const auto& f) { return f.first == 121; }),
                  0);
        custom->setM_qsjc("BRKE");
        const Fields holderE = MixFields(page->Build1122Text(client));
        ASSERT_GE(holderE.size(), 3u);
        EXPECT_EQ(holderE[2], (std::pair<int, std::string>{121, "F9"}));
        EXPECT_EQ(holderE.back(), (std::pair<int, std::string>{1207, "P"}));
        TearDown();
        loginOk.clear();
        popups.clear();
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
}

// An account already logged in opens no session and shows the notice.
TEST_F(TradeLoginPeerTest, AccountAlreadyLoggedIn) {
    StartCentre();
    ASSERT_TRUE(Login());
    ASSERT_EQ(core->clientinfos().size(), 1u);
    const size_t nLogins = LoginCount();
    // The saved host type of the held account (8) is asked for again.
    page->selectHostType = 0;
    for (bool bSame : {false, true}) {
        core->canSameAcount = bSame;
        const size_t nAlerts = page->Alerts().size();
        page->toDoLogin(tradingpeer::kAccount, tradingpeer::kPassword);
        if (page->IsBusy()) {
            ASSERT_TRUE(RunUntil([&] { return !page->IsBusy(); }));
        }
        ASSERT_EQ(page->Alerts().size(), nAlerts + 1);
        EXPECT_EQ(page->Alerts().back(), "此账号已登录！");
    }
    EXPECT_EQ(core->clientinfos().size(), 1u);
    (void)nLogins;
}

// The start-up login goes on to the quote host and leaves the form as it is.
TEST_F(TradeLoginPeerTest, StartupLoginGoesOnToTheQuotes) {
    StartCentre();
    page->m_bmainlogin = true;
    int nQuoteStarts = 0;
    page->initHQPara = [&] { ++nQuoteStarts; };
    page->SetPasswordText("typed");
    ASSERT_TRUE(Login());
    EXPECT_EQ(nQuoteStarts, 1);
    EXPECT_EQ(page->PasswordText(), "typed");
    EXPECT_EQ(page->YzmDraws(), 0u);
}

// With "SSLSHAKE" on the shake goes first. The trading sessions of this
// stack refuse the channel shake (it belongs to the web trading channel):
// the refusal ends the attempt with its text, and no request 100 leaves.
TEST_F(TradeLoginPeerTest, RefusedShakeEndsTheAttempt) {
    StartCentre();
    custom->setM_bjysslShake(1);
    page->SetYzText("1234");
    ASSERT_TRUE(Login());
    EXPECT_EQ(page->Alerts(), std::vector<std::string>{"错误的连接。"});
    EXPECT_TRUE(page->LoginButtonEnabled());
    EXPECT_EQ(page->YzText(), "");
    EXPECT_EQ(page->YzmDraws(), 1u);
    EXPECT_TRUE(core->clientinfos().empty());
    EXPECT_EQ(LoginCount(), 0u);
}

// The trading centre's key and channel, as the login page sees them: a key
// signed by another root than the broker's, a key without signature or a
// centre without the session cipher fails the connection before request
// 100 leaves, the alert saying why (and for the last two which setting of
// the host file switches the check); with that setting off the login
// completes. The refusals that name a setting show for every broker; the
// others only for the brokers whose texts the page shows as they come.
TEST_F(TradeLoginPeerTest, CentreKeyAndChannelChecks) {
    struct Case {
        const char* pszName;
        const char* pszCentre;
        std::string tcApi;
        const char* pszBroker;
        const char* pszAlert;  // nullptr: the login completes
    } const cases[] = {
        {"key of another root", "--info=otherkey", "", "BRKA",
         "服务器返回的密钥经过篡改或本地证书被篡改。"},
        {"key of another root, channel check off", "--info=otherkey", " RequireSecureChannel=\"0\"",
         "BRKA", "服务器返回的密钥经过篡改或本地证书被篡改。"},
        {"key of another root, another broker", "--info=otherkey", "", "QIM", "用户名或密码错误"},
        {"unsigned key", "--info=nosig", "", "BRKA",
         "服务器端未返回对应证书签名，服务器版本太低或者没有开启证书支持。"
         "可在系统设置中关闭“校验交易主站证书签名”(TCAPI VerifyServerKey)。"},
        {"unsigned key, another broker", "--info=nosig", "", "QIM",
         "服务器端未返回对应证书签名，服务器版本太低或者没有开启证书支持。"
         "可在系统设置中关闭“校验交易主站证书签名”(TCAPI VerifyServerKey)。"},
        {"unsigned key, check off", "--info=nosig", " VerifyServerKey=\"0\"", "BRKA", nullptr},
        {"no session cipher", "--site=*,sw=000", "", "BRKA",
         "SSL通道模式不正确,请检查服务器配置。"
         "可在系统设置中关闭“交易登录只走加密通道”(TCAPI RequireSecureChannel)。"},
        {"no session cipher, another broker", "--site=*,sw=000", "", "QIM",
         "SSL通道模式不正确,请检查服务器配置。"
         "可在系统设置中关闭“交易登录只走加密通道”(TCAPI RequireSecureChannel)。"},
        {"no session cipher, check off", "--site=*,sw=000", " RequireSecureChannel=\"0\"", "BRKA",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartCentre({c.pszCentre}, "{\"Public\":{}}", c.tcApi);
        custom->setM_qsjc(c.pszBroker);
        ASSERT_TRUE(Login());
        if (c.pszAlert == nullptr) {
            EXPECT_TRUE(page->Alerts().empty());
            EXPECT_EQ(core->clientinfos().size(), 1u);
            EXPECT_EQ(LoginCount(), 1u);
        } else {
            EXPECT_EQ(page->Alerts(), std::vector<std::string>{c.pszAlert});
            EXPECT_TRUE(page->LoginButtonEnabled());
            EXPECT_TRUE(core->clientinfos().empty());
            EXPECT_EQ(LoginCount(), 0u);
        }
        TearDown();
        loginOk.clear();
        popups.clear();
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
}

// The risk flags: with jyFxcpFlag 1 an ordinary login asks for the
// suitability check (140) and a credit login does not; with the accounts
// used before switched off, their file is not written.
TEST_F(TradeLoginPeerTest, RiskFlagsAndAccountsUsedBefore) {
    struct Case {
        uint64_t nHostType;
        bool bCheck;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nHostType);
        StartCentre();
        core->jyFxcpFlag = 1;
        custom->setM_bsavejyzh(0);
        page->selectHostType = c.nHostType;
        ASSERT_TRUE(Login());
        ASSERT_EQ(core->clientinfos().size(), 1u);
        if (c.bCheck) {
            int nFunction = 0;
            ASSERT_TRUE(RunUntil([&] {
                auto set = LastRequest(m_trading, &nFunction, kMarketDict);
                return set && nFunction == 140;
            }));
        } else {
            size_t nChecks = 0;
            for (const peer::JournalEntry& e : m_trading.Journal()) {
                if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4)
                    continue;
                nChecks += peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) == 140
                               ? 1
                               : 0;
            }
            EXPECT_EQ(nChecks, 0u);
        }
        EXPECT_TRUE(core->histAccountInfo().IsNull());
        TearDown();
        loginOk.clear();
        popups.clear();
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
}

}  // namespace
