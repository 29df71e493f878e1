// The query view's answers from trading_peer's demo centre through a real
// bridge session: the holdings page (146) end to end with its one funds
// query and the funds summary per currency, for the credit account through
// the credit summary first; the funds page (10); the subscription quotas
// (131) on the new-share page's quota line; the no-data tip after an empty
// answer; and the busy state ended by a lost answer (the centre's time-out)
// and by an answer of another session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/peers/trading_peer/TradingPeerPanels.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

constexpr uint16_t kFuncHoldings = 1114;
constexpr uint16_t kFuncFunds = 104;
constexpr uint16_t kFuncCreditSummary = 3218;  // query 214
constexpr uint16_t kFuncQuotas = 1340;         // query 131

using AnswersSdk = querytest::ListPeerSdk;

class QueryAnswersPeerTest : public ClientInfoPeerTest {
protected:
    void TearDown() override {
        m_views.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    void StartViews(std::vector<std::string> options = {},
                    const std::string& qscfg = kTypeOneQsCfg) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options), "{\"Public\":{}}", qscfg));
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

    tk::TRef<ETradeUserInfoView> View(int32_t nTag2, int32_t nHost = 0) {
        auto view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, 1, nTag2,
                                                    nHost, false);
        view->barView = tk::MakeRef<ETradeFuncBarView>(tk::CRect(0, 0, 800, 25), &m_sdk, view.get(),
                                                       nHost, nTag2, false);
        view->toolbarShowFlag = true;
        m_views.push_back(view);
        return view;
    }
    // The page of the tag as it first comes on screen: its bars, table and
    // no-data tip built, and its first query on its way.
    tk::TRef<ETradeUserInfoView> Shown(int32_t nTag2) {
        auto view =
            tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, 1, nTag2, 0, false);
        view->toolbarShowFlag = true;
        m_views.push_back(view);
        view->viewDidAppear();
        return view;
    }
    // The demo session as the credit account's, as its login leaves it (the
    // core finds the active client by its main fund account's credit flag,
    // and the requests' accounts by the current credit fund account).
    void CreditAccount() {
        ZHInfo main;
        main.account = customer.funds[2].account;
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        client->curxyzjzh = customer.funds[2].account;
    }

    // The function numbers of the calls the centre received, in order; with
    // pTypes, the function type of each (0: the function table, 1: the
    // broker's further dictionary).
    std::vector<int> Calls(std::vector<int>* pTypes = nullptr) {
        std::vector<int> out;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            out.push_back(peer::Get16(pOption + 2));
            if (pTypes != nullptr) pTypes->push_back(pOption[1]);
        }
        return out;
    }
    static int Count(const std::vector<int>& calls, int nFunction) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), nFunction));
    }

    // The funds answer read directly through the core's request: the
    // available funds and market value per currency.
    void ReadFunds(double* pAvailable, double* pMarket, double* pBalance = nullptr) {
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        ParseRecv p;
        ASSERT_EQ(p.parseit(Send(kFuncFunds, std::move(ix))), 0);
        for (int64_t r = 0; r < p.nrownum; ++r) {
            const int k = std::atoi(p.getFieldData(r, 132).c_str());
            if (k < 0 || k > 2) continue;
            pAvailable[k] = std::strtod(p.getFieldData(r, 301).c_str(), nullptr);
            pMarket[k] = std::strtod(p.getFieldData(r, 205).c_str(), nullptr);
            if (pBalance != nullptr)
                pBalance[k] = std::strtod(p.getFieldData(r, 300).c_str(), nullptr);
        }
    }

    AnswersSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<tk::TRef<ETradeUserInfoView>> m_views;
};

