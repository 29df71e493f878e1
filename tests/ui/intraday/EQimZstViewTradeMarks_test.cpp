// Trade marks from a deal-record tree registered with the hub: one mark per
// minute with deals, its kind, colour, image and side, where the mark goes
// and where its connector ends, the dashed holding-cost line, the switches
// that turn the layer off, and trees that carry nothing usable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/clib/DateTime.h"
#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstMarkerList.h"
#include "ui/config/ColourInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

using platform::CValue;

// Serves both as the view's date and, written out as decimal text, as the key of the day's deals
// inside a record, so the two have to agree.
constexpr int32_t kDay = 20250102;
// Register stores the tree under this key and TearDown removes it, so no tree outlives its test.
constexpr const char* kTreeKey = "qimHqggJyBsData";

// One deal as the tests write it. The time is in minutes since midnight (601 is 10:01), direction
// 0 is a buy and 1 a sell; the view skips a direction of 2.
struct Deal {
    int32_t nTime;
    int32_t nDirection;
    double fPrice;
    int32_t nQty;
};

// Turns the deals into a list of dictionaries in the order given. No deals gives an empty list,
// which still counts as a usable record.
CValue Deals(const std::vector<Deal>& deals) {
    CValue list = CValue::Array();
    for (const Deal& d : deals) {
        CValue deal = CValue::Dictionary();
        deal.Set("time", CValue::Integer(d.nTime));
        deal.Set("mmfx", CValue::Integer(d.nDirection));
        deal.Set("cjjg", CValue::Real(d.fPrice));
        deal.Set("cjsl", CValue::Integer(d.nQty));
        list.Append(std::move(deal));
    }
    return list;
}

// One account holding 600000 of Shanghai with that cost and the day's deals.
CValue Tree(const CValue& cost, const CValue& deals, int32_t nDay = kDay) {
    // The tree is built from the inside out, since each finished level is moved into the one above
    // it: account, then market and code, then cost and days.
    CValue record = CValue::Dictionary();
    record.Set("cccbj", cost);
    record.Set(std::to_string(nDay), deals);
    CValue account = CValue::Dictionary();
    // The record key joins the market and the code that ShowDay gives the view (nSetcode 1, zqdm
    // 600000). Under another market's prefix the view finds no record.
    account.Set("1-600000", std::move(record));
    CValue tree = CValue::Dictionary();
    tree.Set("12345678", std::move(account));
    return tree;
}

