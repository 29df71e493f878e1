// The paint pass read back through the recorder at chosen points: the price,
// average and volume lines of the Shanghai day, lines that stop at a bad
// minute, the lead bars of an index, multi-day days, anti-aliasing and the
// dash; bad input that must never put a number that is not finite into the
// context; and the same day painted by the headless backend, read back as
// pixels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/intraday/ZstDrawList.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

constexpr float kPaintInf = std::numeric_limits<float>::infinity();

tk::CColor PaintColour(const _EQIMCOLORREF& c) {
    return EQimGetData::GetNSColor(c);
}

class ZstPaintTest : public ZstViewTest {
protected:
    // The Shanghai day in a view of the given layout, through the intake.
    tk::TRef<EQimZstView> ShanghaiView(bool bBrkf, double fWidth = 800, double fHeight = 500) {
        ZstViewParams params;
        params.fWidth = fWidth;
        params.fHeight = fHeight;
        params.zqdm = "600000";
        params.nSetcode = 1;
        tk::TRef<EQimZstView> pView = MakeView(params);
        pView->m_bbrkfmode = bBrkf;
        pView->m_bdynaMode = bBrkf;
        day = LoadZstFixture("sh_day.txt");
        pView->showMinute2(day.Minutes(), &day.quote);
        return pView;
    }
    static ZstDrawList Paint(EQimZstView& view) {
        tk::CDrawRecorder recorder;
        view.DrawRect(recorder, view.Bounds());
        return ReadDrawList(recorder);
    }
    const tagEQIMCLRCFG& Colours(const EQimZstView& view) { return view.eGetData->Colorcfg(); }

    ZstFixture day;
};

// The price and average lines (which a scheme may give one colour): the
// long strokes of the colour, in the order drawn.
std::vector<const ZstPath*> LinesOf(const ZstDrawList& list, const tk::CColor& colour) {
    std::vector<const ZstPath*> out;
    for (const ZstPath* path : StrokesOf(list, colour)) {
        if (path->points.size() > 2 && path->state.fWidth != 0.75) out.push_back(path);
    }
    return out;
}

// The line's points must be exactly where the view's mappings put them.
void ExpectPoint(const ZstPath::Point& p, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(static_cast<float>(p.x), x) << what;
    EXPECT_FLOAT_EQ(static_cast<float>(p.y), y) << what;
}

