// The chart view as the owner of its period bar and its click catcher, with
// the clicks going through the window to the real sub-views: a period item
// switches the period (the container asked for bars, the bar count reset,
// the period label recoloured), an intraday item hands over and stays
// selected, and a click on the catcher hides it and brings the shown
// period-bar controls back above it while hidden ones keep their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

class DelegatesContainer : public FxtDelegate {
public:
    void changeFXTPara() override { ++nBars; }
    void switchToZst() override { ++nZst; }
    void switchToZst2() override { ++nZst2; }
    int nBars = 0, nZst = 0, nZst2 = 0;
};

class FxtDelegatesTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedSaveK = custom->m_bsaveknumflag();
        custom->setM_bsaveknumflag(0);
        view->myDelegate = &container;
        view->m_delegate = &container;
        window.emplace(tk::CRect(0, 0, 800, 600));
        (*window)->SetContentView(view.get());
    }
    void TearDown() override {
        view->myDelegate = view->m_delegate = nullptr;
        custom->setM_bsaveknumflag(static_cast<int8_t>(nSavedSaveK));
        window.reset();
        FxtDrawTest::TearDown();
    }
    // The container's chart mode 1 (the vertical layout), laid out.
    void Vertical(bool bMidBar) {
        view->m_bdynaMode = view->m_bqimvertmode = view->m_bzsmode = true;
        view->m_btwomode = false;
        view->m_bvert_midzq = bMidBar;
        view->SetFrame(tk::CRect(0, 0, 800, 600));
    }
    // A press and release in the middle of the view, through the window.
    void Click(tk::CView* p) {
        const tk::CRect b = p->Bounds();
        const tk::CPoint pt = p->ConvertPointToView({b.MidX(), b.MidY()}, nullptr);
        window->Host().MouseDown(pt);
        window->Host().MouseUp(pt);
    }
    EFxtCheckView* Item(const std::string& title) {
        for (const auto& p : view->m_zqsegment->segviewarr)
            if (p->GetTitle() == title) return p.get();
        std::string all;
        for (const auto& p : view->m_zqsegment->segviewarr)
            all += " " + p->GetTitle();
        ADD_FAILURE() << "no item " << title << " among" << all;
        return nullptr;
    }
    std::ptrdiff_t At(const tk::CView* p) const {
        const auto& subs = view->Subviews();
        return std::find_if(subs.begin(), subs.end(), [p](const auto& s) { return s.get() == p; }) -
               subs.begin();
    }

    DelegatesContainer container;
    std::optional<HeadlessWindow> window;
    int32_t nSavedSaveK = 0;
};

}  // namespace

TEST_F(FxtDelegatesTest, MiddlePeriodBarItemReachesTheView) {
    // 600000 in chart mode 1: the shipped tool-bar file of its class gives
    // the middle period bar, whose item n takes entry n of the file's list
    // ("LAB_FXT_1", "LAB_FXT_5", "LAB_FXT_15", ...).
    Vertical(true);
    ASSERT_TRUE(view->m_bvert_midzq);
    ASSERT_EQ(view->m_zqsegment->segviewarr.size(), 3u);
    ASSERT_GT(view->m_zqsegment->Frame().size.height, 0);
    const tagEQIMCLRCFG& cfg = view->eGetData->Colorcfg();
    for (const auto& [nItem, nPeriod] : {std::pair{0, 7}, std::pair{1, 0}, std::pair{2, 1}}) {
        SCOPED_TRACE(nItem);
        container = DelegatesContainer();
        view->periodIndex = 4;
        view->m_ReadNum = 100;
        view->m_DrawNum = 150;
        view->m_zqlabel->setText("x");
        Click(view->m_zqsegment->segviewarr[static_cast<size_t>(nItem)].get());
        EXPECT_EQ(container.nBars, 1);
        EXPECT_EQ(view->periodIndex, nPeriod);
        EXPECT_EQ(view->m_ReadNum, 0);
        EXPECT_EQ(view->m_zqsegment->ncurindex, nItem);
        // The bar count goes back to the default (nothing kept).
        EXPECT_EQ(view->m_DrawNum, 60);
        EXPECT_EQ(custom->m_nklinenum(), 60);
        // The period label outside the horizontal layout shows the period
        // word in the bar's colours.
        EXPECT_EQ(view->m_zqlabel->text(), view->m_strzq);
        EXPECT_EQ(view->m_zqlabel->getTextColor(),
                  EQimGetData::GetNSColor(cfg.HQ_FXTZQSEG_TXTCOLOR));
        EXPECT_EQ(view->m_zqlabel->getBackgroundColor(),
                  EQimGetData::GetNSColor(cfg.HQ_FXTZQSEG_BACKCOLOR));
    }
}