// A test calls ShowDay to build the view and load its minutes, then Register, then Draw. The
// coordinate helpers read the minutes ShowDay loaded and use the view's own conversions, so
// expected positions follow its current layout.
class ZstTradeMarksTest : public ZstBaselineTest {
protected:
    void SetUp() override {
        ZstBaselineTest::SetUp();
        // Both settings are saved before they are forced on, because tests switch them freely and
        // TearDown has to put the earlier values back.
        m_bFsbst = Settings().m_bjymm_fsbst();
        m_bCbx = Settings().m_bjymm_cbx();
        Settings().setM_bjymm_fsbst(1);
        Settings().setM_bjymm_cbx(1);
    }
    void TearDown() override {
        ZstTestCore()->CenterRemoveObjectForKey(kTreeKey);
        Settings().setM_bjymm_fsbst(m_bFsbst);
        Settings().setM_bjymm_cbx(m_bCbx);
        ZstBaselineTest::TearDown();
    }
    // The Shanghai day on kDay, the layer on; bFlat puts every price and
    // average on the close.
    void ShowDay(bool bFlat) {
        ZstViewParams params;
        params.zqdm = "600000";
        params.nSetcode = 1;
        view = MakeView(params);
        view->m_bbrkfmode = false;
        view->m_bdynaMode = false;
        day = LoadZstFixture("sh_day.txt");
        // The minutes are a copy, so flattening them leaves the fixture's data alone. It has to
        // happen before showMinute2 receives them.
        std::vector<Minute_Unit> minutes = day.Minutes();
        if (bFlat) {
            for (Minute_Unit& m : minutes)
                m.now = m.average = day.quote.closeP;
        }
        view->showMinute2(minutes, &day.quote);
        // Selects which day key of the record is read. A value of 0 would make the view take the
        // day from the clock instead.
        view->ndate = kDay;
        view->m_bmainzstflag = true;
    }
    void Register(const CValue& tree) { ZstTestCore()->CenterSetObject(QimObject(tree), kTreeKey); }
    // Each call paints into a fresh recorder, so the list holds that pass alone. The raw call
    // count is kept beside it, for tests that must show that no drawing call was made at all.
    ZstMarkerList Draw() {
        tk::CDrawRecorder recorder;
        view->drawJyBsIcon(recorder);
        calls = recorder.Calls().size();
        return ReadMarkerList(recorder);
    }
    // Searches by the minute's value because a record's index is not its minute number. The result
    // is -1 when the day has no such minute; callers that index with it must pass a minute the day
    // holds.
    int32_t IndexOf(int16_t nMinute) const {
        for (size_t k = 0; k < view->m_MinuteData.size(); ++k) {
            if (view->m_MinuteData[k].minute == nMinute) return static_cast<int32_t>(k);
        }
        return -1;
    }
    // The same flag goes into both the step and the position, since a step worked out for the
    // other setting would shift every expected x.
    float X(int32_t k) const {
        const bool bJhjj = view->IsJhjjFlag();
        return view->GetXFromMinuteIndex(k, bJhjj, view->GetZstMinuteStep(bJhjj));
    }
    // The height of the price line at record k, not of a deal's price. Marks sit here however far
    // away the deal was struck.
    float Y(int32_t k) const { return view->getYFromValue(view->m_MinuteData[k].now, 1); }
    static tk::CSize ImageSize(const char* pszName) {
        return ZstTestCore()->GetQimSkinImg2("QimCore", pszName)->Size();
    }
    // A colour that is not set in the colour table is expected to paint as black.
    tk::CColor Colour(const ColourInfo::Colour& c) const { return c.value_or(tk::CColor::Black()); }
    // The marks: dots of radius 2.
    static std::vector<ZstMarkerList::Dot> Marks(const ZstMarkerList& list) {
        std::vector<ZstMarkerList::Dot> out;
        for (const auto& dot : list.dots) {
            if (dot.fRadius == 2) out.push_back(dot);
        }
        return out;
    }
    // Picks out the cost line: connectors are drawn solid and have an empty dash list.
    static std::vector<ZstMarkerList::Line> Dashed(const ZstMarkerList& list) {
        std::vector<ZstMarkerList::Line> out;
        for (const auto& line : list.lines) {
            if (!line.dash.empty()) out.push_back(line);
        }
        return out;
    }

    // A member rather than a local in ShowDay, so the quote whose address goes to showMinute2
    // lasts as long as the test.
    ZstFixture day;
    // Number of recorder calls in the latest Draw; it is overwritten each time.
    size_t calls = 0;
    int8_t m_bFsbst = 0, m_bCbx = 0;
};