TEST_F(ZstPaintTest, ShanghaiDayLinesAtChosenPoints) {
    for (bool bBrkf : {false, true}) {
        SCOPED_TRACE(bBrkf ? "BrKf layout" : "standard layout");
        tk::TRef<EQimZstView> pView = ShanghaiView(bBrkf);
        EQimZstView& v = *pView;
        const ZstDrawList list = Paint(v);
        const tagEQIMCLRCFG& c = Colours(v);
        const std::vector<Minute_Unit>& m = v.m_MinuteData;
        ASSERT_EQ(m.size(), 241u);
        const bool bJhjj = v.IsJhjjFlag();
        const float s = bJhjj ? v.mySecWidth * v.m_fbaserate : 0;
        const float L = static_cast<float>(v.m_nleftblank);
        const float W = static_cast<float>(v.viewWidth) - L - v.m_nrightblank;

        // The minute step spans the trading day's slots across the plot.
        EXPECT_FLOAT_EQ(v.m_pos, static_cast<float>(W / v.GetZstMinuteNum(bJhjj)));

        // Price line: from the opening price at the strip's edge to minute 0
        // one point on, then every minute, the last at minute 240.
        const auto price = LinesOf(list, PaintColour(c.HQ_NOWLINECOLOR));
        ASSERT_FALSE(price.empty());
        const ZstPath& line = *price.front();
        ASSERT_EQ(line.points.size(), 242u);
        EXPECT_TRUE(line.state.bAntialias);
        ExpectPoint(line.points[0], L + s, v.getYFromValue(day.quote.openP, 1), "open");
        ExpectPoint(line.points[1], L + 1 + s, v.getYFromValue(m[0].now, 1), "minute 0");
        ExpectPoint(line.points[2], v.GetXFromMinuteIndex(1, bJhjj), v.getYFromValue(m[1].now, 1),
                    "minute 1");
        EXPECT_FLOAT_EQ(static_cast<float>(line.points[3].x - line.points[2].x), v.m_pos);
        ExpectPoint(line.points.back(), v.GetXFromMinuteIndex(240, bJhjj),
                    v.getYFromValue(m[240].now, 1), "minute 240");
        EXPECT_LE(line.points.back().x, v.viewWidth - v.m_nrightblank);

        // Average line: minute 0 one point right of the edge, minute 240.
        const auto average = LinesOf(list, PaintColour(c.HQ_JUNXIANCOLOR));
        ASSERT_FALSE(average.empty());
        const ZstPath& avg = *average.back();
        ASSERT_EQ(avg.points.size(), 241u);
        ExpectPoint(avg.points.front(), L + 1 + s, v.getYFromValue(m[0].average, 1), "average 0");
        ExpectPoint(avg.points.back(), v.GetXFromMinuteIndex(240, bJhjj),
                    v.getYFromValue(m[240].average, 1), "average 240");

        // Volume bars: one per traded minute, from the pane's base up to the
        // mapped volume.
        const float fBase = (bBrkf ? v.GetZbBottom() : 2 * v.titleHeight + 6 * v.perSecHeight) - 1;
        std::vector<ZstPath::Segment> bars;
        for (const ZstPath& path : list.paths) {
            for (const ZstPath::Segment& seg : path.Segments()) {
                if (path.state.fWidth == 0.75 && seg.x1 == seg.x2 &&
                    static_cast<float>(seg.y1) == fBase)
                    bars.push_back(seg);
            }
        }
        ASSERT_EQ(bars.size(), 241u);
        EXPECT_FLOAT_EQ(static_cast<float>(bars.front().x1), v.GetXFromMinuteIndex(0, bJhjj));
        EXPECT_FLOAT_EQ(static_cast<float>(bars.front().y2),
                        std::min(fBase, v.getYFromValue(static_cast<float>(m[0].nowvol), 0)));
        EXPECT_FLOAT_EQ(static_cast<float>(bars.back().x1), v.GetXFromMinuteIndex(240, bJhjj));
        EXPECT_FLOAT_EQ(static_cast<float>(bars.back().y2),
                        std::min(fBase, v.getYFromValue(static_cast<float>(m[240].nowvol), 0)));
        if (bBrkf) {
            // Minute 0 fell below the previous close: the fall colour.
            const auto falls = StrokesOf(list, PaintColour(c.HQ_KNCOLOR2));
            ASSERT_FALSE(falls.empty());
            EXPECT_FLOAT_EQ(static_cast<float>(falls.front()->points[0].x),
                            v.GetXFromMinuteIndex(0, bJhjj));
        }
    }
}

TEST_F(ZstPaintTest, GridWithoutAntialiasingLinesWithAndDashOfOneLength) {
    tk::TRef<EQimZstView> pView = ShanghaiView(true);
    const ZstDrawList list = Paint(*pView);
    const tagEQIMCLRCFG& c = Colours(*pView);
    // The area and the grid first, all without anti-aliasing; from the
    // first data line on, all with it.
    ASSERT_FALSE(list.paths.empty());
    EXPECT_FALSE(list.paths.front().state.bAntialias);
    size_t nOff = 0;
    while (nOff < list.paths.size() && !list.paths[nOff].state.bAntialias)
        ++nOff;
    EXPECT_GE(nOff, 5u);  // frames, horizontal lines, separators, dash
    for (size_t i = nOff; i < list.paths.size(); ++i)
        EXPECT_TRUE(list.paths[i].state.bAntialias) << i;
    EXPECT_EQ(list.paths[nOff].state.stroke, PaintColour(c.HQ_NOWLINECOLOR));
    // The BrKf layout's middle line: one dash length of 3, at the grid's
    // alpha, which stays for the lines after it.
    std::vector<const ZstPath*> dashed;
    for (const ZstPath* path : StrokesOf(list, PaintColour(c.GGK_AxisColor2))) {
        if (!path->state.dash.empty()) dashed.push_back(path);
    }
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_EQ(dashed[0]->state.dash, std::vector<double>{3});
    EXPECT_FLOAT_EQ(static_cast<float>(dashed[0]->state.fAlpha), c.HQ_FXTHERIALPHA);
    const float fMid = pView->GetZtZbTop() + pView->GetZtZbHeight() / 2;
    EXPECT_FLOAT_EQ(static_cast<float>(dashed[0]->points[0].y), fMid);
    EXPECT_FALSE(dashed[0]->state.bAntialias);
    for (const ZstPath* path : LinesOf(list, PaintColour(c.HQ_JUNXIANCOLOR))) {
        EXPECT_FLOAT_EQ(static_cast<float>(path->state.fAlpha), c.HQ_FXTHERIALPHA);
        EXPECT_TRUE(path->state.dash.empty());
    }
    EXPECT_NE(std::find(list.strings.begin(), list.strings.end(), "SetLineDash(0,3)"),
              list.strings.end());
}