TEST_F(QueryAnswersPeerTest, HoldingsPageTakesRowsThenOneFundsQuery) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = View(146);
    view->refreshpage();
    EXPECT_TRUE(view->m_bbusy);
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
    const std::vector<int> calls = Calls();
    // The bridge reads the holdings' pages as one answer; then exactly one
    // funds query.
    ASSERT_GE(Count(calls, kFuncHoldings), 1);
    EXPECT_EQ(Count(calls, kFuncFunds), 1);
    EXPECT_EQ(calls.back(), kFuncFunds);

    // The rows are the ordinary account's positions in answer order.
    std::vector<std::string> expected;
    for (const tradingpeer::DemoPosition& p : customer.positions)
        if (p.nCredit == 0) expected.push_back(p.code);
    ASSERT_GE(view->m_zqdmindex, 0);
    std::vector<std::string> codes;
    for (const QueryRow& row : view->showDataArray)
        codes.push_back(view->CellText(row, view->m_zqdmindex));
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(view->rawDataArray.size(), expected.size());

    // The bar's summary per currency is the funds answer's.
    double fAvailable[3] = {0, 0, 0}, fMarket[3] = {0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(ReadFunds(fAvailable, fMarket));
    const st_zjgfinfo& s = view->barView->stzjgf();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(s.keyong[k], fAvailable[k]);
        EXPECT_DOUBLE_EQ(s.zsz[k], fMarket[k]);
        EXPECT_EQ(s.bzflag[k], 1);
    }
    EXPECT_DOUBLE_EQ(view->stzjgf.keyong[0], fAvailable[0]);
}

// The funds page (10) shows the funds answer as its table, one row per
// currency, whichever dictionary the broker's settings send 104 with: type 1
// where they list it, type 0 where they list nothing (the run command's
// settings). On the holdings page the same answer completes the bar's
// summary and leaves the table alone.
TEST_F(QueryAnswersPeerTest, FundsPageListsTheFundsAnswerWithEitherFunctionType) {
    struct Case {
        const char* name;
        const char* qscfg;
        int nType;
    };
    const Case cases[] = {{"listed as type 1", kTypeOneQsCfg, 1},
                          {"none listed", "[Frame]\nQSID=8001\nSCNTR_NUM=0\n", 0}};
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews({}, c.qscfg));
        tk::TRef<ETradeUserInfoView> funds = View(10);
        funds->refreshpage();
        ASSERT_TRUE(RunUntil([&] { return !funds->m_bbusy; }));
        std::vector<int> types;
        std::vector<int> calls = Calls(&types);
        ASSERT_EQ(Count(calls, kFuncFunds), 1);
        EXPECT_EQ(calls.back(), kFuncFunds);
        EXPECT_EQ(types.back(), c.nType);

        // One row per currency of the answer: its name, then the amounts as
        // the centre sent them.
        double fAvailable[3] = {0, 0, 0}, fMarket[3] = {0, 0, 0}, fBalance[3] = {0, 0, 0};
        ASSERT_NO_FATAL_FAILURE(ReadFunds(fAvailable, fMarket, fBalance));
        ASSERT_EQ(funds->showDataArray.size(), 3u);
        const char* const names[] = {"人民币", "美元", "港币"};
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const QueryRow& row = funds->showDataArray[k];
            ASSERT_GE(row.size(), 3u);
            EXPECT_EQ(funds->CellText(row, 0), names[k]);
            bool bAvailable = false;
            for (int32_t n = 1; n < static_cast<int32_t>(row.size()); ++n) {
                const std::string text = funds->CellText(row, n);
                if (!text.empty() && std::strtod(text.c_str(), nullptr) == fAvailable[k])
                    bAvailable = true;
            }
            EXPECT_TRUE(bAvailable) << "no cell with the available funds " << fAvailable[k];
        }
        EXPECT_FALSE(funds->showAlertFlag);

        // The holdings page: its rows, then the one funds query for the bar.
        tk::TRef<ETradeUserInfoView> holdings = View(146);
        holdings->refreshpage();
        ASSERT_TRUE(RunUntil([&] { return !holdings->m_bbusy; }));
        calls = Calls();
        EXPECT_EQ(Count(calls, kFuncFunds), 3) << "the page's and the direct read's, then one more";
        EXPECT_EQ(calls.back(), kFuncFunds);
        EXPECT_EQ(holdings->barView->stzjgf().bzflag[0], 1);
        EXPECT_DOUBLE_EQ(holdings->barView->stzjgf().keyong[0], fAvailable[0]);
        // The summary's balance is the centre's (the field it reads).
        EXPECT_GT(fBalance[0], 0);
        EXPECT_DOUBLE_EQ(holdings->barView->stzjgf().ye[0], fBalance[0]);
        for (const QueryRow& row : holdings->showDataArray)
            EXPECT_NE(holdings->CellText(row, 0), names[0]);
    }
}

