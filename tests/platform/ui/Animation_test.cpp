// The timed animation on the fake clock: its curves, the steps it reports
// up to exactly 1, blocking and non-blocking starts, stopping and resuming,
// and its lifetime while running.
#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

// The expected numbers fit 3p² - 2p³ for ease-in-out (at 0.25: 0.1875 - 0.03125 = 0.15625), p² for
// ease-in and 1 - (1 - p)² for ease-out.
TEST(AnimationCurve, ValuesAtChosenPoints) {
    struct Case {
        tk::EAnimationCurve nCurve;
        double p, fExpected;
    };
    const Case cases[] = {
        {tk::kAnimationEaseInOut, 0, 0},
        {tk::kAnimationEaseInOut, 0.25, 0.15625},
        {tk::kAnimationEaseInOut, 0.5, 0.5},
        {tk::kAnimationEaseInOut, 0.75, 0.84375},
        {tk::kAnimationEaseInOut, 1, 1},
        {tk::kAnimationEaseIn, 0.5, 0.25},
        {tk::kAnimationEaseOut, 0.5, 0.75},
        {tk::kAnimationLinear, 0.3, 0.3},
        // out of range and not a number are kept to the ends
        {tk::kAnimationEaseInOut, -1, 0},
        {tk::kAnimationEaseIn, 2, 1},
        {tk::kAnimationLinear, NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.nCurve << " at " << c.p);
        EXPECT_DOUBLE_EQ(tk::AnimationCurveValue(c.nCurve, c.p), c.fExpected);
    }
}

// Records every reported step with the clock's time.
class RecordingAnimation : public tk::CAnimation {
public:
    RecordingAnimation(double fDuration, tk::EAnimationCurve nCurve, tk::IClock* pClock,
                       int* pFreed = nullptr)
        : CAnimation(fDuration, nCurve), m_pClock(pClock), m_pFreed(pFreed) {}
    ~RecordingAnimation() override {
        // The counter belongs to the test and must outlive the animation, which may be freed later
        // than the test's own reference.
        if (m_pFreed) ++*m_pFreed;
    }

    void SetCurrentProgress(double fProgress) override {
        // The base call comes first, so that the progress and value read back below belong to this
        // step and not to the one before.
        CAnimation::SetCurrentProgress(fProgress);
        steps.push_back(CurrentProgress());
        times.push_back(m_pClock->Now());
        values.push_back(CurrentValue());
    }

    std::vector<double> steps, times, values;

private:
    tk::IClock* m_pClock;
    int* m_pFreed;
};

class AnimationTest : public ::testing::Test {
protected:
    // The animation and its callbacks point into the fixture: the clock, nFreed and both counters.
    // The default curve here is linear, so that a test sees value and progress agree unless it
    // asks for another curve.
    tk::TRef<RecordingAnimation> Make(double fDuration,
                                      tk::EAnimationCurve nCurve = tk::kAnimationLinear) {
        auto p = tk::MakeRef<RecordingAnimation>(fDuration, nCurve, &loop.Clock(), &nFreed);
        p->SetDidEndCallback([this](tk::CAnimation&) { ++nEnded; });
        p->SetDidStopCallback([this](tk::CAnimation&) { ++nStopped; });
        return p;
    }
    void RunUntilIdle() {
        // The condition never holds, so only the loop itself or the limit ends the run. The limit
        // lies 10 seconds ahead on the fake clock, well past the longest animation here, which
        // takes 1 second.
        loop.Loop().RunUntil([] { return false; }, loop.Clock().Now() + 10);
    }

    FakeMainLoop loop;
    int nFreed = 0, nEnded = 0, nStopped = 0;
};