// A price of 0 is passed over (the line joins its neighbours); a NaN price
// ends the line at the minute before; the average line goes on.
TEST_F(ZstPaintTest, LineWalkSkipsZeroAndStopsAtBadPoint) {
    struct Case {
        const char* name;
        float fBad;
        size_t nExpected;  // points of the price line, the opening price's included
    };
    // The marker is a large negative number: a price below the least one,
    // passed over as a price of 0 is.
    const Case cases[] = {
        {"NaN", kNaN, 100},
        {"invalid marker", FmlInvalidValue(), 240},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tk::TRef<EQimZstView> pView = ShanghaiView(false);
        EQimZstView& v = *pView;
        v.m_MinuteData[50].now = 0;
        v.m_MinuteData[100].now = k.fBad;
        const ZstDrawList list = Paint(v);
        const auto price = LinesOf(list, PaintColour(Colours(v).HQ_NOWLINECOLOR));
        ASSERT_FALSE(price.empty());
        const ZstPath& line = *price.front();
        ASSERT_EQ(line.points.size(), k.nExpected);
        const bool bJhjj = v.IsJhjjFlag();
        for (const ZstPath::Point& p : line.points)
            EXPECT_NE(static_cast<float>(p.x), v.GetXFromMinuteIndex(50, bJhjj));
        if (k.nExpected == 100) {
            EXPECT_FLOAT_EQ(static_cast<float>(line.points.back().x),
                            v.GetXFromMinuteIndex(99, bJhjj));
        }
        const auto average = LinesOf(list, PaintColour(Colours(v).HQ_JUNXIANCOLOR));
        ASSERT_FALSE(average.empty());
        EXPECT_EQ(average.back()->points.size(), 241u);
    }
}

