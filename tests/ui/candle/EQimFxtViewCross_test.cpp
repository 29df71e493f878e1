// The cross-hair window over the candlestick chart: the history link's
// placement, clicks and texts for day bars and the vertical codes, closing
// it with the cross-hair, the price tag inside the price pane, the lines of
// types 2 and 3, and the chart's answers as the window's delegate; the
// chart's small actions (full screen, extra periods, queries).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

class HisContainer : public FxtDelegate {
public:
    void switchToHisZst(int32_t nDate) override { his.push_back(nDate); }
    void switchToHisZst2(int32_t nDate, float fTop) override {
        (void)fTop;
        his2.push_back(nDate);
    }
    void HideHisZst() override { ++nHide; }
    void OnFxtSingleClick() override { ++nSingle; }
    void changeFXTPara() override { ++nFetch; }
    std::vector<int32_t> his, his2;
    int nHide = 0, nSingle = 0, nFetch = 0;
};

std::vector<Analyse_Unit> CrossDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i)
        bars.push_back(FxtDrawTest::Bar(20240301 + i, 10, 10.5F, 9.5F, 10.2F));
    return bars;
}

int Strokes(const tk::CDrawRecorder& rec) {
    int n = 0;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "LineTo") ++n;
    return n;
}

}  // namespace

class FxtCrossTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedTextFlag = custom->m_bfxtls_textflag();
        custom->setBbrkfflag(0);
        custom->setM_bfxtls_textflag(0);
        view->m_delegate = view->m_delegate2 = view->myDelegate = &container;
        Show(CrossDays(30));
        view->cursor = 12;
    }
    void TearDown() override {
        custom->setM_bfxtls_textflag(nSavedTextFlag);
        view->m_delegate = view->m_delegate2 = view->myDelegate = nullptr;
        view->fxtCross = nullptr;
        cross = nullptr;
        FxtDrawTest::TearDown();
    }
    // The window as GenFxtCross makes it (after the settings are chosen).
    void Make() {
        const tk::CRect& k = view->kLineRect;
        cross = tk::MakeRef<EQimCrossView>(tk::CRect(k.origin.x, k.origin.y, k.size.width, 560),
                                           20.0F, view->eGetData, ZstTestCore(), false);
        cross->typeFlag = EQimCrossView::kTypeFxt;
        cross->topRect = view->kLineRect;
        cross->midRect = view->volRect;
        cross->btmRect = view->zbRect;
        cross->titleHeight = 13;
        cross->m_crossdelegate.Set(view.get());
        cross->nxsflag = 2;
        view->fxtCross = cross;
        view->AddSubview(cross.get());
    }
    void ShowAt(float x, int32_t nDate = 20240313) {
        cross->xPos = x;
        cross->yPos = 100;
        cross->nhisdate = nDate;
        cross->showFlag = true;
        cross->refreshShow();
    }
    NSLabel& Link() { return *cross->Label(EQimCrossView::kTagHisLink); }

    HisContainer container;
    tk::TRef<EQimCrossView> cross;
    int8_t nSavedTextFlag = 0;
};

TEST_F(FxtCrossTest, DayBarsLinkFollowsTheCursorAndOpensTheDay) {
    Make();
    ASSERT_EQ(view->GetPeriod(), 4);
    ShowAt(200);
    EXPECT_EQ(Link().Alpha(), 1.0F);
    const tk::CRect f = Link().Frame();
    EXPECT_DOUBLE_EQ(f.origin.x, 199 - 10);
    EXPECT_NEAR(f.origin.y, 321.6 - 28, 1e-4);
    // At the far left it stays at 5.
    ShowAt(0);
    EXPECT_DOUBLE_EQ(Link().Frame().origin.x, 5);
    // A click opens the cursor bar's day.
    cross->OnHisZst();
    ASSERT_EQ(container.his.size(), 1U);
    EXPECT_EQ(container.his[0], view->m_AnalyseData[12].date);
    // A frame change lays it over the bottom pane.
    cross->SetFrame(cross->Frame());
    EXPECT_NEAR(Link().Frame().origin.y, 467.8 - 18, 1e-4);
    // Hidden with the cross-hair; a click then does nothing.
    cross->showFlag = false;
    cross->refreshShow();
    EXPECT_EQ(Link().Alpha(), 0.0F);
    cross->OnHisZst();
    EXPECT_EQ(container.his.size(), 1U);
}

