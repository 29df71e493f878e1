// The candlestick container against quote_peer's channel listeners: the
// bar requests from the peer's journal, the sequence, the answers the peer
// sends as scripted (the tests' own writer lays them out), statuses, the
// hub's forwarded answers and the registry key, the refresh timer and the
// host's modes.
#include <gtest/gtest.h>

#include <cstring>

#include "formula/MainCalcInterface.h"
#include "platform/ui/WindowHost.h"
#include "tests/ui/candle/FxtAnswerWriter.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimWindowController.h"

using platform::CValue;

namespace {

template <class T>
T BodyAt(const std::string& s, size_t n) {
    T v{};
    std::memcpy(&v, s.data() + n, sizeof(v));
    return v;
}

class FxtContainerTest : public ZstContainerTest {
protected:
    void TearDown() override {
        Core().setM_bGgl2hqflag(false);
        Settings().setBbrkfflag(0);
        Settings().setBvolTQ(0);
        if (m_nSavedLayGn >= 0) {
            Settings().setM_nautolayType_fxt(m_nSavedLay);
            Settings().setBlayzs_gnflag(static_cast<int8_t>(m_nSavedLayGn));
        }
        ZstContainerTest::TearDown();
    }
    tk::TRef<QimFxtView> MakeFxt() {
        return tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    }
    QimCore& Core() { return *dynamic_cast<QimCore*>(ZstTestCore()); }
    CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }
    int m_nSavedLayGn = -1;  // -1: the overlay settings were not touched
    int32_t m_nSavedLay = 0;
    // Waits for the nth 4654 request (counted from 1).
    peer::JournalEntry Request(size_t n) {
        EXPECT_TRUE(Await([&] { return Requests(4654).size() >= n; }));
        std::vector<peer::JournalEntry> r = Requests(4654);
        return r.size() >= n ? r[n - 1] : peer::JournalEntry();
    }
    // Scripts the next answers, shows 1/600000 and waits for the answer.
    tk::TRef<QimFxtView> ShowWith(const std::string& answer) {
        EXPECT_EQ(peer.Command("chan 4654 hex=" + fxttest::Hex(answer)), "ok");
        const size_t nBefore = peer.ChannelAnswers(4654).size();
        tk::TRef<QimFxtView> p = MakeFxt();
        p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        EXPECT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() > nBefore; }));
        Settle(150);
        return p;
    }
};