// The pass's short ends and its closing steps: in the background only the
// background; without minutes background and grid, nothing after; with
// them the held-security mark at the top left and the unit width taken
// for the time axis.
TEST_F(ZstPaintTest, BackgroundOnlyEmptyDayAndClosingSteps) {
    {
        tk::TRef<EQimZstView> pView = ShanghaiView(true);
        container.bInBackground = true;
        tk::CDrawRecorder recorder;
        pView->DrawRect(recorder, pView->Bounds());
        const ZstDrawList list = ReadDrawList(recorder);
        EXPECT_TRUE(list.paths.empty());
        ASSERT_EQ(list.rects.size(), 1u);
        EXPECT_EQ(list.rects[0].state.fill, PaintColour(Colours(*pView).HQ_BACKCOLOR));
        EXPECT_EQ(list.rects[0].r, tk::CRect(0, 0, pView->viewWidth, pView->viewHeight));
        container.bInBackground = false;
    }
    {
        ZstViewParams params;
        params.zqdm = "600000";
        params.nSetcode = 1;
        tk::TRef<EQimZstView> pView = MakeView(params);
        pView->haveMineFlag = true;
        const ZstDrawList list = Paint(*pView);
        EXPECT_FALSE(list.paths.empty());
        for (const ZstPath& path : list.paths)
            EXPECT_FALSE(path.state.bAntialias);  // the grid alone
        for (const std::string& call : list.strings)
            EXPECT_EQ(call.find("DrawText"), std::string::npos) << call;
        EXPECT_EQ(pView->nlastsecwidth, -1);
    }
    tk::TRef<EQimZstView> pView = ShanghaiView(false);
    pView->haveMineFlag = true;
    tk::CDrawRecorder recorder;
    pView->DrawRect(recorder, pView->Bounds());
    const std::vector<std::string> texts = recorder.StringsOf("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    const tk::CDrawCall* pText = nullptr;
    for (const tk::CDrawCall& call : recorder.Calls()) {
        if (call.op == "DrawText") pText = &call;
    }
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->text, "*");
    EXPECT_FLOAT_EQ(static_cast<float>(pText->args[0]), static_cast<float>(pView->m_nleftblank));
    EXPECT_FLOAT_EQ(static_cast<float>(pText->args[1]), pView->titleHeight - 2);
    EXPECT_EQ(pText->args[2], 150);
    EXPECT_EQ(pText->args[4], 50);  // font size
    EXPECT_EQ(pView->nlastsecwidth, static_cast<int32_t>(pView->mySecWidth));
}

// The call-auction strip's settings turned on for a case, set back
// afterwards.
class JhjjSettingsScope {
public:
    JhjjSettingsScope() : m_pCustom(ZstTestCore()->GetCustomSetting()) {
        m_nGn = m_pCustom->bJhjj_gnflag_vert();
        m_nShow = m_pCustom->bJhjj_showflag();
        m_pCustom->setBJhjj_gnflag_vert(1);
        m_pCustom->setBJhjj_showflag(1);
    }
    ~JhjjSettingsScope() {
        m_pCustom->setBJhjj_gnflag_vert(m_nGn);
        m_pCustom->setBJhjj_showflag(m_nShow);
    }
    JhjjSettingsScope(const JhjjSettingsScope&) = delete;
    JhjjSettingsScope& operator=(const JhjjSettingsScope&) = delete;

private:
    std::shared_ptr<CustomSetting> m_pCustom;
    int8_t m_nGn = 0;
    int8_t m_nShow = 0;
};