TEST_F(AnimationTest, StepsAtItsFrameRateAndEndsAtExactlyOne) {
    tk::TRef<RecordingAnimation> a = Make(0.25);
    EXPECT_EQ(a->FrameRate(), tk::CAnimation::kDefaultFrameRate);
    EXPECT_EQ(a->BlockingMode(), tk::kAnimationNonblocking);
    double t0 = loop.Clock().Now();
    a->Start();
    EXPECT_TRUE(a->IsAnimating());
    EXPECT_TRUE(a->steps.empty());  // non-blocking: back before the first step
    RunUntilIdle();
    EXPECT_FALSE(a->IsAnimating());
    // 60 steps a second for 0.25 seconds make 15 steps. A sixteenth is allowed because summed
    // frame times may leave the fifteenth a hair short of the end.
    ASSERT_GE(a->steps.size(), 15u);
    EXPECT_LE(a->steps.size(), 16u);
    EXPECT_EQ(a->steps.back(), 1.0);
    for (size_t i = 0; i < a->steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_GT(a->steps[i], a->steps[i - 1]);
        }
        // Each step is the time run over the duration.
        EXPECT_NEAR(a->steps[i], std::min(1.0, (a->times[i] - t0) / 0.25), 1e-9);
    }
    EXPECT_NEAR(a->times.back() - t0, 0.25, 1.0 / 60);
    // Reaching the end and being stopped are reported through separate callbacks; one run triggers
    // just one of them.
    EXPECT_EQ(nEnded, 1);
    EXPECT_EQ(nStopped, 0);
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);  // its timer is gone

    // Started again after its end, it runs from 0.
    a->steps.clear();
    a->SetFrameRate(10);
    a->Start();
    RunUntilIdle();
    ASSERT_EQ(a->steps.size(), 3u);  // 0.1, 0.2, then 0.3 ≥ 0.25
    // A step every 0.1 seconds of 0.25 gives 0.1 / 0.25 = 0.4, then 0.8; the third would be 1.2
    // and is cut to exactly 1.
    EXPECT_NEAR(a->steps[0], 0.4, 1e-9);
    EXPECT_EQ(a->steps[2], 1.0);
    EXPECT_EQ(nEnded, 2);
}

TEST_F(AnimationTest, CurveShapesTheValueNotTheProgress) {
    tk::TRef<RecordingAnimation> a = Make(1, tk::kAnimationEaseInOut);
    // An animation built without a curve eases in and out; Make hides this default by passing
    // linear.
    EXPECT_EQ(tk::MakeRef<tk::CAnimation>(1.0)->Curve(), tk::kAnimationEaseInOut);
    a->SetFrameRate(4);
    a->Start();
    RunUntilIdle();
    ASSERT_EQ(a->steps.size(), 4u);
    const double expected[] = {0.15625, 0.5, 0.84375, 1};
    for (int i = 0; i < 4; ++i) {
        // Four steps in one second put the progress at 0.25, 0.5, 0.75 and 1. It stays evenly
        // spaced, while the value follows the curve: 0.15625 at the first step.
        EXPECT_NEAR(a->steps[i], 0.25 * (i + 1), 1e-9);
        EXPECT_NEAR(a->values[i], expected[i], 1e-9);
    }
}

TEST_F(AnimationTest, BlockingStartRunsTheLoopUntilTheEnd) {
    tk::TRef<RecordingAnimation> a = Make(0.5);
    a->SetBlockingMode(tk::kAnimationBlocking);
    // Other work of the loop goes on during the nested run.
    bool bOtherRan = false;
    // Due at 0.2, inside the 0.5 second run, so it can fire only if the blocked Start keeps
    // serving the loop. Capturing locals by reference works because Start returns after that.
    loop.Loop().PerformAfterDelay(0.2, nullptr, [&] {
        bOtherRan = true;
        EXPECT_TRUE(a->IsAnimating());
    });
    double t0 = loop.Clock().Now();
    a->Start();
    // No RunUntilIdle is needed before these checks: Start itself returned only after the last
    // step.
    EXPECT_FALSE(a->IsAnimating());
    EXPECT_TRUE(bOtherRan);
    EXPECT_EQ(a->CurrentProgress(), 1.0);
    EXPECT_NEAR(loop.Clock().Now() - t0, 0.5, 1.0 / 60);
    EXPECT_EQ(nEnded, 1);
}

