// The self-drawing labels through the draw recorder and the fake text
// measurer (half a font size per Latin character, lines 1.25 sizes high):
// shrinking, placement, split mode, redraw marking, and the delayed click.
#include "ui/widgets/NSLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

// The DrawText calls of one drawing of the label.
template <class Label>
std::vector<tk::CDrawCall> TextCalls(Label& label) {
    tk::CDrawRecorder rec;
    label.DrawRect(rec, label.Bounds());
    std::vector<tk::CDrawCall> out;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawText") out.push_back(c);
    return out;
}

// Box x, y, width, height and font size of a DrawText call.
struct Box {
    double x, y, w, h, size;
};
Box BoxOf(const tk::CDrawCall& c) {
    return {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]};
}

class LabelTest : public ::testing::Test {
protected:
    // Moves the fake clock on and runs what is due.
    void Step(double fSeconds) {
        loop.Clock().Advance(fSeconds);
        loop.Loop().RunPending();
    }

    FakeMeasurerScope measurer;
    FakeMainLoop loop;
};

TEST_F(LabelTest, ShrinksUntilTheTextFitsOrFallsBackToEight) {
    struct Case {
        const char* name;
        std::optional<tk::CFontDesc> font;
        std::string text;
        double fWidth;
        double fDrawnSize;
    };
    // 14-point font: "x" × 11 is 77 wide; 57 is the room of a 60-wide label.
    const Case cases[] = {
        {"fits as it is", tk::SystemFont(14), std::string(8, 'x'), 60, 14},           // 56 <= 57
        {"largest size under 57", tk::SystemFont(14), std::string(11, 'x'), 60, 10},  // 11*5 = 55
        {"none fits: 8 points", tk::SystemFont(14), std::string(19, 'x'), 60, 8},     // 9: 85.5
        {"a width equal to the room is not under it", tk::SystemFont(14), std::string(12, 'x'), 63,
         9},  // 10: 60 of 60
        {"a font below 9 keeps its size", tk::SystemFont(8.5), std::string(40, 'x'), 60, 8.5},
        {"no font starts from 12 points", std::nullopt, std::string(11, 'x'), 60, 10},
        {"no font that fits stays at 12", std::nullopt, std::string(9, 'x'), 60, 12},  // 54
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = tk::MakeRef<NSLabel>(CRect(0, 0, c.fWidth, 20));
        label->setFont(c.font);
        label->setText(c.text);
        auto calls = TextCalls(*label);
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(BoxOf(calls[0]).size, c.fDrawnSize);
        if (c.font) {
            EXPECT_EQ(label->font()->size, c.font->size) << "the property stays";
        }
    }
}