TEST_F(FxtContainerTest, RequestsAsTheJournalShowsThem) {
    StartPeer("");
    Settings().setBvolTQ(1);
    tk::TRef<QimFxtView> p = MakeFxt();
    p->m_efxt->m_PerReadNum = 240;
    p->m_efxt->m_DrawNum = 100;
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    // The record is made as the request goes out (its answer, once taken,
    // removes it).
    EXPECT_EQ(p->m_lsdatearr.Get("index_0").Get("PERIOD").AsText(), "4");
    EXPECT_EQ(p->m_lsdatearr.Get("index_0").Get("sortindex").AsText(), "0");
    peer::JournalEntry e = Request(1);
    const std::string& b = e.body;
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(BodyAt<int16_t>(b, 2), 1);
    EXPECT_EQ(std::string(b.data() + 4, 7), std::string("600000\0", 7));
    EXPECT_EQ(BodyAt<uint16_t>(b, 26), 4);
    EXPECT_EQ(BodyAt<uint16_t>(b, 28), 1);
    EXPECT_EQ(BodyAt<uint32_t>(b, 30), 0u);
    EXPECT_EQ(BodyAt<uint16_t>(b, 34), 240);
    EXPECT_EQ(BodyAt<uint16_t>(b, 36), 0);
    EXPECT_EQ(std::string(b.data() + 38, 4), std::string("\1\1\1\1", 4));
    EXPECT_EQ(ReqIndexOf(e), 4654);
    EXPECT_EQ(e.nListener, 0);

    struct Case {
        const char* name;
        int32_t nPeriod, nMulnum, nPer, nDraw;
        bool bVert;
        bool bOlder;
        uint16_t nMulSent, nCountSent;
    };
    const Case cases[] = {
        {"period 8 multiple 3", 8, 3, 150, 80, false, false, 3, 150},
        {"day ignores the multiple", 4, 3, 150, 80, false, false, 1, 150},
        {"period 9 multiple 5", 9, 5, 150, 200, false, false, 5, 220},
        {"vertical: five pages", 4, 1, 150, 80, true, false, 1, 750},
        {"older bars", 4, 1, 150, 80, false, true, 1, 750},
    };
    size_t n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EQimFxtView& v = *p->m_efxt;
        v.periodIndex = c.nPeriod;
        v.m_nmulnum = c.nMulnum;
        v.m_PerReadNum = c.nPer;
        v.m_DrawNum = c.nDraw;
        v.m_bqimvertmode = c.bVert;
        v.m_ReadNum = 321;
        ASSERT_TRUE(c.bOlder ? p->SendOlderBars() : p->FetchFxtInfo());
        const peer::JournalEntry r = Request(++n);
        EXPECT_EQ(BodyAt<uint16_t>(r.body, 26), c.nPeriod);
        EXPECT_EQ(BodyAt<uint16_t>(r.body, 28), c.nMulSent);
        EXPECT_EQ(BodyAt<uint16_t>(r.body, 34), c.nCountSent);
        EXPECT_EQ(BodyAt<uint32_t>(r.body, 30), c.bOlder ? 321u : 0u);
        EXPECT_EQ(ReqIndexOf(r), (c.bOlder ? 14654 : 4654) + static_cast<int>(n) - 1);
    }
    p->m_efxt->m_bqimvertmode = false;

    // Market 71 with level 2 and brkf off goes out as 31.
    Core().setM_bGgl2hqflag(true);
    p->InitWithGGInfos(ListOf(Secu(71, "00700", "腾讯")));
    EXPECT_EQ(BodyAt<int16_t>(Request(++n).body, 2), 31);
    Core().setM_bGgl2hqflag(false);

    // An empty code sends nothing and leaves the sequence.
    const int32_t nSeq = p->m_ndateindex;
    p->InitWithGGInfos(ListOf(Secu(1, "", "x")));
    EXPECT_FALSE(p->FetchFxtInfo());
    EXPECT_EQ(p->m_ndateindex, nSeq);

    // The sequence runs to 1000 and starts again at 0, reusing index_0.
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    ++n;
    p->m_ndateindex = 1000;
    ASSERT_TRUE(p->FetchFxtInfo());
    EXPECT_EQ(ReqIndexOf(Request(++n)), static_cast<int16_t>(4654 + 1000));
    ASSERT_TRUE(p->FetchFxtInfo());
    EXPECT_EQ(ReqIndexOf(Request(++n)), 4654);
    EXPECT_EQ(p->m_ndateindex, 1);
}

TEST_F(FxtContainerTest, ExtendedMarketWaitsForItsLogin) {
    StartPeer("", {}, false);
    tk::TRef<QimFxtView> p = MakeFxt();
    p->InitWithGGInfos(ListOf(Secu(5, "CL", "原油")));
    EXPECT_EQ(p->m_target, 1);
    EXPECT_GE(shell.nSfFetches, 1);
    Settle();
    EXPECT_TRUE(Requests(4654).empty());
    hosts->GetsfHqHostComm2()->setM_bloginflag(true);
    EXPECT_TRUE(p->FetchFxtInfo());
    EXPECT_EQ(Request(1).nListener, 1);
    // "TARGET" is not read: a market of the main host goes on the main
    // channel.
    CValue secu = Secu(1, "600000", "浦发银行");
    secu.Set("TARGET", CValue::Integer(1));
    p->InitWithGGInfos(ListOf(secu));
    EXPECT_EQ(p->m_target, 0);
    EXPECT_EQ(Request(2).nListener, 0);
}

