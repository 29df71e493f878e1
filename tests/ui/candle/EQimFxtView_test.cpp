// The chart view: construction values, the process-wide slots, the
// snapshot observer, periods and classes, the slot geometry, the intake
// (replace, merge, ignore, the gate, older bars) and the one-shot redraw
// of a released view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/candle/FxtAnswerWriter.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

class ViewCountingDelegate : public FxtDelegate {
public:
    void getMoreFXTData() override { ++nMore; }
    int nMore = 0;
};

class CountingPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override {
        types.push_back(msg.Get("MSGTYPE").AsText());
    }
    std::vector<std::string> types;
};

template <class T>
double D(T v) {
    return static_cast<double>(v);
}

std::vector<Analyse_Unit> Bars(size_t n, int32_t nFirstDate = 20240101) {
    std::vector<Analyse_Unit> bars;
    for (size_t i = 0; i < n; ++i) {
        Analyse_Unit u;
        u.date = nFirstDate + static_cast<int32_t>(i);
        u.openp = u.highp = u.lowp = u.closep = 10.0F + static_cast<float>(i % 5);
        u.volumn = 100;
        bars.push_back(u);
    }
    return bars;
}

class FxtViewTest : public ZstContainerTest {
protected:
    tk::TRef<EQimFxtView> MakeFxt(bool bGgflag = false, const std::string& zqdm = "",
                                  int32_t nSetcode = 0) {
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        auto p = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                          12.0F, true, pCore->GetFxtColorData(), false, pCore, zqdm,
                                          nSetcode, false, false, bGgflag);
        p->kLineRect = tk::CRect(0, 20, 605, 300);
        return p;
    }
    CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }
};

