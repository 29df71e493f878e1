// The stepper: steps at and near its limits, the held arrow repeating on
// the fake clock, and its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/Stepper.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CPoint;
using tk::CRect;

class StepperTest : public ::testing::Test {
protected:
    // The stepper spans window x 10 to 30, y 10 to 32 (y from the bottom);
    // it is flipped, so the up arrow is the upper half.
    tk::CStepper* Make() {
        auto* p = AddNewSubview<tk::CStepper>(window->ContentView(), CRect(10, 10, 20, 22));
        p->SetAction([this](tk::CControl*) { ++nActions; });
        return p;
    }
    // Steps the clock a hair past fSeconds, so that sums of tenths meet the
    // timers' fire times.
    void Run(double fSeconds) {
        loop.Clock().Advance(fSeconds + 1e-7);
        loop.Loop().RunPending();
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 200, 100)};
    int nActions = 0;
    const CPoint ptUp{20, 28};
    const CPoint ptDown{20, 14};
};

TEST_F(StepperTest, StepsStopOrWrapAtTheLimits) {
    struct Case {
        double fMin, fMax, fIncrement;
        bool bWraps;
        double fStart;
        int nDirection;
        double fExpected;
    };
    const Case cases[] = {
        // near and at the maximum
        {0, 100, 1, false, 98, +1, 99},
        {0, 100, 1, false, 99, +1, 100},
        {0, 100, 1, false, 100, +1, 100},
        {0, 100, 1, true, 100, +1, 0},
        {0, 100, 1, true, 99, +1, 100},
        // near and at the minimum
        {0, 100, 1, false, 1, -1, 0},
        {0, 100, 1, false, 0, -1, 0},
        {0, 100, 1, true, 0, -1, 100},
        {0, 100, 1, true, 1, -1, 0},
        // a fractional increment lands on the limit, not just beside it
        {0, 1, 0.01, false, 0.99, +1, 1},
        {0, 1, 0.01, false, 1, +1, 1},
        {0, 1, 0.01, true, 1, +1, 0},
        {0.5, 1, 0.01, false, 0.51, -1, 0.5},
        // an increment larger than the room left
        {0, 1000, 100, false, 950, +1, 1000},
        {0, 1000, 100, true, 950, +1, 0},
        {0, 1000, 100, false, 50, -1, 0},
        {0, 1000, 100, true, 50, -1, 1000},
        {-500, 500, 100, false, -450, +1, -350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.fStart << " by " << c.nDirection * c.fIncrement
                     << (c.bWraps ? " wrapping" : ""));
        tk::TRef<tk::CStepper> s = tk::MakeRef<tk::CStepper>();
        int n = 0;
        s->SetAction([&](tk::CControl*) { ++n; });
        s->SetMinValue(c.fMin);
        s->SetMaxValue(c.fMax);
        s->SetIncrement(c.fIncrement);
        s->SetValueWraps(c.bWraps);
        s->SetDoubleValue(c.fStart);
        s->Step(c.nDirection);
        EXPECT_NEAR(s->DoubleValue(), c.fExpected, 1e-12);
        EXPECT_GE(s->DoubleValue(), c.fMin);
        EXPECT_LE(s->DoubleValue(), c.fMax);
        // The direction is known even where the value stayed at a limit.
        EXPECT_EQ(s->LastStepDirection(), c.nDirection);
        EXPECT_EQ(n, 1);
    }
}

TEST_F(StepperTest, DefaultsAndSettersKeepTheValueInRange) {
    tk::TRef<tk::CStepper> s = tk::MakeRef<tk::CStepper>();
    EXPECT_EQ(s->MinValue(), 0);
    EXPECT_EQ(s->MaxValue(), 100);
    EXPECT_EQ(s->Increment(), 1);
    EXPECT_FALSE(s->ValueWraps());
    EXPECT_TRUE(s->Autorepeat());
    EXPECT_EQ(s->LastStepDirection(), 0);
    s->SetDoubleValue(250);
    EXPECT_EQ(s->DoubleValue(), 100);
    s->SetMaxValue(40);
    EXPECT_EQ(s->DoubleValue(), 40);
    EXPECT_EQ(s->StringValue(), "40");
    s->SetIncrement(0);  // ignored
    s->SetIncrement(-1);
    EXPECT_EQ(s->Increment(), 1);
    s->SetStringValue("12.5");
    EXPECT_EQ(s->DoubleValue(), 12.5);
    EXPECT_EQ(s->IntValue(), 12);
    s->SetEnabled(false);
    s->Step(1);
    EXPECT_EQ(s->DoubleValue(), 12.5);
}