TEST_F(FxtContainerTest, AnswersAsTheChartTakesThem) {
    StartPeer("");
    using fxttest::Answer;
    fxttest::Quote q;
    q.now = 10.5F;
    q.amount = 777;
    const std::vector<fxttest::Bar> bars = fxttest::DayBars(30);
    struct Case {
        const char* name;
        std::string answer;
        int32_t nReadNum;  // the chart's bars afterwards
        float fAmount;     // of its snapshot
    };
    std::string cut = Answer(1, "600000", bars, &q);
    cut.resize(33 + 36 * 30 + 50);
    const Case cases[] = {
        {"bars and a quote", Answer(1, "600000", bars, &q), 30, 777},
        {"zero bars: the snapshot only", Answer(1, "600000", {}, &q), 0, 777},
        {"count above the body", Answer(1, "600000", bars, nullptr, 400), 30, 0},
        {"negative count", Answer(1, "600000", bars, &q, -2), 0, 777},
        {"cut inside the quote block", cut, 30, 0},
        {"another code", Answer(1, "600004", bars, &q), 0, -1},
        {"another market", Answer(0, "600000", bars, &q), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<QimFxtView> p = ShowWith(c.answer);
        EXPECT_EQ(p->m_efxt->m_ReadNum, c.nReadNum);
        if (c.fAmount >= 0) {
            EXPECT_TRUE(p->m_efxt->dataFlag);
            EXPECT_FLOAT_EQ(p->m_efxt->currInfo.amount, c.fAmount);
        } else {
            // Refused: no bars and no snapshot taken (the layout passes
            // set dataFlag on their own).
            EXPECT_TRUE(p->m_efxt->m_AnalyseData.empty());
            EXPECT_FLOAT_EQ(p->m_efxt->currInfo.amount, 0);
        }
        for (const Analyse_Unit& u : p->m_efxt->m_AnalyseData)
            EXPECT_NE(u.date, 0);
        if (c.nReadNum == 30) {
            EXPECT_EQ(p->m_efxt->m_AnalyseData.front().date, 20240101);
            EXPECT_EQ(p->m_efxt->m_AnalyseData.back().date, 20240130);
            EXPECT_EQ(p->m_efxt->theOffset, 7u);
        }
        EXPECT_EQ(p->m_lsdatearr.Count(), 0u) << "the record goes with its answer";
    }
}

TEST_F(FxtContainerTest, PeriodAdjustmentAndKind) {
    StartPeer("");
    const std::string answer = fxttest::Answer(1, "600000", fxttest::DayBars(12));
    ASSERT_EQ(peer.Command("chan 4654 hex=" + fxttest::Hex(answer)), "ok");
    tk::TRef<QimFxtView> p = MakeFxt();
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    // The period changes before the answer comes: it is not wanted.
    p->m_efxt->periodIndex = 5;
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() == 1; }));
    Settle(150);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 0);
    // Another adjustment likewise.
    p->m_efxt->periodIndex = 4;
    p->FetchFxtInfo();
    p->m_efxt->fqFlag = 1;
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() == 2; }));
    Settle(150);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 0);
    // A weekly chart gets its volumes in hundreds.
    p->m_efxt->fqFlag = 0;
    p->m_efxt->periodIndex = 5;
    p->FetchFxtInfo();
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() == 3; }));
    Settle(150);
    ASSERT_EQ(p->m_efxt->m_ReadNum, 12);
    EXPECT_FLOAT_EQ(p->m_efxt->m_AnalyseData[0].volumn, 100.0F * 100);

    // 14654 + n goes to the older-bars parser: the block goes in front.
    const std::string older = fxttest::Answer(1, "600000", fxttest::DayBars(5, 20230101));
    ASSERT_EQ(peer.Command("chan 4654 hex=" + fxttest::Hex(older)), "ok");
    p->SendOlderBars();
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() == 4; }));
    Settle(150);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 17);
    EXPECT_EQ(p->m_efxt->m_AnalyseData.front().date, 20230101);
}

TEST_F(FxtContainerTest, StatusesKeepTheRecord) {
    StartPeer("");
    // The silent one last: its request stays in flight on the channel.
    for (const char* line : {"chan 4654 empty", "chan 4654 silent"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(peer.Command(line), "ok");
        tk::TRef<QimFxtView> p = MakeFxt();
        const size_t nBefore = Requests(4654).size();
        p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        ASSERT_TRUE(Await([&] { return Requests(4654).size() > nBefore; }));
        Settle(300);
        EXPECT_EQ(p->m_efxt->m_ReadNum, 0);
        EXPECT_TRUE(p->m_efxt->m_AnalyseData.empty());
        EXPECT_FLOAT_EQ(p->m_efxt->currInfo.amount, 0);
        if (std::string(line) == "chan 4654 silent") {
            const CValue& option = p->m_lsdatearr.Get("index_0");
            EXPECT_EQ(option.Get("PERIOD").AsText(), "4");
        }
    }
}

TEST_F(FxtContainerTest, ForwardedAnswersAndTheRegistryKey) {
    StartPeer("");
    tk::TRef<QimFxtView> p = MakeFxt();
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    const std::string key = p->RegistryKey();
    QimObject o;
    ASSERT_TRUE(ZstTestCore()->CenterobjectForKey(key, &o));
    EXPECT_NE(o.object(), nullptr);

    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer(0));
    answer.Set("KEY_DATA", CValue::Bytes(fxttest::Answer(1, "600000", fxttest::DayBars(8))));
    QimObjectDict option;
    option["GGFXTVIEW"] = QimObject(p.get());
    option["INDEX"] = QimObject(CValue::Text(std::to_string(p->m_nlockindex)));
    option["PERIOD"] = QimObject(CValue::Text("4"));
    option["FQFLAG"] = QimObject(CValue::Text("0"));
    Core().OnHQFxtRecive8(QimObject(answer), &option);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 8);

    // Released: the key goes, a forwarded answer reaches nothing.
    option.erase("GGFXTVIEW");
    p = nullptr;
    EXPECT_FALSE(ZstTestCore()->CenterobjectForKey(key, &o));
    Core().OnHQFxtRecive8(QimObject(answer), &option);
}