// The call-auction strip: its price line with a dot on each point, times
// before 09:15:00 and after 09:24:59 at the strip's ends, a point without a
// price passed over; its bars coloured by the unmatched quantity, matched
// volume up from the volume pane's bottom, unmatched down from its top.
TEST_F(ZstPaintTest, CallAuctionStripPriceLineAndBars) {
    JhjjSettingsScope settings;
    ZstViewParams params;
    params.zqdm = "600000";
    params.nSetcode = 1;
    tk::TRef<EQimZstView> pView = MakeView(params);
    EQimZstView& v = *pView;
    v.m_gglb = "AGG";
    day = LoadZstFixture("sh_day.txt");
    v.showMinute2(day.Minutes(), &day.quote);
    auto point = [](int32_t t, float price, int32_t vol, int32_t leave) {
        Jhjj_Unit u;
        u.Second = t;
        u.fPrice = price;
        u.dwVolume = vol;
        u.dwLeaveQty = leave;
        return u;
    };
    v.showJhjj({point(33000, 9.98F, 500, 300), point(33600, 10.02F, 800, -200),
                point(33700, 0, 900, 0), point(34000, 10.01F, 1000, 0)});
    ASSERT_TRUE(v.IsJhjjFlag());
    const ZstDrawList list = Paint(v);
    const tagEQIMCLRCFG& c = Colours(v);
    const float L = static_cast<float>(v.m_nleftblank);
    const float s = v.mySecWidth * v.m_fbaserate;
    ASSERT_GT(s, 1);
    const float xs[] = {L + s / 600, L + 301 * s / 600, L + s};
    const float prices[] = {9.98F, 10.02F, 10.01F};
    const auto lines = LinesOf(list, PaintColour(c.HQ_NOWLINECOLOR));
    ASSERT_GE(lines.size(), 2u);
    const ZstPath& strip = *lines.front();
    ASSERT_EQ(strip.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ExpectPoint(strip.points[i], xs[i], v.getYFromValue(prices[i], 1), "strip point");
        bool bDot = false;
        for (const ZstFilledRect& r : list.rects) {
            bDot = bDot || (static_cast<float>(r.r.origin.x) == xs[i] - 1 && r.r.size.width == 2 &&
                            r.r.size.height == 2);
        }
        EXPECT_TRUE(bDot) << i;
    }
    // The bars: in the BrKf layout the volume pane hosts them.
    const tk::CRect p1 = v.GetZbRect(1);
    const float fBottom = static_cast<float>(p1.origin.y + p1.size.height) - 0.5F;
    const float fTop = static_cast<float>(p1.origin.y) + 0.5F;
    struct Bar {
        float x;
        tk::CColor colour;
    };
    const Bar bars[] = {{xs[0], PaintColour(c.HQ_KPCOLOR)},
                        {xs[1], PaintColour(c.HQ_KNCOLOR2)},
                        {L + 401 * s / 600, PaintColour(c.HQ_LEVELCOLOR)},
                        {xs[2], PaintColour(c.HQ_LEVELCOLOR)}};
    for (const Bar& bar : bars) {
        int nFound = 0;
        for (const ZstPath* path : StrokesOf(list, bar.colour)) {
            for (const ZstPath::Segment& seg : path->Segments()) {
                if (static_cast<float>(seg.x1) != bar.x) continue;
                const float y1 = static_cast<float>(seg.y1);
                if (y1 == fBottom) {
                    EXPECT_LT(seg.y2, seg.y1);
                }
                if (y1 == fTop) {
                    EXPECT_GT(seg.y2, seg.y1);
                }
                nFound += y1 == fBottom || y1 == fTop ? 1 : 0;
            }
        }
        EXPECT_EQ(nFound, 2) << bar.x;
    }
}

// Index lead bars: the longest is one third of half the price pane; a lead
// that is not finite draws no bar and does not set the scale.
TEST_F(ZstPaintTest, LeadBarsLeaveOutLeadsThatAreNotFinite) {
    ZstViewParams params;
    params.zqdm = "000001";
    params.nSetcode = 1;
    tk::TRef<EQimZstView> pView = MakeView(params);
    EQimZstView& v = *pView;
    v.m_bbrkfmode = false;
    v.m_bdynaMode = false;
    ZstFixture fixture = LoadZstFixture("sh_day.txt");
    fixture.quote.gpcode = "000001";
    fixture.quote.zsflag = true;
    std::vector<Minute_Unit> minutes = fixture.Minutes();
    for (size_t i = 0; i < minutes.size(); ++i)
        minutes[i].lead = (i % 2 ? 1.0F : -1.0F) * static_cast<float>(i % 7);
    minutes[10].lead = 20;  // the largest finite lead
    minutes[11].lead = kPaintInf;
    minutes[12].lead = -kPaintInf;
    minutes[13].lead = kNaN;
    v.showMinute2(minutes, &fixture.quote);
    const ZstDrawList list = Paint(v);
    const tagEQIMCLRCFG& c = Colours(v);
    const float h0 = v.GetZbRect(0).size.height;
    const float ym = static_cast<float>(v.GetZbRect(0).origin.y) + h0 / 2;
    std::vector<ZstPath::Segment> bars;
    for (const tk::CColor& colour : {PaintColour(c.HQ_KPCOLOR), PaintColour(c.HQ_KNCOLOR2)}) {
        for (const ZstPath* path : StrokesOf(list, colour)) {
            if (path->state.fWidth != 0.5) continue;
            for (const ZstPath::Segment& seg : path->Segments())
                bars.push_back(seg);
        }
    }
    size_t nExpected = 0;
    for (const Minute_Unit& m : minutes)
        nExpected += std::isfinite(m.lead) && std::fabs(m.lead) >= 0.0001F ? 1 : 0;
    ASSERT_EQ(bars.size(), nExpected);
    float fLongest = 0;
    for (const ZstPath::Segment& seg : bars) {
        EXPECT_FLOAT_EQ(static_cast<float>(seg.y2), ym);
        ASSERT_TRUE(std::isfinite(seg.y1));
        fLongest = std::max(fLongest, std::fabs(static_cast<float>(seg.y1) - ym));
        EXPECT_NE(static_cast<float>(seg.x1), v.GetXFromMinuteIndex(11, false));
        EXPECT_NE(static_cast<float>(seg.x1), v.GetXFromMinuteIndex(13, false));
    }
    EXPECT_FLOAT_EQ(fLongest, h0 / 2 / 3);
}