TEST_F(FxtCrossTest, VerticalCodeOpensAndClosesTheHistoryChart) {
    view->m_bqimvertmode = true;
    Make();
    ASSERT_EQ(view->GetPeriod(), 1004);
    ShowAt(200);
    EXPECT_NEAR(Link().Frame().origin.y, 321.6 + 2, 1e-4);
    EXPECT_EQ(Link().text(), "历");
    cross->OnHisZst();
    EXPECT_EQ(container.his2.size(), 1U);
    EXPECT_TRUE(cross->m_bhiszstflag);
    EXPECT_EQ(Link().text(), "关");
    cross->OnHisZst();
    EXPECT_EQ(container.nHide, 1);
    EXPECT_EQ(Link().text(), "历");
    // Opened again, the first refresh after hiding closes it.
    cross->OnHisZst();
    ASSERT_TRUE(cross->m_bhiszstflag);
    cross->showFlag = false;
    cross->refreshShow();
    EXPECT_FALSE(cross->m_bhiszstflag);
    EXPECT_EQ(container.nHide, 2);
    EXPECT_EQ(Link().text(), "历");
    // Other periods answer their own number, day bars 1004 only.
    view->periodIndex = 5;
    EXPECT_EQ(view->GetPeriod(), 5);
    // CloseHisZst (the full-screen switch) closes an open one only.
    view->periodIndex = 4;
    cross->showFlag = true;
    cross->OnHisZst();
    cross->CloseHisZst();
    EXPECT_EQ(container.nHide, 3);
    cross->CloseHisZst();
    EXPECT_EQ(container.nHide, 3);
}

TEST_F(FxtCrossTest, DatedLinkTextsAndPlacement) {
    custom->setBbrkfflag(1);
    view->m_bqimvertmode = true;
    view->periodIndex = 5;
    Make();
    NSLabel* pDated = cross->Label(EQimCrossView::kTagHisLinkDated);
    ASSERT_NE(pDated, nullptr);
    cross->nhisdate = 20240313;
    EXPECT_EQ(cross->GetLiStr3(), "一2024/03/13一");
    const std::string s = cross->GetLiStr();
    EXPECT_EQ(s.find("<font color=#"), 0U);
    EXPECT_NE(s.find("</font>2024/03/13<font color=#"), std::string::npos);
    // The date never set.
    cross->nhisdate = -1;
    EXPECT_EQ(cross->GetLiStr3(), "一0000/00/-1一");
    view->periodIndex = 4;
    cross->nhisdate = 20240313;
    EXPECT_EQ(cross->GetLiStr3(), "2024/03/13>>历");
    EXPECT_EQ(cross->GetLiStr().substr(0, 12), "2024/03/13>>");
    // At the far right the dated label stays inside the pane less 5.
    ShowAt(790);
    const tk::CRect f = pDated->Frame();
    EXPECT_EQ(pDated->Alpha(), 1.0F);
    EXPECT_LE(f.origin.x + f.size.width, 791 - 5 + 1e-6);
    // It sits under the lowest pane shown.
    EXPECT_NEAR(f.origin.y, 467.8 + 120.2 - 0.5 - 26 + 1, 1e-4);
    // At the far left it keeps x 5.
    ShowAt(0);
    EXPECT_DOUBLE_EQ(pDated->Frame().origin.x, 5);
    EXPECT_EQ(pDated->text(), cross->GetLiStr());
}

TEST_F(FxtCrossTest, LowestPaneBottom) {
    Make();
    EXPECT_NEAR(cross->GetFxtZbBottom(), 588 - 0.5 - 26, 1e-4);
    cross->f4Rect = tk::CRect(0, 600, 791, 50);
    EXPECT_NEAR(cross->GetFxtZbBottom(), 650 - 0.5 - 26, 1e-4);
    cross->f4Rect = cross->btmRect = cross->midRect = tk::CRect();
    EXPECT_NEAR(cross->GetFxtZbBottom(), 321.6 - 0.5, 1e-4);
}