TEST_F(FxtContainerTest, RefreshTimerAndModes) {
    StartPeer("");
    tk::TRef<QimFxtView> p = MakeFxt();
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    Request(1);
    // Every 5 s of the fake clock.
    loop.Clock().Advance(5);
    loop.Loop().RunPending();
    Request(2);
    // Hidden: silent.
    p->SetAlphaValue(0);
    loop.Clock().Advance(5);
    loop.Loop().RunPending();
    Settle(200);
    EXPECT_EQ(Requests(4654).size(), 2u);
    p->SetAlphaValue(1);
    Settings().setBautoRefHq(0);
    loop.Clock().Advance(5);
    loop.Loop().RunPending();
    Settle(200);
    EXPECT_EQ(Requests(4654).size(), 2u);
    Settings().setBautoRefHq(1);
    p->ProcessTimer(false);
    EXPECT_FALSE(p->TimerRunning());
    // The same security only refreshes; an empty array stops requests.
    p->m_efxt->m_ReadNum = 9;
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    Request(3);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 9);
    p->InitWithGGInfos(CValue::Array());
    p->OnTimeExec();
    Settle(200);
    EXPECT_EQ(Requests(4654).size(), 3u);

    // The mode table over the chart's flags.
    struct Mode {
        int32_t nMode;
        bool bDyna, bVert, bTwo, bRight, bJy, bHeri, bLaygn, bNoTitle, bQk, bDrag;
    };
    const Mode modes[] = {
        {0, false, false, true, true, false, false, false, true, true, false},
        {1, true, true, false, true, false, false, true, false, true, true},
        {2, true, false, false, true, false, true, true, false, true, true},
        {3, true, false, false, true, true, false, false, false, false, true},
        {5, false, false, true, false, false, false, false, false, false, false},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.nMode);
        p->SetFxtMode(m.nMode);
        const EQimFxtView& c = *p->m_efxt;
        EXPECT_EQ(c.m_bdynaMode, m.bDyna);
        EXPECT_EQ(c.m_bqimvertmode, m.bVert);
        EXPECT_EQ(c.m_btwomode, m.bTwo);
        EXPECT_TRUE(c.m_bzsmode);
        EXPECT_EQ(c.m_bdrawrightflag, m.bRight);
        EXPECT_FALSE(c.m_bhasperiodbut || c.m_bhaszstbut || c.m_bhaszbbut || c.m_bhashisbut ||
                     c.m_bhasfqbut);
        EXPECT_EQ(c.m_bjyanalyseflag, m.bJy);
        EXPECT_EQ(c.m_bheriflag, m.bHeri);
        EXPECT_EQ(c.m_blayflaggn, m.bLaygn);
        EXPECT_EQ(c.m_bnotitleflag, m.bNoTitle);
        EXPECT_EQ(c.m_bshowqkflag, m.bQk);
        EXPECT_EQ(c.m_bdragklineflag, m.bDrag);
    }
    EXPECT_FALSE(p->m_efxt->m_bhasfqlabel) << "mode 5 hides the adjustment label";

    p->EnableJyAnaly(true);
    EXPECT_FALSE(p->m_efxt->m_bjyanalyseflag);
    // The same period only re-lays out; another clears.
    p->m_efxt->m_ReadNum = 9;
    p->SwitchFxt(4, 3);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 9);
    p->SwitchFxt(5, 3);
    EXPECT_EQ(p->m_efxt->periodIndex, 5);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 0);
    p->m_efxt->m_ReadNum = 9;
    p->CustomPeriod(8, 15);
    EXPECT_EQ(p->m_efxt->periodIndex, 8);
    EXPECT_EQ(p->m_efxt->m_nmulnum, 15);
    EXPECT_EQ(p->m_efxt->m_ReadNum, 9);
    p->CustomPeriod(4, 7);
    EXPECT_EQ(p->m_efxt->m_nmulnum, 15);
}

}  // namespace

