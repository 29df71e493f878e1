// The cross-hair window without a quote hub (default settings, no colours):
// its lines per type through the draw recorder, the price tag's text and
// clamping, the volume text beside the cursor, the hidden history links,
// the right click handed to the chart after the activity report, and a
// window that outlives its chart. The fake text measurer gives half a font
// size per Latin character and lines 1.25 sizes high.
#include "ui/widgets/EQimCrossView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/shell/sdk/QimTradeSeams.h"

namespace {

// A chart that answers the window's questions and records the right clicks
// the window hands on.
class FakeChart : public tk::CView, public crossdelegate {
public:
    FakeChart() : tk::CView(tk::CRect(0, 0, 600, 400)) {}
    void OnHisZst() override { ++nHisCalls; }
    int32_t GetPeriod() override { return 0; }
    void OnHideHisZst() override {}
    bool IsFtMaxFlag() override { return false; }
    tk::CView* GetAboveView() override { return this; }
    tk::CRect GetZstZbRect(int32_t nPane) override {
        ++nRectCalls;
        return rects[static_cast<size_t>(nPane)];
    }
    void RightMouseDown(const tk::CEvent& e) override {
        (void)e;
        ++nRightClicks;
    }

    std::array<tk::CRect, 6> rects{};
    int nHisCalls = 0;
    int nRectCalls = 0;
    int nRightClicks = 0;
};

// The trade core as the shell's seam holds it, counting activity reports.
class CountingTradeCore : public IQimJyCoreV2 {
public:
    CountingTradeCore() : m_pOld(GetQimJyCoreV2()) { SetQimJyCoreV2(this); }
    ~CountingTradeCore() override { SetQimJyCoreV2(m_pOld); }
    CountingTradeCore(const CountingTradeCore&) = delete;
    CountingTradeCore& operator=(const CountingTradeCore&) = delete;
    void UpdateOperTime() override { ++nReports; }
    int nReports = 0;

private:
    IQimJyCoreV2* m_pOld;
};

struct Segment {
    double x1, y1, x2, y2;
    bool operator==(const Segment& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

std::vector<Segment> Segments(EQimCrossView& cross) {
    tk::CDrawRecorder rec;
    cross.DrawRect(rec, cross.Bounds());
    std::vector<Segment> out;
    const std::vector<tk::CDrawCall>& calls = rec.Calls();
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].op == "MoveTo" && calls[i + 1].op == "LineTo")
            out.push_back(
                {calls[i].args[0], calls[i].args[1], calls[i + 1].args[0], calls[i + 1].args[1]});
    return out;
}

class CrossViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart = tk::MakeRef<FakeChart>();
        cross =
            tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 600, 400), 40.0F, nullptr, nullptr, false);
        cross->m_bzstflag = true;
        cross->typeFlag = EQimCrossView::kTypeZst;
        cross->m_crossdelegate.Set(chart.get());
        cross->titleHeight = 20;
        cross->perRowHeight = 40;
        cross->nxsflag = 2;
        chart->AddSubview(cross);
    }
    NSLabel& Label(int nTag) {
        NSLabel* p = cross->Label(nTag);
        EXPECT_NE(p, nullptr) << nTag;
        return *p;
    }

    FakeMainLoop loop;
    FakeMeasurerScope measurer;
    tk::TRef<FakeChart> chart;
    tk::TRef<EQimCrossView> cross;
};

TEST_F(CrossViewTest, LinesOfEachTypeAndNoneWhenHidden) {
    // T 20, R 40, x0 = xPos 100 + strip 10; sub-panes 1 and 3 shown.
    chart->rects[1] = tk::CRect(0, 190, 600, 80);
    chart->rects[3] = tk::CRect(0, 280, 600, 60);
    cross->xPos = 100;
    cross->fjhjj_offset = 10;
    cross->yPos = 70;
    struct Case {
        int nType;
        bool bHeri;
        float fY;
        std::vector<Segment> lines;
    };
    const Case cases[] = {
        {1, false, 70, {{110, 20, 110, 180}, {110, 200, 110, 280}}},
        // The horizontal line stays within the four price sections.
        {4, false, 500, {{110, 20, 110, 180}, {110, 185, 110, 265}, {0, 180, 600, 180}}},
        {4, true, 5, {{110, 20, 110, 180}, {110, 199, 110, 279}, {0, 20, 600, 20}}},
        {5,
         false,
         70,
         {{110, 20, 110, 180}, {110, 190, 110, 270}, {110, 280, 110, 340}, {0, 70, 600, 70}}},
        {6,
         false,
         70,
         {{110, 20, 110, 180}, {110, 190, 110, 270}, {110, 280, 110, 340}, {0, 70, 600, 70}}},
    };
    for (const Case& c : cases) {
        cross->typeFlag = c.nType;
        cross->SetHeriflag(c.bHeri);
        cross->yPos = c.fY;
        cross->showFlag = true;
        EXPECT_EQ(Segments(*cross), c.lines) << "type " << c.nType;
        cross->showFlag = false;
        EXPECT_TRUE(Segments(*cross).empty()) << "type " << c.nType;
    }
}

TEST_F(CrossViewTest, ANaNCursorDropsItsSegmentsOnly) {
    cross->typeFlag = EQimCrossView::kTypeZstVert;
    cross->showFlag = true;
    cross->xPos = 100;
    cross->yPos = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Segment> lines = Segments(*cross);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], (Segment{100, 20, 100, 180}));
}