TEST_F(FxtViewTest, ConstructionValues) {
    Settings().setNfqflag(7);  // out of range: no adjustment
    Settings().setNftnum_fxt(9);
    Settings().setM_nklinenum(-1);
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    Settings().setNfqflag(0);
    Settings().setNftnum_fxt(2);
    const EQimFxtView& v = *p;
    const float fMarker = FxtInvalidValue();
    struct Row {
        const char* name;
        double actual;
        double expected;
    };
    const Row rows[] = {
        {"m_ReadNum", D(v.m_ReadNum), 0},
        {"m_PerReadNum", D(v.m_PerReadNum), 150},
        {"m_DrawNum", D(v.m_DrawNum), 80},
        {"drawIndex", D(v.drawIndex), 2},
        {"m_LeftNum", D(v.m_LeftNum), 0},
        // After the two layout passes (each ends with a redraw of no bars).
        {"cursor", D(v.cursor), -1},
        {"periodIndex", D(v.periodIndex), 4},
        {"m_nmulnum", D(v.m_nmulnum), 10},
        {"fqFlag", D(v.fqFlag), 0},
        {"m_nftnum", D(v.m_nftnum), 5},
        {"m_nlastftnum", D(v.m_nlastftnum), 5},
        {"m_nmidcursor", D(v.m_nmidcursor), -1},
        {"m_bdirectionupdown", D(v.m_bdirectionupdown), -1},
        {"ncurbsdate", D(v.ncurbsdate), -1},
        {"m_fstartx", D(v.m_fstartx), -1},
        {"m_fendx", D(v.m_fendx), -1},
        {"m_ratezoom", D(v.m_ratezoom), 0.06F},
        {"m_nlastperiodindex", D(v.m_nlastperiodindex), -1},
        {"m_nlastfqindex", D(v.m_nlastfqindex), -1},
        {"m_nlastmulnum", D(v.m_nlastmulnum), -1},
        {"m_nlastperiod", D(v.m_nlastperiod), -1},
        {"m_nlastfqflag", D(v.m_nlastfqflag), -1},
        {"m_nlasttopindex", D(v.m_nlasttopindex), 0},
        {"m_nmidzqcount", D(v.m_nmidzqcount), 10},  // the shipped "AGG" tool bar
        {"m_nchipxsflag", D(v.m_nchipxsflag), 2},
        {"m_chipwidth", D(v.m_chipwidth), 800 * 0.33F},
        {"m_nrightblank", D(v.m_nrightblank), 60},
        {"m_nleftblank", D(v.m_nleftblank), 3},
        {"m_zbrectHeight", D(v.m_zbrectHeight), 4 * ((500.0F - 52 - 12) / 18)},
        {"m_zbbottomspace", D(v.m_zbbottomspace), 4.5},
        {"m_jiajianheight", D(v.m_jiajianheight), 25},
        {"titleHeight", D(v.titleHeight), 13},
        {"timeheight", D(v.timeheight), 13},
        {"dateHeight", D(v.dateHeight), 12},
        {"btnHeight", D(v.btnHeight), 30},
        {"m_nsetcode", D(v.m_nsetcode), 1},
        {"m_nzstbutpos", D(v.m_nzstbutpos), 1},
        {"m_nfqbutpos", D(v.m_nfqbutpos), 5},
        {"m_bhideflag", D(v.m_bhideflag), 1},
        {"m_bshowqkflag", D(v.m_bshowqkflag), 1},
        {"m_bdrawrightflag", D(v.m_bdrawrightflag), 1},
        {"m_bhave5zstflag", D(v.m_bhave5zstflag), 1},
        {"m_blayflaggn", D(v.m_blayflaggn), 1},
        {"m_bhasfqlabel", D(v.m_bhasfqlabel), 1},
        {"m_bzsmode", D(v.m_bzsmode), 1},
        {"m_bshowtopzbflag", D(v.m_bshowtopzbflag), 1},
        {"m_bshowf5zbflag", D(v.m_bshowf5zbflag), 1},
        {"dataFlag", D(v.dataFlag), 1},
        {"m_bdynaMode", D(v.m_bdynaMode), 0},
        {"m_bqimvertmode", D(v.m_bqimvertmode), 0},
        {"m_btouching", D(v.m_btouching), 0},
        {"m_bjyanalyseflag", D(v.m_bjyanalyseflag), 0},
        {"m_bggflag", D(v.m_bggflag), 0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(r.actual, r.expected, 1e-6) << r.name;
    for (float f : {v.m_maxchipprice, v.m_minchipprice, v.m_maxprice_tot, v.m_minprice_tot})
        EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(fMarker));
    EXPECT_EQ(v.m_zqdm, "600000");
    EXPECT_EQ(v.m_strzq, "周期");
    EXPECT_EQ(v.fqArray, (std::vector<std::string>{"不复权", "前复权", "后复权"}));
    EXPECT_EQ(v.drawNumArray, (std::vector<std::string>{"5", "15", "80", "60"}));
    EXPECT_EQ(v.periodArray.size(), 7u);
    EXPECT_TRUE(v.m_AnalyseData.empty());
    EXPECT_TRUE(v.m_ZbDataTop.empty());
    EXPECT_TRUE(v.drawView);
    EXPECT_FALSE(v.fxtCross);  // made a moment later

    // A kept bar count below 15 is raised; the brkf two-pane default is 60.
    Settings().setM_nklinenum(9);
    EXPECT_EQ(MakeFxt()->m_DrawNum, 15);
    Settings().setM_nklinenum(-1);
}

TEST_F(FxtViewTest, SharedSlotsFollowTheViewThatHoldsThem) {
    tk::TRef<EQimFxtView> a = MakeFxt(false, "600000", 1);
    tk::TRef<EQimFxtView> b = MakeFxt(false, "000001", 0);
    // The newest view holds the bar slot; the computing one claims it.
    EXPECT_EQ(EQimFxtView::SharedBars(), &b->m_AnalyseData);
    a->ClaimSharedBars();
    EXPECT_EQ(EQimFxtView::SharedBars(), &a->m_AnalyseData);
    // Releasing the other view leaves the slot alone.
    b = nullptr;
    EXPECT_EQ(EQimFxtView::SharedBars(), &a->m_AnalyseData);

    // The snapshot: another market is ignored; the shown security's is
    // kept with its stock type on the view's own copy.
    EQimSinHqInfo info;
    info.gpcode = "600000";
    info.setcode = 0;
    info.stocktype = 77;
    tk::CNotificationCenter::Default().Post(EQimFxtView::kMsgBaseHq, &info);
    EXPECT_FALSE(EQimFxtView::SharedSnapshot());
    info.setcode = 1;
    tk::CNotificationCenter::Default().Post(EQimFxtView::kMsgBaseHq, &info);
    std::shared_ptr<const EQimSinHqInfo> pShared = EQimFxtView::SharedSnapshot();
    ASSERT_TRUE(pShared);
    EXPECT_EQ(pShared->stocktype, ZstTestCore()->GetStockType(1, "600000"));
    EXPECT_EQ(info.stocktype, 77) << "the notification's object is untouched";

    // A snapshot another view put there survives this view's release.
    auto pOther = std::make_shared<EQimSinHqInfo>();
    EQimFxtView::SetSharedSnapshot(pOther);
    a = nullptr;
    EXPECT_EQ(EQimFxtView::SharedSnapshot(), pOther);
    EXPECT_EQ(EQimFxtView::SharedBars(), nullptr);
    EQimFxtView::SetSharedSnapshot(nullptr);

    // This view's own snapshot goes with it.
    tk::TRef<EQimFxtView> c = MakeFxt(false, "600000", 1);
    tk::CNotificationCenter::Default().Post(EQimFxtView::kMsgBaseHq, &info);
    EXPECT_TRUE(EQimFxtView::SharedSnapshot());
    c = nullptr;
    EXPECT_FALSE(EQimFxtView::SharedSnapshot());
}

TEST_F(FxtViewTest, PeriodsClassesAndQueries) {
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    const bool minute[] = {true,  true, true, true,  false, false,
                           false, true, true, false, false, false};
    const bool fq[] = {false, false, false, false, true, true,
                       true,  false, false, false, true, true};
    for (int32_t i = 0; i < 12; ++i) {
        p->periodIndex = i;
        EXPECT_EQ(p->IsMinutePeriod(), minute[i]) << i;
        EXPECT_EQ(p->IsFqPeriod(), fq[i]) << i;
    }
    p->periodIndex = 12;
    EXPECT_FALSE(p->IsMinutePeriod());

    struct Market {
        int16_t nMarket;
        std::string code;
        int32_t nOwn;
        int16_t nClass;
    };
    const Market markets[] = {
        {70, "USAAPL", 1, 103},  {70, "HK0700", 1, 101},  {70, "U", 1, 101},
        {12, "600000", 12, 100}, {12, "IF2403", 12, 105}, {12, "", 12, 105},
        {15, "IF2403", 15, 102}, {10, "IF2403", 11, 104}, {10, "IF2403", 1, 100},
        {0, "", 1, 100},         {31, "", 1, 101},        {37, "", 1, 103},
        {2, "", 1, 102},         {77, "", 1, 102},        {-1, "", 1, 102},
        {76, "", 1, 103},        {58, "", 1, 100},        {71, "", 1, 101},
    };
    for (const Market& m : markets) {
        p->m_zqdm = m.code;
        p->m_nsetcode = m.nOwn;
        EXPECT_EQ(p->getMarketTypeFromSetCode(m.nMarket), m.nClass) << m.nMarket << " " << m.code;
    }

    EXPECT_TRUE(EQimFxtView::IsPtInRect({10, 10}, tk::CRect(0, 0, 10, 10)));
    EXPECT_FALSE(EQimFxtView::IsPtInRect({0, 0}, tk::CRect(0, 0, 0.00005, 10)));
    EXPECT_FALSE(EQimFxtView::IsPtInRect({10.01, 5}, tk::CRect(0, 0, 10, 10)));

    // The cursor slot: the last bar in view.
    p->m_AnalyseData = Bars(100);
    p->m_LeftNum = 90;
    p->m_DrawNum = 20;
    EXPECT_EQ(p->GetCursor(), 99);
    p->m_AnalyseData = Bars(200);
    EXPECT_EQ(p->GetCursor(), 109);
    p->m_AnalyseData.clear();

    struct Fq {
        int32_t nIn, nOut;
    };
    for (Fq f : {Fq{3, 0}, Fq{-1, 0}, Fq{2, 2}, Fq{1, 1}}) {
        p->setfqFlagx(f.nIn);
        EXPECT_EQ(p->fqFlag, f.nOut) << f.nIn;
    }

    EXPECT_FLOAT_EQ(EQimFxtView::Get5Rate(2.75F), 3.0F);
    EXPECT_FLOAT_EQ(EQimFxtView::Get5Rate(2.5F), 2.5F);
    EXPECT_FLOAT_EQ(EQimFxtView::Get5Rate(1.0F), 1.0F);
    EXPECT_FLOAT_EQ(EQimFxtView::Get5Rate(0.05F), 0.0F);
    EXPECT_FLOAT_EQ(EQimFxtView::Get5Rate(14.85F), 15.0F);

    // Switching security clears; the same security changes nothing.
    p->m_zqdm = "600000";
    p->m_nsetcode = 1;
    p->m_AnalyseData = Bars(5);
    p->m_ReadNum = 5;
    p->m_zscode = "999999";
    p->ReInitInfo("600000", "", 1);
    EXPECT_EQ(p->m_ReadNum, 5);
    EXPECT_EQ(p->m_zscode, "999999");
    p->ReInitInfo("600004", "", 1);
    EXPECT_EQ(p->m_ReadNum, 0);
    EXPECT_TRUE(p->m_AnalyseData.empty());
    EXPECT_EQ(p->m_zscode, "");
    EXPECT_EQ(p->m_nlastperiod, -1);
}

TEST_F(FxtViewTest, SlotGeometry) {
    tk::TRef<EQimFxtView> p = MakeFxt();
    struct Case {
        const char* name;
        double fWidth;
        int32_t nBars, nLeft, nDraw;
        int32_t nDrawAfter;
        float fPer, fBody, fGap;
    };
    const Case cases[] = {
        {"100 bars", 605, 100, 0, 100, 100, 6.0F, 3.3F, 2.7F},
        {"10 bars capped", 605, 10, 0, 10, 10, 54.0F, 29.7F, 24.3F},
        {"80 slots", 805, 80, 0, 80, 80, 10.0F, 5.5F, 4.5F},
        {"dPer 1.5", 305, 200, 0, 200, 200, 1.5F, 0.5F, 1.0F},
        {"201 bars", 605, 201, 0, 201, 201, 600.0F / 201, 0.1F, 600.0F / 201 * 0.45F},
        {"300/290/50", 605, 300, 290, 50, 10, 54.0F, 29.7F, 24.3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->kLineRect = tk::CRect(0, 20, c.fWidth, 300);
        p->m_AnalyseData = Bars(static_cast<size_t>(c.nBars));
        p->m_ReadNum = c.nBars;
        p->m_LeftNum = c.nLeft;
        p->m_DrawNum = c.nDraw;
        p->calData();
        EXPECT_EQ(p->m_DrawNum, c.nDrawAfter);
        EXPECT_NEAR(p->dPer, c.fPer, 1e-4);
        EXPECT_NEAR(p->m_dWidth, c.fBody, 1e-4);
        EXPECT_NEAR(p->m_dDistance, c.fGap, 1e-4);
        EXPECT_EQ(p->cursor, std::min(c.nLeft + c.nDrawAfter, c.nBars) - 1);
    }
    // The uncapped variant; one bar fewer than one in view divides by nothing.
    p->kLineRect = tk::CRect(0, 20, 605, 300);
    p->m_DrawNum = 10;
    p->calData2();
    EXPECT_NEAR(p->dPer, 60.0F, 1e-4);
    EXPECT_NEAR(p->m_dWidth, 33.0F, 1e-4);
    p->calDataEx();
    EXPECT_NEAR(p->dPer, 54.0F, 1e-4);
    EXPECT_NEAR(p->calPreNextData(true), 600.0F / 9, 1e-3);
    EXPECT_NEAR(p->calPreNextData(false), 600.0F / 11, 1e-3);
    p->m_DrawNum = 1;
    EXPECT_EQ(p->calPreNextData(true), 0.0F);
    p->m_DrawNum = 0;
    EXPECT_EQ(p->calPreNextData(true), 0.0F);
}

TEST_F(FxtViewTest, IntakeReplacesMergesOrIgnores) {
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    ViewCountingDelegate container;
    CountingPage page;
    p->m_delegate = &container;
    p->vcdelegate = &page;
    p->m_binitmsg = true;
    EQimSinHqInfo info;
    info.amount = 1234;
    info.volume = 55;
    // Past the gate of a placed cursor (10 s with the default setting).
    auto later = [&] { loop.Clock().SetWallMs(loop.Clock().WallMs() + 11000); };

    // A full load replaces and puts the window on the newest bars.
    p->showAnalyse(Bars(10), info);
    EXPECT_EQ(p->m_ReadNum, 10);
    EXPECT_EQ(p->m_DrawNum, 10);
    EXPECT_EQ(p->m_LeftNum, 0);
    EXPECT_EQ(p->cursor, 9);
    EXPECT_TRUE(p->dataFlag);
    EXPECT_FLOAT_EQ(p->oriAmount, 1234);
    EXPECT_EQ(p->m_nlastperiodindex, -1) << "a full load resets the remembered values";
    EXPECT_EQ(page.types, std::vector<std::string>{"INIT_KLINE"});

    // A single bar of the same series with the newest bar's date merges.
    std::vector<Analyse_Unit> one = Bars(1, 20240110);
    one[0].closep = 99;
    later();
    p->showAnalyse(one, info);
    EXPECT_EQ(p->m_ReadNum, 10);
    EXPECT_FLOAT_EQ(p->m_AnalyseData.back().closep, 99);
    // A single bar with a new date is not appended.
    later();
    p->showAnalyse(Bars(1, 20240111), info);
    EXPECT_EQ(p->m_ReadNum, 10);
    // Several bars for a loaded chart change only the snapshot.
    info.amount = 4321;
    later();
    p->showAnalyse(Bars(30, 20230101), info);
    EXPECT_EQ(p->m_ReadNum, 10);
    EXPECT_EQ(p->m_AnalyseData.front().date, 20240101);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 4321);
    // Zero bars keep the bars and still take the snapshot.
    info.amount = 1;
    later();
    p->showAnalyse({}, info);
    EXPECT_EQ(p->m_ReadNum, 10);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 1);
    EXPECT_EQ(page.types.size(), 1u) << "INIT_KLINE once";

    // m_ReadNum 0 (a period change) replaces whatever was held.
    p->m_ReadNum = 0;
    later();
    p->showAnalyse(Bars(500, 20200101), info);
    EXPECT_EQ(p->m_ReadNum, 500);
    EXPECT_EQ(p->m_DrawNum, 10);
    EXPECT_EQ(p->m_LeftNum, 490);
    EXPECT_EQ(p->cursor, 499);
}