TEST_F(FxtCrossTest, PriceTagStaysInThePricePane) {
    Make();
    for (float y : {-50.0F, 100.0F, 900.0F}) {
        cross->yPos = y;
        cross->m_fyprice = 12.3456F;
        cross->showFlag = true;
        cross->refreshShow();
        const tk::CRect f = cross->Label(EQimCrossView::kTagPrice)->Frame();
        EXPECT_GE(f.origin.y, 1) << y;
        EXPECT_LE(f.origin.y + f.size.height, 321.6 + 1 + 1e-4) << y;
    }
    EXPECT_EQ(cross->Label(EQimCrossView::kTagPrice)->text(), "12.35");
}

TEST_F(FxtCrossTest, LinesOfTheCandlestickTypes) {
    Make();
    cross->showFlag = true;
    auto strokes = [&] {
        tk::CDrawRecorder rec;
        cross->DrawRect(rec, cross->Bounds());
        return Strokes(rec);
    };
    cross->xPos = 200;
    EXPECT_EQ(strokes(), 3);
    cross->m_btwomode = true;
    EXPECT_EQ(strokes(), 2);
    // At or beyond the price pane's right edge nothing is drawn.
    cross->xPos = 791;
    EXPECT_EQ(strokes(), 0);
    // Type 3: the price pane, each shown sub-pane and the horizontal line.
    cross->typeFlag = EQimCrossView::kTypeFxtDyna;
    cross->xPos = 200;
    EXPECT_EQ(strokes(), 1 + 2 + 1);
    cross->xPos = 791;
    EXPECT_EQ(strokes(), 0);
}

// ---------------------------------------------------------------------------
// Small actions

TEST_F(FxtCrossTest, FullScreenAndHistoryClose) {
    Make();
    // Hidden: only the container's single click.
    view->OnFullScreen();
    EXPECT_EQ(container.nSingle, 1);
    ShowAt(100);
    view->m_trackingArea = tk::MakeRef<tk::CTrackingArea>(
        view->kLineRect, tk::TFlags<tk::ETrackingOption>::FromBits(0x26), view.get(), nullptr);
    view->AddTrackingArea(view->m_trackingArea.get());
    view->OnFullScreen();
    EXPECT_FALSE(cross->showFlag);
    EXPECT_FALSE(view->m_trackingArea);
    EXPECT_EQ(container.nSingle, 2);
    // Outside the vertical layout the history chart is not the chart's.
    view->OnHideHisZst();
    EXPECT_EQ(container.nHide, 0);
    view->m_bqimvertmode = true;
    view->OnHideHisZst();
    EXPECT_EQ(container.nHide, 1);
}

TEST_F(FxtCrossTest, ExtraPeriods) {
    view->m_fzarr = platform::CValue::Array();
    view->m_fzhtmlarr = platform::CValue::Array();
    view->m_fzvaluearr = platform::CValue::Array();
    const char* titles[] = {"1分钟", "120分钟", "季线", "年线", "5日", "45分钟"};
    const char* htmls[] = {"", "", "", "", "LAB_FXT_CUSTOM_DAY", "LAB_FXT_CUSTOM_MINUTE"};
    const char* values[] = {"", "", "", "", "5", "45"};
    for (int i = 0; i < 6; ++i) {
        view->m_fzarr.Append(platform::CValue::Text(titles[i]));
        view->m_fzhtmlarr.Append(platform::CValue::Text(htmls[i]));
        view->m_fzvaluearr.Append(platform::CValue::Text(values[i]));
    }
    struct Case {
        int32_t n;
        int32_t nPeriod, nMul;
        int nFetches;
    };
    const Case cases[] = {
        {0, 7, 10, 1},
        {1, 8, 120, 2},
        {2, 10, 120, 3},
        {3, 11, 120, 4},
        {4, 9, 5, 5},
        {5, 8, 45, 6},
        // Beyond the lists: no period, no fetch.
        {6, 8, 45, 6},
        {-1, 8, 45, 6},
    };
    for (const Case& c : cases) {
        view->OnSelFz(c.n);
        EXPECT_EQ(view->periodIndex, c.nPeriod) << c.n;
        EXPECT_EQ(view->m_nmulnum, c.nMul) << c.n;
        EXPECT_EQ(container.nFetch, c.nFetches) << c.n;
    }
    EXPECT_EQ(view->m_zqlabel->text(), "45分钟");
    EXPECT_EQ(view->m_ReadNum, 0);
}