TEST_F(ZstTradeMarksTest, OneMarkPerMinuteByKindWithItsSide) {
    ShowDay(false);
    // A minute whose price rose into it and one whose price fell into it.
    int16_t nRising = -1, nFalling = -1;
    // Starts at 1 because each minute is compared with the one before it. The margin of 0.005 is
    // half a price step of 0.01, so float rounding between equal prices does not count as a move.
    for (size_t i = 1; i < view->m_MinuteData.size(); ++i) {
        const Minute_Unit& m = view->m_MinuteData[i];
        const float prev = view->m_MinuteData[i - 1].now;
        if (nRising < 0 && m.now > prev + 0.005F) nRising = m.minute;
        if (nFalling < 0 && m.now < prev - 0.005F) nFalling = m.minute;
    }
    ASSERT_GE(nRising, 0);
    ASSERT_GE(nFalling, 0);
    // Returns the stored price itself, only widened to double, so a deal made at it ties exactly
    // with the line and the side has to come from the previous move.
    auto nowAt = [&](int16_t m) { return static_cast<double>(view->m_MinuteData[IndexOf(m)].now); };
    const ColourInfo& ci = *view->m_ColourInfo;
    struct Case {
        const char* name;
        std::vector<Deal> deals;
        int16_t nMinute;  // -1: no mark
        const char* image;
        tk::CColor colour;
        bool bBelow;
    };
    // The average is weighted by quantity: (10.00 * 100 + 10.40 * 300) / 400 = 10.30. An average
    // above the line puts the image above, one below it puts the image below. On a tie a rise into
    // the minute means above and a fall means below. With both kinds in one minute the two
    // averages are compared instead: sold at 10.10 against bought at 10.00 goes below, the reverse
    // goes above. A quantity of 0 gives an average of 0, which is under any price here.
    const Case cases[] = {
        // 10:01 stands at 10.00: the average 10.30 lies above the line.
        {"two buys averaged",
         {{601, 0, 10.00, 100}, {601, 0, 10.40, 300}},
         601,
         "btn_jy_b",
         Colour(ci.GGKEX_BColor()),
         false},
        {"a buy under the line",
         {{601, 0, 9.95, 100}},
         601,
         "btn_jy_b",
         Colour(ci.GGKEX_BColor()),
         true},
        {"a sell over the line",
         {{601, 1, 10.20, 100}},
         601,
         "btn_jy_s",
         Colour(ci.GGKEX_SColor()),
         false},
        {"buy and sell, sold dearer",
         {{601, 0, 10.00, 100}, {601, 1, 10.10, 100}},
         601,
         "btn_jy_t",
         Colour(ci.GGKEX_TColor()),
         true},
        {"buy and sell, bought dearer",
         {{601, 0, 10.10, 100}, {601, 1, 10.00, 100}},
         601,
         "btn_jy_t",
         Colour(ci.GGKEX_TColor()),
         false},
        {"at the price after a rise",
         {{nRising, 0, nowAt(nRising), 100}},
         nRising,
         "btn_jy_b",
         Colour(ci.GGKEX_BColor()),
         false},
        {"at the price after a fall",
         {{nFalling, 0, nowAt(nFalling), 100}},
         nFalling,
         "btn_jy_b",
         Colour(ci.GGKEX_BColor()),
         true},
        {"a quantity of 0 still marks (average 0)",
         {{601, 0, 10.40, 0}},
         601,
         "btn_jy_b",
         Colour(ci.GGKEX_BColor()),
         true},
        {"a price far outside the range: the mark stays on the line",
         {{601, 1, 99.0, 100}},
         601,
         "btn_jy_s",
         Colour(ci.GGKEX_SColor()),
         false},
        {"direction 2 is ignored", {{601, 2, 10.0, 100}}, -1, nullptr, {}, false},
        {"a call-auction minute has no record", {{565, 0, 10.0, 100}}, -1, nullptr, {}, false},
        {"another day's deals", {}, -1, nullptr, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cost of 0 means no holding and draws no cost line, so the connector is the only line
        // left to count.
        CValue tree = Tree(CValue::Real(0), Deals(c.deals));
        // Every case also carries a deal under the next day's key. Reading the wrong day would
        // turn the single mark into something else, and would give the last case a mark it must
        // not have.
        tree.Find("12345678")->Find("1-600000")->Set("20250103", Deals({{601, 0, 10.0, 100}}));
        Register(tree);
        const ZstMarkerList list = Draw();
        const std::vector<ZstMarkerList::Dot> marks = Marks(list);
        if (c.nMinute < 0) {
            EXPECT_TRUE(marks.empty());
            EXPECT_TRUE(list.images.empty());
            continue;
        }
        // Asserted rather than expected, because the checks below read element 0.
        ASSERT_EQ(marks.size(), 1u);
        const int32_t k = IndexOf(c.nMinute);
        EXPECT_FLOAT_EQ(static_cast<float>(marks[0].x), X(k));
        EXPECT_FLOAT_EQ(static_cast<float>(marks[0].y), Y(k));
        EXPECT_EQ(marks[0].nMode, tk::kPathFill);
        EXPECT_EQ(marks[0].fill, c.colour);
        const tk::CSize size = ImageSize(c.image);
        ASSERT_EQ(list.images.size(), 1u);
        const tk::CRect image = list.images[0];
        EXPECT_DOUBLE_EQ(image.Width(), size.width);
        EXPECT_DOUBLE_EQ(image.Height(), size.height);
        // The image is centred on its point, so its left edge lies half a width to the left.
        EXPECT_FLOAT_EQ(static_cast<float>(image.X()), X(k) - static_cast<float>(size.width) / 2);
        // Y grows downwards and the rectangle's Y is its top edge, so a larger value means the
        // image hangs below the point.
        EXPECT_EQ(image.Y() > Y(k), c.bBelow);
        // The connector runs from the point to the rectangle's near edge.
        ASSERT_EQ(list.lines.size(), 1u);
        const ZstMarkerList::Line& line = list.lines[0];
        EXPECT_EQ(line.stroke, c.colour);
        EXPECT_EQ(line.fWidth, 1);
        EXPECT_FLOAT_EQ(static_cast<float>(line.y1), Y(k));
        EXPECT_DOUBLE_EQ(line.y2, c.bBelow ? image.Y() : image.Y() + image.Height());
        EXPECT_TRUE(list.bAntialias);
    }
}

// On flat price and average lines: a first mark settles 10 points off its
// point (its first try, 5 off, lies within the reach of its own point); the
// next minute's mark on the same side stacks 5 beyond it; a mark at the
// pane's left edge does not go up first; a pane too low for any mark holds
// it inside its margins.
TEST_F(ZstTradeMarksTest, PlacementOffTheLinesAndOffEachOther) {
    ShowDay(true);
    const tk::CSize b = ImageSize("btn_jy_b");
    const int32_t k630 = IndexOf(630), k631 = IndexOf(631), k570 = IndexOf(570);
    // With flat prices every minute has the same height, so this one value serves all the marks.
    const float y = Y(k630);
    // The 09:30 deal is listed last on purpose, as the images are expected in minute order and not
    // in deal order. Deals at 9.90 want to go below the line, those at 10.10 above it.
    Register(Tree(CValue::Real(0), Deals({{630, 0, 9.90, 100},
                                          {631, 0, 9.90, 100},
                                          {640, 0, 10.10, 100},
                                          {570, 0, 10.10, 100}})));
    const ZstMarkerList list = Draw();
    // In minute order: 09:30, 10:30, 10:31, 10:40.
    ASSERT_EQ(list.images.size(), 4u);
    // At the left edge the mark wanted above goes below.
    ASSERT_LT(X(k570) - b.width / 2, view->GetZbRect(0).X() + 2);
    EXPECT_GT(list.images[0].Y(), Y(k570));
    // Below: the first top 10 under the point, the next stacked under it.
    EXPECT_FLOAT_EQ(static_cast<float>(list.images[1].X()), X(k630) - b.width / 2);
    EXPECT_NEAR(list.images[1].Y(), y + 10, 1e-4);
    EXPECT_FLOAT_EQ(static_cast<float>(list.images[2].X()), X(k631) - b.width / 2);
    // With image height h the first image covers y + 10 to y + 10 + h, so the next top must lie
    // between y + 15 + h and y + 16 + h. The extra 1 leaves room for the view's search step.
    EXPECT_GE(list.images[2].Y(), list.images[1].Y() + b.height + 5);
    EXPECT_LE(list.images[2].Y(), list.images[1].Y() + b.height + 5 + 1);
    // Above: the bottom 10 over the point.
    EXPECT_NEAR(list.images[3].Y() + b.height, y - 10, 1e-4);
    ASSERT_EQ(list.lines.size(), 4u);
    // Lines and images are recorded in the same order, so equal indexes belong to one mark. Index
    // 1 hangs below its point and ends at its top edge, index 3 stands above and ends at its
    // bottom edge.
    EXPECT_DOUBLE_EQ(list.lines[1].y2, list.images[1].Y());
    EXPECT_DOUBLE_EQ(list.lines[3].y2, list.images[3].Y() + b.height);

    // No room either way: held inside the pane, the bottom margin winning.
    Frame(800, 60);
    // Read again after the resize, since the earlier pane no longer applies. The two asserts make
    // sure that the pane exists and is too low for an image plus a margin of 2 on both sides.
    const tk::CRect pane = view->GetZbRect(0);
    ASSERT_GT(pane.Height(), 0.0001);
    ASSERT_LT(pane.Height(), b.height + 4);
    const ZstMarkerList low = Draw();
    ASSERT_EQ(low.images.size(), 4u);
    // Keeping the bottom margin can push an image over the pane's top. For instance, a pane 15
    // high and an image 14 high give a top at 15 - 2 - 14 = -1 from the pane's own top.
    for (const tk::CRect& r : low.images)
        EXPECT_NEAR(r.Y(), pane.Y() + pane.Height() - 2 - b.height, 1e-4);
}

TEST_F(ZstTradeMarksTest, CostLineDashedAtTheCost) {
    ShowDay(false);
    // The cost is optional because the day's lowest and highest price are known only once the view
    // has loaded; nWhich tells the loop where to take the value from.
    struct Case {
        const char* name;
        std::optional<float> cost;  // none: the range's bottom / top below
        int nWhich;                 // 0 value, 1 bottom, 2 top
        bool bFsbst, bCbx, bHis;
        bool bLine;
        size_t nMarks;
    };
    // Both ends of the range still count as inside. The marks setting brings the cost line with
    // it, while the cost line setting brings no marks. On a past day the line goes and the marks
    // stay.
    const Case cases[] = {
        {"inside the range", 10.05F, 0, true, true, false, true, 1},
        {"at the bottom", std::nullopt, 1, true, true, false, true, 1},
        {"at the top", std::nullopt, 2, true, true, false, true, 1},
        {"no holding (0)", 0.0F, 0, true, true, false, false, 1},
        {"above the range", 50.0F, 0, true, true, false, false, 1},
        {"cost line setting alone: no marks", 10.05F, 0, false, true, false, true, 0},
        {"marks setting alone: both", 10.05F, 0, true, false, false, true, 1},
        {"a past day: marks only", 10.05F, 0, true, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two ends are tested first, so the optional is read only in rows that fill it.
        const float fCost = c.nWhich == 1   ? view->m_dMinPrice
                            : c.nWhich == 2 ? view->m_dMaxPrice
                                            : *c.cost;
        Settings().setM_bjymm_fsbst(c.bFsbst);
        Settings().setM_bjymm_cbx(c.bCbx);
        view->m_bhisflag = c.bHis;
        Register(Tree(CValue::Real(fCost), Deals({{601, 0, 10.0, 100}})));
        const ZstMarkerList list = Draw();
        // Reset straight after drawing, before any assert can leave the test and before the
        // expected positions are worked out.
        view->m_bhisflag = false;
        EXPECT_EQ(Marks(list).size(), c.nMarks);
        const std::vector<ZstMarkerList::Line> dashed = Dashed(list);
        ASSERT_EQ(dashed.size(), c.bLine ? 1u : 0u);
        if (!c.bLine) continue;
        const ZstMarkerList::Line& line = dashed[0];
        EXPECT_EQ(line.dash, std::vector<double>{5});
        EXPECT_EQ(line.stroke, Colour(view->m_ColourInfo->GGKEX_CbxColor()));
        const float yc = view->getYFromValue(fCost, 1);
        EXPECT_FLOAT_EQ(static_cast<float>(line.y1), yc);
        EXPECT_FLOAT_EQ(static_cast<float>(line.y2), yc);
        // When the view's flag is set the line starts further right by this width; otherwise it
        // starts 1 past the left blank.
        const float s = view->IsJhjjFlag() ? view->mySecWidth * view->m_fbaserate : 0;
        EXPECT_FLOAT_EQ(static_cast<float>(line.x1), view->m_nleftblank + 1 + s);
        EXPECT_FLOAT_EQ(static_cast<float>(line.x2), view->viewWidth - view->m_nrightblank);
    }
    // The dash is switched off again afterwards.
    Settings().setM_bjymm_fsbst(1);
    // Without deals the cost line is the only thing drawn, so exactly two dash calls are expected:
    // one to set it and one to clear it. A dash left on would carry over to whatever is stroked
    // next.
    Register(Tree(CValue::Real(10.05), Deals({})));
    tk::CDrawRecorder recorder;
    view->drawJyBsIcon(recorder);
    const std::vector<std::string> dashes = recorder.StringsOf("SetLineDash");
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes.back(), "SetLineDash(0)");
}

// The switches that keep the layer off paint nothing and leave the settings'
// copy of the tree alone; trees without a usable record paint nothing.
TEST_F(ZstTradeMarksTest, NothingWhenOffOrWithoutARecord) {
    ShowDay(false);
    const CValue good = Tree(CValue::Real(10.05), Deals({{601, 0, 10.0, 100}}));
    // A usable tree is registered first, so only the switch under test can be what keeps the layer
    // from painting.
    Register(good);
    // A text can't be mistaken for a tree, so any copy made into the settings would show as a
    // changed value.
    const CValue sentinel = CValue::Text("untouched");
    struct Off {
        const char* name;
        void (*set)(EQimZstView&, CustomSetting&);
    };
    const Off offs[] = {
        {"multi-day mode", [](EQimZstView& v, CustomSetting&) { v.m_bduorzst = true; }},
        {"layer off", [](EQimZstView& v, CustomSetting&) { v.m_bmainzstflag = false; }},
        {"both settings off",
         [](EQimZstView&, CustomSetting& c) {
             c.setM_bjymm_fsbst(0);
             c.setM_bjymm_cbx(0);
         }},
    };
    for (const Off& off : offs) {
        SCOPED_TRACE(off.name);
        // The previous row may have changed flags on the view, so each row starts with a new one.
        // The settings are not part of the view and are put back at the end of the loop.
        ShowDay(false);
        off.set(*view, Settings());
        Settings().setM_lsjydict(sentinel);
        Draw();
        EXPECT_EQ(calls, 0u);
        EXPECT_EQ(Settings().m_lsjydict(), sentinel);
        Settings().setM_bjymm_fsbst(1);
        Settings().setM_bjymm_cbx(1);
    }
    Settings().setM_lsjydict(CValue());

    ShowDay(false);
    // A deep copy, so that moving the record to another market does not alter the good tree.
    CValue wrongCode = good.DeepCopy();
    CValue* pAccount = wrongCode.Find("12345678");
    // Taken before the old key is removed, because the same record is filed again under the other
    // prefix.
    const CValue record = pAccount->Get("1-600000");
    pAccount->Set("0-600000", record);
    pAccount->Remove("1-600000");
    CValue dealsNotList = Tree(CValue::Real(10.05), CValue::Text("deals"));
    CValue dealNotDict = Tree(CValue::Real(10.05), CValue::Array());
    dealNotDict.Find("12345678")
        ->Find("1-600000")
        ->Find(std::to_string(kDay))
        ->Append(CValue::Integer(601));
    CValue accountNotDict = CValue::Dictionary();
    accountNotDict.Set("12345678", CValue::Text("x"));
    struct Bad {
        const char* name;
        std::optional<CValue> tree;
        size_t nCalls;  // 1: anti-aliasing only (the record was found)
    };
    const Bad bads[] = {
        {"nothing registered", std::nullopt, 0},
        {"an empty tree", CValue::Dictionary(), 0},
        {"a list", CValue::Array(), 0},
        {"an account that is no dictionary", accountNotDict, 0},
        {"another market's record", wrongCode, 0},
        {"deals that are no list", dealsNotList, 1},
        {"a deal that is no dictionary", dealNotDict, 1},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.name);
        // Clears the tree left by the row before, or by the first half of the test, so that the
        // row without a tree really has none.
        ZstTestCore()->CenterRemoveObjectForKey(kTreeKey);
        if (bad.tree) Register(*bad.tree);
        const ZstMarkerList list = Draw();
        // A cost line may follow a record; nothing else.
        EXPECT_TRUE(Marks(list).empty());
        // The call count is checked only where no record can be found. A found record may still
        // draw its cost line of 10.05, which adds calls.
        if (bad.nCalls == 0) {
            EXPECT_EQ(calls, 0u);
        }
    }
}

