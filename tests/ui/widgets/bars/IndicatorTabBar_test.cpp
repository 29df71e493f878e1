// The indicator tab bar on the headless backend with the fake text
// measurer and the shipped layout metrics: segment widths and the
// background past the last segment, the indicator's rectangle, fitted title
// fonts, clicks and selections with the action and the delegate, the
// animated move, the framed style, the label mode and the line colours.
#include "ui/widgets/IndicatorTabBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/widgets/bars/BarsFixture.h"
#include "ui/config/PositionInfo.h"

namespace {

using tk::CRect;

// Two characters in each title: at 10 points "分时" measures 20 with the fake measurer, the widest
// of the four, a number the last test builds on.
const std::vector<std::string> kFour = {"分时", "日K", "周K", "月K"};

// The DrawText calls of a draw list.
std::vector<tk::CDrawCall> Texts(const tk::CDrawRecorder& rec) {
    // The calls stay in drawing order, so texts[i] is title i, and a label drawn over the titles
    // comes last.
    std::vector<tk::CDrawCall> texts;
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op == "DrawText") texts.push_back(c);
    }
    return texts;
}

// A target for the bar's action and a delegate for the clicks it does not
// act on.
class Target : public tk::CView, public IndicatorTabBarDelegate {
public:
    // Records the index as the bar hands it over, so a click past the last title shows up as an
    // index no title has.
    void OnTouchit(int32_t nIndex) override { touches.push_back(nIndex); }
    int nActions = 0;
    std::vector<int32_t> touches;
};

// One test changes the bar fonts in the position info that the test core hands out, so the fixture
// saves both values before a test and puts them back after it. Without that the sizes set there
// would carry over to later tests that draw titles.
class TabBarTest : public BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        std::shared_ptr<PositionInfo> pos = TestCore()->GetPosInfo();
        m_fFont = pos->GGBAR_Font();
        m_fBold = pos->GGBAR_FontBold();
        target = tk::MakeRef<Target>();
    }
    void TearDown() override {
        std::shared_ptr<PositionInfo> pos = TestCore()->GetPosInfo();
        pos->setGGBAR_Font(m_fFont);
        pos->setGGBAR_FontBold(m_fBold);
        BarsTest::TearDown();
    }
    // Puts a bar into the window and wires it to the target by the constructor, by setSeltarget
    // and by the action. The returned pointer is plain: the window's content view holds the bar,
    // so after RemoveFromSuperview it must not be used unless the test has taken a reference of
    // its own.
    IndicatorTabBar* Make(const std::vector<std::string>& titles, CRect frame,
                          int32_t nMode = kIndicatorTop) {
        tk::TRef<IndicatorTabBar> bar = tk::MakeRef<IndicatorTabBar>(titles, nMode, target.get());
        bar->setSeltarget(target);
        Target* pTarget = target.get();
        // The action captures a plain pointer, so it does not keep the target alive. The bar must
        // therefore not run it once the target has gone, which the end of the click test relies
        // on.
        bar->SetAction([pTarget](tk::CControl*) { ++pTarget->nActions; });
        window->ContentView()->AddSubview(bar);
        bar->SetFrame(frame);
        return bar.get();
    }
    // Presses and releases at x in the bar's own coordinates, halfway up, through the window host,
    // so the click takes the way of a real mouse event instead of calling the bar directly.
    void ClickAt(IndicatorTabBar* bar, double x) {
        const tk::CPoint pt = At(bar, {x, bar->Bounds().MidY()});
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
    }

    // The test's own reference to the target. The click test drops it while the bar is still in
    // the window, to see that the bar does not hold on to the target itself.
    tk::TRef<Target> target;
    float m_fFont = 0, m_fBold = 0;
};

