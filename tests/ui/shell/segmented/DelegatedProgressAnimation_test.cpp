// The progress animation with a delegate: the value between start and end
// at each step on the fake clock, the end reached exactly, and a delegate
// that has gone.
#include "ui/shell/DelegatedProgressAnimation.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

class RecordingDelegate : public tk::CRefObject, public DelegatedProgressAnimationDelegate {
public:
    void delegatedProgressAnimation(DelegatedProgressAnimation* pAnimation, float fProgress,
                                    double fValue) override {
        EXPECT_NE(pAnimation, nullptr);
        steps.emplace_back(fProgress, fValue);
    }
    std::vector<std::pair<float, double>> steps;
};

class DelegatedProgressAnimationTest : public ::testing::Test {
protected:
    FakeMainLoop loop;
};

TEST_F(DelegatedProgressAnimationTest, ReportsTheValueBetweenStartAndEnd) {
    auto d = tk::MakeRef<RecordingDelegate>();
    auto a = tk::MakeRef<DelegatedProgressAnimation>(1.0, tk::kAnimationLinear);
    a->setStart(10);
    a->setEnd(30);
    a->setProgressDelegate(d.get());
    EXPECT_EQ(a->progressDelegate(), d.get());
    struct Case {
        double fProgress, fValue;
    };
    for (Case c : {Case{0, 10}, Case{0.25, 15}, Case{0.5, 20}, Case{1, 30}}) {
        d->steps.clear();
        a->SetCurrentProgress(c.fProgress);
        ASSERT_EQ(d->steps.size(), 1u);
        EXPECT_EQ(d->steps[0].first, float(c.fProgress));
        EXPECT_EQ(d->steps[0].second, c.fValue);
    }

    // On the fake clock: four steps a second over one second.
    d->steps.clear();
    a->SetFrameRate(4);
    a->SetBlockingMode(tk::kAnimationBlocking);
    double t0 = loop.Clock().Now();
    a->Start();
    EXPECT_NEAR(loop.Clock().Now() - t0, 1.0, 1e-9);
    ASSERT_EQ(d->steps.size(), 4u);
    EXPECT_FLOAT_EQ(d->steps[0].first, 0.25f);
    EXPECT_EQ(d->steps[0].second, 15);
    EXPECT_EQ(d->steps[3].first, 1.0f);
    EXPECT_EQ(d->steps[3].second, 30);
}

TEST_F(DelegatedProgressAnimationTest, EndsExactlyAtTheEndValue) {
    // start + (end − start) × 1 misses these ends by a rounding step.
    struct Case {
        double fStart, fEnd;
    };
    for (Case c : {Case{9.357142857142858, 53.642857142857146},
                   Case{17.214285714285715, 100.78571428571429}}) {
        ASSERT_NE(c.fStart + (c.fEnd - c.fStart) * 1.0, c.fEnd);
        auto a = tk::MakeRef<DelegatedProgressAnimation>(0.0);
        a->setStart(c.fStart);
        a->setEnd(c.fEnd);
        EXPECT_EQ(a->ValueForProgress(1), c.fEnd);
        EXPECT_EQ(a->ValueForProgress(0), c.fStart);
    }
}

TEST_F(DelegatedProgressAnimationTest, DelegateGoneOrClearedHearsNothing) {
    auto a = tk::MakeRef<DelegatedProgressAnimation>(0.5);
    a->setStart(10);
    a->setEnd(30);
    a->SetCurrentProgress(0.5);  // no delegate at all
    {
        auto d = tk::MakeRef<RecordingDelegate>();
        a->setProgressDelegate(d.get());
    }
    EXPECT_EQ(a->progressDelegate(), nullptr);
    a->SetBlockingMode(tk::kAnimationBlocking);
    a->Start();  // steps with the delegate gone
    EXPECT_EQ(a->CurrentProgress(), 1.0);

    auto d = tk::MakeRef<RecordingDelegate>();
    a->setProgressDelegate(d.get());
    a->setProgressDelegate(nullptr);
    a->SetCurrentProgress(0.25);
    EXPECT_TRUE(d->steps.empty());
    EXPECT_EQ(a->progressDelegate(), nullptr);
}

}  // namespace