// The credit account's holdings page completes itself with the credit
// summary (214) and then the funds (10): one of each after the holdings,
// in that order; the bar holds the summary's net assets, debt and
// available margin and the funds answer's figures.
TEST_F(QueryAnswersPeerTest, CreditHoldingsPageAsksTheCreditSummaryThenTheFunds) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    CreditAccount();
    const size_t nLogin = Calls().size();
    tk::TRef<ETradeUserInfoView> view = View(146, 1);
    view->refreshpage();
    // The busy mark ends with the summary's answer, before the funds answer
    // is in.
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy && view->barView->stzjgf().bzflag[0] == 1; }));
    std::vector<int> calls = Calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(nLogin));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), kFuncHoldings);
    EXPECT_EQ(std::vector<int>(calls.end() - 2, calls.end()),
              (std::vector<int>{kFuncCreditSummary, kFuncFunds}));
    EXPECT_EQ(Count(calls, kFuncCreditSummary), 1);
    EXPECT_EQ(Count(calls, kFuncFunds), 1);

    // The rows are the credit account's positions in answer order.
    std::vector<std::string> expected;
    for (const tradingpeer::DemoPosition& p : customer.positions)
        if (p.nCredit == 1) expected.push_back(p.code);
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(view->m_zqdmindex, 0);
    std::vector<std::string> codes;
    for (const QueryRow& row : view->showDataArray)
        codes.push_back(view->CellText(row, view->m_zqdmindex));
    EXPECT_EQ(codes, expected);

    std::map<WORD, std::string> summary = tradingpeer::PanelRow(customer, kFuncCreditSummary);
    const st_zjgfinfoex& ex = view->barView->stzjgfex();
    EXPECT_DOUBLE_EQ(ex.xy_jzc[0], std::strtod(summary[296].c_str(), nullptr));
    EXPECT_DOUBLE_EQ(ex.xy_zfz[0], std::strtod(summary[1193].c_str(), nullptr));
    EXPECT_DOUBLE_EQ(ex.xy_kybzj[0], std::strtod(summary[1173].c_str(), nullptr));
    EXPECT_NE(ex.xy_jzc[0], 0);
    for (int k = 1; k < 3; ++k)
        EXPECT_EQ(ex.xy_jzc[k], 0) << k;

    double fAvailable[3] = {0, 0, 0}, fMarket[3] = {0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(ReadFunds(fAvailable, fMarket));
    EXPECT_EQ(view->barView->stzjgf().bzflag[0], 1);
    EXPECT_DOUBLE_EQ(view->barView->stzjgf().keyong[0], fAvailable[0]);
    EXPECT_FALSE(view->showAlertFlag);
}

// The new-share page asks for its quotas (131) once its list is in; the
// answer fills the bar's quota line from the centre's rows (the last row of
// each account kind: Shanghai with its STAR quota, Shenzhen) and leaves the
// table as it was: no row added, the row views on show kept (a reload would
// remake them).
TEST_F(QueryAnswersPeerTest, QuotaAnswerFillsTheQuotaLineWithoutAReload) {
    // Without market names only the account kind places a quota.
    ASSERT_NO_FATAL_FAILURE(StartViews({"--empty=1340:101"}));
    // The quotas as the centre answers them.
    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ParseRecv quotas;
    ASSERT_EQ(quotas.parseit(Send(kFuncQuotas, std::move(ix))), 0);
    std::string sh, sz, kcb;
    for (int64_t r = 0; r < quotas.nrownum; ++r) {
        const std::string kind = quotas.getFieldData(r, 125);
        if (kind == "1") {
            sh = quotas.getFieldData(r, 5774);
            kcb = quotas.getFieldData(r, 965);
        } else if (kind == "0") {
            sz = quotas.getFieldData(r, 5774);
        }
    }
    ASSERT_FALSE(sh.empty());
    ASSERT_FALSE(sz.empty());
    const std::string line =
        "我的额度   沪A(股) " + sh + "     深A(股) " + sz + "     科创板(股) " + kcb;

    tk::TRef<ETradeUserInfoView> view = Shown(232);
    ASSERT_TRUE(view->barView);
    ASSERT_TRUE(view->barView->rmbInfoLabel);
    NSLabelEx& label = *view->barView->rmbInfoLabel;
    EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy && label.text() == line; })) << label.text();
    EXPECT_EQ(Count(Calls(), kFuncQuotas), 2) << "the direct read and the page's";

    // A second quota answer on the loaded list.
    ASSERT_TRUE(view->myTableView);
    const size_t nRows = view->showDataArray.size();
    const size_t nRaw = view->rawDataArray.size();
    ASSERT_GT(nRows, 0u);
    tk::TRef<tk::CTableRowView> first(view->myTableView->RowViewAtRow(0));
    ASSERT_TRUE(first);
    label.setText("");
    ASSERT_TRUE(view->sendXGSGZDKS());
    EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy && label.text() == line; })) << label.text();
    EXPECT_EQ(Count(Calls(), kFuncQuotas), 3);
    EXPECT_EQ(view->showDataArray.size(), nRows);
    EXPECT_EQ(view->rawDataArray.size(), nRaw);
    EXPECT_EQ(view->myTableView->RowViewAtRow(0), first.get());
}