TEST_F(AnimationTest, StopKeepsTheProgressAndStartResumes) {
    tk::TRef<RecordingAnimation> a = Make(1);
    a->SetFrameRate(10);
    // Stopped from its own step at 0.3.
    a->SetProgressCallback([](tk::CAnimation& anim, double p) {
        // Compared with a tolerance, since the progress comes from summed clock times and need not
        // equal 0.3 exactly. Stop is called here from within a step, so the animation must cope
        // with losing its timer while it is reporting.
        if (std::fabs(p - 0.3) < 1e-6) anim.Stop();
    });
    a->Start();
    RunUntilIdle();
    EXPECT_FALSE(a->IsAnimating());
    EXPECT_NEAR(a->CurrentProgress(), 0.3, 1e-6);
    EXPECT_EQ(nStopped, 1);
    EXPECT_EQ(nEnded, 0);
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);

    a->SetProgressCallback(nullptr);
    a->steps.clear();
    // Taken after the stop, so the time measured below covers the resumed part alone: the
    // remaining 0.7 of a 1 second duration.
    double t0 = loop.Clock().Now();
    a->Start();
    a->Start();  // already running: nothing
    RunUntilIdle();
    // Steps of 0.1 from 0.3 to 1 make seven. A restart from 0 would give ten, and a second timer
    // from the repeated Start would disturb the count.
    ASSERT_EQ(a->steps.size(), 7u);  // 0.4 … 1.0
    EXPECT_NEAR(a->steps[0], 0.4, 1e-6);
    EXPECT_NEAR(a->times.back() - t0, 0.7, 1e-6);
    EXPECT_EQ(nEnded, 1);
    a->Stop();  // not running: nothing
    EXPECT_EQ(nStopped, 1);
}

TEST_F(AnimationTest, ZeroDurationReachesOneInsideStart) {
    struct Case {
        double fDuration;
        tk::EAnimationBlockingMode nMode;
    };
    for (Case c : {Case{0, tk::kAnimationNonblocking}, Case{0, tk::kAnimationBlocking},
                   Case{-1, tk::kAnimationNonblocking}, Case{NAN, tk::kAnimationBlocking}}) {
        SCOPED_TRACE(c.fDuration);
        // The cases share one fixture, so the count of the previous case has to be cleared.
        nEnded = 0;
        tk::TRef<RecordingAnimation> a = Make(c.fDuration);
        // Negative and NaN durations are stored as 0, so the progress is never divided by them.
        EXPECT_EQ(a->Duration(), 0);
        a->SetBlockingMode(c.nMode);
        a->Start();
        // The loop has not been run by the test: the single step to 1 happened inside Start, in
        // the non-blocking mode as well.
        EXPECT_EQ(a->steps, std::vector<double>{1.0});
        EXPECT_FALSE(a->IsAnimating());
        EXPECT_EQ(nEnded, 1);
    }
}

TEST_F(AnimationTest, RunsToItsEndWhenLetGoAndIsFreedThen) {
    // Kept outside the animation, whose own record of steps vanishes when it is freed.
    std::vector<double> seen;
    {
        tk::TRef<RecordingAnimation> a = Make(0.1);
        a->SetProgressCallback([&](tk::CAnimation&, double p) { seen.push_back(p); });
        a->Start();
        a->SetDuration(5);  // ignored while running
        EXPECT_EQ(a->Duration(), 0.1);
    }
    // The test's reference is gone, yet the running animation stays alive; it is freed once its
    // end has been reported.
    EXPECT_EQ(nFreed, 0);
    RunUntilIdle();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_EQ(nEnded, 1);
    EXPECT_EQ(nFreed, 1);
}

TEST_F(AnimationTest, CallsFromAnotherThreadAreRefused) {
    tk::TRef<RecordingAnimation> a = Make(0.1);
    // With this action a call from the wrong thread is turned away instead of stopping the
    // process, so the test can go on to see that no timer was set.
    CheckActionScope refuse(tk::kThreadCheckRefuse);
    RunOnWorker([&] { a->Start(); });
    EXPECT_FALSE(a->IsAnimating());
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);
}

}  // namespace