TEST_F(FxtViewTest, GateWhileTheCursorIsPlaced) {
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    Settings().setNfxt_autorefreshtime(1);
    EQimSinHqInfo info;
    p->showAnalyse(Bars(10), info);
    const int64_t nNow = loop.Clock().WallMs() / 1000;
    // The cursor the window puts on the newest bar is not placed by the
    // user: every refresh is taken.
    ASSERT_NE(p->cursor, 0);
    for (float fAmount : {3.0F, 4.0F}) {
        info.amount = fAmount;
        p->showAnalyse(Bars(1, 20240110), info);
        EXPECT_FLOAT_EQ(p->currInfo.amount, fAmount) << "taken without a cross-hair";
    }
    info.amount = 0;
    p->showAnalyse(Bars(1, 20240110), info);
    // Placed by the user: the cross-hair shows.
    auto pCross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 10, 10), 20.0F, p->eGetData,
                                             ZstTestCore(), false);
    pCross->showFlag = true;
    p->fxtCross = pCross;
    p->m_nlastreftime = nNow;
    p->cursor = 3;
    info.amount = 7;
    p->showAnalyse(Bars(1, 20240110), info);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 0) << "ignored within 20 s";
    loop.Clock().SetWallMs((nNow + 19) * 1000);
    p->showAnalyse(Bars(1, 20240110), info);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 0);
    // Touching refreshes the time and drops the answer.
    p->m_btouching = true;
    loop.Clock().SetWallMs((nNow + 25) * 1000);
    p->showAnalyse(Bars(1, 20240110), info);
    EXPECT_EQ(p->m_nlastreftime, nNow + 25);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 0);
    p->m_btouching = false;
    loop.Clock().SetWallMs((nNow + 46) * 1000);
    p->showAnalyse(Bars(1, 20240110), info);
    EXPECT_FLOAT_EQ(p->currInfo.amount, 7);
    EXPECT_EQ(p->m_nlastreftime, nNow + 46);
    Settings().setNfxt_autorefreshtime(0);
}