TEST_F(StepperTest, PressesStepAndAHeldArrowRepeatsUntilReleased) {
    tk::CStepper* s = Make();
    s->SetDoubleValue(50);
    window.Host().MouseDown(ptDown);
    window.Host().MouseUp(ptDown);
    EXPECT_EQ(s->DoubleValue(), 49);
    EXPECT_EQ(s->LastStepDirection(), -1);
    EXPECT_EQ(nActions, 1);

    window.Host().MouseDown(ptUp);
    EXPECT_EQ(s->DoubleValue(), 50);
    Run(0.49);
    EXPECT_EQ(s->DoubleValue(), 50);  // not yet
    Run(0.01 - 2e-7);
    EXPECT_EQ(s->DoubleValue(), 51);  // 0.5 s held
    for (int i = 0; i < 3; ++i)
        Run(0.1);
    EXPECT_EQ(s->DoubleValue(), 54);  // then every 0.1 s
    EXPECT_EQ(nActions, 6);
    // Dragged off the arrow it pauses; back on it goes on.
    window.Host().MouseDragged({20, 60});
    Run(0.3);
    EXPECT_EQ(s->DoubleValue(), 54);
    window.Host().MouseDragged(ptUp);
    Run(0.1);
    EXPECT_EQ(s->DoubleValue(), 55);
    window.Host().MouseUp(ptUp);
    Run(2);
    EXPECT_EQ(s->DoubleValue(), 55);
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);  // no timer left

    // Without autorepeat a held arrow steps once.
    s->SetAutorepeat(false);
    window.Host().MouseDown(ptUp);
    Run(2);
    window.Host().MouseUp(ptUp);
    EXPECT_EQ(s->DoubleValue(), 56);
}

TEST_F(StepperTest, RemovingAHeldStepperStopsTheRepeat) {
    tk::CStepper* s = Make();
    window.Host().MouseDown(ptUp);
    s->SetAction([](tk::CControl* p) { p->RemoveFromSuperview(); });
    Run(0.5);  // the repeat's step removes it
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);
    Run(1);
    window.Host().MouseUp(ptUp);
}

TEST_F(StepperTest, DrawsBothArrowsWithTheHeldOneDarker) {
    tk::CStepper* s = Make();
    auto Faces = [&] {
        tk::CDrawRecorder rec;
        s->DrawRect(rec, s->Bounds());
        // Each half: its face colour, then its triangle.
        EXPECT_EQ(rec.StringsOf("DrawPath").size(), 2u);
        std::vector<std::string> faces;
        const auto& calls = rec.Calls();
        for (size_t i = 0; i + 1 < calls.size(); ++i)
            if (calls[i].op == "SetFillColor" && calls[i + 1].op == "FillRect")
                faces.push_back(calls[i].ToString() + " " + calls[i + 1].ToString());
        return faces;
    };
    std::vector<std::string> idle = Faces();
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_NE(idle[0].find("FillRect(0,0,20,11)"), std::string::npos) << idle[0];
    EXPECT_NE(idle[1].find("FillRect(0,11,20,11)"), std::string::npos) << idle[1];
    EXPECT_EQ(idle[0].substr(0, idle[0].find(' ')), idle[1].substr(0, idle[1].find(' ')));

    window.Host().MouseDown(ptDown);
    std::vector<std::string> held = Faces();
    EXPECT_EQ(held[0], idle[0]);
    EXPECT_NE(held[1], idle[1]);
    // Darker: the pressed face's grey is below the idle one.
    tk::CDrawRecorder rec;
    s->DrawRect(rec, s->Bounds());
    std::vector<double> greys;
    for (size_t i = 0; i + 1 < rec.Calls().size(); ++i)
        if (rec.Calls()[i].op == "SetFillColor" && rec.Calls()[i + 1].op == "FillRect")
            greys.push_back(rec.Calls()[i].args[0]);
    ASSERT_EQ(greys.size(), 2u);
    EXPECT_LT(greys[1], greys[0]);
    window.Host().MouseUp(ptDown);
    EXPECT_EQ(Faces(), idle);
}

}  // namespace
