// The clickable base views: the image view's and chart view's delayed
// click, the chart view's frame reports and the overlay's click report.
#include "ui/widgets/QimBaseViews.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

struct FrameLog : QimNSViewDelegate {
    void ResetFrame(const CRect& frame) override { frames.push_back(frame); }
    std::vector<CRect> frames;
};

// Counts the two callbacks separately, so that a click reported through the wrong one shows up.
struct AlphaLog : QimAlphaDelegate {
    void OnClickAlpha() override { ++nClick; }
    void OnClickAlpha2() override { ++nClick2; }
    int nClick = 0, nClick2 = 0;
};

// A superview that counts the mouse-ups its subviews pass on instead of handling.
class ClickCatcher : public tk::CView {
public:
    void MouseUp(const tk::CEvent&) override { ++nMouseUps; }
    int nMouseUps = 0;
};

TEST(QimNSViewTest, ReportsEveryFrameChangeOnceAfterItHappened) {
    auto view = tk::MakeRef<QimNSView>(CRect(0, 0, 10, 10));
    FrameLog log;
    view->m_delegate = &log;
    view->SetFrame(CRect(1, 2, 30, 40));
    // A change of origin or size alone still reports the complete frame: here the new origin with
    // the 30 by 40 size set before.
    view->SetFrameOrigin(tk::CPoint{5, 6});
    view->SetFrameSize(tk::CSize{7, 8});
    view->SetFrame(CRect(5, 6, 7, 8));  // unchanged: still one report
    EXPECT_EQ(log.frames, (std::vector<CRect>{CRect(1, 2, 30, 40), CRect(5, 6, 30, 40),
                                              CRect(5, 6, 7, 8), CRect(5, 6, 7, 8)}));
    EXPECT_TRUE(view->IsFlipped());
    EXPECT_EQ(view->ntag, 0);
    // alpha() is kept apart from the toolkit's AlphaValue(): it starts at 0 while the view is
    // fully opaque.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->AlphaValue(), 1);
}

TEST(QimBaseViewsTest, ClickableViewsRunTheirActionAfterTheDelayOrPassTheMouseUpOn) {
    FakeMainLoop loop;
    auto parent = tk::MakeRef<ClickCatcher>();
    auto* image = AddNewSubview<QimNSImageView>(parent.get(), CRect(0, 0, 20, 20));
    auto* chart = AddNewSubview<QimNSView>(parent.get(), CRect(0, 0, 20, 20));
    EXPECT_EQ(image->Tag(), 0);
    int target = 0;
    std::vector<tk::CView*> args;
    for (QimClickable* p : std::vector<QimClickable*>{image, chart})
        p->initWithTarget(&target, [&](tk::CView* pView) { args.push_back(pView); });
    tk::CEvent up;
    up.nType = tk::kEventLeftMouseUp;

    // A target and an action alone do not make a view clickable; until interaction is enabled the
    // event goes to the superview.
    image->MouseUp(up);
    chart->MouseUp(up);
    EXPECT_EQ(parent->nMouseUps, 2) << "interaction off: passed on";

    image->setUserInteractionEnabled(true);
    chart->setUserInteractionEnabled(true);
    image->MouseUp(up);
    chart->MouseUp(up);
    EXPECT_EQ(parent->nMouseUps, 2);
    // Goes slightly past the delay, so that rounding cannot leave the timers just short of due.
    loop.Clock().Advance(QimClickable::kClickDelay + 0.0005);
    loop.Loop().RunPending();
    EXPECT_TRUE(args.empty()) << "the timers fired; the actions wait for the next pass";
    loop.Clock().Advance(0.001);
    loop.Loop().RunPending();
    // Each action gets the view that was clicked, in the order of the clicks.
    EXPECT_EQ(args, (std::vector<tk::CView*>{image, chart}));
}

TEST(QimAlphaViewTest, TellsItsDelegateOfEveryMouseUpAndNothingElse) {
    auto parent = tk::MakeRef<ClickCatcher>();
    auto* overlay = AddNewSubview<QimAlphaView>(parent.get(), CRect(0, 0, 20, 20));
    tk::CEvent up;
    up.nType = tk::kEventLeftMouseUp;
    overlay->MouseUp(up);  // no delegate: nothing, not even the superview
    AlphaLog log;
    overlay->m_delegate = &log;
    overlay->MouseUp(up);
    overlay->MouseUp(up);
    EXPECT_EQ(log.nClick2, 2);
    EXPECT_EQ(log.nClick, 0);
    // Covers all three mouse-ups, including the first one without a delegate: the overlay swallows
    // them and the superview sees none.
    EXPECT_EQ(parent->nMouseUps, 0);
}

}  // namespace
