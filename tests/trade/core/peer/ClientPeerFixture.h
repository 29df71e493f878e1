// The trading fixture with the trade core on it: the demo centre of
// trading_peer (--market) started, its account logged in on a TC session
// and added to a core as its one client; the account's notifications
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/util/IXCommon.h"

class ClientInfoPeerTest : public BridgeTradingTest {
protected:
    void TearDown() override {
        for (uint64_t n : m_tokens)
            tk::CNotificationCenter::Default().Remove(n);
        client.reset();
        core.reset();
        BridgeTradingTest::TearDown();
    }
    // The demo centre started and the account logged in on a TC session.
    void Start(std::vector<std::string> options, const std::string& syscfg = "{\"Public\":{}}",
               const std::string& qscfg = kTypeOneQsCfg) {
        options.push_back("--market");
        StartTradingPeer(options, syscfg, qscfg);
        ASSERT_TRUE(ConnectAndLogInTC(&m_nSession));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = static_cast<int32_t>(m_nSession);
        client->qsid = 999;
        client->inputsave.account = tradingpeer::kAccount;
        client->inputsave.setPassword(tradingpeer::kPassword);
        ZHInfo khh;
        khh.account = customer.number;
        khh.branchId = "7";
        client->setKhh(khh);
        ZHInfo main;
        main.account = customer.funds[0].account;
        client->setMainzjzh(main);
        client->curptzjzh = customer.funds[0].account;
        ASSERT_TRUE(core->AddClient(client));
        for (const char* pszName : {"MSG_FXCP_NOEVALUATE", "MSG_FXCP_EXPIRED", "MSG_POPUP_INFO"}) {
            m_tokens.push_back(tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    posted.push_back(n.name + (n.data.IsNull() ? "" : ":" + n.data.AsText()));
                }));
        }
    }
    // One more call on the session, answered after the one before it: its
    // answer's arrival means the earlier answer has been handled.
    void Barrier() {
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        EXPECT_EQ(Send(1122, std::move(ix)).Get("ERR_CODE").AsInteger(), 0);
    }
    // The fixture torn down and set up again, for a table of starts.
    void Restart() {
        TearDown();
        posted.clear();
        m_tokens.clear();
        SetUp();
    }
    CValue Send(uint64_t nFunction, std::unique_ptr<IXCommon> ix) {
        EXPECT_TRUE(ix);
        if (!ix) return CValue();
        ix->AddEOL();
        ix->SetEOR();
        const OptText text = ix->GetMobIXStr();
        return Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHJob(nFunction, text.value_or(""),
                                            static_cast<int>(m_nSession), std::move(cb));
        });
    }

    const tradingpeer::DemoCustomer customer =
        tradingpeer::MakeDemoCustomer(tradingpeer::kMarketDefaultSeed);
    int64_t m_nSession = 0;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    std::vector<std::string> posted;
    std::vector<uint64_t> m_tokens;
    FakeMeasurerScope m_measurer;  // the parser's column widths
};