namespace {

// The session times the container answers for the chart, over the fixture
// trading-time table of the hub.
TEST_F(FxtContainerTest, SessionTimesThroughTheContainer) {
    tk::TRef<QimFxtView> p = MakeFxt();
    struct Minute {
        int32_t nHour, nMinute, nSlot;
    };
    for (Minute m : {Minute{9, 30, 1}, Minute{10, 0, 31}, Minute{11, 30, 120}, Minute{12, 0, 120},
                     Minute{13, 0, 121}, Minute{15, 0, 240}, Minute{20, 0, 240}})
        for (int32_t nMarket : {0, 1})
            EXPECT_EQ(p->getQimMinute(m.nHour, m.nMinute, nMarket, "600000"), m.nSlot)
                << nMarket << " " << m.nHour << ":" << m.nMinute;
    struct Bar {
        int32_t i, nEnd;
    };
    for (Bar b : {Bar{0, 575}, Bar{22, 685}, Bar{23, 780}, Bar{47, 900}})
        EXPECT_EQ(p->getMinuteFromFZ(b.i, 5, 1, "600000"), b.nEnd) << b.i;

    // Market 2: a day length, but no sessions under its lookup key.
    EXPECT_EQ(p->getTimeDistanceWithMarketID(2, "430001"), 240);
    CValue times = CValue::Array();
    EXPECT_EQ(p->getValidTimeWithMarketID(2, times, "430001"), 0);
    EXPECT_EQ(times.Count(), 0u);
    // Market 71 finds records under its own short name (the fixture's
    // "GH", 09:30 to 16:00).
    CValue t71 = CValue::Array();
    EXPECT_EQ(p->getValidTimeWithMarketID(71, t71, "00700"), 2);
    ASSERT_GE(t71.Count(), 4u);
    EXPECT_EQ(t71.At(3).AsText(), "960");
    // The longer matching prefix wins; a four-entry list answers 0 after
    // its second close.
    CValue ab = CValue::Array();
    EXPECT_EQ(p->getValidTimeWithMarketID(47, ab, "AB12"), 2);
    EXPECT_EQ(p->getTimeDistanceWithMarketID(47, "AB12"), 75);
    EXPECT_EQ(p->getQimMinute(16, 0, 47, "AB12"), 0);
}

}  // namespace

namespace {

// The history intraday chart and the indicator selection in the shared
// window; the click catcher's follow-up only for a fully shown panel.
TEST_F(FxtContainerTest, SharedWindows) {
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner, nullptr);
    tk::TRef<QimFxtView> p = MakeFxt();
    p->m_zqname = "浦发银行";
    p->m_zqcode = "600000";
    // Closed: moving the date does nothing.
    p->switchToHisZst(20240305);
    EXPECT_FALSE(p->m_bhiszstflag);
    EXPECT_FALSE(p->m_ehiszst);
    p->switchToHisZst2(20240305, 0);
    EXPECT_TRUE(p->m_bhiszstflag);
    ASSERT_TRUE(p->m_ehiszst);
    ASSERT_NE(pRunner->myWindow(), nullptr);
    EXPECT_EQ(pRunner->myWindow()->Title(), "浦发银行 600000   历史走势图(2024年3月5日)");
    const tk::CRect frame = QimFxtView::HisZstFrame();
    EXPECT_EQ(frame.size.width, 776);
    EXPECT_EQ(frame.size.height, 480);
    EXPECT_EQ(frame.origin.y, 210);
    EXPECT_EQ(frame.origin.x, (tk::MainScreenFrame().size.width - 776) * 0.5);
    EXPECT_EQ(p->m_ehiszst->m_ndate, 20240305);
    p->switchToHisZst3(20241231);
    EXPECT_EQ(pRunner->myWindow()->Title(), "浦发银行 600000   历史走势图(2024年12月31日)");
    p->HideHisZst();
    EXPECT_FALSE(p->m_bhiszstflag);
    p->switchToHisZst(20240101);
    EXPECT_EQ(p->m_ehiszst->m_ndate, 20241231);