TEST_F(TabBarTest, SegmentWidthsAndTheBackgroundPastThem) {
    struct Case {
        std::vector<std::string> titles;
        float fMax;
        double fSegment;
    };
    // With a positive maximum of 120 the segment is 120 wide. With 0 or -1 the width is shared by
    // the number of titles plus a half: 600 / 4.5 is 133.3 for four titles, 600 / 1.5 is 400 for
    // one, and 600 / 0.5 is 1200 for none, so an empty list does not divide by zero.
    const Case cases[] = {
        {kFour, 120, 120},   {kFour, -1, 600 / 4.5}, {kFour, 0, 600 / 4.5},
        {{"分时"}, -1, 400}, {{}, -1, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMax);
        IndicatorTabBar* bar = Make(c.titles, CRect(0, 0, 600, 22));
        bar->m_fmaxwidth = c.fMax;
        // m_fmaxwidth is a plain field, assigned after Make has already given the bar its frame.
        // Setting the same frame again makes the bar work out segmentWidth with the new maximum.
        bar->SetFrame(CRect(0, 0, 600, 22));
        EXPECT_DOUBLE_EQ(bar->segmentWidth, c.fSegment);
        EXPECT_EQ(bar->height, 22);
        bar->RemoveFromSuperview();
    }
    IndicatorTabBar* bar = Make(kFour, CRect(0, 0, 600, 22));
    bar->m_fmaxwidth = 120;
    bar->SetFrame(CRect(0, 0, 600, 22));
    bar->setBackgroundColor(tk::CColor::Rgb(0, 0, 1));
    tk::CDrawRecorder rec;
    bar->DrawRect(rec, bar->Bounds());
    const std::vector<std::string> fills = rec.StringsOf("FillRect");
    // Bounds, four cells, the rest, the indicator, the two lines.
    ASSERT_EQ(fills.size(), 9u);
    // Cell 2 starts at 2 * 120 = 240 and lies one below the top line, hence y 1 and height 21. The
    // rest starts one past the last cell, at 4 * 120 + 1 = 481, and 600 - 481 leaves 119. Entry 6
    // is the indicator, which the next test looks at.
    EXPECT_EQ(fills[0], "FillRect(0,0,600,22)");
    EXPECT_EQ(fills[3], "FillRect(240,1,120,21)");
    EXPECT_EQ(fills[5], "FillRect(481,0,119,22)");
    EXPECT_EQ(fills[7], "FillRect(0,0,600,1)");
    EXPECT_EQ(fills[8], "FillRect(0,21,600,1)");
}

TEST_F(TabBarTest, IndicatorRectangleByModeAndIndex) {
    // Indicator mode 0 centres the strip under the title: segment 2 starts at 240, and (120 - 40)
    // / 2 = 40 more gives 280. A margin of 5 cuts both ends, giving 285 and a width of 30. Mode 1
    // takes the whole segment: 120 + 3 = 123 and 120 - 6 = 114. Index 7 gives 840 + (120 - 50) / 2
    // = 875. At the bottom y is 22 - 2 = 20.
    struct Case {
        int32_t nShowMode;
        int32_t nIndicatorMode;
        int64_t nIndex;
        int64_t nMargin;
        CRect rect;
    };
    // Title 2 is 40 wide in the 10-point font; segments are 120 wide.
    const Case cases[] = {
        {kIndicatorBottom, 0, 2, 0, CRect(280, 20, 40, 2)},
        {kIndicatorTop, 0, 2, 0, CRect(280, 0, 40, 2)},
        {kIndicatorTop, 0, 2, 5, CRect(285, 0, 30, 2)},
        {kIndicatorBottom, 1, 1, 3, CRect(123, 20, 114, 2)},
        {kIndicatorTop, 0, 7, 0, CRect(875, 0, 50, 2)},  // no such title: 50 wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        IndicatorTabBar* bar =
            Make({"分时", "日K", "abcdefgh", "月K"}, CRect(0, 0, 600, 22), c.nShowMode);
        // The indicator's width in mode 0 comes from the title measured in this font: the eight
        // letters of "abcdefgh" at 5 each make the 40 of the table.
        bar->textfont = tk::SystemFont(10);
        bar->m_fmaxwidth = 120;
        bar->SetFrame(CRect(0, 0, 600, 22));
        bar->selectionIndicatorMode = c.nIndicatorMode;
        bar->selectionIndicatorHeight = 2;
        bar->indicatorMargin = c.nMargin;
        bar->setSelectedIndex(c.nIndex);
        // No animation is asked for here, so the computed rectangle and the place of the
        // indicator's layer must agree as soon as the index is set.
        EXPECT_EQ(bar->frameForSelectionIndicator(), c.rect);
        EXPECT_EQ(bar->selectedSegmentLayer(), c.rect);
        tk::CDrawRecorder rec;
        bar->DrawRect(rec, bar->Bounds());
        const std::vector<std::string> fills = rec.StringsOf("FillRect");
        // The indicator after the cells and the rest, before the lines.
        EXPECT_NE(
            std::find(
                fills.begin(), fills.end(),
                tk::CDrawCall{
                    "FillRect", {c.rect.MinX(), c.rect.MinY(), c.rect.Width(), c.rect.Height()}, ""}
                    .ToString()),
            fills.end());
        bar->RemoveFromSuperview();
    }
}