// The overlaid series: the snapshot names it (and a security is not laid
// over itself), the first answer replaces the overlay bars, later ones only
// refresh the newest bar of the same date; the gate drops answers while
// the user touches or holds the cross-hair, without moving the refresh
// time; the snapshot named series outlives the next main answer.
TEST_F(FxtViewTest, OverlaidSeriesIntake) {
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    p->m_blayflaggn = true;
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    info.zscode_fxt = "999999";
    info.zssetcode_fxt = 1;
    info.zsname_fxt = "上证指数";
    p->showAnalyse(Bars(10), info);
    p->showAnalyse_LayZs(Bars(8, 20240103), &info);
    EXPECT_EQ(p->m_zscode, "999999");
    EXPECT_EQ(p->m_nzssetcode, 1);
    EXPECT_EQ(p->m_zsname, "上证指数");
    ASSERT_EQ(p->m_AnalyseData_LayZs.size(), 8u);

    std::vector<Analyse_Unit> last = Bars(1, 20240110);
    last[0].closep = 42;
    struct Case {
        const char* name;
        std::vector<Analyse_Unit> bars;
        bool bTouching, bCross;
        float fLastClose;  // of the newest overlay bar afterwards
    };
    const float fBefore = p->m_AnalyseData_LayZs.back().closep;
    const Case cases[] = {
        {"touching: dropped", last, true, false, fBefore},
        {"cross-hair within 29 s: dropped", last, false, true, fBefore},
        {"a new date is not appended", Bars(1, 20240111), false, false, fBefore},
        {"the same date refreshes the newest bar", last, false, false, 42},
    };
    auto pCross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 10, 10), 20.0F, p->eGetData,
                                             ZstTestCore(), false);
    p->fxtCross = pCross;
    const int64_t nNow = loop.Clock().WallMs() / 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->m_btouching = c.bTouching;
        pCross->showFlag = c.bCross;
        p->cursor = c.bCross ? 3 : 0;
        p->m_nlastreftime = nNow;
        p->showAnalyse_LayZs(c.bars, &info);
        EXPECT_EQ(p->m_AnalyseData_LayZs.size(), 8u);
        EXPECT_FLOAT_EQ(p->m_AnalyseData_LayZs.back().closep, c.fLastClose);
        EXPECT_EQ(p->m_nlastreftime, nNow);
    }
    p->m_btouching = false;
    pCross->showFlag = false;
    p->cursor = 0;

    // The main answer's snapshot keeps the series while the setting asks
    // for an overlay.
    const int32_t nSavedLay = Settings().m_nautolayType_fxt();
    Settings().setM_nautolayType_fxt(1);
    EQimSinHqInfo plain;
    plain.setcode = 1;
    plain.gpcode = "600000";
    p->showAnalyse({}, plain);
    EXPECT_EQ(p->currInfo.zscode_fxt.value_or(""), "999999");
    EXPECT_EQ(p->currInfo.zssetcode_fxt, 1);
    Settings().setM_nautolayType_fxt(nSavedLay);

    // A fresh load (no bars held) replaces the overlay bars; without a
    // snapshot the overlay function must be on.
    p->m_ReadNum = 0;
    p->showAnalyse_LayZs(Bars(3, 20240201), nullptr);
    EXPECT_EQ(p->m_AnalyseData_LayZs.size(), 3u);
    p->m_blayflaggn = false;
    p->showAnalyse_LayZs(Bars(5, 20240201), nullptr);
    EXPECT_EQ(p->m_AnalyseData_LayZs.size(), 3u);
    // The security itself named as its overlay: nothing is taken.
    p->m_blayflaggn = true;
    EQimSinHqInfo self = info;
    self.zscode_fxt = "600000";
    p->showAnalyse_LayZs(Bars(6, 20240201), &self);
    EXPECT_EQ(p->m_AnalyseData_LayZs.size(), 3u);
    EXPECT_EQ(p->m_zscode, "999999");
}

