// An order form on a real bridge session logged in to trading_peer's demo
// centre: the trade core installed with the demo account as its one
// client (holders of the demo customer), the quote hub on a service object
// that answers the shell's market rules, and the form made on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/peers/trading_peer/TradingPeerOrders.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/order/ETradeWTView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"

// The shell's market tests: Shanghai, Shenzhen and Beijing, and the first
// two with the NEEQ market.
// With a host table over quote_peer, its two channels (the extended one
// asked for is counted: asking is what brings up its login).
class OrderPeerSdk : public FakeSdkDelegate {
public:
    bool IsHsjSc(int32_t n) override { return n == 0 || n == 1 || n == 2; }
    bool IsHsSBSc(int32_t n) override { return n == 0 || n == 1 || n == 44; }
    EComm* GetHqHostComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* GetsfHqHostComm2() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override {
        ++nSfAsked;
        return GetsfHqHostComm2();
    }
    // The bridge the hub hands its pages (none unless a test sets it).
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    QimQuoteHosts* hosts = nullptr;      // not owned
    SessionMgrBridge* bridge = nullptr;  // not owned
    int nSfAsked = 0;
};

class OrderFormPeerTest : public ClientInfoPeerTest {
protected:
    static constexpr const char* kDict = "trading_market_dict.xml";

    void TearDown() override {
        m_forms.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    // The centre started with the options, the core installed with the
    // demo customer's holders.
    void StartForms(std::vector<std::string> options, const std::string& broker = "QIM") {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options)));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setM_qsjc(broker);
        for (const tradingpeer::DemoHolder& h : customer.holders) {
            auto gd = std::make_shared<GDInfo>();
            gd->gddm = h.code;
            gd->zhlb = h.nKind;
            gd->zjzh = h.fund;
            gd->xwdm = h.seat;
            gd->xyjyflag = h.nCredit;
            (h.nCredit != 0 ? client->xygdinfo : client->gdinfo)->push_back(gd);
        }
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    tk::TRef<ETradeWTView> Form(int32_t ntag, int32_t type, int32_t host = 0) {
        auto form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &m_sdk, ntag, type, host,
                                              "ComboJY_Buy2", 0);
        form->m_SessionMgrPro = m_bridge.get();
        m_forms.push_back(form);
        return form;
    }

public:
    // The form set to a position's code and holder (also for forms on a
    // login of another fixture).
    static void Enter(ETradeWTView& form, const tradingpeer::DemoPosition& p) {
        form.setM_strzqdm(p.code);
        form.gpcodeText->SetStringValue(p.code);
        form.m_setcode = p.nMarket;
        form.m_nsuresetcode = p.nMarket;
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = p.holder;
        gd->zjzh = p.fund;
        gd->zhlb = p.nMarket;
        form.m_gdmx = gd;
        form.inputSave->gddm = p.holder;
        form.inputSave->accoutType = static_cast<int16_t>(p.nMarket);
    }

