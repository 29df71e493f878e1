// The query view's requests through a real bridge session to trading_peer's
// demo centre: the catalogue read back from the peer's journal as one table
// (the hand-written fixture of the catalogue unit test), the paths that send
// nothing and end the busy mark, and the holder-account list from the
// client and from a 1122 answer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/CatalogueFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

constexpr const char* kDict = "trading_market_dict.xml";

// The hub's service object hands out the test's bridge.
using QuerySdk = querytest::ListPeerSdk;

class CatalogueRequestsPeerTest : public ClientInfoPeerTest {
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
    // The client as the account of the host type (the core finds the
    // active client by its main fund account's credit flag).
    void AccountOf(int32_t nHost) {
        ZHInfo main;
        main.account = customer.funds[nHost == 1 ? 2 : 0].account;
        main.xyjyflag = nHost;
        client->setMainzjzh(main);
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

// Every line of the catalogue's table whose state the view holds, from the
// journal: the function and the catalogue's fields (and none of the
// catalogue's other fields).
TEST_F(CatalogueRequestsPeerTest, CatalogueFromTheJournal) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    std::vector<querytest::CatalogueCase> cases;
    std::string error;
    ASSERT_TRUE(querytest::ReadCatalogueCases(
        QIM_PEER_FIXTURES "/../../trade/query/fixtures/query_catalogue.txt", &cases, &error))
        << error;
    int nRun = 0;
    for (const querytest::CatalogueCase& c : cases) {
        const tradequery::QueryInput& in = c.input;
        // The bar's bank and the history flag come from the bar and the
        // tags; the unit test covers those lines.
        if (!in.bankCode.empty() || in.bLscx || in.xsgcxHolder) continue;
        if (in.nIndex == tradequery::kQueryXsgcx) continue;
        SCOPED_TRACE("line " + std::to_string(c.nLine) + ": " + c.text);
        m_custom->setM_qsjc(in.qsjc);
        AccountOf(static_cast<int32_t>(in.eHostType));
        tk::TRef<ETradeUserInfoView> view = View(in.nIndex, static_cast<int32_t>(in.eHostType));
        view->m_bbsflag = in.bSell;
        view->m_bzhxxcxflag = in.bZhxxSecond;
        view->m_nHZFX = in.nHzfx;
        view->m_strdbpdfkhh = in.dbpdfkhh;
        view->m_nzdhy_tradetype = in.nZdhyTradeType;
        view->setMenuFeatureID(in.featureId);
        // The bar decides whether a bank is asked for: lines of the other
        // choice are the unit test's (a bar that asks, without a bank,
        // sends nothing).
        if (in.nIndex == 143 && view->barView->IsSelYhflag() != in.bSelYh) continue;
        ++nRun;
        int nFunction = 0;
        std::unique_ptr<tradingpeer::RequestSet> request =
            SendAndRead(*view, in.nIndex, &nFunction);
        EXPECT_FALSE(view->m_bbusy);
        EXPECT_EQ(nFunction, c.nFunction);
        if (c.nFunction == 0 || !request) continue;
        // Dates of today's lines come from the clock: the day the view saw.
        const std::string today = std::to_string(JyToday());
        for (const auto& [nField, value] : c.fields) {
            // The engine's paged call writes its own first page marker into
            // an empty 1207.
            if (nField == tradequery::kFieldPageMarker && value.empty()) continue;
            std::string expected = value;
            if ((nField == 126 || nField == 127) && value == std::to_string(querytest::kToday) &&
                c.text.find(std::to_string(querytest::kBarStart)) == std::string::npos)
                expected = today;
            EXPECT_EQ(request->Get(static_cast<WORD>(nField)), expected) << "field " << nField;
        }
        for (int32_t nField : querytest::CatalogueFieldIds()) {
            if (c.fields.count(nField) != 0 || nField == 361) continue;
            EXPECT_EQ(request->Get(static_cast<WORD>(nField)), "") << "field " << nField;
        }
        view->m_bbusy = false;
    }
    EXPECT_GT(nRun, 120);
}

// Query 178 starts from the holder account of the kind when the client has
// one, else sends an empty holder with the kind.
TEST_F(CatalogueRequestsPeerTest, NewShareQuotaByHolderKind) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    m_custom->setM_qsjc("");
    tk::TRef<ETradeUserInfoView> view = View(178, 0);
    struct Case {
        int32_t nZhlb;
        std::string holder;
    } const cases[] = {{1, customer.holders[1].code}, {7, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nZhlb);
        view->m_nxsgcx_zhlb = c.nZhlb;
        int nFunction = 0;
        auto request = SendAndRead(*view, 178, &nFunction);
        ASSERT_TRUE(request);
        EXPECT_EQ(nFunction, 1418);
        EXPECT_EQ(request->Get(123), c.holder);
        EXPECT_EQ(request->Get(125), std::to_string(c.nZhlb));
    }
}

