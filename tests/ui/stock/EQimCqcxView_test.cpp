// The ex-rights list against quote_peer on 127.0.0.1: the 4638 request in
// the journal, the rows of an answer (newest first, kind 1 only, empty
// cells for values of 0, the highlighted date, a blank last row), the
// faulty answers (a count of 2^31 - 1, a 40-byte header, a code field
// without a zero byte, a record cut after its kind byte, statuses 0, -1 and
// -2), showing again without a request, the hub's registry entry, the
// generated market's history and the candlestick chart's pop-up through
// the maker the stock module installs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/common/ExRightsAnswers.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/ColourInfo.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/EQimCqcxView.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A scenario record: date, kind, dividend, price, bonus, rights.
std::string R(int nDate, int nKind, const char* pszValues = "0,0,0,0") {
    return " r=" + std::to_string(nDate) + "," + std::to_string(nKind) + "," + pszValues;
}

const std::string kThree = "cqcx 1 600000" + R(20180615, 1, "0.5,0,0,0") +
                           R(20190520, 2, "9,9,9,9") + R(20200710, 1, "1.25,8.5,3,2") + "\n";

class CqcxTest : public StockTest {
protected:
    void TearDown() override {
        m_pView = nullptr;
        SetCqcxTableMaker({});
        QimWindowRunner::ResetSharedInstances();
        StockTest::TearDown();
    }
    EQimCqcxView& Make() {
        m_pView = tk::MakeRef<EQimCqcxView>(tk::CRect(0, 0, 325, 595), 0, &Hub());
        return *m_pView;
    }
    // Shows the list for the security and waits for the nth 4638 answer.
    void ShowFor(EQimCqcxView& v, int nSetcode, const std::string& code, size_t nAnswers) {
        v.m_nsetcode = nSetcode;
        v.m_zqdm = code;
        v.OnViewWillAppear();
        ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4638).size() >= nAnswers; }));
        Advance(0.01);
    }
    // The texts of every table row as the table shows them.
    static Rows Shown(EQimCqcxView& v) {
        Rows out;
        tk::CTableView& t = v.table();
        for (int r = 0; r < t.NumberOfRows(); ++r) {
            auto* pCell = dynamic_cast<QimCqcxViewCell*>(t.ViewAtColumn(0, r, true));
            if (pCell == nullptr) return {};
            std::vector<std::string> row;
            for (size_t i = 0; i < QimCqcxViewCell::kLabels; ++i)
                row.push_back(pCell->label(i).text());
            out.push_back(row);
        }
        return out;
    }

    tk::TRef<EQimCqcxView> m_pView;
};

TEST_F(CqcxTest, RequestAndRowsNewestFirst) {
    StartPeer(kThree);
    // The shipped black scheme draws both colours alike; the case tells them
    // apart.
    ColourInfo& c = *Hub().GetColorInfo();
    const ColourInfo::Colour saved = c.GGCQCZ_TxtColor2();
    c.setGGCQCZ_TxtColor2(tk::CColor{1, 0, 0, 1});
    EQimCqcxView& v = Make();
    v.setCurDate(20180615);
    ShowFor(v, 1, "600000", 1);
    const auto sent = peer.ChannelRequests(4638);
    ASSERT_EQ(sent.size(), 1u);
    std::string want(40, '\0');
    want[0] = static_cast<char>(4638 & 0xFF);
    want[1] = static_cast<char>(4638 >> 8);
    want[2] = 1;
    std::memcpy(&want[4], "600000", 6);
    EXPECT_EQ(sent[0].body, want);

    // Kinds 1, 2, 1: two rows, the last record first, zeros as empty cells,
    // then the blank row.
    ASSERT_TRUE(Await([&] { return v.m_cqcxarr.size() == 2; }));
    EXPECT_TRUE(v.m_bqueryflag);
    EXPECT_EQ(Shown(v), (Rows{{"20200710", "3.00", "1.25", "2.00", "8.50"},
                              {"20180615", "", "0.50", "", ""},
                              {"", "", "", "", ""}}));
    // The highlighted date's row in the second colour, the others not.
    auto colour = [&](int nRow) {
        auto* p = dynamic_cast<QimCqcxViewCell*>(v.table().ViewAtColumn(0, nRow, true));
        return p->label(0).getTextColor();
    };
    EXPECT_EQ(colour(1), c.GGCQCZ_TxtColor2());
    EXPECT_EQ(colour(0), c.GGCQCZ_TxtColor());
    EXPECT_EQ(colour(2), c.GGCQCZ_TxtColor());
    c.setGGCQCZ_TxtColor2(saved);
    EXPECT_EQ(v.header().label(0).text(), "权息日");
    EXPECT_EQ(v.header().label(4).text(), "配股价");

    // Shown again for the same security: the rows again, no request.
    v.OnViewWillDisappear();
    v.OnViewWillAppear();
    Advance(0.2);
    EXPECT_EQ(peer.ChannelRequests(4638).size(), 1u);
    EXPECT_EQ(v.m_cqcxarr.size(), 2u);
    // Another security asks; its rows replace the old ones.
    ShowFor(v, 0, "000001", 2);
    EXPECT_EQ(peer.ChannelRequests(4638).size(), 2u);
    EXPECT_TRUE(Await([&] { return v.m_cqcxarr.empty() && v.m_lastzqdm == "000001"; }));
    EXPECT_EQ(Shown(v).size(), 1u);
}