TEST_F(LabelTest, PlacesTheTextByAlignmentAndFlags) {
    struct Case {
        const char* name;
        long nAlign;
        bool bList, bTop, bBig;
        std::string text;
        double fHeight;
        Box box;
    };
    // 100 × 40 label, 10-point font: each "x" 5 wide, a line 12.5 high.
    const Case cases[] = {
        {"left", 0, false, false, false, "xxxx", 40, {1, 13.75, 98, 12.5, 10}},
        {"right", 1, false, false, false, "xxxx", 40, {78, 13.75, 20, 12.5, 10}},
        {"right in a list cell as left",
         1,
         true,
         false,
         false,
         "xxxx",
         40,
         {1, 13.75, 98, 12.5, 10}},
        {"centre", 2, false, false, false, "xxxx", 40, {40, 13.75, 20, 12.5, 10}},
        // 40 "x" do not fit at 9 points (180 wide): 8 points, 160 wide: right never goes left of 1.
        {"right never below x 1",
         1,
         false,
         false,
         false,
         std::string(40, 'x'),
         40,
         {1, 15, 160, 10, 8}},
        {"top flag at 5 in a tall label", 0, false, true, false, "xxxx", 300, {1, 5, 98, 12.5, 10}},
        {"list cell not above 0.5", 0, true, false, false, "xxxx", 10, {1, 0.5, 98, 12.5, 10}},
        {"no list flag may go above 0",
         0,
         false,
         false,
         false,
         "xxxx",
         10,
         {1, -1.25, 98, 12.5, 10}},
        // Four words of 50 points each wrap to one a line within 100.
        {"big label wraps within its width",
         0,
         false,
         true,
         true,
         "xxxxxxxxxx xxxxxxxxxx xxxxxxxxxx xxxxxxxxxx",
         40,
         {1, 5, 98, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = tk::MakeRef<NSLabelEx>(CRect(0, 0, 100, c.fHeight));
        label->setFont(tk::SystemFont(10));
        label->setAlignment(c.nAlign);
        label->blistflag = c.bList;
        label->btopflag = c.bTop;
        label->bbiglabel = c.bBig;
        label->setText(c.text);
        auto calls = TextCalls(*label);
        ASSERT_EQ(calls.size(), 1U);
        Box b = BoxOf(calls[0]);
        EXPECT_EQ(b.x, c.box.x);
        EXPECT_EQ(b.y, c.box.y);
        if (c.bBig) {
            // Wrapped: the box is as high as the wrapped lines, each no wider than the label.
            tk::CSize wrapped =
                measurer.Measurer().MeasureText(c.text, tk::SystemFont(b.size), 100);
            EXPECT_LE(wrapped.width, 97);
            EXPECT_EQ(b.h, wrapped.height);
            EXPECT_GT(b.h, 1.25 * b.size) << "more than one line";
            continue;
        }
        EXPECT_EQ(b.w, c.box.w);
        EXPECT_EQ(b.h, c.box.h);
        EXPECT_EQ(b.size, c.box.size);
    }
}

TEST_F(LabelTest, SplitModeDrawsCodeLeftAndNameRightInOneBox) {
    auto label = tk::MakeRef<NSLabelEx>(CRect(0, 0, 200, 20));
    label->setFont(tk::SystemFont(10));
    label->m_bgpnamemode = 1;
    label->setTextColor(tk::CColor::Rgb(0, 0, 1));
    label->setTextColor2(tk::CColor::Rgb(0, 1, 0));
    label->setText("600000 NAME A");
    auto calls = TextCalls(*label);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].text, "600000");
    EXPECT_EQ(calls[0].args[6], tk::kAlignLeft);
    EXPECT_EQ(calls[0].args[9], 1) << "left part in the second colour";
    EXPECT_EQ(calls[1].text, "NAME A");
    EXPECT_EQ(calls[1].args[6], tk::kAlignRight);
    EXPECT_EQ(calls[1].args[10], 1) << "right part in the text colour";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(calls[0].args[i], calls[1].args[i]) << "same box";
    EXPECT_EQ(BoxOf(calls[0]).x, 1);
    EXPECT_EQ(BoxOf(calls[0]).w, 198);

    // Without a blank: the whole text at the left.
    label->setText("600000");
    calls = TextCalls(*label);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].text, "600000");
    EXPECT_EQ(calls[0].args[6], tk::kAlignLeft);
}

TEST_F(LabelTest, PaintsBackgroundBorderPlaceholderAndMissingColours) {
    auto label = tk::MakeRef<NSLabel>(CRect(0, 0, 80, 30));
    label->setBackgroundColor(tk::CColor::Rgb(0, 0, 1));
    label->SetBorderColor1(tk::CColor::Rgb(0, 1, 0), 2);
    label->textholder = "hint";
    tk::CDrawRecorder rec;
    label->DrawRect(rec, label->Bounds());
    auto fills = rec.StringsOf("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back(), "FillRect(0,0,80,30)");
    EXPECT_EQ(rec.StringsOf("StrokeRect").back(), "StrokeRect(0,0,80,30)");
    auto texts = rec.StringsOf("DrawText");
    ASSERT_EQ(texts.size(), 1U);
    // 11-point placeholder: 13.75 high, at 5 in, centred.
    EXPECT_EQ(rec.Calls().back().text, "hint");
    EXPECT_EQ(BoxOf(rec.Calls().back()).x, 5);
    EXPECT_EQ(BoxOf(rec.Calls().back()).y, 8.125);
    EXPECT_EQ(BoxOf(rec.Calls().back()).size, 11);

    // No text colour: red text. No background colour: no fill of the label.
    label->textholder.clear();
    label->setTextColor(std::nullopt);
    label->setBackgroundColor(std::nullopt);
    label->setText("abc");
    tk::CDrawRecorder rec2;
    label->DrawRect(rec2, label->Bounds());
    for (const std::string& s : rec2.StringsOf("FillRect"))
        EXPECT_NE(s, "FillRect(0,0,80,30)");
    auto calls = TextCalls(*label);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].args[8], 1);
    EXPECT_EQ(calls[0].args[9], 0);

    // An empty text with an empty placeholder: no text at all.
    label->setText("");
    EXPECT_TRUE(TextCalls(*label).empty());
}

