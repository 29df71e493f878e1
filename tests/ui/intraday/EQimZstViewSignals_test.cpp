// Signal markers from lists handed to showPzxh: the minute each signal
// finds, its dot and colours, where its box goes (above or below, left or
// right of the point, clear of the price line and of other boxes), where
// the connector ends, the names, and the input that paints nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstMarkerList.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

Signal_Unit Sig(int32_t nTime, uint8_t nType, const char* pszName) {
    Signal_Unit s;
    s.SignalTime = nTime;
    s.SignalType = nType;
    s.name = pszName;
    return s;
}

class ZstSignalsTest : public ZstBaselineTest {
protected:
    // The Shanghai day; bFlat puts every price and average on the close.
    void ShowDay(bool bFlat) {
        ZstViewParams params;
        params.zqdm = "600000";
        params.nSetcode = 1;
        view = MakeView(params);
        view->m_bbrkfmode = false;
        view->m_bdynaMode = false;
        day = LoadZstFixture("sh_day.txt");
        std::vector<Minute_Unit> minutes = day.Minutes();
        if (bFlat) {
            for (Minute_Unit& m : minutes)
                m.now = m.average = day.quote.closeP;
        }
        view->showMinute2(minutes, &day.quote);
    }
    ZstMarkerList Draw() {
        tk::CDrawRecorder recorder;
        view->drawDpyd(recorder);
        return ReadMarkerList(recorder);
    }
    int32_t IndexOf(int16_t nMinute) const {
        for (size_t k = 0; k < view->m_MinuteData.size(); ++k) {
            if (view->m_MinuteData[k].minute == nMinute) return static_cast<int32_t>(k);
        }
        return -1;
    }
    float X(int32_t k) const {
        const bool bJhjj = view->IsJhjjFlag();
        return view->GetXFromMinuteIndex(k, bJhjj, view->GetZstMinuteStep(bJhjj));
    }
    tk::CColor Up() const { return *view->m_ColourInfo->HQDPYDJL_Up(); }
    tk::CColor Down() const { return *view->m_ColourInfo->HQDPYDJL_Down(); }
    tk::CFontDesc Font() const {
        const PositionInfo& p = *view->m_posInfo;
        return QimNSFont::qimFontOfSize(p.HQDPZSTSZ_TitleFont(), p.HQDPZSTSZ_TitleFontBold() != 0);
    }
    double BoxWidth(const std::string& name) const {
        const tk::CFontDesc font = Font();
        return QimNSString::sizeWithMyFont(name, &font, 0).width + 4;
    }

    ZstFixture day;
};