// The no-data tip: hidden while the first query runs (no answer yet), shown
// once an answer brought no rows (an empty list or a refusal whose text
// the builder keeps quiet about), hidden again the moment a refresh starts;
// an answer with rows leaves it hidden.
TEST_F(QueryAnswersPeerTest, NoDataTipOnlyAfterAnEmptyAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int32_t nTag2;
        bool bTip;
    };
    const Case cases[] = {
        {"holdings without rows", {"--norows=1114"}, 146, true},
        {"orders without rows", {"--norows=1104"}, 57, true},
        {"orders refused as an empty packet", {"--query-refuse=1104:取回空包"}, 57, true},
        {"holdings with rows", {}, 146, false},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        tk::TRef<ETradeUserInfoView> view = Shown(c.nTag2);
        ASSERT_TRUE(view->m_nodatatipLabel);
        ASSERT_TRUE(view->myTableView);
        EXPECT_TRUE(view->m_bbusy);
        view->myTableView->ReloadData();
        EXPECT_EQ(view->m_nodatatipLabel->Alpha(), 0) << "before any answer";
        ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
        EXPECT_EQ(view->showDataArray.empty(), c.bTip);
        EXPECT_EQ(view->m_nodatatipLabel->Alpha(), c.bTip ? 1 : 0);
        EXPECT_FALSE(view->showAlertFlag);
        view->refreshpage();
        EXPECT_EQ(view->m_nodatatipLabel->Alpha(), 0) << "while the refresh runs";
        ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
        EXPECT_EQ(view->m_nodatatipLabel->Alpha(), c.bTip ? 1 : 0);
        m_views.clear();
    }
}

TEST_F(QueryAnswersPeerTest, LostAnswerEndsTheBusyStateAndKeepsTheRows) {
    ASSERT_NO_FATAL_FAILURE(StartViews({"--timeout=" + std::to_string(kFuncFunds)}));
    tk::TRef<ETradeUserInfoView> view = View(146);
    view->refreshpage();
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
    const std::vector<int> calls = Calls();
    EXPECT_EQ(Count(calls, kFuncFunds), 1);
    const int nHoldings = Count(calls, kFuncHoldings);
    // The holdings stay; the funds answer was lost without a message.
    EXPECT_FALSE(view->showDataArray.empty());
    EXPECT_FALSE(view->showAlertFlag);
    EXPECT_EQ(view->barView->stzjgf().bzflag[0], 0);
    // The page takes the next refresh.
    view->refreshpage();
    EXPECT_TRUE(view->m_bbusy);
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
    EXPECT_EQ(Count(Calls(), kFuncHoldings), 2 * nHoldings);
    EXPECT_EQ(Count(Calls(), kFuncFunds), 2);
}

TEST_F(QueryAnswersPeerTest, AnswerOfAnotherSessionIsDroppedAndEndsTheBusyState) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = View(146);
    view->startanimate();
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", "146");
    param.AppendTextEntry("SESSIONID", std::to_string(m_nSession + 1));
    platform::CValue answer = platform::CValue::Dictionary();
    view->OnReceiveData(&answer, &param);
    EXPECT_FALSE(view->m_bbusy);
    EXPECT_TRUE(view->rawDataArray.empty());
    view->startanimate();
    view->OnTradeRecv1(&answer, &param);
    EXPECT_FALSE(view->m_bbusy);
    view->startanimate();
    view->OnReceiveData(&answer, nullptr);
    EXPECT_FALSE(view->m_bbusy);
}

}  // namespace