TEST_F(FxtDelegatesTest, PlainPeriodBarItemsReachTheView) {
    // A fund: its class has no tool-bar file, so the bar has the nine items.
    // The layouts here give the plain bar no height; it is placed as a row
    // at the bottom.
    QIMCoreSDKDelegateios* pCore = ZstTestCore();
    view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F, 12.0F,
                                    true, pCore->GetFxtColorData(), false, pCore, "510300", 1,
                                    false, false, false);
    view->myDelegate = &container;
    view->m_delegate = &container;
    (*window)->SetContentView(view.get());
    view->SetFrame(tk::CRect(0, 0, 800, 600));
    ASSERT_FALSE(view->m_bvert_midzq);
    ASSERT_EQ(view->m_zqsegment->segviewarr.size(), 9u);
    view->m_zqsegment->SetFrame(tk::CRect(0, 560, 800, 30));
    QimNSViewEx::bringSubviewToFront(*view, view->m_zqsegment.get());
    struct Case {
        std::string title;
        int32_t nPeriod;  // -1: an intraday hand-over
        int nBars, nZst, nZst2;
    };
    const Case cases[] = {
        {"周K", 5, 1, 0, 0}, {"15分", 1, 1, 0, 0}, {"分时", -1, 0, 1, 0}, {"五日", -1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        container = DelegatesContainer();
        view->periodIndex = 6;
        view->m_ReadNum = 100;
        view->m_DrawNum = 150;
        EFxtCheckView* pItem = Item(c.title);
        ASSERT_NE(pItem, nullptr);
        Click(pItem);
        EXPECT_EQ(container.nBars, c.nBars);
        EXPECT_EQ(container.nZst, c.nZst);
        EXPECT_EQ(container.nZst2, c.nZst2);
        EXPECT_EQ(view->periodIndex, c.nPeriod < 0 ? 6 : c.nPeriod);
        EXPECT_EQ(view->m_ReadNum, 0);
        EXPECT_EQ(view->m_DrawNum, 60);
        // The bar marks the chart's period again: the item clicked for a
        // period, the month item the chart still shows after a hand-over.
        EXPECT_EQ(view->m_zqsegment->ncurindex,
                  c.nPeriod < 0 ? Item("月K")->m_nindex : pItem->m_nindex);
    }
    // The horizontal layout's label reads "周期".
    view->m_bheriflag = true;
    Click(Item("月K"));
    EXPECT_EQ(view->periodIndex, 6);
    EXPECT_EQ(view->m_zqlabel->text(), "周期");
    view->m_bheriflag = false;
}

TEST_F(FxtDelegatesTest, ClickCatcherHidesItselfAndRaisesTheShownControls) {
    Vertical(false);
    // The zoom buttons with their click labels: plus hidden, minus shown.
    auto addLabel = tk::MakeRef<tk::CView>(tk::CRect(700, 10, 20, 20));
    addLabel->SetTag(1228);
    auto subLabel = tk::MakeRef<tk::CView>(tk::CRect(650, 10, 20, 20));
    subLabel->SetTag(1123);
    view->paddview = tk::MakeRef<QimNSImageView>(tk::CRect(700, 10, 20, 20));
    view->psubview = tk::MakeRef<QimNSImageView>(tk::CRect(650, 10, 20, 20));
    view->paddview->SetAlphaValue(0);
    for (tk::CView* p : std::initializer_list<tk::CView*>{addLabel.get(), view->paddview.get(),
                                                          subLabel.get(), view->psubview.get()})
        view->AddSubview(p);
    // Shown: the previous label and the period label; hidden: the next one.
    view->m_prelabel->SetAlphaValue(1);
    view->m_zqlabel->SetAlphaValue(1);
    view->m_nextlabel->SetAlphaValue(0);

    // The drop-down's catcher over the whole chart, in front.
    view->m_alphaView->SetFrame(view->Bounds());
    view->m_alphaView->SetAlphaValue(1);
    view->AddSubview(view->m_alphaView.get());
    view->isOpened = true;
    container = DelegatesContainer();
    Click(view->m_alphaView.get());

    EXPECT_EQ(view->m_alphaView->Frame(), tk::CRect());
    EXPECT_EQ(view->m_alphaView->AlphaValue(), 0);
    EXPECT_EQ(At(view->m_alphaView.get()), 0);
    // The shown ones in their order at the front, the minus button above
    // its click label.
    const auto& subs = view->Subviews();
    const std::vector<const tk::CView*> front = {view->m_zqsegment.get(), view->m_prelabel.get(),
                                                 view->m_zqlabel.get(), subLabel.get(),
                                                 view->psubview.get()};
    ASSERT_GE(subs.size(), front.size());
    for (size_t i = 0; i < front.size(); ++i)
        EXPECT_EQ(subs[subs.size() - front.size() + i].get(), front[i]) << i;
    EXPECT_EQ(view->m_zqlabel->Subviews().back()->Tag(), 3027);
    // The hidden ones stay below them, in their order.
    const std::ptrdiff_t nFront = static_cast<std::ptrdiff_t>(subs.size() - front.size());
    EXPECT_EQ(At(view->paddview.get()), At(addLabel.get()) + 1);
    EXPECT_LT(At(view->m_nextlabel.get()), At(addLabel.get()));
    EXPECT_LT(At(view->paddview.get()), nFront);
    // Nothing is asked of the container.
    EXPECT_EQ(container.nBars + container.nZst + container.nZst2, 0);

    // After the view's teardown the catcher no longer reaches it.
    view->PreDealloc();
    EXPECT_EQ(view->m_alphaView->m_delegate, nullptr);
}