TEST_F(ZstSignalsTest, EachSignalFindsItsMinuteWithColourByKind) {
    ShowDay(false);
    // A night minute past midnight, numbered as the host numbers it.
    Minute_Unit night;
    night.minute = 1530;
    night.now = night.average = day.quote.closeP;
    struct Case {
        const char* name;
        Signal_Unit signal;
        int16_t nMinute;  // -1: no dot
        bool bDown;
    };
    const Case cases[] = {
        {"13:05 at minute 785", Sig(1305, 1, "a"), 785, false},
        {"the opening minute", Sig(930, 0, "a"), 570, false},
        {"kind 3", Sig(1000, 3, "a"), 600, true},
        {"kind 5", Sig(1000, 5, "a"), 600, true},
        {"kind 7", Sig(1000, 7, "a"), 600, true},
        {"kind 4", Sig(1000, 4, "a"), 600, false},
        {"lunch break: no minute", Sig(1200, 1, "a"), -1, false},
        {"before the open", Sig(915, 1, "a"), -1, false},
        {"past midnight: 2530", Sig(2530, 1, "a"), 1530, false},
        {"past midnight is not 01:30", Sig(130, 1, "a"), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_MinuteData.push_back(night);
        view->showPzxh({c.signal});
        const ZstMarkerList list = Draw();
        view->m_MinuteData.pop_back();
        if (c.nMinute < 0) {
            EXPECT_TRUE(list.dots.empty());
            EXPECT_TRUE(list.fills.empty());
            continue;
        }
        ASSERT_EQ(list.dots.size(), 1u);
        const int32_t k = c.nMinute == 1530 ? static_cast<int32_t>(view->m_MinuteData.size())
                                            : IndexOf(c.nMinute);
        const float fNow = c.nMinute == 1530 ? night.now : view->m_MinuteData[k].now;
        const ZstMarkerList::Dot& dot = list.dots[0];
        EXPECT_FLOAT_EQ(static_cast<float>(dot.x), X(k));
        EXPECT_FLOAT_EQ(static_cast<float>(dot.y), view->getYFromValue(fNow, 1));
        EXPECT_EQ(dot.fRadius, 3.5);
        EXPECT_EQ(dot.nMode, tk::kPathFillStroke);
        const tk::CColor want = c.bDown ? Down() : Up();
        EXPECT_EQ(dot.fill, want);
        EXPECT_EQ(dot.stroke, want);
        ASSERT_EQ(list.fills.size(), 1u);
        EXPECT_EQ(list.fills[0].colour, want);
        EXPECT_TRUE(list.bAntialias);
    }
}

// On a flat line: the first box stands above, its bottom 10 points over the
// point (its first try, 5 over, lies within reach of its own point); the
// second goes below, clear of the point's reach; connectors end at the
// box's near edge; names are centred in the text colour.
TEST_F(ZstSignalsTest, BoxesAlternateAndConnectorsEndAtTheirNearEdge) {
    ShowDay(true);
    view->showPzxh({Sig(1030, 1, "放量"), Sig(1305, 3, "急跌拉升"), Sig(1400, 1, "同分钟"),
                    Sig(1400, 1, "同分钟二")});
    const ZstMarkerList list = Draw();
    const float y0 = view->getYFromValue(day.quote.closeP, 1);
    const double th = Font().size + 4;
    ASSERT_EQ(list.dots.size(), 4u);
    ASSERT_EQ(list.lines.size(), 4u);
    ASSERT_EQ(list.fills.size(), 4u);
    ASSERT_EQ(list.outlines.size(), 4u);
    ASSERT_EQ(list.texts.size(), 4u);

    const char* names[] = {"放量", "急跌拉升", "同分钟", "同分钟二"};
    const int16_t minutes[] = {630, 785, 840, 840};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const bool bAbove = i % 2 == 0;
        const float x = X(IndexOf(minutes[i]));
        const tk::CRect box = list.fills[i].r;
        EXPECT_FLOAT_EQ(static_cast<float>(box.X()), x);
        EXPECT_DOUBLE_EQ(box.Width(), BoxWidth(names[i]));
        EXPECT_DOUBLE_EQ(box.Height(), th);
        EXPECT_EQ(list.outlines[i].r, box);
        // The connector: from the point to the box's bottom (above) or top.
        const ZstMarkerList::Line& line = list.lines[i];
        EXPECT_FLOAT_EQ(static_cast<float>(line.x1), x);
        EXPECT_FLOAT_EQ(static_cast<float>(line.y1), y0);
        EXPECT_FLOAT_EQ(static_cast<float>(line.x2), x);
        EXPECT_DOUBLE_EQ(line.y2, bAbove ? box.Y() + th : box.Y());
        if (bAbove) {
            EXPECT_NEAR(box.Y() + th, y0 - 10, 1e-4);
        } else {
            // Out of reach of its own point (span 4, tolerance 4.5), within
            // one step of it.
            EXPECT_GT(box.Y(), y0 + 4 + 4.5 - 1);
            EXPECT_LE(box.Y(), y0 + 4 + 4.5 + 1 + 5);
        }
        const tk::CFontDesc font = Font();
        const double w = QimNSString::sizeWithMyFont(names[i], &font, 0).width;
        EXPECT_EQ(list.texts[i].text, names[i]);
        EXPECT_DOUBLE_EQ(list.texts[i].x, box.X() + (box.Width() - w) / 2);
        EXPECT_DOUBLE_EQ(list.texts[i].y, box.Y());
        EXPECT_EQ(list.texts[i].colour, *view->m_ColourInfo->HQDPYDJL_CtrlTxtColor());
    }
    EXPECT_EQ(list.fills[1].colour, Down());
}

// A box that would pass the pane's right edge stands left of the point; a
// colour with transparency paints dot and connector with it, the box opaque.
TEST_F(ZstSignalsTest, RightEdgeAndTransparentColours) {
    ShowDay(true);
    const ColourInfo::Colour saved = view->m_ColourInfo->HQDPYDJL_Up();
    const tk::CColor half = saved->WithAlpha(0.5);
    view->m_ColourInfo->setHQDPYDJL_Up(half);
    view->showPzxh({Sig(1500, 1, "尾盘")});
    const ZstMarkerList list = Draw();
    view->m_ColourInfo->setHQDPYDJL_Up(saved);

    ASSERT_EQ(list.fills.size(), 1u);
    const float x = X(IndexOf(900));
    const tk::CRect pane = view->GetZbRect(0);
    ASSERT_GT(x + BoxWidth("尾盘"), pane.X() + pane.Width());
    EXPECT_FLOAT_EQ(static_cast<float>(list.fills[0].r.X() + list.fills[0].r.Width()), x);
    EXPECT_EQ(list.dots[0].fill, half);
    EXPECT_EQ(list.lines[0].stroke, half);
    EXPECT_EQ(list.fills[0].colour, half.WithAlpha(1));
    EXPECT_EQ(list.outlines[0].colour, half.WithAlpha(1));
}

