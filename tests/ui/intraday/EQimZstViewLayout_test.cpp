/*
 * Lays the view out at chosen sizes and checks the metrics and subview frames that the pass leaves
 * behind. A test sets mode flags on the view and values in its settings, calls Frame(w, h) to run
 * a pass, and then reads the results; flags set after Frame show up in the next pass. One large
 * table covers the row and column units, blanks, pane slots, period bar and close button, and the
 * tests after it take single parts: side panels, arrows, icons, the call-auction strip, the pass
 * count and very small sizes. Expected values are written as sums of the parts that make them up.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"

namespace {

using ZstLayout = ZstBaselineTest;

using Setup = std::function<void(EQimZstView&, CustomSetting&)>;

// What the segment bar and its period labels show after the pass.
struct SegmentExpect {
    // Also decides what is compared: for a hidden bar the frame and an alpha of 0, for a shown one
    // the item width and the selected item as well.
    bool bShown;
    // The item width as set (truncated) and as the labels take it.
    int32_t nItemWidth;
    // Width between the blanks less 3, divided by 12. At 600 wide that is (590 - 3) / 12 =
    // 48.9166667, which the bar item truncates to 48; the bar takes nine such widths, 440.25, and
    // the three labels take the rest with 1 point before each.
    double fItem;
    tk::CRect bar;
    // Index of the selected item: 0 in the single-day cases, 1 once the five-day chart is on.
    int32_t nSelected;
    // x of "下一只", "上一只" and "周期"; none: the three hidden, zero frame.
    std::optional<std::array<double, 3>> labelsX;
};

// Compares the four numbers separately, so a failure tells which edge moved.
void ExpectRectNear(const tk::CRect& actual, const tk::CRect& expected) {
    // Wide enough for expected values written to seven decimals and for float metrics widened to
    // double, yet far below a visible shift.
    constexpr double kTolerance = 1e-4;
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

// One row of the layout table. The setup runs on a new view before its first Frame call, so it
// names just the differences from the baseline.
struct LayoutCase {
    const char* name;
    Setup setup;
    double w, h;
    // Expected m_nleftblank, m_nrightblank, titleHeight, m_fbotblank, perSecHeight, perSecWidth
    // and m_nzqheight, in that order.
    float left, right, title, bottom, psh, psw, zq;
    // top, mid, bot, f3, f4, f5
    std::array<bool, 6> slots;
    // Left out, the bar and its labels are not checked for the case; that does not mean they are
    // hidden.
    std::optional<SegmentExpect> segment = std::nullopt;
    // The close button: none means not checked; a frame means shown there;
    // an empty frame means hidden.
    std::optional<tk::CRect> close = std::nullopt;
};

// The top slot is on here too; the name refers to the choice between mid and bot.
constexpr std::array<bool, 6> kBotOnly = {true, false, true, false, false, false};
constexpr std::array<bool, 6> kMidOnly = {true, true, false, false, false, false};

// Runs the whole table through one set of checks. The units follow one pattern: the size less its
// fixed parts, divided by a number of rows or columns, so a changed constant shows up in all the
// cases that share it.
TEST_F(ZstLayout, MetricsSlotsAndBarsOfEveryLayout) {
    // A float divisor keeps the expected quotients in float, the precision in which
    // EXPECT_FLOAT_EQ compares them.
    const float e6 = 6.0F;
    const std::vector<LayoutCase> cases = {
        {"standard compact: title 16, blanks 3 and 35",
         [](EQimZstView& v, CustomSetting&) {
             // Column unit (800 - 3 - 35) / 6 = 127. Row unit (500 - 2 * 16 - 13) / 6: the title
             // height is taken off twice in the standard layout.
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
         },
         800, 500, 3, 35, 16, 13, 455.0F / e6, 762.0F / e6, 0, kBotOnly},
        {"no time axis: bottom 2 even when small and sized by metrics",
         [](EQimZstView& v, CustomSetting&) {
             // The bottom blank falls from 13 to 2, so the rows share 500 - 32 - 2 = 466. The two
             // flags set last must not change that blank.
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
             v.m_bshowTimeAxis = false;
             v.m_bsmallxcmode = true;
             v.m_bdpydflag = true;
         },
         800, 500, 3, 35, 16, 2, 466.0F / e6, 762.0F / e6, 0,
         {false, true, false, false, false, false}},
        {"sub-panes hidden and five days: rows of 4, units of 5",
         [](EQimZstView& v, CustomSetting&) {
             // The heights and blanks stay those of the compact case; the two flags change just
             // the divisors, rows from 6 to 4 and columns from 6 to 5.
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
             v.m_bhideftflag = true;
             v.m_bduorzst = true;
         },
         800, 500, 3, 35, 16, 13, 455.0F / 4, 762.0F / 5, 0, kBotOnly},
        {"standard with the chart button: title 20",
         [](EQimZstView& v, CustomSetting&) {
             // The title of 20 counts twice as well: 500 - 40 - 13 = 447.
             v.m_bbrkfmode = false;
             v.m_bhasfxtbut = true;
         },
         800, 500, 3, 35, 20, 13, 447.0F / e6, 762.0F / e6, 0, kBotOnly},
        // The row unit comes from the title the last (broker) pass left;
        // the value pass then widens the right blank to 35 and the units
        // with it; the bar height stays.
        {"dynamic without the button keeps what the last pass left",
         [](EQimZstView& v, CustomSetting&) { v.m_bbrkfmode = false; }, 800, 500, 5, 35, 35, 13,
         (500.0F - 70 - 13) / e6, 760.0F / e6, 33, kBotOnly},
        {"broker compact: no title row, no bar, the chart button cleared",
         [](EQimZstView& v, CustomSetting&) {
             // The button flag is set here so that the check after the pass proves the broker
             // layout clears it.
             v.m_bdynaMode = false;
             v.m_bhasfxtbut = true;
         },
         800, 500, 5, 5, 0, 13, 477.0F / e6, 790.0F / e6, 0, kBotOnly},
        {"broker horizontal, 600 wide: items 48, bar 440.25 at x 5",
         [](EQimZstView& v, CustomSetting&) { v.m_bheriflag = true; }, 600, 400, 5, 5, 35, 13,
         268.0F / e6, 590.0F / e6, 33, kMidOnly,
         SegmentExpect{true, 48, 48.9166667, tk::CRect(5, 367, 440.25, 33), 0,
                       std::array<double, 3>{546.0833333, 496.1666667, 446.25}},
         tk::CRect(511, 0, 89, 35)},
        {"broker horizontal with the edition setting: bar from x 0, title 47",
         [](EQimZstView& v, CustomSetting& c) {
             // The setting moves the bar to the view's edges: (600 - 3) / 12 = 49.75 for an item
             // and 9 * 49.75 = 447.75 for the bar. The labels start at 448.75 and step by 50.75,
             // so the last one ends at 600.
             v.m_bheriflag = true;
             c.setBbrkfflag(1);
         },
         600, 400, 5, 5, 47, 13, 283.0F / e6, 590.0F / e6, 33,
         {false, true, false, false, false, false},
         SegmentExpect{true, 49, 49.75, tk::CRect(0, 367, 447.75, 33), 0,
                       std::array<double, 3>{550.25, 499.5, 448.75}}},
        {"broker, past day: no bar height, labels hidden, close shown",
         [](EQimZstView& v, CustomSetting&) { v.m_bhisflag = true; }, 800, 500, 5, 5, 35, 13,
         437.5F / e6, 790.0F / e6, 0, kBotOnly,
         SegmentExpect{true, 65, 65.5833333, tk::CRect(5, 500, 590.25, 0), 0, std::nullopt},
         tk::CRect(711, 0, 89, 35)},
        {"broker without a period bar: the close button hidden",
         [](EQimZstView& v, CustomSetting&) {
             // The segment is passed as nullopt just to reach the close argument after it; the
             // empty frame there asks for a hidden button.
             v.m_bnozqseg = true;
             v.m_btitleflag = false;
         },
         800, 500, 5, 5, 0, 13, 472.5F / e6, 790.0F / e6, 0, kBotOnly, std::nullopt,
         tk::CRect()},
        {"broker five days: units of 5, the five-day tab selected",
         [](EQimZstView& v, CustomSetting&) { v.m_bduorzst = true; }, 800, 500, 5, 5, 35, 13,
         404.5F / e6, 790.0F / 5, 33, kBotOnly,
         SegmentExpect{true, 65, 65.5833333, tk::CRect(5, 467, 590.25, 33), 1, std::nullopt}},
        {"vertical, three sub-panes: (H - up - gap - title - bottom - 38) / 10",
         [](EQimZstView& v, CustomSetting& c) {
             // Three sub-panes give 4 + 2 * 3 = 10 rows, and the 38 is 19 for each sub-pane after
             // the first. The height left is 500 - 5 - 31 - 14 - 13 - 38 = 399.
             v.m_bqimvertmode = true;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 399.0F / 10, 790.0F / e6, 0,
         {true, true, true, true, false, false},
         SegmentExpect{false, 0, 0, tk::CRect(), 0, std::nullopt}},
        {"vertical with the edition setting: no title row, no top slot",
         [](EQimZstView& v, CustomSetting& c) {
             // With the setting the gap is 19 instead of 31 and the title is gone: 500 - 5 - 19 -
             // 13 - 38 = 425.
             v.m_bqimvertmode = true;
             c.setNftnum_zst(3);
             c.setBbrkfflag(1);
         },
         800, 500, 5, 5, 0, 13, 425.0F / 10, 790.0F / e6, 0,
         {false, true, true, true, false, false}},
        {"vertical with the edition setting keeps its title for a call-auction security",
         [](EQimZstView& v, CustomSetting& c) {
             // The same sum as the case before with the title of 14 back: 425 - 14 = 411. The
             // column unit stays at a sixth of 790, which shows that no strip takes part of the
             // width.
             v.m_bqimvertmode = true;
             v.m_gglb = "AGG";
             v.m_nsetcode = 1;
             c.setNftnum_zst(3);
             c.setBbrkfflag(1);
             c.setBJhjj_gnflag_vert(1);
             c.setBJhjj_showflag(0);  // the function applies, the strip is hidden
         },
         800, 500, 5, 5, 14, 13, 411.0F / 10, 790.0F / e6, 0,
         {false, true, true, true, false, false}},
        {"vertical, sub-panes hidden: rows of 4 whatever the count",
         [](EQimZstView& v, CustomSetting& c) {
             // The divisor drops to 4, but the slots stay as they are for three sub-panes: the
             // slot flags follow the count and not the hidden state.
             v.m_bqimvertmode = true;
             v.m_bhideftflag = true;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 463.0F / 4, 790.0F / e6, 0,
         {true, true, true, true, false, false}},
        {"vertical, price pane maximised: 4 rows, no caption allowance",
         [](EQimZstView& v, CustomSetting& c) {
             // Index 0 is the price pane. The 38 for captions falls away, leaving 500 - 5 - 31 -
             // 14 - 13 = 437 for 4 rows, and the sub-pane slots go off.
             v.m_bqimvertmode = true;
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 0;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 437.0F / 4, 790.0F / e6, 0,
         {true, false, false, false, false, false}},
        {"vertical, sub-pane 2 maximised: the full count",
         [](EQimZstView& v, CustomSetting& c) {
             // The row unit is that of three visible sub-panes, 399 / 10, though mid and f3 are
             // now off.
             v.m_bqimvertmode = true;
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 2;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 399.0F / 10, 790.0F / e6, 0, kBotOnly},
        {"vertical, five sub-panes",
         [](EQimZstView& v, CustomSetting& c) {
             // Five sub-panes give 4 + 2 * 5 = 14 rows and 4 * 19 = 76 for captions. The view is
             // 700 high here, and all six slots are on.
             v.m_bqimvertmode = true;
             c.setNftnum_zst(5);
         },
         800, 700, 5, 5, 14, 13, (700.0F - 5 - 31 - 14 - 13 - 76) / 14, 790.0F / e6, 0,
         {true, true, true, true, true, true}},
        {"vertical, level-2 panel collapsed",
         [](EQimZstView& v, CustomSetting& c) {
             // Collapsed, the 5 and the captions are not taken off and the rows are 6 whatever the
             // count: 500 - 31 - 14 - 13 = 442.
             v.m_bqimvertmode = true;
             v.m_babl2flag = true;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 442.0F / e6, 790.0F / e6, 0,
         {true, true, true, true, false, false}},
        {"vertical, level-2 panel collapsed, price pane maximised: a quarter",
         [](EQimZstView& v, CustomSetting& c) {
             // The same 442 as in the collapsed case before, now shared by 4 rows: 110.5.
             v.m_bqimvertmode = true;
             v.m_babl2flag = true;
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 0;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 110.5F, 790.0F / e6, 0,
         {true, false, false, false, false, false}},
        {"vertical, level-2 panel expanded: the 19 of the caption row",
         [](EQimZstView& v, CustomSetting& c) {
             // Expanding brings back the 10 rows of three sub-panes, while the edition setting
             // still removes the title and the top slot.
             v.m_bqimvertmode = true;
             v.m_babl2flag = true;
             v.m_bexpandflag = true;
             c.setNftnum_zst(3);
             c.setBbrkfflag(1);
         },
         800, 500, 5, 5, 0, 13, 411.0F / 10, 790.0F / e6, 0,
         {false, true, true, true, false, false}},
        {"small vertical with a title: 35",
         [](EQimZstView& v, CustomSetting& c) {
             // Six rows in spite of three sub-panes: 500 - 31 - 35 - 13 = 421. The top slot is
             // off, the other slots follow the count.
             v.m_bqimvertmode = true;
             v.m_bsmallqimvertflag = true;
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 35, 13, 421.0F / e6, 790.0F / e6, 0,
         {false, true, true, true, false, false}},
        {"vertical past day with the edition setting: title 30, close shown",
         [](EQimZstView& v, CustomSetting& c) {
             // The gap is the 19 of the edition setting: 500 - 19 - 30 - 13 = 438. The close
             // button takes the title's height, 30, and ends at the right edge: 711 + 89 = 800.
             v.m_bqimvertmode = true;
             v.m_bqimvertmode_hisflag = true;
             c.setBbrkfflag(1);
         },
         800, 500, 5, 5, 30, 13, 438.0F / e6, 790.0F / e6, 0,
         {false, false, true, false, false, false}, std::nullopt, tk::CRect(711, 0, 89, 30)},
        {"vertical past day, plain: no title row, close hidden",
         [](EQimZstView& v, CustomSetting&) {
             // Without a title the rows share 500 - 31 - 13 = 456, and there is no row left to
             // hold the close button.
             v.m_bqimvertmode = true;
             v.m_bqimvertmode_hisflag = true;
         },
         800, 500, 5, 5, 0, 13, 456.0F / e6, 790.0F / e6, 0, kBotOnly, std::nullopt,
         tk::CRect()},
        {"every layout drops the top slot with the small-screen setting",
         [](EQimZstView& v, CustomSetting& c) {
             // The metrics equal those of the plain case with three sub-panes; the setting changes
             // just the top slot.
             v.m_bqimvertmode = true;
             c.setM_bxcssxsflag(1);
             c.setNftnum_zst(3);
         },
         800, 500, 5, 5, 14, 13, 399.0F / 10, 790.0F / e6, 0,
         {false, true, true, true, false, false}},
    };

    // Cases rely on starting values they do not set. The plain vertical case, for one, needs the
    // edition setting off although earlier cases turn it on, so an iteration starts with
    // Baseline() and a new view.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        view = MakeView();
        // Has to come after MakeView(), since the settings are reached through the view, and
        // before Frame(), which reads them.
        c.setup(*view, *view->m_custom);
        Frame(c.w, c.h);
        EQimZstView& v = *view;
        EXPECT_EQ(v.viewWidth, static_cast<int32_t>(c.w));
        EXPECT_EQ(v.viewHeight, static_cast<int32_t>(c.h));
        EXPECT_EQ(v.m_nleftblank, c.left);
        EXPECT_FLOAT_EQ(v.m_nrightblank, c.right);
        EXPECT_FLOAT_EQ(v.titleHeight, c.title);
        EXPECT_FLOAT_EQ(v.m_fbotblank, c.bottom);
        EXPECT_FLOAT_EQ(v.perSecHeight, c.psh);
        EXPECT_FLOAT_EQ(v.perSecWidth, c.psw);
        EXPECT_FLOAT_EQ(v.m_nzqheight, c.zq);
        // Gathered into one array so that a mismatch prints all six flags together, in the order
        // of LayoutCase::slots.
        const std::array<bool, 6> slots = {v.m_bshowtopzbflag, v.m_bshowmidzbflag,
                                           v.m_bshowbotzbflag, v.m_bshowf3zbflag,
                                           v.m_bshowf4zbflag,  v.m_bshowf5zbflag};
        EXPECT_EQ(slots, c.slots);
        // Holds for all broker cases, but tells most in the compact one, whose setup turns the
        // flag on.
        if (v.m_bbrkfmode) {
            EXPECT_FALSE(v.m_bhasfxtbut);
        }

        if (c.segment) {
            const SegmentExpect& s = *c.segment;
            ExpectRectNear(v.m_zqsegment->Frame(), s.bar);
            // The item width and the selection are left unchecked for a hidden bar.
            if (s.bShown) {
                EXPECT_EQ(v.m_zqsegment->m_nsegwidth, s.nItemWidth);
                EXPECT_EQ(v.m_zqsegment->ncurindex, s.nSelected);
                EXPECT_EQ(v.m_zqsegment->Alpha(), 1.0F);
            } else {
                EXPECT_EQ(v.m_zqsegment->Alpha(), 0.0F);
            }
            // From right to left, matching the order of labelsX.
            NSLabelEx* labels[] = {v.m_nextlabel.get(), v.m_prelabel.get(), v.m_zqlabel.get()};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                const tk::CRect r = labels[i]->Frame();
                if (s.labelsX) {
                    // The labels stand on the bar's row: y is the view height less the bar height,
                    // 400 - 33 = 367 in the 600-wide cases.
                    ExpectRectNear(r, tk::CRect((*s.labelsX)[i], c.h - c.zq, s.fItem, c.zq));
                    EXPECT_EQ(labels[i]->Alpha(), 1.0F);
                } else {
                    EXPECT_TRUE(r.IsEmpty());
                    EXPECT_EQ(labels[i]->Alpha(), 0.0F);
                }
            }
        }
        if (c.close) {
            const tk::CRect r = v.closeButton->Frame();
            // A default rectangle has width 0 and stands for a hidden button; its frame is then
            // not compared, just its alpha.
            if (c.close->size.width > 0) {
                ExpectRectNear(r, *c.close);
                EXPECT_EQ(v.closeButton->Alpha(), 1.0F);
                // The image sits centred in the button.
                const tk::CView* pImage = v.closeButton->ViewWithTag(EQimZstView::kTagCloseImage);
                // A fatal failure here leaves the whole test, so the remaining cases would not
                // run.
                ASSERT_NE(pImage, nullptr);
                const tk::CRect img = pImage->Frame();
                // Centring without knowing the image size: x = (89 - w) / 2 means 2 * x + w = 89,
                // and the same holds for y with the button's height.
                EXPECT_DOUBLE_EQ(img.origin.x * 2 + img.size.width, 89);
                EXPECT_DOUBLE_EQ(img.origin.y * 2 + img.size.height, c.close->size.height);
            } else {
                EXPECT_EQ(v.closeButton->Alpha(), 0.0F);
            }
        }
    }
}

// The drop-down triangle of "周期" keeps its size and moves with the label.
TEST_F(ZstLayout, PeriodLabelMarkerFollowsTheLabel) {
    // The horizontal layout at this size shows the label, 48.9166667 wide, so the marker has a
    // real frame to follow.
    view->m_bheriflag = true;
    Frame(600, 400);
    const tk::CView* pMarker = view->m_zqlabel->ViewWithTag(EQimZstView::kTagZqTriangle);
    ASSERT_NE(pMarker, nullptr);
    const tk::CRect m = pMarker->Frame();
    const tk::CRect L = view->m_zqlabel->Frame();
    const float e = view->m_posInfo->GGHQ2_Edge();
    // The marker is placed in the label's own coordinates, hence no label origin. Its centre lies
    // e / 2 inside the right edge: x + w / 2 = label width - e / 2.
    EXPECT_NEAR(m.origin.x, L.size.width - (e + m.size.width) / 2, 1e-4);
    // Its bottom sits half the text height below the label's middle.
    EXPECT_GT(m.origin.y + m.size.height, L.size.height / 2);
    EXPECT_LE(m.origin.y + m.size.height, L.size.height);
}

// The bar and its items follow every change of width, and stay as they are
// when the width stays.
TEST_F(ZstLayout, SegmentBarItemsFollowTheWidth) {
    view->m_bheriflag = true;
    // Copies the frames at the moment of the call, so results from before and after a later pass
    // can be compared.
    auto items = [&] {
        std::vector<tk::CRect> frames;
        for (const auto& pItem : view->m_zqsegment->segviewarr)
            frames.push_back(pItem->Frame());
        return frames;
    };
    Frame(600, 400);
    const std::vector<tk::CRect> narrow = items();
    // Without items the equality checks below would hold trivially.
    ASSERT_FALSE(narrow.empty());
    Frame(800, 400);
    const std::vector<tk::CRect> wide = items();
    EXPECT_NE(wide, narrow);
    // (800 - 10 - 3) / 12 = 65.58, truncated to 65.
    EXPECT_EQ(view->m_zqsegment->m_nsegwidth, 65);
    Frame(800, 400);
    EXPECT_EQ(items(), wide);
    // Going back must give the first frames exactly. Items resized step by step from their last
    // frames could drift; items computed from the width cannot.
    Frame(600, 400);
    EXPECT_EQ(items(), narrow);
    EXPECT_EQ(view->m_zqsegment->m_nsegwidth, 48);
}

// The close button's image is looked up once and again after a scheme change.
TEST_F(ZstLayout, CloseImageSizeIsKeptUntilTheSchemeChanges) {
    Frame(800, 500);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(view->m_closeimagesize.has_value());
    const tk::CSize size = *view->m_closeimagesize;
    // Drops the stored size; the next pass has to fill it again.
    view->ReinitWithBackColor();
    EXPECT_FALSE(view->m_closeimagesize.has_value());
    Frame(800, 500);
    // An empty optional compares unequal to a size, so this also fails if the pass did not look
    // the image up again.
    EXPECT_EQ(view->m_closeimagesize, size);
}

// Frames of the three side views after a broker pass.
struct PanelCase {
    const char* name;
    // Decides, with the height available, whether the tabbed or the stacked form is used.
    int32_t nSetcode;
    // Tells the forms apart: with tabs 0 shows the bid/ask view and 2 the tick view, without tabs
    // both are shown whatever the index.
    int32_t nPkIndex;
    bool bTabs;
};

// The front-most sub-view apart from the overlay button, which the scales
// computed at the end of the pass bring in front of everything.
tk::CView* TopmostBelowOverlayButton(EQimZstView& v) {
    // Later subviews are drawn over earlier ones, so the search runs from the end.
    const auto& subviews = v.Subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (it->get() != v.m_laylabel.get()) return it->get();
    }
    return nullptr;
}

TEST_F(ZstLayout, BidAskPanelWithAndWithoutTabs) {
    const std::vector<PanelCase> cases = {
        {"a Shanghai share: tabs, the bid/ask view in front", 1, 0, true},
        {"ticks chosen: the tick view in front", 1, 2, true},
        {"a futures market: no tab bar", 28, 0, false},
        {"a market whose last volume is hidden: no tab bar", 40, 1, false},
        {"Hong Kong without level 2: no tab bar", 31, 0, false},
        {"Hong Kong market 43: tabs", 43, 0, true},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        view = MakeView();
        // Plain views stand in for the three panels. The references held here keep them alive for
        // the checks after the pass.
        auto mmp = tk::MakeRef<tk::CView>(tk::CRect());
        auto seg = tk::MakeRef<tk::CView>(tk::CRect());
        auto tick = tk::MakeRef<tk::CView>(tk::CRect());
        view->AddMmpView(mmp.get(), seg.get(), tick.get());
        // Market and index must be in place before Frame(), which chooses the form and the front
        // view.
        view->m_nsetcode = c.nSetcode;
        view->SetMmpIndex(c.nPkIndex);
        Frame(800, 500);

        const float right = view->m_nrightblank;
        // With panels attached the right blank is a share of the width instead of the usual 5,
        // which makes room for them.
        EXPECT_FLOAT_EQ(right, view->m_posInfo->HP_Width1() * 800.0F);
        const double title = 35;
        const double zq = 33;
        const double g = view->m_posInfo->GGKTab_Height();
        const double e = view->m_posInfo->GGKPanKou_Edge();
        const double x = 800 - right + 5;
        if (c.bTabs) {
            // Height left for a panel under the tab bar: the view less title, a gap of 10, the
            // period bar and the tab bar itself.
            const double a = 500 - title - 10 - zq - g;
            // The tab bar is inset by e on both sides, the panels below it are not.
            ExpectRectNear(seg->Frame(), tk::CRect(x + e, title, right - 5 - 2 * e, g));
            EXPECT_EQ(seg->Alpha(), 1.0F);
            ExpectRectNear(mmp->Frame(), tk::CRect(x, title + g, right - 5, a));
            // Both panels fill the same rectangle, so alpha alone decides which one is seen.
            EXPECT_EQ(tick->Frame(), mmp->Frame());
            EXPECT_EQ(mmp->Alpha(), c.nPkIndex == 0 ? 1.0F : 0.0F);
            EXPECT_EQ(tick->Alpha(), c.nPkIndex == 0 ? 0.0F : 1.0F);
            EXPECT_EQ(TopmostBelowOverlayButton(*view), seg.get());
        } else {
            EXPECT_TRUE(seg->Frame().IsEmpty());
            EXPECT_EQ(seg->Alpha(), 0.0F);
            // Without tabs the panels are stacked: the bid/ask view keeps a fixed 40, and the tick
            // view starts 2 below it at 35 + 42 = 77 with a height of 500 - 35 - 33 - 40 = 392.
            ExpectRectNear(mmp->Frame(), tk::CRect(x, title, right - 5, 40));
            ExpectRectNear(tick->Frame(),
                           tk::CRect(x, title + 42, right - 5, 500 - title - zq - 40));
            EXPECT_EQ(mmp->Alpha(), 1.0F);
            EXPECT_EQ(tick->Alpha(), 1.0F);
            EXPECT_EQ(TopmostBelowOverlayButton(*view), tick.get());
        }
    }
}

TEST_F(ZstLayout, BidAskPanelOf40PointsHasNoTabsAndHidesForFiveDays) {
    auto mmp = tk::MakeRef<tk::CView>(tk::CRect());
    auto seg = tk::MakeRef<tk::CView>(tk::CRect());
    auto tick = tk::MakeRef<tk::CView>(tk::CRect());
    view->AddMmpView(mmp.get(), seg.get(), tick.get());
    view->m_nsetcode = 1;
    const double g = view->m_posInfo->GGKTab_Height();
    // H - title - 10 - zq - g is exactly 40.
    Frame(800, 40 + 35 + 10 + 33 + g);
    // The tabbed form needs more than 40. The bid/ask height would be 40 in either form here, so
    // the hidden tab bar is what proves the choice.
    EXPECT_EQ(seg->Alpha(), 0.0F);
    EXPECT_DOUBLE_EQ(mmp->Frame().size.height, 40);

    // Set on a view whose panels have just been laid out, so the check covers hiding them and not
    // merely leaving them hidden.
    view->m_bduorzst = true;
    Frame(800, 500);
    // Five days: the blank is 5 and the three views hide.
    EXPECT_FLOAT_EQ(view->m_nrightblank, 5);
    EXPECT_EQ(mmp->Alpha(), 0.0F);
    EXPECT_EQ(seg->Alpha(), 0.0F);
    EXPECT_EQ(tick->Alpha(), 0.0F);
}

TEST_F(ZstLayout, DayArrowsOfAPastDayAndSideIconsOfTheCurrentDay) {
    // The arrows must already exist before the first Frame() of this test.
    ASSERT_TRUE(view->pkleftview && view->pkrightview);
    view->m_bqimvertmode = true;
    view->m_bqimvertmode_hisflag = true;
    Frame(800, 500);
    // Read after the pass, since the pane's bottom and the column unit are results of it.
    const double B = view->GetZtZbBottom();
    const double psw = view->perSecWidth;
    // With a column unit of 790 / 6 the left arrow is at 795 - 197.5 = 597.5; the right one
    // depends just on the view width, 800 - 36 = 764.
    ExpectRectNear(view->pkleftview->Frame(), tk::CRect(795 - 1.5 * psw, B + 12, 27, 27));
    ExpectRectNear(view->pkrightview->Frame(), tk::CRect(800 - 31 - 5, B + 12, 27, 27));
    EXPECT_EQ(view->pkleftview->Alpha(), 1.0F);

    view->m_custom->setBbrkfflag(1);
    Frame(800, 500);
    // The edition setting changes title and gap, so the bottom has to be read again; the old value
    // would place the arrows wrongly.
    const double B2 = view->GetZtZbBottom();
    const double psw2 = view->perSecWidth;
    // Smaller arrows, 15 instead of 27, both tied to the column unit: x is 544.5 for the left one
    // and 607.5 for the right one.
    ExpectRectNear(view->pkleftview->Frame(),
                   tk::CRect(795 - 1.5 * psw2 - 30 - 19 - 4, B2 + 12, 15, 15));
    ExpectRectNear(view->pkrightview->Frame(),
                   tk::CRect(800 - 1.5 * psw2 - 5 + 10, B2 + 12, 15, 15));

    // The current day: the arrows hide; the side icons (made by the icon
    // step) take the image's aspect at 31 high under the price pane.
    view->m_custom->setBbrkfflag(0);
    view->m_bqimvertmode_hisflag = false;
    view->m_plrview = tk::MakeRef<QimNSImageView>(tk::CRect());
    view->m_plrview2 = tk::MakeRef<QimNSImageView>(tk::CRect());
    view->AddSubview(view->m_plrview.get());
    view->AddSubview(view->m_plrview2.get());
    // Aspect 10 to 40 at a height of 31 gives a width of 31 * 10 / 40 = 7.75.
    view->m_leftimage = tk::MakeRef<tk::CImage>(10, 40);
    // The two flags steer alpha alone: the second icon gets its frame although its flag of 0 hides
    // it.
    view->m_nlrflag = 1;
    view->m_nlrflag2 = 0;
    Frame(800, 500);
    const double B3 = view->GetZtZbBottom();
    EXPECT_EQ(view->pkleftview->Alpha(), 0.0F);
    ExpectRectNear(view->m_plrview->Frame(), tk::CRect(787.75, B3, 7.75, 31));
    ExpectRectNear(view->m_plrview2->Frame(), tk::CRect(5, B3, 7.75, 31));
    EXPECT_EQ(view->m_plrview->Alpha(), 1.0F);
    EXPECT_EQ(view->m_plrview2->Alpha(), 0.0F);

    // An image without height gives icons of width 0.
    view->m_leftimage = nullptr;
    Frame(800, 500);
    EXPECT_DOUBLE_EQ(view->m_plrview->Frame().size.width, 0);
}

// A qualifying security with the call-auction function on.
void MakeJhjjSecurity(EQimZstView& v, CustomSetting& c) {
    // These values make the security qualify. The show setting is left alone, so a test can switch
    // the strip off by that setting only.
    v.m_gglb = "AGG";
    v.m_nsetcode = 1;
    c.setBJhjj_gnflag_vert(1);
}

TEST_F(ZstLayout, CallAuctionStripTakesItsUnitsOfTheAxis) {
    // Without the strip the pass leaves the unit to the time axis: a sixth
    // of the 240-minute day.
    view->mySecWidth = 12.5F;
    Frame(800, 500);
    EXPECT_FALSE(view->IsJhjjFlag());
    EXPECT_FLOAT_EQ(view->mySecWidth, 790.0F / 6);
    EXPECT_FLOAT_EQ(view->perSecWidth, 790.0F / 6);

    MakeJhjjSecurity(*view, *view->m_custom);
    Frame(800, 500);
    ASSERT_TRUE(view->IsJhjjFlag());
    // With the strip the axis is divided into m_ftotalnum units instead of 6, and both unit fields
    // hold the same value.
    EXPECT_FLOAT_EQ(view->perSecWidth, 790.0F / view->m_ftotalnum);
    EXPECT_FLOAT_EQ(view->mySecWidth, view->perSecWidth);
    // The panes start after the strip.
    EXPECT_NEAR(view->GetZbRect(0).origin.x, 5 + view->m_fbaserate * view->mySecWidth, 1e-4);
}

TEST_F(ZstLayout, OnePassPerFrameChangeAndOneMoreWhenTheStripSettingChanged) {
    MakeJhjjSecurity(*view, *view->m_custom);
    Frame(800, 500);  // the recorded state catches up here

    // Passes are counted as differences, because the counter already includes those made before.
    int32_t n = view->m_nlayoutpasses;
    Frame(820, 500);
    EXPECT_EQ(view->m_nlayoutpasses, n + 1);

    // Hidden behind the view's back: the next pass starts one nested pass
    // and both end with the strip gone.
    view->m_custom->setBJhjj_showflag(0);
    n = view->m_nlayoutpasses;
    Frame(800, 500);
    // One pass for the frame and one nested in it. A higher count would mean that the nested pass
    // starts another.
    EXPECT_EQ(view->m_nlayoutpasses, n + 2);
    EXPECT_FLOAT_EQ(view->perSecWidth, 790.0F / 6);

    n = view->m_nlayoutpasses;
    Frame(800, 500);
    // The strip state is settled, so there is no nested pass; a call with an unchanged size still
    // lays out once.
    EXPECT_EQ(view->m_nlayoutpasses, n + 1);
}

TEST_F(ZstLayout, TinyViewsStoreTheirMetricsAsTheyCome) {
    // Smaller than its blanks: no guard, the metrics go negative but stay
    // finite, and a pane count from the settings outside 0..5 divides by
    // no zero.
    view->m_custom->setNftnum_zst(-2);
    view->m_bqimvertmode = true;
    // Four points less two blanks of 5 leave a width of -6, hence a negative column unit.
    Frame(4, 4);
    EXPECT_LT(view->perSecHeight, 0);
    EXPECT_TRUE(std::isfinite(view->perSecHeight));
    EXPECT_LT(view->perSecWidth, 0);
    // Taken as it is, 40 would need 39 * 19 = 741 for captions in a view 300 high and turn the row
    // unit negative; the positive result shows that the count is limited.
    view->m_custom->setNftnum_zst(40);
    Frame(400, 300);
    EXPECT_TRUE(std::isfinite(view->perSecHeight));
    EXPECT_GT(view->perSecHeight, 0);
}

}  // namespace