// Faulty answers: records present listed, untrusted headers ignored (the
// old rows stay), failures changing nothing; never a hang or a read past
// the body (ASan).
TEST_F(CqcxTest, FaultyAnswers) {
    struct Case {
        const char* fault;
        bool bTaken;  // the answer replaces the rows
        Rows rows;    // the rows then, without the blank one
    };
    const Rows old = {{"20200710", "3.00", "1.25", "2.00", "8.50"},
                      {"20180615", "", "0.50", "", ""}};
    const Case cases[] = {
        {"count=2147483647", true, old},
        {"count=-5", true, {}},
        {"length=40", false, old},
        {"length=41", false, old},
        {"code=600000ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", false, old},
        {"market=2", false, old},
        {"partial", true, {{"20200710", "", "", "", ""}, {"20180615", "", "0.50", "", ""}}},
        {"empty", false, old},
        {"status=0", false, old},
        {"status=-1", false, old},
        {"status=-2", false, old},
    };
    StartPeer(kThree);
    hosts->GetHqHostComm()->SetTimeoutPoll(0.02);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        m_pView = nullptr;
        EQimCqcxView& v = Make();
        // The good answer first, then the faulty one for the same security.
        ASSERT_NO_FATAL_FAILURE(ShowFor(v, 1, "600000", peer.ChannelAnswers(4638).size() + 1));
        ASSERT_TRUE(Await([&] { return v.m_cqcxarr.size() == 2; }));
        ASSERT_EQ(peer.Command(std::string("cqcxfault times=1 ") + c.fault), "ok");
        const size_t nSent = peer.ChannelRequests(4638).size();
        v.m_lastzqdm.clear();  // so that it asks again
        v.OnViewWillAppear();
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4638).size() == nSent + 1; }));
        // The status faults give no answer the list can see: the channel's
        // time-out or loss, given time to come (its thread looks often).
        for (int i = 0; i < 24; ++i) {
            Advance(0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        Advance(0.01);
        // The answer the peer sent was the faulty one.
        if (std::string(c.fault).rfind("status", 0) != 0) {
            const auto answers = peer.ChannelAnswers(4638);
            ASSERT_GE(answers.size(), 2u);
            EXPECT_NE(answers.back().body, answers.front().body);
        }
        Rows shown = Shown(v);
        ASSERT_FALSE(shown.empty());
        shown.pop_back();
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(v.m_lastzqdm == "600000", c.bTaken);
    }
}

TEST_F(CqcxTest, ReaderWalksOnlyTheBody) {
    const std::string body = peer::ExRightsAnswer(
        {1, "600000"}, {{20200101, 1, 0.5f, 0, 0, 0}, {20210101, 1, 0, 0, 1, 0}});
    struct Case {
        size_t nLength;
        int32_t nCount;
        bool bHeader;
        size_t nRows;
    };
    const Case cases[] = {
        {0, 2, false, 0},           {41, 2, false, 0},
        {42, 2, true, 0},           {54, 2, true, 0},
        {55, 2, true, 1},           {79, 2, true, 1},
        {83, 2, true, 1},           {84, 2, true, 2},
        {body.size(), 2, true, 2},  {body.size(), 0x7FFFFFFF, true, 2},
        {body.size(), -1, true, 0},
    };
    for (const Case& c : cases) {
        std::string b = body;
        std::memcpy(&b[38], &c.nCount, 4);
        b.resize(c.nLength);
        const CqcxAnswer a =
            ReadCqcxAnswer(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
        EXPECT_EQ(a.bHeader, c.bHeader) << c.nLength;
        EXPECT_EQ(a.rows.size(), c.nRows) << c.nLength;
        EXPECT_EQ(a.code, c.bHeader ? "600000" : "") << c.nLength;
    }
}

// The hub's registry: the key while shown, the hub's answers delivered
// through it, the key and the channel registrations gone with the view.
TEST_F(CqcxTest, RegistryEntryAndHubAnswers) {
    StartPeer("");
    EComm* pComm = hosts->GetHqHostComm();
    Hub();
    const size_t nBefore = pComm->areceiver()->Count();
    EQimCqcxView& v = Make();
    EXPECT_EQ(pComm->areceiver()->Count(), nBefore + 1);
    const std::string key = v.RegistryKey();
    EXPECT_EQ(key, "QimGbbqView_" + std::to_string(v.m_nlockindex));
    QimObject o;
    ASSERT_TRUE(Hub().CenterobjectForKey(key, &o));
    v.m_zqdm = "600000";
    v.m_nsetcode = 1;
    v.OnViewWillDisappear();
    EXPECT_FALSE(Hub().CenterobjectForKey(key, &o));
    v.OnViewWillAppear();
    ASSERT_TRUE(Hub().CenterobjectForKey(key, &o));

    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(
                               peer::ExRightsAnswer({1, "600000"}, {{20220101, 1, 0, 0, 10, 0}})));
    QimObjectDict option;
    option["INDEX"] = QimObject(platform::CValue::Integer(v.m_nlockindex));
    Hub().OnGbbqReceive(QimObject(answer), &option);
    ASSERT_EQ(v.m_cqcxarr.size(), 1u);
    EXPECT_EQ(v.m_cqcxarr[0][1], "10.00");
    // A refused answer changes nothing.
    answer.Set("ERR_CODE", platform::CValue::Integer(-1));
    answer.Set("KEY_DATA", platform::CValue::Bytes(peer::ExRightsAnswer({1, "600000"}, {})));
    Hub().OnGbbqReceive(QimObject(answer), &option);
    EXPECT_EQ(v.m_cqcxarr.size(), 1u);

    m_pView = nullptr;
    EXPECT_FALSE(Hub().CenterobjectForKey(key, &o));
    EXPECT_EQ(pComm->areceiver()->Count(), nBefore);
}