TEST_F(LabelTest, DebugLookResetsAlignmentForGood) {
    auto label = tk::MakeRef<NSLabelEx>(CRect(0, 0, 200, 30));
    label->setAlignment(2);
    label->debugflag = true;
    label->setText("abc");
    auto calls = TextCalls(*label);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(BoxOf(calls[0]).size, 15);
    EXPECT_EQ(calls[0].args[8], 1) << "white";
    EXPECT_EQ(label->alignment(), 0);
    label->debugflag = false;
    EXPECT_EQ(BoxOf(TextCalls(*label)[0]).x, 1) << "still left aligned";
}

TEST_F(LabelTest, AlignmentSetterDoesNotRedrawButShowsNextTime) {
    auto label = tk::MakeRef<NSLabel>(CRect(0, 0, 100, 20));
    label->setFont(tk::SystemFont(10));
    label->setText("xxxx");
    label->SetNeedsDisplay(false);
    label->setAlignment(2);
    label->setLineBreakMode(tk::kBreakClip);
    label->SetBorderColor1(tk::CColor::Black(), 1);
    EXPECT_FALSE(label->NeedsDisplay());
    EXPECT_EQ(label->textAlignment(), 2);
    EXPECT_EQ(BoxOf(TextCalls(*label)[0]).x, 40);

    // The setters that redraw.
    label->setText("y");
    EXPECT_TRUE(label->NeedsDisplay());
    label->SetNeedsDisplay(false);
    label->SetFrame(CRect(0, 0, 50, 20));
    EXPECT_TRUE(label->NeedsDisplay());

    // Standing for a field: the value is the label's text, the field's own title stays empty.
    label->SetStringValue("zz");
    EXPECT_EQ(label->text(), "zz");
    EXPECT_EQ(label->StringValue(), "");
}

// A superview that records the mouse-ups passed on to it.
class Catcher : public tk::CView {
public:
    void MouseUp(const tk::CEvent&) override { ++nMouseUps; }
    int nMouseUps = 0;
};

TEST_F(LabelTest, ClickRunsTheActionAfterTheDelayAndNextPass) {
    auto parent = tk::MakeRef<Catcher>();
    auto* label = AddNewSubview<NSLabel>(parent.get(), CRect(0, 0, 50, 20));
    int target = 0;
    std::vector<tk::CView*> args;
    label->initWithTarget(&target, [&](tk::CView* p) { args.push_back(p); });
    tk::CEvent up;
    up.nType = tk::kEventLeftMouseUp;

    // Interaction off: the mouse-up goes on and no action runs.
    label->MouseUp(up);
    EXPECT_EQ(parent->nMouseUps, 1);
    Step(1);
    Step(1);
    EXPECT_TRUE(args.empty());

    label->setUserInteractionEnabled(true);
    label->MouseUp(up);
    label->MouseUp(up);
    EXPECT_EQ(parent->nMouseUps, 1) << "taken, not passed on";
    Step(0.0205);
    EXPECT_TRUE(args.empty()) << "before 0.021 s";
    // The timer fires; the action (a perform with delay 0) waits for the
    // loop's next pass, which on the fake clock comes a step later.
    Step(0.0006);
    EXPECT_TRUE(args.empty()) << "the action waits for the next pass";
    Step(0.001);
    EXPECT_EQ(args, (std::vector<tk::CView*>{label, label})) << "two mouse-ups, two actions";

    // Interaction switched off before the timer fires: nothing.
    args.clear();
    label->MouseUp(up);
    label->setUserInteractionEnabled(false);
    Step(1);
    Step(1);
    EXPECT_TRUE(args.empty());

    // No target: nothing.
    label->setUserInteractionEnabled(true);
    label->initWithTarget(nullptr, [&](tk::CView* p) { args.push_back(p); });
    label->OnAction();
    Step(1);
    EXPECT_TRUE(args.empty());
}

}  // namespace