    // The selection panel: its window, the choice into the chart's pane.
    p->OnSelZbFromFxt2(3);
    ASSERT_TRUE(p->m_selfxtzbview);
    EXPECT_EQ(pRunner->myWindow()->Title(), "选择指标");
    EXPECT_EQ(p->m_selfxtzbview->view()->AlphaValue(), 1.0);
    p->m_efxt->m_nvertzbselindex = 2;
    const tag_INDEXINFO* pKdj = p->m_efxt->m_tcalc->FindFormula(0, "KDJ");
    ASSERT_NE(pKdj, nullptr);
    p->OnSelFxtZb(pKdj->nIndexNo);
    EXPECT_EQ(p->m_efxt->m_nbotzbindex, pKdj->nIndexNo);
    EXPECT_EQ(p->m_selfxtzbview->view()->Window(), nullptr);

    // OnClickAlpha2: the parameter follow-up only at alpha exactly 1.
    p->m_efxt->m_nlastbotindex = 5;
    p->m_selfxtzbview->setAlphaValue(0.99);
    p->OnClickAlpha2();
    EXPECT_EQ(p->m_efxt->m_nlastbotindex, 5);
    EXPECT_EQ(p->m_selfxtzbview->view()->AlphaValue(), 0.0);
    p->m_selfxtzbview->setAlphaValue(1);
    p->OnClickAlpha2();
    EXPECT_EQ(p->m_efxt->m_nlastbotindex, -1);
}

// The overlaid series named by the chart's snapshot: each refresh asks for
// its bars right after the security's, and its answer fills the overlay
// bars even when the security's answer in between brought a snapshot
// that names no series; no overlay setting, no second request.
TEST_F(FxtContainerTest, OverlaidSeriesRequestedAndTaken) {
    StartPeer("");
    m_nSavedLayGn = Settings().blayzs_gnflag();
    m_nSavedLay = Settings().m_nautolayType_fxt();
    Settings().setM_nautolayType_fxt(0);
    Settings().setBlayzs_gnflag(1);
    fxttest::Quote q;
    q.now = 10;
    const std::string own = fxttest::Answer(1, "600000", fxttest::DayBars(20), &q);
    const std::string index = fxttest::Answer(1, "999999", fxttest::DayBars(20, 20240101, 3000));
    ASSERT_EQ(peer.Command("chan 4654 hex=" + fxttest::Hex(own)), "ok");
    ASSERT_EQ(peer.Command("chan 4654@4657 hex=" + fxttest::Hex(index)), "ok");
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    v.m_blayflaggn = true;
    p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
    ASSERT_TRUE(Await([&] { return v.m_ReadNum == 20; }));
    auto name = [&] {
        v.currInfo.zscode_fxt = "999999";
        v.currInfo.zssetcode_fxt = 1;
        v.currInfo.zsname_fxt = "上证指数";
    };
    // Without the overlay setting only the security is asked for.
    name();
    ASSERT_TRUE(p->FetchFxtInfo());
    ASSERT_TRUE(Await([&] { return Requests(4654).size() >= 2; }));
    Settle(150);
    EXPECT_EQ(Requests(4654).size(), 2u);
    EXPECT_TRUE(v.m_AnalyseData_LayZs.empty());

    Settings().setM_nautolayType_fxt(1);
    name();
    ASSERT_TRUE(p->FetchFxtInfo());
    ASSERT_TRUE(Await([&] { return !v.m_AnalyseData_LayZs.empty(); }));
    const std::vector<peer::JournalEntry> sent = Requests(4654);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(std::string(sent[2].body.data() + 4, 7), std::string("600000\0", 7));
    EXPECT_EQ(std::string(sent[3].body.data() + 4, 7), std::string("999999\0", 7));
    EXPECT_EQ(ReqIndexOf(sent[3]), 4657);
    EXPECT_EQ(v.m_AnalyseData_LayZs.size(), 20u);
    EXPECT_FLOAT_EQ(v.m_AnalyseData_LayZs.front().closep,
                    fxttest::DayBars(20, 20240101, 3000).front().close);
    EXPECT_EQ(v.m_zscode, "999999");
    EXPECT_EQ(v.m_zsname, "上证指数");
    // The next refreshes keep asking: the series outlives the snapshots.
    ASSERT_TRUE(p->FetchFxtInfo());
    ASSERT_TRUE(Await([&] { return Requests(4654).size() >= 6; }));
    EXPECT_EQ(std::string(Requests(4654)[5].body.data() + 4, 7), std::string("999999\0", 7));
}