// Paths that send nothing end the busy mark: an unlisted index, a variant
// that sends nothing, no active client, a client not logged in, and the
// bridge refusing (its session gone).
TEST_F(CatalogueRequestsPeerTest, NothingSentEndsTheBusyMark) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    m_custom->setM_qsjc("BRKF");
    struct Case {
        const char* name;
        int32_t nIndex, nHost;
        std::function<void(ETradeUserInfoView&)> prepare;
    } const cases[] = {
        {"unlisted 0", 0, 0, [](ETradeUserInfoView&) {}},
        {"unlisted 300", 300, 0, [](ETradeUserInfoView&) {}},
        {"transfer list without direction", 111, 1, [](ETradeUserInfoView&) {}},
        {"no client", 146, 0, [](ETradeUserInfoView& v) { v.m_pclient.reset(); }},
        {"not logged in", 146, 0, [this](ETradeUserInfoView&) { client->m_bconlogflag = false; }},
        // The credit page's account left: no active client of its kind.
        {"no active client", 146, 1, [this](ETradeUserInfoView&) { AccountOf(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->m_bconlogflag = true;
        AccountOf(c.nHost);
        tk::TRef<ETradeUserInfoView> view = View(c.nIndex, c.nHost);
        view->m_pclient = client;
        c.prepare(*view);
        const size_t nBefore = Calls();
        int nFunction = -1;
        EXPECT_EQ(SendAndRead(*view, c.nIndex, &nFunction), nullptr);
        EXPECT_FALSE(view->m_bbusy);
        EXPECT_EQ(Calls(), nBefore);
        if (std::string(c.name) == "no active client") {
            EXPECT_FALSE(view->m_pclient);
        }
    }
    client->m_bconlogflag = true;
    AccountOf(0);
    // The bridge refuses a session it does not know.
    tk::TRef<ETradeUserInfoView> view = View(146, 0);
    const int32_t nSession = client->sessionid;
    client->sessionid = nSession + 5000;
    int nFunction = -1;
    EXPECT_EQ(SendAndRead(*view, 146, &nFunction), nullptr);
    EXPECT_FALSE(view->m_bbusy);
    client->sessionid = nSession;
}

// The holder list from the client's records without a request; a 1122
// answer replaces them (kinds 40 and 41 skipped, "0" fund account shown as
// the current one); BRKA hides accounts that are not main.
TEST_F(CatalogueRequestsPeerTest, HolderAccountsFromClientAndAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    m_custom->setM_qsjc("");
    tk::TRef<ETradeUserInfoView> view = View(2, 0);
    const size_t nBefore = Calls();
    view->QueryGddm();
    EXPECT_EQ(Calls(), nBefore);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const QueryRow& row : view->rawDataArray) {
            std::string line;
            for (size_t i = 0; i < 4 && i < row.size(); ++i)
                line += std::get<std::string>(row[i]) + "|";
            out.push_back(line);
        }
        return out;
    };
    const std::string main = customer.funds[0].account;
    const auto& h = customer.holders;
    // The current fund account's ordinary holders (the first, bound to the
    // sub account, is not listed): kind 1 with fund account "0" shown as
    // the current one, the pair's second (stored as main by this
    // fixture), the second Shenzhen holder.
    const std::vector<std::string> stored = {
        h[1].code + "(主)|N|沪A股东|" + main + "|",
        h[5].code + "(主)|N|深Ａ股东|" + main + "|",
        h[6].code + "(主)|N|深Ａ股东|" + main + "|",
    };
    EXPECT_EQ(texts(), stored);
    EXPECT_EQ(view->ntotalline, 3);

    // The centre's answer: the pair's second row, without field 246 after
    // a main one, is not main; the kind-41 row is skipped.
    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ix->SetItemValue2(1207, std::string("P"), 0);
    const CValue answer = Send(1122, std::move(ix));
    ASSERT_EQ(answer.Get("ERR_CODE").AsInteger(), 0);
    // Another session's answer changes nothing.
    view->OnGDDM(answer, m_nSession + 77);
    view->showGddm();
    EXPECT_EQ(texts(), stored);
    view->OnGDDM(answer, m_nSession);
    view->showGddm();
    std::vector<std::string> rows = texts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, h[1].code.size() + 6), h[1].code + "(主)|");
    EXPECT_NE(rows[0].find("|沪A股东|" + main + "|"), std::string::npos);
    EXPECT_EQ(rows[1].substr(0, h[5].code.size() + 1), h[5].code + "|");
    EXPECT_EQ(rows[2].substr(0, h[6].code.size() + 6), h[6].code + "(主)|");
    for (const GDInfoPtr& g : *client->gdinfo)
        EXPECT_NE(g->zhlb, 41);

    // BRKA: accounts that are not main are left out.
    m_custom->setM_qsjc("BRKA");
    view->showGddm();
    EXPECT_EQ(texts().size(), 2u);
}