// On the real day with a signal every ten minutes: every box lies inside the
// pane's margins, clear of every other box and of every price point (at
// span 4 for minutes with a signal, 1 for the others), and its connector
// ends on its edge.
TEST_F(ZstSignalsTest, BoxesKeepClearOfTheLineAndOfEachOther) {
    ShowDay(false);
    std::vector<Signal_Unit> signals;
    size_t nWithMinute = 0;
    for (int16_t m = 580; m <= 890; m += 10) {
        if (m > 690 && m < 780) continue;
        signals.push_back(Sig((m / 60) * 100 + m % 60, static_cast<uint8_t>(m % 8), "信号"));
        nWithMinute += IndexOf(m) >= 0;
    }
    view->showPzxh(signals);
    const ZstMarkerList list = Draw();
    EXPECT_EQ(list.dots.size(), nWithMinute);
    ASSERT_FALSE(list.fills.empty());
    const tk::CRect pane = view->GetZbRect(0);
    std::vector<tk::CRect> boxes;
    for (const auto& f : list.fills)
        boxes.push_back(f.r);
    auto carriesSignal = [](int16_t m) {
        return m % 10 == 0 && m >= 580 && m <= 890 && (m <= 690 || m >= 780);
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        const tk::CRect& b = boxes[i];
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_TRUE(b.Y() >= pane.Y() + 2 || b.Y() + b.Height() <= pane.Y() + pane.Height() - 2);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(view->IsRectCross(b, boxes[j])) << "box " << j;
        for (size_t k = 0; k < view->m_MinuteData.size(); ++k) {
            const Minute_Unit& m = view->m_MinuteData[k];
            const float xk = X(static_cast<int32_t>(k));
            if (xk < b.X() - 4 || xk > b.X() + b.Width() + 4) continue;
            const bool bSignal = carriesSignal(m.minute);
            EXPECT_FALSE(view->IsPtInRect2(tk::CPoint{xk, view->getYFromValue(m.now, 1)}, b,
                                           bSignal ? 4 : 1))
                << "minute " << m.minute;
        }
    }
    // Each connector ends on the top or bottom edge of a box.
    for (const ZstMarkerList::Line& line : list.lines) {
        bool bOnEdge = false;
        for (const tk::CRect& b : boxes) {
            bOnEdge |= line.x2 >= b.X() && line.x2 <= b.X() + b.Width() &&
                       (line.y2 == b.Y() || line.y2 == b.Y() + b.Height());
        }
        EXPECT_TRUE(bOnEdge) << line.x2 << "," << line.y2;
    }
}

TEST_F(ZstSignalsTest, InputThatPaintsNothingOrADotOnly) {
    ShowDay(true);
    // No signals.
    view->showPzxh({});
    tk::CDrawRecorder empty;
    view->drawDpyd(empty);
    EXPECT_TRUE(empty.Calls().empty());

    // A minute whose point cannot be placed is passed over without turning
    // the sides: the next signal still tries above first.
    const int32_t k = IndexOf(630);
    view->m_MinuteData[k].now = std::numeric_limits<float>::quiet_NaN();
    view->showPzxh({Sig(1030, 1, "a"), Sig(1100, 1, "b")});
    ZstMarkerList list = Draw();
    ASSERT_EQ(list.dots.size(), 1u);
    ASSERT_EQ(list.fills.size(), 1u);
    EXPECT_LT(list.fills[0].r.Y(), list.dots[0].y);
    // A price of 0 is no price for the signal's minute.
    view->m_MinuteData[k].now = 0;
    view->showPzxh({Sig(1030, 1, "a")});
    EXPECT_TRUE(Draw().dots.empty());

    // A pane too low for any box: the dot alone, no connector, box or name.
    view->m_MinuteData[k].now = day.quote.closeP;
    Frame(800, 60);
    ASSERT_GT(view->GetZbRect(0).Height(), 0.0001);
    view->showPzxh({Sig(1030, 1, "a"), Sig(1100, 1, "b")});
    list = Draw();
    EXPECT_EQ(list.dots.size(), 2u);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(list.fills.empty());
    EXPECT_TRUE(list.texts.empty());

    // No price pane at all.
    Frame(800, 10);
    ASSERT_LE(view->GetZbRect(0).Height(), 0.0001);
    tk::CDrawRecorder none;
    view->drawDpyd(none);
    EXPECT_TRUE(none.Calls().empty());
}

// The paint pass of the vertical layout draws the markers over the panes.
TEST_F(ZstSignalsTest, ThePaintPassDrawsThem) {
    ShowDay(false);
    view->m_bqimvertmode = true;
    view->showPzxh({Sig(1030, 1, "放量")});
    tk::CDrawRecorder recorder;
    view->DrawRect(recorder, view->Bounds());
    const ZstMarkerList list = ReadMarkerList(recorder);
    int nDots = 0;
    for (const auto& dot : list.dots)
        nDots += dot.fRadius == 3.5;
    EXPECT_EQ(nDots, 1);
    int nNames = 0;
    for (const auto& text : list.texts)
        nNames += text.text == "放量";
    EXPECT_EQ(nNames, 1);
}

}  // namespace