// A panel that counts the scheme changes it is given.
class SchemeCountingPanel : public IFormulaPanel {
public:
    tk::CView* view() override { return m_view.get(); }
    void setAlphaValue(double fAlpha) override { m_view->SetAlphaValue(fAlpha); }
    void ClearSelection() override {}
    void Reset(int32_t, int32_t) override {}
    void changescheme() override { ++nChanges; }
    int nChanges = 0;

private:
    tk::TRef<tk::CView> m_view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 200, 200));
};

// A scheme switch of the hub reaches the chart's captions, axis labels and
// pane names and the selection panel; the black scheme comes back the same
// way.
TEST_F(FxtContainerTest, SchemeChangeRecoloursTheChartAndThePanel) {
    tk::TRef<QimFxtView> p = MakeFxt();
    // Before the panel exists only the chart is told.
    p->changeScheme();
    auto owned = std::make_unique<SchemeCountingPanel>();
    SchemeCountingPanel* pPanel = owned.get();
    p->m_selfxtzbview = std::move(owned);
    EQimFxtView& v = *p->m_efxt;
    ASSERT_EQ(v.eGetData, p->m_colordata);
    ASSERT_GE(v.titleArray.size(), 7u);
    ASSERT_FALSE(v.axisArray.empty());
    ASSERT_TRUE(v.prevol);
    struct Case {
        const char* name;
        int32_t nScheme;
    };
    int nExpected = 0;
    for (const Case& c : {Case{"white", 1}, Case{"black", 0}}) {
        SCOPED_TRACE(c.name);
        const tk::CColor before = *v.titleArray[6]->getTextColor();
        Core().ChangeScheme(c.nScheme);
        const tk::CColor graph = EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_GRAPHCOLOR);
        const tk::CColor time = EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_TIMECOLOR);
        ASSERT_FALSE(before == graph) << "the two schemes share the caption colour";
        v.SetBackgroundColor(tk::CColor::Rgb(1, 0, 0));
        p->changeScheme();
        EXPECT_EQ(pPanel->nChanges, ++nExpected);
        EXPECT_EQ(v.BackgroundColor().a, 0);
        for (size_t i : {size_t{0}, size_t{6}, size_t{14}})
            EXPECT_TRUE(*v.titleArray[i]->getTextColor() == graph) << "caption " << i;
        EXPECT_TRUE(*v.axisArray[0]->getTextColor() == time);
        EXPECT_TRUE(*v.minDate->getTextColor() == time);
        EXPECT_TRUE(*v.prevol->getTextColor() == *v.m_ColourInfo->GGHQ4_LabTxtColor());
        // The layers made once: the period bar and the function labels.
        EXPECT_TRUE(v.m_zqsegment->BackgroundColor() ==
                    EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_FXTZQSEG_BACKCOLOR));
        for (NSLabelEx* pLabel : {v.m_zblabel.get(), v.m_prelabel.get()}) {
            EXPECT_TRUE(*pLabel->getTextColor() == *v.m_ColourInfo->GGHQ4_LabTxtColor());
            EXPECT_TRUE(pLabel->getBackgroundColor() == v.m_ColourInfo->GGHQ4_LabBackColor());
        }
    }
}

// The single-stock page's chart is the one the key handling asks (Escape
// closes its cross-hair first); another page's chart is not, and a closed
// container leaves no chart behind.
TEST_F(FxtContainerTest, SingleStockChartAnswersTheKeys) {
    {
        auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
        EXPECT_EQ(shell.pFxtKeys, nullptr);
    }
    {
        auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, true);
        ASSERT_EQ(shell.pFxtKeys, static_cast<IQimGgChartKeys*>(p->m_efxt.get()));
        auto cross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 500), 20.0F,
                                                p->m_efxt->eGetData, ZstTestCore(), false);
        p->m_efxt->fxtCross = cross;
        cross->showFlag = true;
        EXPECT_TRUE(shell.pFxtKeys->CloseGgFxtCross());
        EXPECT_FALSE(cross->showFlag);
        EXPECT_FALSE(shell.pFxtKeys->CloseGgFxtCross());
    }
    EXPECT_EQ(shell.pFxtKeys, nullptr);
}

}  // namespace