TEST_F(FxtViewTest, OlderBarsAndTheMoreDataRule) {
    tk::TRef<EQimFxtView> p = MakeFxt(false, "600000", 1);
    ViewCountingDelegate container;
    p->m_delegate = &container;
    p->m_bdynaMode = true;
    p->m_PerReadNum = 240;
    p->m_DrawNum = 60;
    EQimSinHqInfo info;
    // 240 bars, 60 in view: the window is below five windows from the
    // start, so older bars are asked for at once.
    p->showAnalyse(Bars(240, 20240101), info);
    EXPECT_EQ(p->m_LeftNum, 180);
    EXPECT_EQ(container.nMore, 1);

    // Stale: asked while another count was held.
    const int64_t nBefore = p->m_nlastreftime;
    loop.Clock().SetWallMs(loop.Clock().WallMs() + 5000);
    p->updateKLine2(Bars(150, 20000101), 100);
    EXPECT_EQ(p->m_ReadNum, 240);
    EXPECT_EQ(p->m_nlastreftime, nBefore);
    // Overlapping: the newest of the block is the oldest held.
    std::vector<Analyse_Unit> overlap = Bars(150, 20000101);
    overlap.back().date = 20240101;
    p->updateKLine2(overlap, 240);
    EXPECT_EQ(p->m_ReadNum, 240);
    // Strictly older: prepended, the same bars stay in view.
    p->m_LeftNum = 20;
    p->updateKLine2(Bars(150, 20000101), 240);
    EXPECT_EQ(p->m_ReadNum, 390);
    EXPECT_EQ(p->m_LeftNum, 170);
    EXPECT_EQ(p->m_AnalyseData.front().date, 20000101);
    EXPECT_EQ(p->m_AnalyseData[150].date, 20240101);
    EXPECT_EQ(container.nMore, 1) << "150 bars are less than a page of 240";
    // A page of 100 of 150 asks for no more.
    p->m_PerReadNum = 150;
    p->m_LeftNum = 0;
    p->updateKLine2(Bars(100, 19000101), 390);
    EXPECT_EQ(p->m_ReadNum, 490);
    EXPECT_EQ(container.nMore, 1);
}

TEST_F(FxtViewTest, ReleasedViewGetsNoRedraw) {
    tk::TRef<EQimFxtView> p = MakeFxt();
    p->ScheduleDisplay11();
    p = nullptr;
    // Past the one-shot: nothing is called on the freed view (ASan).
    loop.Clock().Advance(1.0);
    loop.Loop().RunPending();
    SUCCEED();
}

}  // namespace
