/*
 * Checks how EQimZstView divides its area into a price pane and up to five sub-panes, and how
 * indicator values become y positions in them. The fixture makes one view, saves the shared
 * settings and fixes the metrics by hand, so the expected numbers can be worked out on paper.
 * Tests mostly walk tables: each case's flags go through Apply, and then the getters are compared
 * with the table. Apply must come before any setting or range a test changes by itself, because it
 * writes the flags, several settings and the metrics anew. The last tests cover the lookup of
 * indicator line values and the tolerance of the rectangle crossing check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"

namespace {

// The layout flags a case sets; everything else as PlainMetrics leaves it.
struct Layout {
    // A default Layout is the standard case: price pane plus one sub-pane, no bands. Apply copies
    // each field, so a new field needs its own line there or it has no effect.
    bool bVert = false;
    // Set together with bVert in the cases; leaves one sub-pane whatever nFtNum says.
    bool bSmallVert = false;
    bool bHeri = false;
    // A flag of the view itself, separate from bBrkfSetting, which goes into the shared settings
    // record.
    bool bBrkfLayout = false;
    // Bands and pane heights then come from PositionInfo instead of the row unit.
    bool bDpyd = false;
    bool bHideFt = false;
    bool bMultiDay = false;
    // In the small vertical layout this narrows the gap under the price pane from 31 to 10.
    bool bSmallXc = false;
    // Takes away the sub-panes after the first, unless bExpand or bMultiDay is set as well.
    bool bAbl2 = false;
    bool bExpand = false;
    bool bFtMax = false;
    // Pane number as GetZbRect counts it, 0 being the price pane; the cases set it together with
    // bFtMax.
    int32_t nFtMaxIndex = 0;
    bool bBrkfSetting = false;
    // Counts sub-panes without the price pane. The standard and horizontal layouts show one even
    // though the default is 2.
    int32_t nFtNum = 2;
    bool bStrip = false;
};

// Settings the cases change, put back afterwards (the hub's record is shared).
class GeometrySettingsScope {
public:
    // Reads the values at construction, so it has to be made before the first Apply; otherwise a
    // case's values would be put back as the originals.
    explicit GeometrySettingsScope(CustomSetting& s)
        : m_s(s),
          m_bBrkf(s.bbrkfflag()),
          m_bNoYx(s.bnoyxztzb()),
          m_nFt(s.nftnum_zst()),
          m_nGgFt(s.nftnum_ggzst()),
          m_bJhjjShow(s.bJhjj_showflag()),
          m_bJhjjVert(s.bJhjj_gnflag_vert()) {}
    // Also restores the stock page's sub-pane count, which Apply leaves alone but
    // SubPaneCountOfThePage changes.
    ~GeometrySettingsScope() {
        m_s.setBJhjj_showflag(m_bJhjjShow);
        m_s.setBJhjj_gnflag_vert(m_bJhjjVert);
        m_s.setBbrkfflag(m_bBrkf);
        m_s.setBnoyxztzb(m_bNoYx);
        m_s.setNftnum_zst(m_nFt);
        m_s.setNftnum_ggzst(m_nGgFt);
    }

private:
    // Refers to the record without owning it, so the record must outlive this object.
    CustomSetting& m_s;
    int8_t m_bBrkf;
    int8_t m_bNoYx;
    int32_t m_nFt;
    int32_t m_nGgFt;
    int8_t m_bJhjjShow;
    int8_t m_bJhjjVert;
};

class ZstGeometry : public ZstViewTest {
protected:
    void SetUp() override {
        ZstViewTest::SetUp();
        view = MakeView();
        // Saved between making the view, which gives access to the record, and the first Apply,
        // which changes it.
        settings = std::make_unique<GeometrySettingsScope>(*view->m_custom);
        // Tests that never call Apply themselves, such as the one on rectangle crossing, start
        // from the standard layout.
        Apply(Layout());
    }
    void TearDown() override {
        // The destructor writes into the record reached through the view, so it runs before the
        // view is released and the base fixture is torn down.
        settings.reset();
        view = nullptr;
        ZstViewTest::TearDown();
    }

    // Width 800, blanks 3 and 35 (x 3, width 762), caption row 16, row
    // unit 50 (price pane 200, sub-panes 100), not on the stock page.
    // The call-auction strip stays off unless a case turns it on; the
    // strip's queries lay the view out when its state changes, so the
    // metrics are set after they have settled.
    void Apply(const Layout& l) {
        EQimZstView& v = *view;
        // Off the stock page GetFtNum reads nftnum_zst, the setting that receives nFtNum below; on
        // it the other count would be used.
        v.m_bggflag = false;
        // The strip: a Shanghai A share with the function and the display on.
        v.m_bnojhjjflag = !l.bStrip;
        v.m_gglb = "AGG";
        v.m_nsetcode = 1;
        // Both strip settings stay on for every case, which leaves m_bnojhjjflag as the one switch
        // that bStrip turns.
        v.m_custom->setBJhjj_showflag(1);
        v.m_custom->setBJhjj_gnflag_vert(1);
        v.m_bqimvertmode = l.bVert;
        v.m_bsmallqimvertflag = l.bSmallVert;
        v.m_bheriflag = l.bHeri;
        v.m_bbrkfmode = l.bBrkfLayout;
        v.m_bdpydflag = l.bDpyd;
        v.m_bhideftflag = l.bHideFt;
        v.m_bduorzst = l.bMultiDay;
        v.m_bsmallxcmode = l.bSmallXc;
        v.m_babl2flag = l.bAbl2;
        v.m_bexpandflag = l.bExpand;
        v.m_bftmaxflag = l.bFtMax;
        v.m_nftmaxindex = l.nFtMaxIndex;
        v.m_custom->setBbrkfflag(l.bBrkfSetting ? 1 : 0);
        v.m_custom->setBnoyxztzb(0);
        v.m_custom->setNftnum_zst(l.nFtNum);
        // Called for its side effect, the result being dropped: a changed strip state is noticed
        // here, and the layout it causes cannot overwrite the metrics set next.
        v.IsJhjjFlag();
        v.viewWidth = 800;
        v.m_nleftblank = 3;
        v.m_nrightblank = 35;
        v.titleHeight = 16;
        v.perSecHeight = 50;
        // With the base rate of 2 this makes the strip 2 * 20 = 40 wide, so pane x goes from 3 to
        // 43 and the width from 762 to 722.
        v.mySecWidth = 20;
        v.m_fbaserate = 2;
    }

    tk::TRef<EQimZstView> view;
    std::unique_ptr<GeometrySettingsScope> settings;
};

// The first band lies between the caption row and the price pane, the second between the price
// pane and the first sub-pane. In the vertical layout the price pane starts at 16 + 5 = 21 and the
// sub-pane at 21 + 200 + 31 = 252, the figures PaneRectangles expects.
TEST_F(ZstGeometry, BandsAboveAndBetweenThePanes) {
    struct Case {
        const char* name;
        Layout layout;
        float fUp, fGap;
    };
    // Starts from the default Layout and lets the passed function change it, so a case names just
    // what differs.
    auto make = [](auto f) {
        Layout l;
        f(l);
        return l;
    };
    const std::vector<Case> cases = {
        {"standard", Layout(), 0, 0},
        {"broker layout", make([](Layout& l) { l.bBrkfLayout = true; }), 5, 5},
        {"vertical", make([](Layout& l) { l.bVert = true; }), 5, 31},
        {"vertical with the broker setting",
         make([](Layout& l) { l.bVert = true, l.bBrkfSetting = true; }), 5, 19},
        {"small vertical", make([](Layout& l) { l.bVert = l.bSmallVert = true; }), 5, 31},
        {"small vertical, small form",
         make([](Layout& l) { l.bVert = l.bSmallVert = l.bSmallXc = true; }), 5, 10},
        // Horizontal without the broker setting: neither band is the plain 5.
        {"horizontal", make([](Layout& l) { l.bHeri = true; }), 67 - 16, 19},
        {"horizontal multi-day with the broker setting",
         make([](Layout& l) { l.bHeri = l.bMultiDay = l.bBrkfSetting = true; }), 5, 19},
        {"horizontal with the broker setting",
         make([](Layout& l) { l.bHeri = l.bBrkfSetting = true; }), 5, 19},
        {"sub-panes hidden", make([](Layout& l) { l.bHideFt = true; }), 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.layout);
        EXPECT_FLOAT_EQ(view->GetNoffset1(), c.fUp);
        EXPECT_FLOAT_EQ(view->GetNoffset2(), c.fGap);
    }
    // bVert is set too, to show that the PositionInfo spans win over the vertical layout's 5 and
    // 31.
    Apply(make([](Layout& l) { l.bDpyd = l.bVert = true; }));
    EXPECT_FLOAT_EQ(view->GetNoffset1(), view->m_posInfo->HQDPZSTSZ_Span1());
    EXPECT_FLOAT_EQ(view->GetNoffset2(), view->m_posInfo->HQDPZSTSZ_Span2());
}

// A pane that is not shown has the zero rectangle. A maximised pane takes the whole sub-pane area
// including the gaps: with three sub-panes 3 * 100 + 2 * 19 = 338, starting where pane 1 would.
TEST_F(ZstGeometry, PaneRectangles) {
    using R = tk::CRect;
    const R zero;
    struct Case {
        const char* name;
        Layout layout;
        std::vector<R> panes;  // 0 to 5
    };
    auto make = [](auto f) {
        Layout l;
        f(l);
        return l;
    };
    // Vertical: bands 5 and 31, sub-pane area from 16 + 200 + 36 = 252,
    // pitch 100 + 19.
    const std::vector<Case> cases = {
        {"standard: price and volume panes only",
         Layout(),
         {R(3, 16, 762, 200), R(3, 216, 762, 100), zero, zero, zero, zero}},
        {"horizontal",
         make([](Layout& l) { l.bHeri = true; }),
         {R(3, 67, 762, 200), R(3, 286, 762, 100), zero, zero, zero, zero}},
        {"sub-panes hidden",
         make([](Layout& l) { l.bHideFt = true; }),
         {R(3, 16, 762, 200), zero, zero, zero, zero, zero}},
        // The strip of 2 units of 20 at the left of every pane.
        {"call-auction strip",
         make([](Layout& l) { l.bStrip = true; }),
         {R(43, 16, 722, 200), R(43, 216, 722, 100), zero, zero, zero, zero}},
        {"vertical with three sub-panes",
         make([](Layout& l) { l.bVert = true, l.nFtNum = 3; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), R(3, 371, 762, 100), R(3, 490, 762, 100), zero,
          zero}},
        {"vertical with five sub-panes",
         make([](Layout& l) { l.bVert = true, l.nFtNum = 5; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), R(3, 371, 762, 100), R(3, 490, 762, 100),
          R(3, 609, 762, 100), R(3, 728, 762, 100)}},
        {"sub-pane 3 maximised",
         make([](Layout& l) { l.bVert = l.bFtMax = true, l.nFtNum = 3, l.nFtMaxIndex = 3; }),
         {R(3, 21, 762, 200), zero, zero, R(3, 252, 762, 338), zero, zero}},
        {"level-2 panel collapsed: no further sub-panes",
         make([](Layout& l) { l.bVert = l.bAbl2 = true, l.nFtNum = 3; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), zero, zero, zero, zero}},
        {"level-2 panel expanded",
         make([](Layout& l) { l.bVert = l.bAbl2 = l.bExpand = true, l.nFtNum = 2; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), R(3, 371, 762, 100), zero, zero, zero}},
        {"level-2 panel in multi-day mode",
         make([](Layout& l) { l.bVert = l.bAbl2 = l.bMultiDay = true, l.nFtNum = 2; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), R(3, 371, 762, 100), zero, zero, zero}},
        {"small vertical: one sub-pane",
         make([](Layout& l) { l.bVert = l.bSmallVert = true, l.nFtNum = 4; }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), zero, zero, zero, zero}},
        {"small vertical maximised: one sub-pane high",
         make([](Layout& l) {
             // Four sub-panes are set, but the small layout has room for one, so the height is 100
             // and not 4 * 100 + 3 * 19 = 457.
             l.bVert = l.bSmallVert = l.bFtMax = true, l.nFtNum = 4, l.nFtMaxIndex = 1;
         }),
         {R(3, 21, 762, 200), R(3, 252, 762, 100), zero, zero, zero, zero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.layout);
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(view->GetZbRect(k), c.panes[static_cast<size_t>(k)]) << "pane " << k;
            EXPECT_EQ(view->GetZstZbRect(k), c.panes[static_cast<size_t>(k)]) << "pane " << k;
        }
        // Indexes on either side of 0 to 5 give the zero rectangle.
        EXPECT_EQ(view->GetZbRect(-1), zero);
        EXPECT_EQ(view->GetZbRect(6), zero);
        const R& p0 = c.panes[0];
        EXPECT_FLOAT_EQ(view->GetZtZbTop(), static_cast<float>(p0.Y()));
        EXPECT_FLOAT_EQ(view->GetZtZbHeight(), static_cast<float>(p0.Height()));
        EXPECT_FLOAT_EQ(view->GetZtZbBottom(), static_cast<float>(p0.Y() + p0.Height()));
        // GetZbTop and GetZbBottom follow pane 1 alone, so both are 0 when it is hidden, even
        // while another sub-pane is maximised.
        const R& p1 = c.panes[1];
        EXPECT_FLOAT_EQ(view->GetZbTop(), static_cast<float>(p1.Y()));
        EXPECT_FLOAT_EQ(view->GetZbBottom(), static_cast<float>(p1.Y() + p1.Height()));
        // The first shown sub-pane's height, 0 without one.
        float fFirst = 0;
        // GetZbHeight, unlike the two getters above, goes on to the first pane with a height: with
        // sub-pane 3 maximised it gives 338 while GetZbTop gives 0.
        for (size_t k = 1; k < 6 && fFirst == 0; ++k)
            fFirst = static_cast<float>(c.panes[k].Height());
        EXPECT_FLOAT_EQ(view->GetZbHeight(), fFirst);
    }

    // The signal-marker sizes come from the metrics.
    Layout dpyd;
    dpyd.bDpyd = true;
    Apply(dpyd);
    const PositionInfo& pos = *view->m_posInfo;
    // Expected values are built from the same PositionInfo, so the check holds the arithmetic and
    // not particular sizes.
    const float fUp = pos.HQDPZSTSZ_Span1();
    const float fChart = pos.HQDPZSTSZ_ChartHeight();
    EXPECT_EQ(view->GetZbRect(0), R(3, 16 + fUp, 762, fChart));
    EXPECT_EQ(view->GetZbRect(1),
              R(3, 16 + fChart + fUp + pos.HQDPZSTSZ_Span2(), 762, pos.HQDPZSTSZ_IndexHeight()));
}

// The two counts differ so that reading the wrong setting shows.
TEST_F(ZstGeometry, SubPaneCountOfThePage) {
    view->m_custom->setNftnum_zst(3);
    view->m_custom->setNftnum_ggzst(5);
    view->m_bggflag = false;
    EXPECT_EQ(view->GetFtNum(), 3);
    view->m_bggflag = true;
    EXPECT_EQ(view->GetFtNum(), 5);
}

// Panes 0 (y 16, 200 high, base 50) and 1 (y 216, 100 high, base 50) of the
// standard layout; the price pane's mapping with close 10 over 9 to 11.
TEST_F(ZstGeometry, IndicatorValuesInAPane) {
    view->currInfo = EQimSinHqInfo();
    view->currInfo->closeP = 10;
    // A range of 2 over 200 points is 100 points per unit of price: 10.5 lies (10.5 - 9) * 100 =
    // 150 above the bottom at 216, which is y 66.
    view->m_dMaxPrice = 11;
    view->m_dMinPrice = 9;
    struct Case {
        const char* name;
        int32_t nMode, nPane;
        float fMax, fMin, fValue;
        // fOffset is the height above the pane's bottom and is not always limited; fY is the
        // bottom less that offset, held half a point inside the pane. In pane 1, 316 - 46 = 270,
        // while an offset of -46 would give 362 and becomes 315.5.
        float fOffset, fY;
    };
    const float kMarker = FmlInvalidValue();
    const std::vector<Case> cases = {
        {"mode 2: half the range", 2, 1, 100, 0, 50, 46, 270},
        {"mode 2: flat range at the top room", 2, 1, 5, 5, 5, 92, 224},
        {"mode 2: below the range clamped in y", 2, 1, 100, 0, -50, -46, 315.5F},
        {"mode 1: the middle on the base", 1, 1, 100, 0, 50, 50, 266},
        {"mode 1: the top", 1, 1, 100, 0, 100, 96, 220},
        {"mode 1: flat range on the base", 1, 1, 7, 7, 3, 50, 266},
        {"mode 1: far above becomes h - 1", 1, 1, 100, 0, 1000, 99, 217},
        {"mode 3: scaled by the larger magnitude", 3, 1, 10, -20, 10, 24, 292},
        {"mode 3: negative below the bottom", 3, 1, 10, -20, -40, -96, 315.5F},
        // Both 0: no scale; the value sits on the base, for 0 as for others.
        {"mode 3: empty range, value 0", 3, 1, 0, 0, 0, 50, 266},
        {"mode 3: empty range, value 5", 3, 1, 0, 0, 5, 50, 266},
        {"invalid value on the base", 1, 1, 100, 0, kMarker, 50, 266},
        {"NaN value on the base", 2, 1, 100, 0, kNaN, 50, 266},
        {"marker range in mode 1 on the base", 1, 1, kMarker, kMarker, 4, 50, 266},
        {"unknown mode", 4, 1, 100, 0, 50, 0, 315.5F},
        {"price pane base a quarter", 1, 0, 100, 0, kNaN, 50, 166},
        {"price pane mode 2: the price mapping", 2, 0, 0, 0, 10.5F, 150, 66},
        {"price pane mode 2: unclamped offset", 2, 0, 0, 0, 12, 300, 16.5F},
    };
    // In pane 1, mode 2 spreads the range over 92 points, leaving 8 at the top: 50 of 0 to 100
    // gives 46. Mode 1 goes 46 points either way from the base at 50: 100 gives 96, and 1000 would
    // give 924 but is cut to 99. Mode 3 measures from zero by the larger magnitude: with -20 as
    // the larger, 2.4 points a unit, so 10 gives 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pairs receive the case's range, so one loop serves panes 0 and 1.
        view->m_MaxZb_Top = view->m_MaxZb_Mid = c.fMax;
        view->m_MinZb_Top = view->m_MinZb_Mid = c.fMin;
        EXPECT_NEAR(view->getZBYPos2(c.nMode, c.nPane, c.fValue), c.fOffset, 1e-3);
        EXPECT_NEAR(view->getZBYPos(c.nMode, c.nPane, c.fValue), c.fY, 1e-3);
    }

    // Each pane reads its own range.
    Layout vert;
    vert.bVert = true;
    vert.nFtNum = 5;
    Apply(vert);
    // Row k - 2 holds the maximum and minimum of pane k.
    float* ranges[][2] = {{&view->m_MaxZb, &view->m_MinZb},
                          {&view->m_MaxZb_f3, &view->m_MinZb_f3},
                          {&view->m_MaxZb_f4, &view->m_MinZb_f4},
                          {&view->m_MaxZb_f5, &view->m_MinZb_f5}};
    for (int32_t k = 2; k <= 5; ++k) {
        // The other panes get 0 to 1, so a pane reading a neighbour's range would give 50 * 92 =
        // 4600 instead of 46.
        for (auto& r : ranges)
            *r[0] = 1, *r[1] = 0;
        *ranges[k - 2][0] = 100;
        EXPECT_NEAR(view->getZBYPos2(2, k, 50), 46, 1e-3) << "pane " << k;
    }

    // Outside the pane with the setting: the price pane's point is not drawn.
    Apply(Layout());
    // Set after Apply, which resets it to 0.
    view->m_custom->setBnoyxztzb(1);
    view->m_MaxZb_Mid = 100;
    view->m_MinZb_Mid = 0;
    // 12 lies above the maximum of 11, so the invalid marker comes back where the setting's other
    // state gave the clamped 16.5. A price inside the range is unaffected, and pane 1 still
    // clamps.
    EXPECT_EQ(view->getZBYPos(2, 0, 12), kMarker);
    EXPECT_NEAR(view->getZBYPos(2, 0, 10.5F), 66, 1e-3);
    EXPECT_NEAR(view->getZBYPos(2, 1, -50), 315.5F, 1e-3);
}

TEST_F(ZstGeometry, IndicatorLineValues) {
    // Line n is the unit's record n + 1.
    zb_Unit unit;
    // Records count from 1 while lines count from 0, hence the shift by one in the checks below.
    unit.SetFloatValue(1, 3.5F);
    unit.SetFloatValue(2, -1.25F);
    unit.SetFloatValue(4, FmlInvalidValue());  // a filler appended as record 3
    EXPECT_FLOAT_EQ(view->GetZbValue(unit, 0), 3.5F);
    EXPECT_FLOAT_EQ(view->GetZbValue(unit, 1), -1.25F);
    // IsNanZb tells whether a line lacks a usable value, which is wider than a float NaN: line -1,
    // below the first record, counts as lacking one too.
    EXPECT_FALSE(view->IsNanZb(unit, 0));
    EXPECT_FALSE(view->IsNanZb(unit, 1));
    EXPECT_TRUE(view->IsNanZb(unit, 2));
    EXPECT_TRUE(view->IsNanZb(unit, 3));
    EXPECT_TRUE(view->IsNanZb(unit, -1));
}

// Two rectangles still cross when the gap between their truncated edges is under 5 on both axes:
// 14 - 10 = 4 crosses, 15 - 10 = 5 does not. The order of the two does not matter.
TEST_F(ZstGeometry, RectanglesCrossWithinTheTolerance) {
    using R = tk::CRect;
    struct Case {
        const char* name;
        R a, b;
        bool bCross;
    };
    // NaN and 1e300 fit no integer, and converting them directly is undefined in C++, so the cases
    // using them pin down a definite answer for such edges.
    const double kNaND = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"overlapping", R(0, 0, 10, 10), R(5, 5, 10, 10), true},
        {"4 apart across", R(0, 0, 10, 10), R(14, 0, 10, 10), true},
        {"5 apart across", R(0, 0, 10, 10), R(15, 0, 10, 10), false},
        {"6 apart across", R(0, 0, 10, 10), R(16, 0, 10, 10), false},
        {"4 apart down", R(0, 0, 10, 10), R(0, 14, 10, 10), true},
        {"6 apart down", R(0, 0, 10, 10), R(0, 16, 10, 10), false},
        {"the other way round", R(16, 0, 10, 10), R(0, 0, 10, 10), false},
        // Edges cut to whole numbers first: 15.4 - 10.9 is 4.5 but 15 - 10 is
        // 5.
        {"edges truncated", R(0, 0, 10.9, 10), R(15.4, 0, 10, 10), false},
        {"apart on one axis only", R(0, 0, 10, 10), R(0, 30, 10, 10), false},
        {"not a number", R(kNaND, 0, 10, 10), R(0, 0, 10, 10), false},
        {"huge and far", R(1e300, 0, 10, 10), R(0, 0, 10, 10), false},
        {"huge and covering", R(-1e300, -1e300, 2e300, 2e300), R(0, 0, 10, 10), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->IsRectCross(c.a, c.b), c.bCross) << c.name;
}

}  // namespace