TEST_F(FxtCrossTest, Queries) {
    struct Case {
        int32_t n;
        float f;
    };
    const Case cases[] = {{0, 1},       {1, 0.1F},     {2, 0.01F}, {3, 0.001F},
                          {4, 0.0001F}, {5, 0.00001F}, {6, 0.01F}, {-1, 0.01F}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EQimFxtView::GetPriceUnit(c.n), c.f) << c.n;
    view->m_bmobilechipflag = true;
    EXPECT_FALSE(view->IsChipFlag());
    view->m_bheriflag = true;
    EXPECT_TRUE(view->IsChipFlag());
    view->ShowQkFlag(false);
    EXPECT_FALSE(view->GetShowQkFlag());
    EXPECT_EQ(view->GetAboveView(), draw.get());
}

TEST_F(FxtCrossTest, DatedLinkMarkupIsDrawnAsColour) {
    custom->setBbrkfflag(1);
    view->m_bheriflag = true;
    view->periodIndex = 5;
    Make();
    // The candlestick chart gives 1005 to no window; the window's dated
    // form for it is drawn through an owner that does.
    struct Owner1005 : crossdelegate {
        EQimFxtView* pView = nullptr;
        void OnHisZst() override { pView->OnHisZst(); }
        int32_t GetPeriod() override { return 1005; }
        void OnHideHisZst() override { pView->OnHideHisZst(); }
        bool IsFtMaxFlag() override { return pView->IsFtMaxFlag(); }
        tk::CView* GetAboveView() override { return pView->GetAboveView(); }
    } owner;
    owner.pView = view.get();
    cross->m_crossdelegate.Set(&owner);
    ShowAt(300);
    NSLabel* pDated = cross->Label(EQimCrossView::kTagHisLinkDated);
    ASSERT_NE(pDated, nullptr);
    ASSERT_TRUE(pDated->getBackgroundColor() && pDated->getTextColor());
    const tk::CColor back = *pDated->getBackgroundColor();
    const tk::CColor text = *pDated->getTextColor();
    tk::CDrawRecorder rec;
    pDated->DrawRect(rec, pDated->Bounds());
    const tk::CDrawCall* pCall = nullptr;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawStyledText") pCall = &c;
    ASSERT_NE(pCall, nullptr);
    // The padding characters take the background, the date the text colour
    // (the markup's colours are 8-bit: within 1/255).
    EXPECT_EQ(pCall->text, "一2024/03/13一");
    ASSERT_EQ(pCall->args.size(), 6U + 3 * 8);
    auto colourOf = [&](int nRun) {
        const double* p = &pCall->args[6 + 8 * nRun + 4];
        return tk::CColor::Rgb(p[0], p[1], p[2]);
    };
    for (int nRun : {0, 2}) {
        EXPECT_NEAR(colourOf(nRun).r, back.r, 1.0 / 255) << nRun;
        EXPECT_NEAR(colourOf(nRun).g, back.g, 1.0 / 255) << nRun;
        EXPECT_NEAR(colourOf(nRun).b, back.b, 1.0 / 255) << nRun;
    }
    EXPECT_EQ(colourOf(1), tk::CColor::Rgb(text.r, text.g, text.b, text.a));
    // Any other text is drawn unchanged.
    pDated->setText("历");
    tk::CDrawRecorder plain;
    pDated->DrawRect(plain, pDated->Bounds());
    for (const tk::CDrawCall& c : plain.Calls())
        EXPECT_NE(c.op, "DrawStyledText");
    cross->m_crossdelegate.Set(view.get());
}
