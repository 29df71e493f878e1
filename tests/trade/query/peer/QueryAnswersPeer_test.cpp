// The query view's answers from trading_peer's demo centre through a real
// bridge session: the holdings page (146) end to end with its one funds
// query and the funds summary per currency, the funds page (10), and the
// busy state ended by a lost answer (the centre's time-out) and by an
// answer of another session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

constexpr uint16_t kFuncHoldings = 1114;
constexpr uint16_t kFuncFunds = 104;

class AnswersSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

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
        for (const tradingpeer::DemoHolder& h : customer.holders) {
            if (h.nKind == 40 || h.nKind == 41) continue;
            auto gd = std::make_shared<GDInfo>();
            gd->gddm = h.code;
            gd->zhlb = h.nKind;
            gd->zjzh = h.fund == "0" ? std::string() : h.fund;
            gd->xwdm = h.seat;
            gd->xyjyflag = h.nCredit;
            (h.nCredit != 0 ? client->xygdinfo : client->gdinfo)->push_back(gd);
        }
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    tk::TRef<ETradeUserInfoView> View(int32_t nTag2) {
        auto view =
            tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, 1, nTag2, 0, false);
        view->barView = tk::MakeRef<ETradeFuncBarView>(tk::CRect(0, 0, 800, 25), &m_sdk, view.get(),
                                                       0, nTag2, false);
        view->toolbarShowFlag = true;
        m_views.push_back(view);
        return view;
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
