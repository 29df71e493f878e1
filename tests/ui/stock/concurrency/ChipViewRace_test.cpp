// The chip view's worker against the main thread, without the shell or a
// peer: a chart of the test's own with seeded day bars, the run loop on a
// fake clock as the main thread, the headless backend and the white
// scheme's default colours. A thousand cursor moves with calculations
// while new day bars replace the series (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/stock/ChipChart.h"
#include "ui/config/EQimGetData.h"
#include "ui/stock/EChipView.h"

namespace {

class ChipViewRace : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldClock = platform::SetCurrentClock(&loop.Clock());
        m_pOldMain = platform::SetMainThread(&mainThread);
        chart.src.currInfo.gpcode = "600000";
        chart.src.currInfo.xsflag = 2;
        chart.src.currInfo.ActiveCapital = 9000;
        ChipSettings s;
        s.nmaxchipnum = 120;
        s.nchip_cbmethod = 1;
        chart.src.SetSettings(s);
        chart.src.EnableCmfb(true);
        // No hub: no skin images, no custom settings.
        view = tk::MakeRef<EChipView>(tk::CRect(), std::make_shared<EQimGetData>(), nullptr, false);
        view->m_pparent = &chart;
        view->m_chipdelegate = &chart;
        view->SetFrame(tk::CRect(0, 0, 200, 600));
        view->SetAlpha(1);
    }
    void TearDown() override {
        // No worker may outlive the case.
        loop.RunUntil([this] { return !view->IsCalculating(); });
        view = nullptr;
        loop.Loop().RunPending();
        platform::SetMainThread(m_pOldMain);
        platform::SetCurrentClock(m_pOldClock);
    }

    FakeMainLoop loop;
    tk::CRunLoopMainThread mainThread;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    chipchart::TestChart chart;
    tk::TRef<EChipView> view;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};

}  // namespace

TEST_F(ChipViewRace, AThousandCursorMovesWhileTheBarsAreReplaced) {
    chipchart::CursorStorm(chart, *view, [this] { loop.Loop().RunPending(); });
    ASSERT_TRUE(
        loop.RunUntil([this] { return !view->IsCalculating() && !view->HasWaitingRequest(); }));
    chipchart::ExpectOneWholeResult(*view);
    // The repainting reads the shown maps on the main thread: rows from the
    // left edge.
    tk::CDrawRecorder rec;
    view->DrawRect(rec, view->Bounds());
    size_t nRows = 0;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "MoveTo" && c.args[0] == 0.5) ++nRows;
    EXPECT_GT(nRows, 10u);
}
