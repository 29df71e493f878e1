// The trade core's standard requests through the real bridge to
// trading_peer on 127.0.0.1: a TC session logged in, each builder's request
// sent as function 1297 (the standard fields and two of a page, in the
// peer's dictionary) and read back from the peer's journal with the peer's
// own data-set reader.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/TextConv.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr uint64_t kFunction = 1297;

using tradecore_test::LastRequest;

class CoreRequestsPeerTest : public BridgeTradingTest {
protected:
    void SetUp() override {
        BridgeTradingTest::SetUp();
        StartTradingPeer();
        ASSERT_TRUE(ConnectAndLogInTC(&m_nSession));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = static_cast<int32_t>(m_nSession);
        client->qsid = 8001;
        client->inputsave.account = tradingpeer::kAccount;
        client->inputsave.setPassword(tradingpeer::kPassword);
        ZHInfo khh;
        khh.account = tradingpeer::kAccount;
        khh.wtfs = 32;
        client->setKhh(khh);
        ZHInfo main;
        main.account = "Z1";
        client->setMainzjzh(main);
        client->curptzjzh = "Z1";
        ASSERT_TRUE(core->AddClient(client));
    }
    void TearDown() override {
        core.reset();
        BridgeTradingTest::TearDown();
    }
    // Sends the request and reads it back at the peer.
    std::unique_ptr<tradingpeer::RequestSet> Send(std::unique_ptr<IXCommon> ix) {
        EXPECT_TRUE(ix);
        if (!ix) return nullptr;
        ix->AddEOL();
        ix->SetEOR();
        const OptText text = ix->GetMobIXStr();
        EXPECT_TRUE(text);
        CValue answer = Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHJob(kFunction, text.value_or(""),
                                            static_cast<int>(m_nSession), std::move(cb));
        });
        EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
        int nFunction = 0;
        std::unique_ptr<tradingpeer::RequestSet> set = LastRequest(m_trading, &nFunction);
        EXPECT_EQ(nFunction, static_cast<int>(kFunction));
        EXPECT_TRUE(set && set->IsOpen());
        return set;
    }
    void Holder(const char* pszCode, int32_t nKind, const char* pszFund) {
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = pszCode;
        gd->zhlb = nKind;
        gd->zjzh = pszFund;
        client->gdinfo->push_back(gd);
    }

    int64_t m_nSession = 0;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
};

TEST_F(CoreRequestsPeerTest, EveryBuildersFieldsReachTheCentre) {
    struct Case {
        const char* pszWhat;
        std::function<void()> setUp;
        std::function<std::unique_ptr<IXCommon>()> build;
        const char* psz123;
        const char* psz125;
    } cases[] = {
        {"no cur", [&] { client->curptzjzh = "none"; },
         [&] { return core->Create5XCommon(m_nSession, 0); }, nullptr, nullptr},
        {"empty list", [] {}, [&] { return core->Create5XCommon(m_nSession, 0); }, nullptr,
         nullptr},
        {"matching holder",
         [&] {
             Holder("A1", 1, "");
             Holder("B2", 0, "Z1");
         },
         [&] { return core->Create5XCommon(m_nSession, 0); }, "B2", "0"},
        {"first holder's fallback", [&] { Holder("D4", 0, ""); },
         [&] { return core->Create5XCommon(m_nSession, 0); }, "D4", "0"},
        {"form 2", [&] { Holder("B2", 0, "Z1"); },
         [&] { return core->Create5XCommon2(m_nSession, 0); }, nullptr, nullptr},
        {"form 4", [&] { Holder("B2", 0, "Z1"); },
         [&] { return core->Create5XCommon4(m_nSession); }, "B2", "0"},
        {"form 5, absent code", [&] { Holder("X9", 0, ""); },
         [&] { return core->Create5XCommon5(m_nSession, 0, "Q7", 1); }, "Q7", "1"},
        {"form 6, absent kind", [&] { Holder("X9", 0, "Z1"); },
         [&] { return core->Create5XCommon6(m_nSession, 0, 41); }, "", "41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        client->gdinfo->clear();
        client->curptzjzh = "Z1";
        c.setUp();
        std::unique_ptr<tradingpeer::RequestSet> set = Send(c.build());
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(120), tradingpeer::kAccount);
        EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
        EXPECT_NE(set->Get(134), tradingpeer::kPassword);  // protected
        EXPECT_EQ(set->Get(361), "1,KCB,GZ,CYBXG,BJS,#0300000100#,");
        // Fields 110 and 121 the trading stack fills itself (the session's
        // value and the cached fund account); the data set's own tests read
        // them as the builder wrote them. An absent field reads back empty.
        EXPECT_EQ(set->Get(123), c.psz123 != nullptr ? c.psz123 : "");
        EXPECT_EQ(set->Get(125), c.psz125 != nullptr ? c.psz125 : "");
    }
}

TEST_F(CoreRequestsPeerTest, ValuesReachTheCentreExactly) {
    // Each value as a plain field and as a credential: read back exactly,
    // the credential protected.
    const std::string kValues[] = {"p&w=1%x", "a=b",  "100%",  "line\nbreak",
                                   "%41",     "张三", "cr\rlf"};
    for (const std::string& value : kValues) {
        SCOPED_TRACE(value);
        std::unique_ptr<IXCommon> ix = core->Create5XCommon3(m_nSession);
        ASSERT_TRUE(ix);
        ix->SetItemValue2(122, value, 0);
        ix->SetItemValue2(136, value, 0);
        std::unique_ptr<tradingpeer::RequestSet> set = Send(std::move(ix));
        ASSERT_TRUE(set);
        std::string expected;
        ASSERT_TRUE(platform::EncodeText(value, TextEncoding::kGb18030, &expected));
        EXPECT_EQ(set->Get(122), expected);
        EXPECT_EQ(set->Get(136, true), expected);
        EXPECT_NE(set->Get(136), expected);
    }
}

}  // namespace