TEST_F(CrossViewTest, PriceTagTextsAndClamping) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // 12-point tag: 6 per character, 15 high; y = yPos − 8.5, held between
    // T + 1 = 21 and 4R + T − 16 = 164 for types 1, 5 and 6.
    struct Case {
        const char* name;
        int nType;
        int nDecimals;
        float fPrice;
        float fY;
        std::string text;
        tk::CRect frame;
    };
    const Case cases[] = {
        {"two decimals", 1, 2, 12.3456F, 100, "12.35", {0, 91.5, 35, 17}},
        {"three decimals", 5, 3, 12.3456F, 100, "12.346", {0, 91.5, 41, 17}},
        {"decimals -1 count as 2", 6, -1, 12.3456F, 100, "12.35", {0, 91.5, 35, 17}},
        {"decimals 40 count as 2", 1, 40, 12.3456F, 100, "12.35", {0, 91.5, 35, 17}},
        {"held below the top", 1, 2, 9.5F, 0, "9.50", {0, 21, 29, 17}},
        {"held above the bottom", 5, 2, 9.5F, 400, "9.50", {0, 164, 29, 17}},
        {"type 4 is not held", 4, 2, 9.5F, 400, "9.50", {0, 391.5, 29, 17}},
        // No number: no text, sized as "123.25".
        {"NaN price", 1, 2, kNaN, 100, "", {0, 91.5, 41, 17}},
    };
    for (const Case& c : cases) {
        cross->typeFlag = c.nType;
        cross->nxsflag = c.nDecimals;
        cross->m_fyprice = c.fPrice;
        cross->yPos = c.fY;
        cross->showFlag = true;
        cross->refreshShow();
        NSLabel& tag = Label(EQimCrossView::kTagPrice);
        EXPECT_EQ(tag.text(), c.text) << c.name;
        EXPECT_EQ(tag.Frame(), c.frame) << c.name;
        EXPECT_EQ(tag.Alpha(), 1) << c.name;
    }
    cross->showFlag = false;
    cross->refreshShow();
    EXPECT_EQ(Label(EQimCrossView::kTagPrice).Alpha(), 0);
    EXPECT_EQ(Label(EQimCrossView::kTagPrice).Frame(), tk::CRect());
}

TEST_F(CrossViewTest, VolumeTextBesideTheCursorAndLinksHidden) {
    cross->SetVol("12345");  // 30 wide
    cross->showFlag = true;
    struct Case {
        float fX;
        int nType;
        tk::CRect frame;
        long nAlign;
    };
    // y = 4.5 R + T + gap + 2; right of the cursor while the text fits in
    // the window, else ending 3 left of it.
    const Case cases[] = {
        {100, 1, {103, 207, 200, 30}, tk::kAlignLeft},
        {100, 5, {103, 241, 200, 30}, tk::kAlignLeft},
        {100, 6, {103, 214, 200, 30}, tk::kAlignLeft},
        {560, 1, {357, 207, 200, 30}, tk::kAlignRight},
    };
    for (const Case& c : cases) {
        cross->xPos = c.fX;
        cross->typeFlag = c.nType;
        cross->refreshShow();
        NSLabel& vol = Label(EQimCrossView::kTagVolume);
        EXPECT_EQ(vol.Frame(), c.frame) << c.fX << " type " << c.nType;
        EXPECT_EQ(vol.alignment(), c.nAlign) << c.fX;
        EXPECT_EQ(vol.Alpha(), 1);
    }
    EXPECT_EQ(Label(EQimCrossView::kTagHisLink).Alpha(), 0);
    // Without the broker setting the dated link and the two tags are not made.
    EXPECT_EQ(cross->Label(EQimCrossView::kTagHisLinkDated), nullptr);
    EXPECT_EQ(cross->Label(EQimCrossView::kTagChange), nullptr);
    // Shown: in front of its chart's sub-views; hidden: behind them.
    chart->AddSubview(tk::MakeRef<tk::CView>(tk::CRect(0, 0, 10, 10)));
    cross->refreshShow();
    EXPECT_EQ(chart->Subviews().back().get(), cross.get());
    cross->showFlag = false;
    cross->refreshShow();
    EXPECT_EQ(chart->Subviews().front().get(), cross.get());
    EXPECT_EQ(Label(EQimCrossView::kTagVolume).Alpha(), 0);
}

TEST_F(CrossViewTest, BottomOfTheLowestShownPane) {
    EXPECT_EQ(cross->GetZbBottom(), 24.5F);  // no pane shown: T + 4.5
    chart->rects[0] = tk::CRect(0, 20, 600, 160);
    chart->rects[2] = tk::CRect(0, 190, 600, 80);
    EXPECT_EQ(cross->GetZbBottom(), 269.5F);
}

TEST_F(CrossViewTest, RightClickReportsActivityThenReachesTheChart) {
    CountingTradeCore core;
    HeadlessScope headless;
    HeadlessWindow window(tk::CRect(0, 0, 600, 400));
    window->SetContentView(chart.get());
    window.Host().RightMouseDown(window.Host().FromTop(tk::CPoint{300, 200}));
    EXPECT_EQ(core.nReports, 1);
    EXPECT_EQ(chart->nRightClicks, 1);
}

TEST_F(CrossViewTest, AWindowOutlivingItsChartAsksNothing) {
    cross->typeFlag = EQimCrossView::kTypeZstVert;
    cross->showFlag = true;
    tk::TRef<EQimCrossView> kept = cross;
    cross->RemoveFromSuperview();
    cross = nullptr;
    chart = nullptr;  // the chart goes; the window stays
    EXPECT_EQ(kept->GetZbBottom(), 24.5F);
    tk::CDrawRecorder rec;
    kept->DrawRect(rec, kept->Bounds());
    kept->refreshShow();
}

}  // namespace