// Texts where numbers are expected are read as numbers; a day of 0 is
// today by the clock.
TEST_F(ZstTradeMarksTest, TextNumbersAndTodaysDeals) {
    ShowDay(false);
    CValue deal = CValue::Dictionary();
    // Every number is given as text. Direction 1 is the telling one: if it were read as 0 the mark
    // would have the buy colour and not the sell colour checked below.
    deal.Set("time", CValue::Text("601"));
    deal.Set("mmfx", CValue::Text("1"));
    deal.Set("cjjg", CValue::Text("10.20"));
    deal.Set("cjsl", CValue::Text("100"));
    CValue deals = CValue::Array();
    deals.Append(deal);
    Register(Tree(CValue::Text("10.05"), deals));
    ZstMarkerList list = Draw();
    ASSERT_EQ(Marks(list).size(), 1u);
    EXPECT_EQ(Marks(list)[0].fill, Colour(view->m_ColourInfo->GGKEX_SColor()));
    EXPECT_EQ(Dashed(list).size(), 1u);

    view->ndate = 0;
    // The seconds are widened to 64 bits before the multiplication, as milliseconds for this date
    // do not fit in 32. The clock then stands at 10:00 on 2025-03-04, which makes 20250304 the key
    // the view looks for.
    loop.Clock().SetWallMs(static_cast<int64_t>(clibMakeTime(2025, 3, 4, 10, 0, 0)) * 1000);
    Register(Tree(CValue::Real(0), Deals({{601, 0, 10.0, 100}}), 20250304));
    EXPECT_EQ(Marks(Draw()).size(), 1u);
    // The same deal one day later must give no mark, which shows that the day comes from the clock
    // and is not simply the first one in the record.
    Register(Tree(CValue::Real(0), Deals({{601, 0, 10.0, 100}}), 20250305));
    EXPECT_TRUE(Marks(Draw()).empty());
}

// The paint pass draws the marks last.
TEST_F(ZstTradeMarksTest, ThePaintPassDrawsThem) {
    ShowDay(false);
    Register(Tree(CValue::Real(10.05), Deals({{601, 0, 10.0, 100}})));
    tk::CDrawRecorder recorder;
    // This goes through the whole paint pass, so the recorder also holds what the rest of the
    // chart draws.
    view->DrawRect(recorder, view->Bounds());
    const ZstMarkerList list = ReadMarkerList(recorder);
    EXPECT_EQ(Marks(list).size(), 1u);
    EXPECT_EQ(list.images.size(), 1u);
    int nCostLines = 0;
    // Other parts of the chart may draw dashed lines too, so the cost line is recognised by both
    // its colour and its height. Each match adds 1 to the count.
    for (const auto& line : Dashed(list))
        nCostLines += line.stroke == Colour(view->m_ColourInfo->GGKEX_CbxColor()) &&
                      static_cast<float>(line.y1) == view->getYFromValue(10.05F, 1);
    EXPECT_EQ(nCostLines, 1);
}

}  // namespace