protected:
    // The last function call the peer received: its number and data set.
    std::unique_ptr<tradingpeer::RequestSet> Last(int* pnFunction) {
        return tradecore_test::LastRequest(m_trading, pnFunction, kDict);
    }
    // The last call of the function; null when none came.
    std::unique_ptr<tradingpeer::RequestSet> LastOf(int nFunction) {
        const std::vector<peer::JournalEntry> journal = m_trading.Journal();
        for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
            if (it->Command() != tradingpeer::kFunctionCallCommand) continue;
            if (it->option.size() < 4 || it->body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(it->option.data());
            if (pOption[1] != 0 || peer::Get16(pOption + 2) != nFunction) continue;
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(it->body.data()));
            return std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary(kDict).pDict.get(), static_cast<WORD>(nFunction),
                it->body.substr(4, std::min(nLength, it->body.size() - 4)));
        }
        return nullptr;
    }
    size_t Calls() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal())
            n += e.Command() == tradingpeer::kFunctionCallCommand;
        return n;
    }

    // The scenario's session as the credit account's (nCredit 1) or the
    // ordinary account's (0).
    void MainAccount(int nCredit) {
        ZHInfo main;
        main.account = customer.funds[nCredit != 0 ? 2 : 0].account;
        main.xyjyflag = nCredit;
        client->setMainzjzh(main);
    }

    // A second logged-in client of the core on a session id of its own.
    QimTC50ClientInfoPtr OtherClient() {
        auto other = std::make_shared<QimTC50ClientInfo>();
        other->sessionid = client->sessionid + 1000;
        other->qsid = 998;
        other->inputsave.account = "other";
        ZHInfo main;
        main.account = "other-funds";
        other->setMainzjzh(main);
        EXPECT_TRUE(core->AddClient(other));
        return other;
    }

    // A position of the ordinary account, not frozen, with something to
    // sell, in market 0 or 1 (by the filter).
    const tradingpeer::DemoPosition* Position(int nMarket) const {
        for (const tradingpeer::DemoPosition& p : customer.positions) {
            if (p.nCredit == 0 && !p.bFrozen && p.nSellable > 0 && p.nMarket == nMarket &&
                p.code.size() == 6 && p.code.rfind("688", 0) != 0 && p.code.rfind("30", 0) != 0)
                return &p;
        }
        return nullptr;
    }

    // A main-board position whose holder is one account of the customer
    // with the position's fund account (the holdings the form reads for a
    // sale are matched by holder and fund account).
    const tradingpeer::DemoPosition* HeldUnderItsHolder() const {
        for (const tradingpeer::DemoPosition& p : customer.positions) {
            if (p.nCredit != 0 || p.bFrozen || p.nSellable <= 0 || p.code.size() != 6 ||
                !(p.code.rfind("60", 0) == 0 || p.code.rfind("00", 0) == 0))
                continue;
            int nSame = 0;
            bool bFund = false;
            for (const tradingpeer::DemoHolder& h : customer.holders) {
                if (h.code != p.holder) continue;
                ++nSame;
                bFund = h.fund == p.fund && h.nCredit == 0;
            }
            if (nSame == 1 && bFund) return &p;
        }
        return nullptr;
    }

    const tradingpeer::DemoCentre centre{tradingpeer::kMarketDefaultSeed};
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    OrderPeerSdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<tk::TRef<ETradeWTView>> m_forms;
};

// The page hosting the form: the messages it was sent.
class OrderPageRecorder : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    // The last message of the type (null value when none).
    platform::CValue Last(const std::string& type) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            if (it->Get("MSGTYPE").AsText() == type) return *it;
        }
        return platform::CValue();
    }
    std::vector<platform::CValue> messages;
};

// Both peers: the trading centre with the demo session and quote_peer's
// channel clusters, the forms' quote channels over them.
class OrderBothPeersTest : public OrderFormPeerTest {
protected:
    void TearDown() override {
        m_forms.clear();
        m_sdk.hosts = nullptr;
        QimQuoteHosts::SetShared(nullptr);
        m_hosts.reset();
        OrderFormPeerTest::TearDown();
    }
    // quote_peer with the scenario's lines, then the centre with its options.
    void StartBoth(const std::string& lines = "", std::vector<std::string> options = {},
                   const std::string& broker = "QIM") {
        ASSERT_TRUE(m_peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines));
        m_hosts = MakePeerHosts(m_peer.ClusterElements(), true, true);
        m_sdk.hosts = m_hosts.get();
        ASSERT_NO_FATAL_FAILURE(StartForms(std::move(options), broker));
    }
    // quote_peer's record of a position's security with the centre's
    // prices: ask 1 and bid 1 a hundredth either side of the last price
    // within the limits.
    std::string ListLine(const tradingpeer::DemoPosition& p) const {
        const peer::MarketSecurity& s = *centre.Find(p.code, p.nMarket);
        using tradingpeer::DemoCentre;
        const auto price = [&](int64_t n) { return DemoCentre::PriceText(s, n); };
        return "list " + std::to_string(p.nMarket) + " " + p.code + " name=" + s.name +
               " CLOSE=" + price(s.nClose) + " NOW=" + price(s.nLast) + " SELLP1=" + price(Ask(s)) +
               " BUYP1=" + price(Bid(s)) + " ZTPRICE=" + price(DemoCentre::LimitUp(s)) +
               " DTPRICE=" + price(DemoCentre::LimitDown(s)) + " XSFLAG=2\n";
    }
    static int64_t Ask(const peer::MarketSecurity& s) {
        return std::min(s.nLast + 1, tradingpeer::DemoCentre::LimitUp(s));
    }
    static int64_t Bid(const peer::MarketSecurity& s) {
        return std::max(s.nLast - 1, tradingpeer::DemoCentre::LimitDown(s));
    }
    std::unique_ptr<QimQuoteHosts> m_hosts;
    OrderPageRecorder page;
};