// A 1122 answer read into the client's lists against the centre's
// scenarios: its extra holders (kinds 2 and 3 taken, "(null)" read as none,
// the connect kind 40 skipped) and refusals (nothing changes). (The
// bridge hands the answer over with its row count as total; a total above
// the rows is the reader's unit test.)
TEST_F(CatalogueRequestsPeerTest, HolderAnswerScenarios) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool bReplaced;
    } const cases[] = {
        {"extra holders", {"--holders-extra"}, true},
        {"refusal", {"--query-refuse=1122:查询失败"}, false},
        {"refusal without text", {"--query-refuse=1122:"}, false},
        {"empty answer", {"--query-refuse=1122:取回空包"}, false},
        {"no such function", {"--query-refuse=1122:无此功能"}, false},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        m_custom->setM_qsjc("");
        tk::TRef<ETradeUserInfoView> view = View(2, 0);
        const std::vector<GDInfoPtr> before = *client->gdinfo;
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        const CValue answer = Send(1122, std::move(ix));
        view->OnGDDM(answer, m_nSession);
        if (!c.bReplaced) {
            EXPECT_EQ(*client->gdinfo, before);
            continue;
        }
        std::map<std::string, const GDInfo*> byCode;
        for (const GDInfoPtr& g : *client->gdinfo) {
            ASSERT_TRUE(g);
            EXPECT_FALSE(g->gddm.value_or("").empty());
            EXPECT_NE(g->zhlb, 40);
            EXPECT_NE(g->zhlb, 41);
            byCode[g->gddm.value_or("")] = g.get();
        }
        // The customer's ordinary rows (the pair counted once by code) and
        // the kinds 2 and 3.
        size_t nOrdinary = 0;
        for (const tradingpeer::DemoHolder& h : customer.holders)
            nOrdinary += h.nCredit == 0 && h.nKind != 41 && h.nKind != 40;
        EXPECT_EQ(client->gdinfo->size(), nOrdinary + 2);
        ASSERT_EQ(byCode.count("C000000952"), 1u);
        EXPECT_EQ(byCode["C000000952"]->zhlb, 3);
        EXPECT_EQ(byCode["C000000952"]->zjzh.value_or("?"), "");
        EXPECT_EQ(byCode["C000000952"]->xwdm.value_or("?"), "");
        EXPECT_EQ(byCode["C000000952"]->reserved.value_or("?"), "");
        EXPECT_EQ(byCode.count("2000000761"), 1u);
        EXPECT_EQ(byCode.count("H000000040"), 0u);
        // Shown with their market names.
        view->showGddm();
        bool bB = false;
        for (const QueryRow& row : view->rawDataArray)
            bB = bB || std::get<std::string>(row[2]) == "深B股东";
        EXPECT_TRUE(bB);
    }
}

// A credit page's trade type picks its query index; 20, 21 and 23 set the
// bar's saved dates to 0, and the request then carries them so.
TEST_F(CatalogueRequestsPeerTest, CreditRemappingThroughTheView) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    AccountOf(1);
    struct Case {
        const char* pszBroker;
        int32_t nTradeType, nIndex;
        bool bZeroDates;
    } const cases[] = {
        {"", 20, 110, true}, {"", 21, 112, true},      {"", 23, 114, true},
        {"", 2, 157, false}, {"BRKB", 29, 167, false}, {"BRKF", 29, 164, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTradeType);
        m_custom->setM_qsjc(c.pszBroker);
        tk::TRef<ETradeUserInfoView> view = View(c.nTradeType, 1);
        EXPECT_EQ(view->GetQueryindexFromTag(view->WTtag2), c.nIndex);
        const DateSave& d = *view->barView->saveDate();
        EXPECT_EQ(d.nStartDate, c.bZeroDates ? 0 : querytest::kBarStart);
        EXPECT_EQ(d.nEndDate, c.bZeroDates ? 0 : querytest::kBarEnd);
    }
    m_custom->setM_qsjc("");
    tk::TRef<ETradeUserInfoView> view = View(20, 1);
    const int32_t nIndex = view->GetQueryindexFromTag(view->WTtag2);
    int nFunction = 0;
    auto request = SendAndRead(*view, nIndex, &nFunction);
    ASSERT_TRUE(request);
    EXPECT_EQ(nFunction, 3204);
    EXPECT_EQ(request->Get(126), "0");
    EXPECT_EQ(request->Get(127), "0");
}

}  // namespace