TEST_F(TabBarTest, TitlesAreFittedFromTheBarFontDownToNineElseEight) {
    std::shared_ptr<PositionInfo> pos = TestCore()->GetPosInfo();
    struct Case {
        float fFont, fBold;
        std::vector<double> sizes;  // of "分时" and "一二三四"
        bool bBold;
    };
    // Segments 24.5 wide: a room of 22.5.
    const Case cases[] = {
        {14, 0, {11, 8}, false}, {14, 1, {11, 8}, true}, {10, 0, {10, 8}, false},
        {8, 0, {8, 8}, false},   {6, 1, {6, 6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fFont);
        // Both fonts are set before the bar is made, so it sees them whether it reads them when it
        // is built or when it draws. TearDown puts the old values back.
        pos->setGGBAR_Font(c.fFont);
        pos->setGGBAR_FontBold(c.fBold);
        IndicatorTabBar* bar = Make({"分时", "一二三四"}, CRect(0, 0, 600, 22));
        // For the 14-point cases "分时" steps down to 11, where it measures 22 and fits the room of
        // 22.5; at 12 it would be 24. "一二三四" needs 36 even at 9, so it gets 8. A bar font already
        // below nine is taken as it is: at 6 the four characters measure 24, over the room, and
        // stay at 6.
        bar->m_fmaxwidth = 24.5F;
        bar->SetFrame(CRect(0, 0, 600, 22));
        tk::CDrawRecorder rec;
        bar->DrawRect(rec, bar->Bounds());
        const std::vector<tk::CDrawCall> texts = Texts(rec);
        ASSERT_EQ(texts.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            // In a DrawText call argument 4 is the font size, 5 the bold mark and 6 the alignment.
            // The colour's four parts start at argument 8, as the next test reads them.
            EXPECT_EQ(texts[i].args[4], c.sizes[i]) << i;
            EXPECT_EQ(texts[i].args[5], c.bBold ? 1.0 : 0.0);
            EXPECT_EQ(texts[i].args[6], tk::kAlignCenter);
        }
        bar->RemoveFromSuperview();
    }
}

TEST_F(TabBarTest, ColoursOfCellsAndTitles) {
    IndicatorTabBar* bar = Make({"分时", "日K"}, CRect(0, 0, 300, 22));
    bar->setBackgroundColor(tk::CColor::Rgb(0, 0, 1));
    bar->selectLableBackgroundColor = tk::CColor::Rgb(1, 0, 0);
    bar->textColor = tk::CColor::Rgb(0, 1, 0);
    bar->selectLableTextColor = tk::CColor::Rgb(1, 1, 0);
    bar->setSelectedIndex(1);
    tk::CDrawRecorder rec;
    bar->DrawRect(rec, bar->Bounds());
    const std::vector<std::string> fills = rec.StringsOf("SetFillColor");
    // Bounds, cell 0, cell 1, then the rest.
    ASSERT_GE(fills.size(), 3u);
    // Entry 0 is the fill of the bounds, so cell i is entry i + 1. Cell 0 keeps the bar's
    // background and the selected cell 1 takes its own.
    EXPECT_EQ(fills[1], "SetFillColor(0,0,1,1)");
    EXPECT_EQ(fills[2], "SetFillColor(1,0,0,1)");
    const std::vector<tk::CDrawCall> texts = Texts(rec);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::vector<double>(texts[0].args.begin() + 8, texts[0].args.end()),
              (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(std::vector<double>(texts[1].args.begin() + 8, texts[1].args.end()),
              (std::vector<double>{1, 1, 0, 1}));
    // The indicator strip in its colour, after the cells.
    const tk::CColor& ind = bar->selectionIndicatorColor;
    // The search starts behind the bounds and the two cells, so a cell of the same colour cannot
    // pass for the indicator. The size check above keeps begin() + 3 within the list.
    EXPECT_NE(std::find(fills.begin() + 3, fills.end(),
                        tk::CDrawCall{"SetFillColor", {ind.r, ind.g, ind.b, ind.a}, ""}.ToString()),
              fills.end());
}

TEST_F(TabBarTest, ClicksSelectOnceAndTellTheDelegateOtherwise) {
    IndicatorTabBar* bar = Make(kFour, CRect(0, 0, 600, 22));
    bar->m_fmaxwidth = 120;
    bar->SetFrame(CRect(0, 0, 600, 22));
    std::vector<int64_t> changes;
    bar->indexChangeBlock = [&](int64_t n) { changes.push_back(n); };
    // 250 / 120 lies in segment 2. The clicks at 300 and 550 fall in segment 2 again and in place
    // 4, behind the last title, so both go to the delegate, and neither reaches indexChangeBlock.
    // The activity hook counts all three clicks.
    ClickAt(bar, 250);
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_EQ(target->nActions, 1);
    EXPECT_EQ(changes, std::vector<int64_t>{2});
    EXPECT_EQ(hooks.nActivity, 1);
    // The selected segment, and the room past the last one: the delegate.
    ClickAt(bar, 300);
    ClickAt(bar, 550);
    EXPECT_EQ(target->nActions, 1);
    EXPECT_EQ(target->touches, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(hooks.nActivity, 3);
    // From code: the action again, also for the same index, while inside a
    // view; outside one only the block hears it.
    bar->setSelectedIndex(2);
    EXPECT_EQ(target->nActions, 2);
    // Leaving the window drops the content view's reference. Without this one the bar would be
    // destroyed and the calls below would use a dangling pointer.
    tk::TRef<IndicatorTabBar> keep(bar);
    bar->RemoveFromSuperview();
    bar->setSelectedIndex(1);
    EXPECT_EQ(target->nActions, 2);
    EXPECT_EQ(changes, (std::vector<int64_t>{2, 2, 1}));
    // A target that has gone gets nothing.
    window->ContentView()->AddSubview(bar);
    // Drops the reference that keeps the target alive while the bar is back in the window. The
    // selection must still reach the block, but running the action now would write through the
    // plain pointer it captured.
    target = nullptr;
    bar->setSelectedIndex(3);
    EXPECT_EQ(changes.back(), 3);
}

TEST_F(TabBarTest, AnimatedClickTellsWhenTheMoveEnds) {
    IndicatorTabBar* bar = Make(kFour, CRect(0, 0, 600, 22), kIndicatorBottom);
    bar->m_fmaxwidth = 120;
    bar->selectionIndicatorMode = 1;
    bar->SetFrame(CRect(0, 0, 600, 22));
    bar->setSelectedIndex(0);
    // setSelectedIndex(0) has already run the action once, so the test counts from here and not
    // from zero.
    const int nBefore = target->nActions;
    bar->haveClickAnimated = true;
    // 370 / 120 lies in segment 3. The index changes at once, while the action waits until the
    // indicator has arrived: it has not run after 0.07 seconds but has after 0.17.
    ClickAt(bar, 370);
    EXPECT_EQ(bar->selectedIndex(), 3);
    EXPECT_EQ(target->nActions, nBefore);
    // On its way: between the first segment and the fourth.
    Advance(0.07);
    EXPECT_GT(bar->selectedSegmentLayer().MinX(), 0);
    EXPECT_LT(bar->selectedSegmentLayer().MinX(), 360);
    EXPECT_EQ(target->nActions, nBefore);
    Advance(0.1);
    EXPECT_EQ(target->nActions, nBefore + 1);
    // Mode 1 covers the whole segment, 3 * 120 = 360 and 120 wide. The height of 5 is the bar's
    // own default, so at the bottom y is 22 - 5 = 17.
    EXPECT_EQ(bar->selectedSegmentLayer(), CRect(360, 17, 120, 5));
}

TEST_F(TabBarTest, FramedStyleAndLabelMode) {
    IndicatorTabBar* framed = Make({"分时", "日K"}, CRect(0, 0, 300, 22));
    framed->blineflag = true;
    framed->linecolor = tk::CColor::Rgb(1, 0, 1);
    tk::CDrawRecorder rec;
    framed->DrawRect(rec, framed->Bounds());
    const std::vector<std::string> fills = rec.StringsOf("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_NE(fills[0], "FillRect(0,0,300,22)");  // no background fill
    // The frame is drawn last, as four strips one wide in the order top, bottom, left, right. The
    // right one starts at 300 - 1 = 299.
    EXPECT_EQ(std::vector<std::string>(fills.end() - 4, fills.end()),
              (std::vector<std::string>{"FillRect(0,0,300,1)", "FillRect(0,21,300,1)",
                                        "FillRect(0,0,1,22)", "FillRect(299,0,1,22)"}));
    EXPECT_EQ(Texts(rec).size(), 2u);
    // No indicator in the framed style.
    EXPECT_EQ(std::count(fills.begin(), fills.end(), "FillRect(0,0,120,5)"), 0);

    IndicatorTabBar* label = Make({"分时", "日K"}, CRect(0, 0, 300, 22), kIndicatorLabel);
    label->textfont = tk::SystemFont(10);
    label->selectLableBackgroundColor = tk::CColor::Rgb(1, 0, 0);
    EXPECT_EQ(label->selectedLableText(), "分时");
    label->setSelectedIndex(1);
    EXPECT_EQ(label->selectedLableText(), "日K");
    label->setSelectedIndex(9);  // no such title: the label keeps its text
    EXPECT_EQ(label->selectedLableText(), "日K");
    // Goes back to a title that exists, because the label's place follows the indicator of the
    // current index and not the text it kept.
    label->setSelectedIndex(1);
    // The recorder still holds the calls of the framed bar, which would spoil the counts below.
    rec.Clear();
    label->DrawRect(rec, label->Bounds());
    // The label: the indicator's x and width, the bar's height, filled, and
    // the selected title over it.
    const CRect ind = label->selectedSegmentLayer();
    EXPECT_EQ(label->selectedLable(), CRect(ind.MinX(), ind.MinY(), ind.Width(), 22));
    const std::vector<std::string> labelFills = rec.StringsOf("FillRect");
    EXPECT_NE(
        std::find(
            labelFills.begin(), labelFills.end(),
            tk::CDrawCall{"FillRect", {ind.MinX(), ind.MinY(), ind.Width(), 22}, ""}.ToString()),
        labelFills.end());
    const std::vector<tk::CDrawCall> texts = Texts(rec);
    // The two titles are drawn as in the other modes and the selected one once more on the label,
    // which makes three.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back().text, "日K");
    EXPECT_EQ(texts.back().args[4], 10);
}

TEST_F(TabBarTest, LineColoursFollowTheBackgroundUntilSet) {
    IndicatorTabBar* bar = Make(kFour, CRect(0, 0, 600, 22));
    const tk::CColor blue = tk::CColor::Rgb(0, 0, 1), red = tk::CColor::Rgb(1, 0, 0);
    EXPECT_FALSE(bar->underLineColor().has_value());
    bar->setBackgroundColor(blue);
    EXPECT_EQ(bar->underLineColor(), blue);
    EXPECT_EQ(bar->upLineColor(), blue);
    IndicatorTabBar* other = Make(kFour, CRect(0, 0, 600, 22));
    // The bottom line's colour is set before the background, so the background must leave it alone
    // and colour the top line only.
    other->setUnderLineColor(red);
    other->setBackgroundColor(blue);
    EXPECT_EQ(other->underLineColor(), red);
    EXPECT_EQ(other->upLineColor(), blue);
    tk::CDrawRecorder rec;
    other->DrawRect(rec, other->Bounds());
    const std::vector<std::string> colours = rec.StringsOf("SetFillColor");
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[colours.size() - 2], "SetFillColor(0,0,1,1)");  // the top line
    EXPECT_EQ(colours.back(), "SetFillColor(1,0,0,1)");               // the bottom line
    // The lines lie along the top edge and the bottom of the title rows.
    EXPECT_EQ(other->upLine(), CRect(0, 0, 600, 1));
    EXPECT_EQ(other->underLine(), CRect(0, 21, 600, 1));
    const std::vector<std::string> fills = rec.StringsOf("FillRect");
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[fills.size() - 2], "FillRect(0,0,600,1)");
    EXPECT_EQ(fills.back(), "FillRect(0,21,600,1)");
}

TEST_F(TabBarTest, ABarMadeWithAFrameHasNoTitlesUntilGivenAnArray) {
    tk::TRef<IndicatorTabBar> bar = tk::MakeRef<IndicatorTabBar>(CRect(0, 0, 300, 22));
    EXPECT_FALSE(bar->sectionTitles().has_value());
    // Two methods differ only in the case of their first letter. This one does not give titles to
    // a bar that has none; setSectionTitles does.
    bar->SetSectionTitles(kFour);
    EXPECT_FALSE(bar->sectionTitles().has_value());
    EXPECT_EQ(bar->segmentWidth, 0);
    bar->setSectionTitles(kFour);
    bar->SetFrame(CRect(0, 0, 450, 22));
    // The frame set after the titles gives 450 / 4.5 = 100.
    EXPECT_DOUBLE_EQ(bar->segmentWidth, 100);
    // An empty frame measures the widest title plus the insets.
    tk::TRef<IndicatorTabBar> fit = tk::MakeRef<IndicatorTabBar>(kFour);
    fit->textfont = tk::SystemFont(10);
    fit->SetFrame(CRect());
    // The widest title measures 20 at 10 points, and the insets add 10. The fitting width is then
    // four such segments, 4 * 30 = 120.
    EXPECT_EQ(fit->segmentWidth, 30);
    EXPECT_EQ(fit->FittingSize(), (tk::CSize{120, 32}));
}

}  // namespace