// A security of another market while its channel is logged out: nothing is
// sent, the extended channel is asked for (which schedules its login), and
// the rows stay.
TEST_F(CqcxTest, ExtendedMarketLoggedOutSendsNothing) {
    StartPeer(kThree);
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    EQimCqcxView& v = Make();
    ShowFor(v, 1, "600000", 1);
    ASSERT_TRUE(Await([&] { return v.m_cqcxarr.size() == 2; }));
    const int nAskedBefore = shell.nSfAsked;
    v.m_zqdm = "00700";
    v.m_nsetcode = 31;
    v.OnViewWillAppear();
    Advance(0.3);
    EXPECT_GT(shell.nSfAsked, nAskedBefore);
    // Time for a request to reach the peer, had one gone out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Await([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(peer.ChannelRequests(4638).size(), 1u);
    EXPECT_EQ(v.m_cqcxarr.size(), 2u);
}

// The generated market's stock with the bars' bonus: its history through
// the candlestick chart's ex-rights mark, in the shared window, the bonus
// day's row highlighted.
TEST_F(CqcxTest, CandlestickMarkOpensTheListThroughTheMaker) {
    ASSERT_NO_FATAL_FAILURE(StartMarketPeer());
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    const quotepeer::MarketSecurity* pStock = nullptr;
    int nStock = 0;
    for (const quotepeer::MarketSecurity& s : walk.Securities()) {
        if (s.bIndex) continue;
        if (nStock++ == 6) {
            pStock = &s;
            break;
        }
    }
    ASSERT_NE(pStock, nullptr);
    InstallCqcxTableMaker();
    QimCore& hub = Hub();
    auto chart = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F,
                                          12.0F, true, hub.GetFxtColorData(), false, &hub,
                                          pStock->code, pStock->nMarket, false, false, false);
    auto draw = tk::MakeRef<DataFxtDrawViewEx>(tk::CRect(0, 0, 800, 600), hub.GetFxtColorData(),
                                               &hub, false);
    draw->setM_pparent(chart.get());
    chart->drawView = draw;
    chart->currInfo.gpcode = pStock->code;
    chart->currInfo.gpname = "股票七";
    chart->currInfo.setcode = pStock->nMarket;
    // The mark's click: its tag is the bar's date. First at a date no row
    // has, to learn the bonus day from the list.
    auto mark = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 8, 8));
    mark->SetTag(19990101);
    draw->OnCqcxClick(mark.get());
    auto* pTable = dynamic_cast<QimCqcxTable*>(draw->m_cqcxview.get());
    ASSERT_NE(pTable, nullptr);
    EQimCqcxView& v = pTable->table();
    ASSERT_TRUE(Await([&] { return !v.m_cqcxarr.empty(); }));
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner->myWindow(), nullptr);
    EXPECT_EQ(pRunner->myWindow()->Title(), "股票七  " + pStock->code + " 除权除息");
    EXPECT_EQ(pRunner->myWindow()->ContentRect().size, (tk::CSize{325, 595}));
    EXPECT_EQ(v.Window(), pRunner->myWindow());
    // Five kind 1 events (the kind 2 record left out), the bars' bonus of
    // 10 the newest.
    const Rows rows = Shown(v);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], "10.00");
    EXPECT_EQ(rows[5], (std::vector<std::string>(5, "")));
    const int32_t nBonus = std::stoi(rows[0][0]);
    pRunner->CloseWindow();

    // The bonus day's mark: the same list, no new request, its row marked.
    mark->SetTag(nBonus);
    draw->OnCqcxClick(mark.get());
    Advance(0.2);
    EXPECT_EQ(peer.ChannelRequests(4638).size(), 1u);
    auto* pFirst = dynamic_cast<QimCqcxViewCell*>(v.table().ViewAtColumn(0, 0, true));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->ndate, nBonus);
    EXPECT_EQ(pFirst->label(0).getTextColor(), hub.GetColorInfo()->GGCQCZ_TxtColor2());
    pRunner->CloseWindow();
    chart->drawView = nullptr;
}

}  // namespace