// Multi-day mode counts days by the day length, which falls back to the
// trading day when the answer carries none: the first minute of days 2 to 5
// is left out of the lines.
TEST_F(ZstPaintTest, MultiDayDaysWithoutADayLengthInTheAnswer) {
    for (int16_t nLength : {int16_t{240}, int16_t{0}, int16_t{-3}}) {
        SCOPED_TRACE(nLength);
        ZstViewParams params;
        params.zqdm = "600000";
        params.nSetcode = 1;
        tk::TRef<EQimZstView> pView = MakeView(params);
        EQimZstView& v = *pView;
        ZstFixture five = LoadZstFixture("five_days.txt");
        v.showMinute2(five.days.front().minutes, &five.quote);
        v.m_bduorzst = true;
        {
            std::lock_guard<std::mutex> lock(v.dataCondition);
            v.m_MinuteData.clear();
            for (const ZstFixtureDay& d : five.days)
                v.m_MinuteData.insert(v.m_MinuteData.end(), d.minutes.begin(),
                                      d.minutes.begin() + 240);
            v.m_5zstans.num = 5;
            v.m_5zstans.jyminlen = nLength;
        }
        v.calIt();
        const ZstDrawList list = Paint(v);
        const float W = static_cast<float>(v.viewWidth) - v.m_nleftblank - v.m_nrightblank;
        EXPECT_FLOAT_EQ(v.m_pos, W / 1200);
        const auto price = LinesOf(list, PaintColour(Colours(v).HQ_NOWLINECOLOR));
        ASSERT_FALSE(price.empty());
        // 1200 minutes less the four day starts.
        EXPECT_EQ(price.front()->points.size(), 1196u);
        for (const ZstPath::Point& p : price.front()->points) {
            for (int nDay = 1; nDay < 5; ++nDay)
                EXPECT_NE(static_cast<float>(p.x), v.GetXFromMinuteIndex(240 * nDay, false));
        }
    }
}

// Bad input of every kind: whatever is drawn, every number handed to the
// context is finite.
TEST_F(ZstPaintTest, BadInputNeverReachesTheContextAsNaNOrInfinity) {
    auto minute = [](int16_t t, float now, float average, uint32_t vol) {
        Minute_Unit m;
        m.minute = t;
        m.now = now;
        m.average = average;
        m.nowvol = vol;
        m.volinstock = static_cast<int32_t>(vol);
        m.lead = now;
        return m;
    };
    struct Case {
        const char* name;
        std::vector<Minute_Unit> minutes;
        bool bZeroQuote;
        float fMaxVol;  // the volume scale after the value pass (0: as computed)
    };
    const uint32_t nMax = std::numeric_limits<uint32_t>::max();
    const std::vector<Case> cases = {
        {"empty series", {}, false, 0},
        {"one minute", {minute(570, 10, 10, 100)}, false, 0},
        {"all-zero quote", {minute(570, 10, 10, 100), minute(571, 10.1F, 10, 50)}, true, 0},
        {"NaN prices", {minute(570, kNaN, kNaN, 100), minute(571, kNaN, 10, 50)}, false, 0},
        {"infinite prices",
         {minute(570, kPaintInf, -kPaintInf, 100), minute(571, -kPaintInf, kPaintInf, 50),
          minute(572, 10, 10, 1)},
         false,
         0},
        {"largest volumes", {minute(570, 10, 10, nMax), minute(571, 10, 10, nMax)}, false, 0},
        {"NaN volume scale", {minute(570, 10, 10, 100), minute(571, 10, 10, 50)}, false, kNaN},
        {"infinite volume scale", {minute(570, 10, 10, 100)}, false, kPaintInf},
    };
    for (bool bBrkf : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (bBrkf ? ", BrKf" : ", standard"));
            ZstViewParams params;
            params.zqdm = "IF2412";
            params.nSetcode = 47;  // futures: the open interest is drawn too
            tk::TRef<EQimZstView> pView = MakeView(params);
            EQimZstView& v = *pView;
            v.m_bbrkfmode = bBrkf;
            EQimSinHqInfo quote;
            quote.setcode = 0;
            if (!k.bZeroQuote) {
                quote.setcode = 47;
                quote.gpcode = "IF2412";
                quote.closeP = 10;
                quote.openP = 10;
            }
            v.showMinute2(k.minutes, &quote);
            {
                std::lock_guard<std::mutex> lock(v.dataCondition);
                v.m_MinuteData = k.minutes;  // as handed in, whatever the intake kept
            }
            if (k.fMaxVol != 0) v.m_dMaxVol = k.fMaxVol;
            const ZstDrawList list = Paint(v);
            for (double f : list.numbers)
                ASSERT_TRUE(std::isfinite(f));
            for (const std::string& s : list.strings) {
                EXPECT_EQ(s.find("nan"), std::string::npos) << s;
                EXPECT_EQ(s.find("inf"), std::string::npos) << s;
            }
        }
    }
}

