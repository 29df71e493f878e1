/*
 * Puts an intraday chart view into one mode at a time by writing its fields and the shared
 * settings, then checks what its yes/no queries, data setters and click handlers do. The queries
 * are not pure: they store what they found in the view, and some of them lay the view out again
 * when the show setting has changed, so the order of calls matters and layout passes are counted.
 * The two call-auction tables change settings that outlive a view, so their loops run the baseline
 * and build a new view per row. Other tables reuse one view and write the inputs they depend on
 * for each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

using ZstModes = ZstBaselineTest;
using Setup = std::function<void(EQimZstView&, CustomSetting&)>;

// A share of Shanghai (a breed type of the strip on a main exchange) with
// the function on in the ordinary layouts.
void Qualifying(EQimZstView& v, CustomSetting& c) {
    // Rows call this first and then change what they test, so a different answer comes from that
    // change. It leaves the show setting and the horizontal-layout setting alone; both keep their
    // baseline values.
    v.m_gglb = "AGG";
    v.m_nsetcode = 1;
    c.setBJhjj_gnflag_vert(1);
}

// The four flags are the expected answers of GetJhjj_GnFlag, IsJhjjFlag, IsJhjjFlag2 and
// IsZstJhjjFlag, in that order.
struct JhjjCase {
    const char* name;
    Setup setup;
    bool bGn, bJhjj, bJhjj2, bZstJhjj;
};

// The table separates the conditions. Layout setting, past day, five days and the view's own
// switch decide the function itself, and where that is off the other three queries say no as well.
// Breed and market then decide the strip. The show setting is ignored by IsJhjjFlag2, and the
// signal-marker layout is ignored by IsZstJhjjFlag.
TEST_F(ZstModes, CallAuctionQueriesFollowBreedMarketModesAndSettings) {
    const std::vector<JhjjCase> cases = {
        {"a qualifying share", Qualifying, true, true, true, true},
        {"the strip hidden by the user: the function still applies",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             c.setBJhjj_showflag(0);
         },
         true, false, true, false},
        {"the exchange index type never shows the strip",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_gglb = "JYSZS";
         },
         true, false, false, false},
        {"a board index of market 0",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_gglb = "HYBKZS";
             v.m_nsetcode = 0;
         },
         true, true, true, true},
        {"a market outside the main exchanges",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_nsetcode = 31;
         },
         true, false, false, false},
        {"the horizontal layout follows its own setting",
         [](EQimZstView& v, CustomSetting& c) {
             // The horizontal setting is not touched here, so the ordinary setting of 1 must not
             // be enough to switch the function on.
             Qualifying(v, c);
             v.m_bheriflag = true;
         },
         false, false, false, false},
        {"the horizontal setting on",
         [](EQimZstView& v, CustomSetting& c) {
             // The other layout's setting is turned off, so a yes can come from the horizontal
             // setting alone.
             Qualifying(v, c);
             v.m_bheriflag = true;
             c.setBJhjj_gnflag_heri(1);
             c.setBJhjj_gnflag_vert(0);
         },
         true, true, true, true},
        {"the vertical layout takes the other setting",
         [](EQimZstView& v, CustomSetting& c) {
             // The mirror of the row before: the horizontal setting is on, yet the vertical layout
             // must follow the setting that is off.
             Qualifying(v, c);
             v.m_bqimvertmode = true;
             c.setBJhjj_gnflag_heri(1);
             c.setBJhjj_gnflag_vert(0);
         },
         false, false, false, false},
        {"a past day",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bhisflag = true;
         },
         false, false, false, false},
        {"a past day of the vertical layout",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bqimvertmode_hisflag = true;
         },
         false, false, false, false},
        {"five days",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bduorzst = true;
         },
         false, false, false, false},
        {"switched off for the view",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bnojhjjflag = true;
         },
         false, false, false, false},
        {"the signal-marker layout: only the never-relaying query says yes",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bdpydflag = true;
         },
         true, false, false, true},
    };
    for (const JhjjCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows leak settings without this. The second row sets the show setting to 0, while the
        // board-index row later expects the strip to be visible.
        Baseline();
        view = MakeView();
        // The setup writes into the view's fields, so it has to run after the view is made and
        // before the first query.
        c.setup(*view, Settings());
        EXPECT_EQ(view->GetJhjj_GnFlag(), c.bGn);
        EXPECT_EQ(view->IsJhjjFlag(), c.bJhjj);
        EXPECT_EQ(view->IsJhjjFlag2(), c.bJhjj2);
        EXPECT_EQ(view->IsZstJhjjFlag(), c.bZstJhjj);
        // Each query records the state it found.
        EXPECT_EQ(view->m_babjhjjzst, c.bGn);
        // The setting is an integer and the recorded state a bool, hence the comparison with 0.
        EXPECT_EQ(view->m_bshowabjhjj, Settings().bJhjj_showflag() != 0);
    }
}

// A relay is triggered by a difference between the show setting and the value the view recorded
// last. The query updates that record, so a second call finds no difference.
TEST_F(ZstModes, AChangedShowSettingRelaysTheViewOnce) {
    Qualifying(*view, Settings());
    // Brings the recorded value in line with the setting. Otherwise the first toggle might happen
    // to match a stale record and no pass would be counted.
    view->IsJhjjFlag();
    for (bool bSecond : {false, true}) {
        SCOPED_TRACE(bSecond ? "IsJhjjFlag2" : "IsJhjjFlag");
        // Toggles relative to the current value, so both rounds are real changes whichever value
        // the test starts from.
        Settings().setBJhjj_showflag(Settings().bJhjj_showflag() ? 0 : 1);
        const int32_t n = view->m_nlayoutpasses;
        bSecond ? view->IsJhjjFlag2() : view->IsJhjjFlag();
        EXPECT_EQ(view->m_nlayoutpasses, n + 1);
        bSecond ? view->IsJhjjFlag2() : view->IsJhjjFlag();
        EXPECT_EQ(view->m_nlayoutpasses, n + 1);
    }
    // The never-relaying query records the change without a pass.
    Settings().setBJhjj_showflag(0);
    // Two toggles have brought the setting back to its starting value of 1, so the 0 just written
    // is a change the query could have reacted to.
    const int32_t n = view->m_nlayoutpasses;
    view->IsZstJhjjFlag();
    EXPECT_EQ(view->m_nlayoutpasses, n);
    EXPECT_FALSE(view->m_bshowabjhjj);
}

struct QueryCase {
    const char* name;
    Setup setup;
    bool bWanted;
};

// The auction is asked for while the strip is visible and the minutes are not in. Market 0 with
// the every-refresh setting goes on asking afterwards; market 1 does not. Either of the two flag
// bits stops the query even before the minutes arrive.
TEST_F(ZstModes, CallAuctionIsQueriedUntilTheMinutesArrive) {
    // Sets by hand the flag that ends the querying. The rows capture this lambda by reference,
    // which holds because the table lives in the same scope.
    auto minutesIn = [](EQimZstView& v) { v.m_bjhjjoverflag = true; };
    const std::vector<QueryCase> cases = {
        {"before the minutes", Qualifying, true},
        {"after the minutes",
         [&](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             minutesIn(v);
         },
         false},
        {"market 0 with the every-refresh setting, after the minutes",
         [&](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_nsetcode = 0;
             c.setBJhjj_gnflag_ph(1);
             minutesIn(v);
         },
         true},
        {"market 1 with the same setting stops",
         [&](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             c.setBJhjj_gnflag_ph(1);
             minutesIn(v);
         },
         false},
        {"flag bit 0x1000",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.currInfo->zqflag = 0x1000;
         },
         false},
        {"flag bit 0x2000",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.currInfo->zqflag = 0x2000;
         },
         false},
        {"the strip hidden",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             c.setBJhjj_showflag(0);
         },
         false},
        {"five days",
         [](EQimZstView& v, CustomSetting& c) {
             Qualifying(v, c);
             v.m_bduorzst = true;
         },
         false},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        view = MakeView();
        // The flag-bit rows write through currInfo, so a quote must exist before the setup runs.
        view->currInfo = EQimSinHqInfo();
        c.setup(*view, Settings());
        // The market passed in is not consulted.
        EXPECT_EQ(view->IsNeedQueryJhjj(47), c.bWanted);
    }
    // Without a quote the flag word counts as 0.
    Baseline();
    view = MakeView();
    Qualifying(*view, Settings());
    EXPECT_TRUE(view->IsNeedQueryJhjj(view->m_nsetcode));
}

// The setter replaces the list as a whole, and it leaves the list alone in the modes that have no
// auction strip.
TEST_F(ZstModes, CallAuctionPointsAndSwitchingTheFunctionOff) {
    const std::vector<Jhjj_Unit> points = {{570 * 60, 10.0F, 100, 5},
                                           {570 * 60 + 5, 10.1F, 200, 0}};
    view->showJhjj(points);
    ASSERT_EQ(view->m_JhjjData.size(), 2u);
    EXPECT_FLOAT_EQ(view->m_JhjjData[1].fPrice, 10.1F);
    // One point after two leaves one: nothing is appended.
    view->showJhjj({points[0]});
    EXPECT_EQ(view->m_JhjjData.size(), 1u);

    // Points of a past day or of five days are dropped.
    view->m_bhisflag = true;
    view->showJhjj(points);
    EXPECT_EQ(view->m_JhjjData.size(), 1u);
    view->m_bhisflag = false;
    view->m_bduorzst = true;
    // An empty list is dropped in five-day mode like any other, so it cannot clear the points. The
    // same call clears them once the mode is off.
    view->showJhjj({});
    EXPECT_EQ(view->m_JhjjData.size(), 1u);
    view->m_bduorzst = false;
    view->showJhjj({});
    EXPECT_TRUE(view->m_JhjjData.empty());

    view->showJhjj(points);
    Qualifying(*view, Settings());
    ASSERT_TRUE(view->IsJhjjFlag());
    view->HideJhjjFlag();
    EXPECT_TRUE(view->m_bnojhjjflag);
    EXPECT_FALSE(view->m_bshowkcbphflag);
    EXPECT_FALSE(view->GetJhjj_GnFlag());
    EXPECT_FALSE(view->IsJhjjFlag());
    // Switching the function off keeps the points, so the strip can return without a new query.
    EXPECT_EQ(view->m_JhjjData.size(), 2u);
    // Until a container clears the flag again.
    view->m_bnojhjjflag = false;
    EXPECT_TRUE(view->IsJhjjFlag());
}

// Counts the refresh requests that reach the container.
class CountingContainer : public ZstTestContainer {
public:
    void Refresh() override { ++nRefreshes; }
    int nRefreshes = 0;
};

// Counts the clicks reported to the feedback delegate.
class CountingFeedback : public ZstFeedBackDdeDelegate {
public:
    void OnZstJhjjClick() override { ++nClicks; }
    int nClicks = 0;
};

// A click flips the show setting, lays the view out once and reports to the feedback delegate. The
// container is refreshed just when the strip comes back, since hiding it needs no new data.
TEST_F(ZstModes, TheStripLabelTogglesTheStripAndAsksForItsPoints) {
    CountingContainer owner;
    CountingFeedback feedback;
    view->m_delegate = &owner;
    view->m_zstfdDdeDelegate = &feedback;
    Qualifying(*view, Settings());
    ASSERT_TRUE(view->IsJhjjFlag());
    // Set beforehand so that the click's clearing of it can be seen. With the flag cleared,
    // IsNeedQueryJhjj can say yes again and the auction points are fetched anew.
    view->m_bjhjjoverflag = true;

    int32_t n = view->m_nlayoutpasses;
    view->OnclickJhjj();
    EXPECT_EQ(Settings().bJhjj_showflag(), 0);
    EXPECT_FALSE(view->m_bshowabjhjj);
    EXPECT_FALSE(view->m_bjhjjoverflag);
    EXPECT_FALSE(view->IsJhjjFlag());
    EXPECT_EQ(owner.nRefreshes, 0);
    // The delegate hears of the click that hides the strip too, unlike the container.
    EXPECT_EQ(feedback.nClicks, 1);
    // The click's own pass, and none from the queries after it.
    EXPECT_EQ(view->m_nlayoutpasses, n + 1);

    view->OnclickJhjj();
    EXPECT_EQ(Settings().bJhjj_showflag(), 1);
    EXPECT_TRUE(view->IsJhjjFlag());
    EXPECT_EQ(owner.nRefreshes, 1);
    EXPECT_EQ(feedback.nClicks, 2);
}

TEST_F(ZstModes, TheStripLabelOfALevel2SecurityOpensItsOrderDetails) {
    PageMessages page;
    view->vcdelegate.Set(&page);
    // With this setting, the level-2 flag and the vertical layout together, the click sends a page
    // message in place of toggling the strip.
    Settings().setBggjjxwflag(1);
    view->m_bggl2flag = true;
    view->m_bqimvertmode = true;
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    // The message takes its market and code from this quote, so it has to be set before the click.
    view->currInfo = info;
    view->OnclickJhjj();
    ASSERT_EQ(page.messages.size(), 1u);
    const platform::CValue& msg = page.messages[0];
    EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "GGZXXQ");
    EXPECT_EQ(msg.Get("ZQSETCODE").AsInteger(), 1);
    EXPECT_EQ(msg.Get("ZQCODE").AsText(), "600000");
    // The strip setting stays as it was.
    EXPECT_EQ(Settings().bJhjj_showflag(), 1);
}

// Signals are kept twice: as the full list, and as a dictionary keyed by the minute written as
// text, for lookup by minute.
TEST_F(ZstModes, SignalListAndItsMinuteIndex) {
    Signal_Unit a;
    a.SignalTime = 570;
    Signal_Unit b;
    b.SignalTime = 1450;
    // Two signals share minute 570, so the list holds 3 entries but the dictionary 2 keys. The
    // value "1" marks presence and is not a count.
    view->showPzxh({a, b, a});
    EXPECT_EQ(view->m_PzxhData.size(), 3u);
    EXPECT_EQ(view->m_pzxhdict.Count(), 2u);
    EXPECT_EQ(view->m_pzxhdict.Get("570").AsText(), "1");
    EXPECT_EQ(view->m_pzxhdict.Get("1450").AsText(), "1");

    // Both stores are rebuilt from the new list. The key "570" must go, or the dictionary would
    // still hold 2 entries.
    view->showPzxh({b});
    EXPECT_EQ(view->m_PzxhData.size(), 1u);
    EXPECT_EQ(view->m_pzxhdict.Count(), 1u);

    view->m_bduorzst = true;
    view->showPzxh({});
    EXPECT_EQ(view->m_PzxhData.size(), 1u);
    view->m_bduorzst = false;
    view->showPzxh({});
    EXPECT_TRUE(view->m_PzxhData.empty());
    EXPECT_EQ(view->m_pzxhdict.Count(), 0u);
}

struct LayCase {
    const char* name;
    int32_t nSetcode;
    const char* code;
    int32_t nIndexSetcode;
    const char* indexCode;
    bool bLay;
};

// The overlay needs the share and its index both in market 0 or 1, and the two must differ. Market
// and code are compared together: 000001 of market 0 is not 000001 of market 1, so it may carry
// that index.
TEST_F(ZstModes, OverlayOfTheRelatedIndex) {
    const std::vector<LayCase> cases = {
        {"a Shanghai share with its index", 1, "600000", 1, "000001", true},
        {"a Shenzhen share with a Shanghai index", 0, "000002", 1, "000001", true},
        {"the index itself", 1, "000001", 1, "000001", false},
        {"the same code in another market", 0, "000001", 1, "000001", true},
        {"a share outside markets 0 and 1", 2, "830000", 1, "000001", false},
        {"an index outside markets 0 and 1", 1, "600000", 31, "HSI", false},
    };
    for (const LayCase& c : cases) {
        SCOPED_TRACE(c.name);
        EQimSinHqInfo info;
        info.setcode = c.nSetcode;
        info.gpcode = c.code;
        info.zssetcode_zst = c.nIndexSetcode;
        info.zscode_zst = c.indexCode;
        // The answer is drawn from rawcurrInfo; without it there is no overlay, as the last check
        // shows.
        view->rawcurrInfo = info;
        view->m_blayflag = true;
        EXPECT_EQ(view->IsRightLay(), c.bLay);
        view->m_blayflag = false;
        EXPECT_FALSE(view->IsRightLay());
        view->m_blayflag = true;
        view->m_bhisflag = true;
        EXPECT_FALSE(view->IsRightLay());
        // Restored so that the next row does not fail because of the past-day mode.
        view->m_bhisflag = false;
    }
    view->rawcurrInfo.reset();
    EXPECT_FALSE(view->IsRightLay());
}

// Unlike IsRightLay, this query judges by breed, market and modes, without a related index being
// given. The rows set all four inputs, so one view serves them all.
TEST_F(ZstModes, BreedsThatAdmitTheOverlay) {
    struct Case {
        const char* gglb;
        int32_t nSetcode;
        bool bLayflag, bFiveDays;
        bool bAdmits;
    };
    const std::vector<Case> cases = {
        {"AGG", 1, true, false, true},   {"JYSZS", 0, true, false, true},
        {"KCB", 1, true, false, true},   {"QHZS", 1, true, false, false},
        {"AGG", 2, true, false, false},  {"AGG", -1, true, false, false},
        {"AGG", 1, false, false, false}, {"AGG", 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gglb) + " " + std::to_string(c.nSetcode));
        view->m_gglb = c.gglb;
        view->m_nsetcode = c.nSetcode;
        view->m_blayflag = c.bLayflag;
        view->m_bduorzst = c.bFiveDays;
        EXPECT_EQ(view->IsRightLay2(), c.bAdmits);
    }
    for (const char* gglb : {"QHZS", "MAINQH", "SIMPLEQH", "OTHERQH", "QQGG"})
        EXPECT_TRUE(view->IsVolInStock(gglb)) << gglb;
    EXPECT_FALSE(view->IsVolInStock("AGG"));
    EXPECT_FALSE(view->IsVolInStock(""));
}

// The rectangle spans x 10 to 110 and y 20 to 70, and points on its edges count as inside.
TEST_F(ZstModes, HitTests) {
    const tk::CRect r(10, 20, 100, 50);
    struct Case {
        tk::CPoint pt;
        bool bIn;
    };
    for (const Case& c : std::vector<Case>{{{10, 20}, true},
                                           {{110, 70}, true},
                                           {{60, 45}, true},
                                           {{9.99, 45}, false},
                                           {{60, 70.01}, false}})
        EXPECT_EQ(view->IsPtInRect(c.pt, r), c.bIn) << c.pt.x << "," << c.pt.y;
    // The square around the point crosses the rectangle within 4.5 points.
    EXPECT_TRUE(view->IsPtInRect2({116, 45}, r, 2));   // 4 apart
    // The last argument is the reach of the square on either side of the point: 118 lies 8 beyond
    // the edge at 110, less 2 leaves 6, which is over 4.5.
    EXPECT_FALSE(view->IsPtInRect2({118, 45}, r, 2));  // 6 apart
    EXPECT_TRUE(view->IsPtInRect2({60, 45}, r, 0));
}

// This is not rounding to the nearest half: 0.7 becomes 1.0 although 0.5 is closer. Negative
// values are not mirrored either, as -0.77 gives 0 and -1.26 gives -0.5.
TEST_F(ZstModes, HalfUnitRounding) {
    struct Case {
        float fValue;
        float fRate;
    };
    // The large values sit on both sides of the 32-bit limit of 2147483647: 2.0e7 times 100 is
    // 2.0e9 and fits, while 2.2e7 gives 2.2e9 and does not.
    const std::vector<Case> cases = {
        {0.37F, 0.5F},
        {1.26F, 1.5F},
        {1.0F, 1.0F},
        {0.05F, 0.0F},
        {0.55F, 0.5F},
        {0.7F, 1.0F},
        {-0.37F, 0.0F},
        {-0.77F, 0.0F},
        {-1.26F, -0.5F},
        {0.0F, 0.0F},
        {2.0e7F, 2.0e7F},
        // A hundredfold that is no number or leaves the 32-bit range has no
        // value to round: 0.
        {std::numeric_limits<float>::quiet_NaN(), 0.0F},
        {std::numeric_limits<float>::infinity(), 0.0F},
        {-std::numeric_limits<float>::infinity(), 0.0F},
        {2.2e7F, 0.0F},
        {-2.2e7F, 0.0F},
        {1.0e30F, 0.0F},
        {-1.0e30F, 0.0F},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(view->Get5Rate(c.fValue), c.fRate) << c.fValue;
}

TEST_F(ZstModes, GestureDirection) {
    struct Case {
        tk::CPoint t;
        int64_t nDirection;
    };
    // The codes are 1 for negative y, 2 for positive y, 3 for positive x, 4 for negative x and 0
    // for undecided. A drift of 5 across the main axis is tolerated and 6 is not, so {30, 5} gives
    // 3 and {30, 6} gives 0.
    const std::vector<Case> cases = {
        {{30, 0}, 3}, {{-30, 0}, 4}, {{30, 5}, 3},  {{30, 6}, 0}, {{0, 30}, 2},  {{0, -30}, 1},
        {{5, 30}, 2}, {{6, -30}, 0}, {{20, 20}, 0}, {{0, 0}, 0},  {{-21, 4}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->determineCameraDirectionIfNeeded(c.t), c.nDirection)
            << c.t.x << "," << c.t.y;
    // A stored direction answers first.
    view->direction = 2;
    // Without the stored value this movement would give 3. A gesture therefore keeps its direction
    // until the field is reset.
    EXPECT_EQ(view->determineCameraDirectionIfNeeded({30, 0}), 2);
}

TEST_F(ZstModes, SideViewsAttachSwitchAndDetach) {
    auto mmp = tk::MakeRef<tk::CView>(tk::CRect());
    auto seg = tk::MakeRef<tk::CView>(tk::CRect());
    auto tick = tk::MakeRef<tk::CView>(tk::CRect());
    view->AddMmpView(mmp.get(), seg.get(), tick.get());
    EXPECT_TRUE(view->m_bhavemmpflag);
    EXPECT_EQ(mmp->Superview(), view.get());
    EXPECT_EQ(tick->Superview(), view.get());

    // Index 2 shows the tick view. The views are switched by alpha and stay attached; the hidden
    // one moves to the start of the subview list.
    view->OnPkSegChange(2);
    EXPECT_EQ(view->m_npkindex, 2);
    EXPECT_EQ(tick->Alpha(), 1.0F);
    EXPECT_EQ(mmp->Alpha(), 0.0F);
    EXPECT_EQ(view->Subviews().front().get(), mmp.get());
    view->OnPkSegChange(0);
    EXPECT_EQ(mmp->Alpha(), 1.0F);
    EXPECT_EQ(tick->Alpha(), 0.0F);
    EXPECT_EQ(view->Subviews().front().get(), tick.get());

    // Index 1 shows the same view as index 0, so the index and not the alpha tells them apart.
    view->SetMmpIndex(1);
    EXPECT_EQ(view->m_npkindex, 1);
    EXPECT_EQ(mmp->Alpha(), 1.0F);

    // The test holds its own references, so the views can still be examined after the chart has
    // let them go.
    view->RemoveMMP();
    EXPECT_FALSE(view->m_bhavemmpflag);
    EXPECT_EQ(view->m_mmpview, nullptr);
    EXPECT_EQ(mmp->Superview(), nullptr);
    EXPECT_EQ(seg->Superview(), nullptr);
    // A repeated removal must cope with the pointers already being null.
    view->RemoveMMP();
    EXPECT_FALSE(view->m_bhavemmpflag);
}

TEST_F(ZstModes, HidingSubPanesMaximisesThePricePaneAndRelays) {
    // A nonzero index makes the reset to 0 visible.
    view->m_nftmaxindex = 3;
    int32_t n = view->m_nlayoutpasses;
    view->HideFtFlag(true);
    EXPECT_TRUE(view->m_bhideftflag);
    EXPECT_TRUE(view->m_bftmaxflag);
    EXPECT_EQ(view->m_nftmaxindex, 0);
    EXPECT_EQ(view->m_nlayoutpasses, n + 1);
    // The pass divides by the four rows of the price pane alone.
    EXPECT_TRUE(view->GetZbRect(1).IsEmpty());

    n = view->m_nlayoutpasses;
    view->HideFtFlag(false);
    EXPECT_FALSE(view->m_bhideftflag);
    EXPECT_FALSE(view->m_bftmaxflag);
    // The earlier index 3 is not brought back; showing the sub-panes again starts from 0.
    EXPECT_EQ(view->m_nftmaxindex, 0);
    EXPECT_EQ(view->m_nlayoutpasses, n + 1);
}

TEST_F(ZstModes, MarkerFlagRecomputesOnlyOnAChange) {
    // A value the range step would overwrite.
    view->m_dMaxPrice = 123.0F;
    // The flag is false already, so the call must return without touching the price range, and the
    // planted 123 survives.
    view->SetMineflag(false);
    EXPECT_FLOAT_EQ(view->m_dMaxPrice, 123.0F);
    view->SetMineflag(true);
    EXPECT_TRUE(view->haveMineFlag);
    EXPECT_NE(view->m_dMaxPrice, 123.0F);

    // Filled so that the emptying by InitZst can be seen; the same call resets the marker flag.
    view->m_MinuteData.resize(3);
    view->InitZst();
    EXPECT_FALSE(view->haveMineFlag);
    EXPECT_TRUE(view->m_MinuteData.empty());
}

// The chart counts as visible when it was built for the stock page, has a superview, and neither
// of them is faded out. The checks add or remove one condition at a time.
TEST_F(ZstModes, VisibleChartOfTheStockPage) {
    auto page = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 800, 500));
    page->AddSubview(view.get());
    EXPECT_FALSE(view->IsNowZstGn());  // not the stock page's view

    // The stock-page flag is a construction parameter, so a new view is needed.
    Baseline();
    ZstViewParams params;
    params.bGgflag = true;
    view = MakeView(params);
    EXPECT_FALSE(view->IsNowZstGn());  // no superview
    page->AddSubview(view.get());
    EXPECT_TRUE(view->IsNowZstGn());
    // Half transparent is already too little for the superview.
    page->SetAlpha(0.5F);
    EXPECT_FALSE(view->IsNowZstGn());
    // Back to full, so that the last answer depends on the view's own alpha alone.
    page->SetAlpha(1);
    view->SetAlpha(0);
    EXPECT_FALSE(view->IsNowZstGn());
}

TEST_F(ZstModes, ConstantAnswersAndTheTipFlag) {
    view->m_nlrflag = 2;
    EXPECT_EQ(view->GetLrIconFlag(), 2);
    // The height comes from the laid-out rectangles, so the view needs a frame before it is asked.
    Frame(800, 500);
    EXPECT_FLOAT_EQ(view->GetZstHeight(), view->GetZtZbBottom());
    EXPECT_GT(view->GetZstHeight(), 0);
    EXPECT_EQ(view->GetSegNum(), 0);
    EXPECT_EQ(view->GetPeriod(), 0);
    EXPECT_EQ(view->GetAboveView(), nullptr);
    EXPECT_FALSE(view->IsNoDpydAxis());
    view->SetVertFullMode(true);
    EXPECT_TRUE(view->m_bqimvertmode);
    view->ClearFullTip();
    EXPECT_TRUE(view->m_bnofulltipflag);
}

}  // namespace
