// The query view against trading_peer's demo centre: the trading fixture
// with the trade core, the hub on a service object that hands out the
// test's bridge, views of chosen tags with their bars, and the centre's
// journal read back call by call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/CatalogueFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace querypeer {

constexpr const char* kDict = "trading_market_dict.xml";

// The hub's service object hands out the test's bridge.
class QuerySdk : public querytest::ListPeerSdk {
public:
    // The shell's notice windows, recorded as "title|text".
    void popAlertInfo_zqxz(const std::string& text, const std::string& title,
                           int64_t nViewId) override {
        notices.push_back("zqxz:" + title + "|" + text);
        nNoticeView = nViewId;
    }
    void popAlertInfo_zqqz(const std::string& text, const std::string& title,
                           int64_t nViewId) override {
        notices.push_back("zqqz:" + title + "|" + text);
        nNoticeView = nViewId;
    }
    std::vector<std::string> notices;
    int64_t nNoticeView = 0;
};

class QueryPeerTest : public ClientInfoPeerTest {
protected:
    void TearDown() override {
        m_views.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    // The centre started, the core installed with the demo customer's
    // holders (kinds 40 and 41 left out, as the login does).
    void StartViews(std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options)));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    // A view of the tags and host type on the client, with a bar whose
    // saved dates and currency are the fixture's.
    tk::TRef<ETradeUserInfoView> View(int32_t nTag2, int32_t nHost, int32_t nTag = 0) {
        auto view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, nTag, nTag2,
                                                    nHost, false);
        view->barView = tk::MakeRef<ETradeFuncBarView>(tk::CRect(0, 0, 800, 25), &m_sdk, view.get(),
                                                       nHost, nTag2, false);
        DateSave* d = view->barView->saveDate();
        d->nStartDate = querytest::kBarStart;
        d->nEndDate = querytest::kBarEnd;
        d->nzjlsBZ = querytest::kBarCurrency;
        m_views.push_back(view);
        return view;
    }

    // An answer's follow-up queries (the panels' chains, the funds after
    // the holdings) leave after the busy mark ends: wait until no view is
    // busy and the centre has heard no new call for a while, so that the
    // next case's first call is its own.
    void Settle() {
        for (int i = 0; i < 100; ++i) {
            const size_t n = Calls();
            m_loop.RunUntil([] { return false; }, m_loop.Now() + kQuietSeconds);
            bool bBusy = false;
            for (const tk::TRef<ETradeUserInfoView>& v : m_views)
                bBusy = bBusy || v->m_bbusy;
            if (!bBusy && Calls() == n) return;
        }
    }
    static constexpr double kQuietSeconds = 0.06;

    size_t Calls() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal())
            n += e.Command() == tradingpeer::kFunctionCallCommand;
        return n;
    }
    // The function call after the first nSkip ones (a paged answer's
    // follow-up pages come later); null when there is none.
    std::unique_ptr<tradingpeer::RequestSet> CallAfter(size_t nSkip, int* pnFunction) {
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand) continue;
            if (nSkip-- > 0) continue;
            if (e.option.size() < 4 || e.body.size() < 4) return nullptr;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            *pnFunction = peer::Get16(pOption + 2);
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
            // Functions the session's configuration sends to the second
            // centre (type 1) are read with its dictionary.
            const char* pszDict = pOption[1] == 0 ? kDict : "trading_aux_dict.xml";
            return std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary(pszDict).pDict.get(), static_cast<WORD>(*pnFunction),
                e.body.substr(4, std::min(nLength, e.body.size() - 4)));
        }
        return nullptr;
    }
    // The calls of the function after the first nSkip calls, in order.
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> CallsOf(size_t nSkip, int nFunction) {
        std::vector<std::unique_ptr<tradingpeer::RequestSet>> out;
        for (size_t n = nSkip; n < Calls(); ++n) {
            int nGot = 0;
            std::unique_ptr<tradingpeer::RequestSet> p = CallAfter(n, &nGot);
            if (p && nGot == nFunction) out.push_back(std::move(p));
        }
        return out;
    }
    // The client as the account of the host type, as its login leaves it
    // (the core finds the active client by its main fund account's credit
    // flag, and the requests' holder accounts by the current fund account).
    void AccountOf(int32_t nHost) {
        ZHInfo main;
        main.account = customer.funds[nHost == 1 ? 2 : 0].account;
        main.xyjyflag = nHost;
        client->setMainzjzh(main);
        (nHost == 1 ? client->curxyzjzh : client->curptzjzh) = *main.account;
    }
    // Sends the view's query and waits until the peer has it; the function
    // number and the request (null when nothing left).
    std::unique_ptr<tradingpeer::RequestSet> SendAndRead(ETradeUserInfoView& view, int32_t nIndex,
                                                         int* pnFunction) {
        Settle();
        const size_t nBefore = Calls();
        view.startanimate();
        const bool bSent = view.sendTradeQueryData(
            static_cast<int16_t>(nIndex), static_cast<int16_t>(nIndex + tradequery::kPageIndexBase),
            0, 0, 0, tradequery::kReqLines, tradequery::kTotalLines, "");
        *pnFunction = 0;
        if (!bSent) return nullptr;
        // The answer ends the busy mark.
        EXPECT_TRUE(RunUntil([&] { return !view.m_bbusy; }));
        return CallAfter(nBefore, pnFunction);
    }

    QuerySdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<tk::TRef<ETradeUserInfoView>> m_views;
};

// Answers the view's modal alerts as they show, in order, with the given
// results (1, the default button, once they run out), and records each as
// "message|text".
class AlertAnswerer {
public:
    explicit AlertAnswerer(ETradeUserInfoView& view, std::vector<int> answers = {})
        : m_view(view), m_answers(std::move(answers)) {
        Arm();
    }
    ~AlertAnswerer() { tk::CRunLoop::Main().CancelPerforms(this); }
    AlertAnswerer(const AlertAnswerer&) = delete;
    AlertAnswerer& operator=(const AlertAnswerer&) = delete;

    std::vector<std::string> seen;

private:
    void Arm() {
        tk::CRunLoop::Main().PerformAfterDelay(0.001, this, [this] {
            if (tk::CAlert* p = m_view.ShownAlert()) {
                seen.push_back(p->MessageText() + "|" + p->InformativeText());
                p->Finish(m_next < m_answers.size() ? m_answers[m_next++] : 1);
            }
            Arm();
        });
    }
    ETradeUserInfoView& m_view;
    std::vector<int> m_answers;
    size_t m_next = 0;
};

}  // namespace querypeer

using querypeer::AlertAnswerer;
using querypeer::QueryPeerTest;