// The Shanghai day painted by the headless backend: the close line, a price
// point and a volume bar read back as pixels.
TEST_F(ZstPaintTest, HeadlessPixelsAtTheCloseLinePriceAndVolume) {
    tk::TRef<EQimZstView> pView = ShanghaiView(false, 638, 500);
    EQimZstView& v = *pView;
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 638, 500));
    pWindow->SetContentView(pView.get());
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();
    const tagEQIMCLRCFG& c = Colours(v);
    const bool bJhjj = v.IsJhjjFlag();
    const std::vector<Minute_Unit>& m = v.m_MinuteData;
    auto distance = [](const tk::CColor& a, const tk::CColor& b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    };
    const tk::CColor back = PaintColour(c.HQ_BACKCOLOR);

    // The close line (the price pane's middle), where the day traded well
    // above the close: drawn without anti-aliasing, exactly the grid colour.
    const float fMid = v.GetZtZbTop() + v.GetZtZbHeight() / 2;
    const float xClose =
        (v.GetXFromMinuteIndex(234, bJhjj) + v.GetXFromMinuteIndex(235, bJhjj)) / 2;
    EXPECT_LT(distance(host.PixelAt(xClose, std::floor(fMid) + 0.5), PaintColour(c.HQ_AXISCOLOR)),
              1.5 / 255);

    // A price point on a flat stretch and a volume bar centred in its pixel
    // column: mostly the line's colour.
    size_t iFlat = 0;
    for (size_t i = 120; i + 1 < m.size() && iFlat == 0; ++i) {
        if (m[i - 1].now == m[i].now && m[i].now == m[i + 1].now) iFlat = i;
    }
    ASSERT_NE(iFlat, 0u);
    const float xPrice = v.GetXFromMinuteIndex(static_cast<int32_t>(iFlat), bJhjj);
    const float yPrice = v.getYFromValue(m[iFlat].now, 1);
    const tk::CColor now = PaintColour(c.HQ_NOWLINECOLOR);
    const tk::CColor atPrice = host.PixelAt(xPrice, std::floor(yPrice) + 0.5);
    EXPECT_LT(distance(atPrice, now), distance(atPrice, back));

    size_t iBar = 0;
    for (size_t i = 1; i < m.size() && iBar == 0; ++i) {
        const float x = v.GetXFromMinuteIndex(static_cast<int32_t>(i), bJhjj);
        if (std::fabs(x - std::floor(x) - 0.5F) < 0.1F && m[i].nowvol > 0) iBar = i;
    }
    ASSERT_NE(iBar, 0u);
    const float xBar = v.GetXFromMinuteIndex(static_cast<int32_t>(iBar), bJhjj);
    const float fBase = 2 * v.titleHeight + 6 * v.perSecHeight - 1;
    const float fTop = v.getYFromValue(static_cast<float>(m[iBar].nowvol), 0);
    ASSERT_LT(fTop, fBase - 2);
    // Outside the BrKf layout the bars keep the average line's colour.
    const tk::CColor atBar = host.PixelAt(xBar, std::floor((fBase + fTop) / 2) + 0.5);
    const tk::CColor bar = PaintColour(c.HQ_JUNXIANCOLOR);
    EXPECT_LT(distance(atBar, bar), distance(atBar, back));
    pWindow->Close();
}

std::vector<unsigned char> SurfacePixels(const tk::CHeadlessWindowHost& host) {
    cairo_surface_t* p = host.Surface();
    const unsigned char* pData = cairo_image_surface_get_data(p);
    return {pData, pData + static_cast<size_t>(cairo_image_surface_get_stride(p)) *
                               static_cast<size_t>(cairo_image_surface_get_height(p))};
}

// The chart keeps its picture of the day over cursor moves, which repaint
// strips from it, and draws it again on new minutes, a resize and a
// scheme: after each step the window's pixels are those of a full repaint
// with no picture kept.
TEST_F(ZstPaintTest, KeptPictureServesCursorMovesAndFollowsEveryChange) {
    tk::TRef<EQimZstView> pView = ShanghaiView(false, 638, 500);
    EQimZstView& v = *pView;
    v.m_bdynaMode = true;  // the cross-hair follows the pointer
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 638, 500));
    pWindow->SetContentView(pView.get());
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    v.GenZstCross();
    host.Render();
    ASSERT_TRUE(v.HasKeptImage());
    ASSERT_TRUE(v.zstCross);
    auto fullRepaint = [&] {
        v.DropKeptImage();
        pWindow->Invalidate(tk::CRect(0, 0, 638, 500));
        host.Render();
        return SurfacePixels(host);
    };
    const tk::CRect r0 = v.GetZbRect(0);
    auto at = [&](double fShare) {
        return host.FromTop(tk::CPoint{std::floor(r0.origin.x + r0.size.width * fShare) + 0.25,
                                       r0.origin.y + r0.size.height / 2});
    };
    host.MouseDown(at(0.3));
    host.MouseUp(at(0.3));
    host.Render();
    ASSERT_TRUE(v.IsZstCrossflag());

    std::vector<Minute_Unit> later = day.Minutes();
    for (Minute_Unit& m : later)
        m.now *= 1.01F;
    struct Step {
        const char* pszName;
        std::function<void()> fnChange;
        bool bKeeps;  // a cursor move: the picture stays
    };
    const Step steps[] = {
        {"a cursor move", [&] { host.MouseMoved(at(0.6)); }, true},
        {"another", [&] { host.MouseMoved(at(0.45)); }, true},
        {"new minutes", [&] { v.showMinute2(later, &day.quote); }, false},
        {"a resize",
         [&] {
             v.SetFrameSize(tk::CSize{600, 480});
             v.OnReSize();
         },
         false},
        {"a scheme", [&] { v.ReinitWithBackColor(); }, false},
    };
    for (const Step& step : steps) {
        host.Render();
        const std::vector<unsigned char> before = SurfacePixels(host);
        step.fnChange();
        // A move leaves the chart unmarked (a change may repaint at once).
        if (step.bKeeps) {
            EXPECT_TRUE(v.HasKeptImage() && !v.NeedsDisplay()) << step.pszName;
        }
        host.Render();
        const std::vector<unsigned char> after = SurfacePixels(host);
        if (step.bKeeps || std::string(step.pszName) != "a scheme") {
            EXPECT_TRUE(after != before) << step.pszName << ": the step shows nothing new";
        }
        EXPECT_TRUE(v.HasKeptImage()) << step.pszName;
        EXPECT_TRUE(after == fullRepaint()) << step.pszName;
    }
    pWindow->Close();
}

}  // namespace
