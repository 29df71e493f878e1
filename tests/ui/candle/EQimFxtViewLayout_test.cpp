// The chart view as the container builds it (800 × 600, caption 13, date row
// 12, buttons 30) on the shipped home with the fake measurer: what
// construction makes and in which order, the pane rectangles of every
// layout, the layout pass, the caption rows, the sub-view order and the bar
// count reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

class FxtLayoutTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        CustomSetting& s = Settings();
        saved = {s.nftnum_fxt(),      s.m_nklinenum(),      s.bminute_fen(),       s.m_bzblaytx(),
                 s.m_bsaveknumflag(), s.nklinedefdrawnum(), s.bmobilechip_gnflag()};
    }
    void TearDown() override {
        CustomSetting& s = Settings();
        s.setNftnum_fxt(saved[0]);
        s.setM_nklinenum(saved[1]);
        s.setBminute_fen(static_cast<int8_t>(saved[2]));
        s.setM_bzblaytx(static_cast<int8_t>(saved[3]));
        s.setM_bsaveknumflag(static_cast<int8_t>(saved[4]));
        s.setNklinedefdrawnum(saved[5]);
        s.setBmobilechip_gnflag(static_cast<int8_t>(saved[6]));
        ZstContainerTest::TearDown();
    }
    static CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }
    tk::TRef<EQimFxtView> Make(const std::string& code = "600000", int32_t nSetcode = 1,
                               bool bGg = false, double h = 600) {
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        return tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, h), 13.0F, 12.0F, 30.0F, 12.0F, 12.0F,
                                        true, pCore->GetFxtColorData(), false, pCore, code,
                                        nSetcode, false, false, bGg);
    }
    // The chart modes the container sets (1: vertical, 5: classic two-pane).
    static void Vertical(EQimFxtView& v) {
        v.m_bdynaMode = v.m_bqimvertmode = v.m_bzsmode = true;
        v.m_btwomode = false;
    }
    static void TwoPane(EQimFxtView& v) {
        v.m_bdynaMode = v.m_bqimvertmode = false;
        v.m_btwomode = v.m_bzsmode = true;
        v.m_bnotitleflag = false;
    }
    static int Labels(const EQimFxtView& v) {
        int n = 0;
        for (const auto& p : v.Subviews())
            if (dynamic_cast<NSLabelEx*>(p.get()) != nullptr) ++n;
        return n;
    }
    std::vector<int32_t> saved;
};

void ExpectRect(const tk::CRect& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.origin.x, x, 0.01) << what;
    EXPECT_NEAR(r.origin.y, y, 0.01) << what;
    EXPECT_NEAR(r.size.width, w, 0.01) << what;
    EXPECT_NEAR(r.size.height, h, 0.01) << what;
}

bool Empty(const tk::CRect& r) {
    return r.origin.x == 0 && r.origin.y == 0 && r.size.width == 0 && r.size.height == 0;
}

}  // namespace

TEST_F(FxtLayoutTest, ConstructionMakesTheSubViewsInOrder) {
    // Caption label counts by the sub-pane count at construction: 12 labels
    // of the function row, ggtiplabel, and 111 + 17 per sub-pane row.
    struct Case {
        int32_t nSetting;
        bool bGg;
        bool b3, b4, b5;
    };
    for (const Case& c : {Case{2, false, false, false, false}, Case{4, false, true, true, false},
                          Case{1, true, true, true, true}}) {
        Settings().setNftnum_fxt(c.nSetting);
        tk::TRef<EQimFxtView> v = Make("600000", 1, c.bGg);
        EXPECT_EQ(static_cast<bool>(v->prezbf3), c.b3) << c.nSetting;
        EXPECT_EQ(static_cast<bool>(v->prezbf4), c.b4) << c.nSetting;
        EXPECT_EQ(static_cast<bool>(v->zbf5s[15]), c.b5) << c.nSetting;
        const int nRows = (c.b3 ? 1 : 0) + (c.b4 ? 1 : 0) + (c.b5 ? 1 : 0);
        EXPECT_EQ(Labels(*v), 1 + 111 + 17 * nRows + 12) << c.nSetting;
        EXPECT_EQ(v->titleArray.size(), 19U);
        EXPECT_EQ(v->axisArray.size(), 19U);
    }
    Settings().setNftnum_fxt(2);
    tk::TRef<EQimFxtView> v = Make();
    const auto& subs = v->Subviews();
    auto at = [&](const tk::CView* p) {
        return std::find_if(subs.begin(), subs.end(), [p](const auto& s) { return s.get() == p; }) -
               subs.begin();
    };
    // drawView, ggtiplabel, the caption labels (preMa5 first, mainzb16
    // last), the period bar, then the function labels in their order.
    EXPECT_EQ(at(v->drawView.get()), 0);
    EXPECT_EQ(at(v->ggtiplabel.get()), 1);
    EXPECT_EQ(at(v->preMa5.get()), 2);
    const std::vector<const tk::CView*> tail = {
        v->mainzbs[15].get(),    v->m_zqsegment.get(),   v->m_prelabel.get(),
        v->m_nextlabel.get(),    v->m_alphaView.get(),   v->m_zqlabel.get(),
        v->m_zblabel.get(),      v->m_fqlabelBack.get(), v->m_fqlabel.get(),
        v->m_laylabelBack.get(), v->m_laylabel.get(),    v->m_zsnamelabelBack.get(),
        v->m_zsnameLabel.get(),  v->m_chiplabel.get(),   v->m_hplabel.get()};
    // BringSubViews has lifted the axis labels and price marks since; the
    // rest keep construction's order.
    for (size_t i = 1; i < tail.size(); ++i)
        EXPECT_LT(at(tail[i - 1]), at(tail[i])) << i;
    EXPECT_EQ(v->m_zsnameLabel->Tag(), 999);
    EXPECT_EQ(v->m_hplabel->Tag(), 998);
    EXPECT_EQ(v->prezb->Tag(), 996);
    EXPECT_EQ(v->prevol->Tag(), 997);
    EXPECT_EQ(v->m_zqlabel->ViewWithTag(3027) != nullptr, true);
    EXPECT_NE(v->ViewWithTag(22), nullptr);
    // The classic layout hides the function labels by their alpha value.
    EXPECT_EQ(v->m_fqlabel->alpha(), 0);
    EXPECT_EQ(v->m_prelabel->AlphaValue(), 0);
    EXPECT_EQ(v->m_zblabel->AlphaValue(), 0);
    EXPECT_EQ(v->m_chiplabel->text(), "筹码    ");
    EXPECT_EQ(v->m_fqlabel->text(), "不复权");

    // The cross-hair window once the fake clock passes 0.021 s, once.
    EXPECT_FALSE(v->fxtCross);
    Advance(0.02);
    EXPECT_FALSE(v->fxtCross);
    Advance(0.002);
    ASSERT_TRUE(v->fxtCross);
    tk::CView* pFirst = v->fxtCross.get();
    v->GenFxtCross();
    EXPECT_EQ(v->fxtCross.get(), pFirst);
    // Hidden, it lies below every other sub-view.
    EXPECT_EQ(v->Subviews().front().get(), pFirst);
    // A view released before the timer fires makes no window.
    Make();
    Advance(0.1);
}

TEST_F(FxtLayoutTest, ConstructionTablesAndDefaults) {
    Settings().setBminute_fen(0);
    tk::TRef<EQimFxtView> v = Make("600000", 1);
    // The shipped "AGG" tool bar turns the middle period bar on: three
    // titles and no built-in extra periods.
    EXPECT_TRUE(v->m_bvert_midzq);
    EXPECT_EQ(v->m_zqsegment->GetSegNum(), 3);
    EXPECT_EQ(v->m_fzarr.Count(), 0U);
    EXPECT_EQ(Make("999999", 1)->m_strbreedlb, "BREED_ZS");
    // A class without a tool bar: the full bar and the four extra periods.
    tk::TRef<EQimFxtView> idx = Make("", 0);
    EXPECT_FALSE(idx->m_bvert_midzq);
    ASSERT_EQ(idx->m_zqsegment->GetSegNum(), 9);
    EXPECT_EQ(idx->m_zqsegment->GetTitle(2), "5M");
    EXPECT_EQ(idx->m_zqsegment->GetTitle(5), "60M");
    EXPECT_EQ(idx->m_fzarr.Count(), 4U);
    EXPECT_EQ(idx->m_fzhtmlarr.At(3).AsText(), "LAB_FXT_12Y");
    EXPECT_EQ(v->m_strbreedlb, "BREED_SZSH");
    // The volume unit: a stock counts in hands, an empty code in units.
    EXPECT_GE(v->m_fvolunit, 1);
    EXPECT_EQ(Make("", 0)->m_fvolunit, 1);
    // Every pane has a default formula; the lists stay parallel.
    EXPECT_EQ(v->m_zbcaptions[0], "MA");
    EXPECT_EQ(v->m_zbcaptions[1], "VOL");
    EXPECT_EQ(v->m_zbcaptions[2], "MACD");
    EXPECT_NE(v->m_nvolzbindex, 0);
    EXPECT_FALSE(v->zbywArray.empty());
    EXPECT_EQ(v->zbywArray.size(), v->zbnameArray.size());
}

TEST_F(FxtLayoutTest, PaneRectanglesOfEveryLayout) {
    tk::TRef<EQimFxtView> v = Make();
    EQimFxtView& c = *v;
    // Classic at construction (the date row kept: captions on).
    ExpectRect(c.kLineRect, 4, 26, 728, 297.78, "classic main");
    ExpectRect(c.volRect, 4, 323.78, 728, 132.11, "classic volume");
    ExpectRect(c.zbRect, 4, 455.89, 728, 132.11, "classic indicator");
    EXPECT_NEAR(c.zbRect.origin.y + c.zbRect.size.height, 588, 1e-3);
    ExpectRect(c.InfoRect, 1, 1, 740, 13, "info");
    ExpectRect(c.minDate->Frame(), 3, 588, 65, 12, "minDate");
    ExpectRect(c.maxDate->Frame(), 686, 588, 45, 12, "maxDate");
    EXPECT_NEAR(c.axisArray[0]->Frame().origin.x, 735, 1e-3);
    EXPECT_TRUE(Empty(c.zbf3Rect));

    // Two-pane mode without the date row.
    TwoPane(c);
    c.dateHeight = 0;
    c.SetFrame(c.Frame());
    ExpectRect(c.kLineRect, 4, 26, 728, 400.714, "two-pane main");
    EXPECT_TRUE(Empty(c.volRect));
    EXPECT_FALSE(c.m_bshowmidzbflag);
    ExpectRect(c.zbRect, 4, 426.714, 728, 173.286, "two-pane indicator");
    for (auto [i, y] : {std::pair{0, 65.09}, std::pair{3, 215.36}, std::pair{6, 365.63},
                        std::pair{8, 439.71}, std::pair{10, 590.0}}) {
        EXPECT_NEAR(c.axisArray[static_cast<size_t>(i)]->Frame().origin.y, y, 0.01) << i;
        EXPECT_NEAR(c.axisArray[static_cast<size_t>(i)]->Frame().origin.x, 735, 0.01) << i;
    }
    for (size_t i : {9, 11, 12})
        EXPECT_TRUE(Empty(c.axisArray[i]->Frame())) << i;

    // The vertical layout, two lower panes, no middle period bar.
    Vertical(c);
    c.m_bvert_midzq = false;
    c.m_nftnum = 2;
    c.SetFrame(c.Frame());
    EXPECT_FLOAT_EQ(c.m_fPerUnitHeight, 32.71875F);
    EXPECT_FLOAT_EQ(c.m_zbrectHeight, 130.875F);
    ExpectRect(c.kLineRect, 1, 19, 798, 261.75, "vertical main");
    ExpectRect(c.volRect, 1, 316.75, 798, 130.875, "vertical volume");
    ExpectRect(c.zbRect, 1, 466.625, 798, 130.875, "vertical indicator");
    EXPECT_TRUE(Empty(c.zbf3Rect));
    EXPECT_FALSE(c.m_bshowf3zbflag);
    EXPECT_NEAR(c.axisArray[8]->Frame().origin.y, 312.75, 1e-3);
    EXPECT_NEAR(c.axisArray[10]->Frame().origin.y, 431.625, 1e-3);
    EXPECT_TRUE(Empty(c.InfoRect));
    EXPECT_EQ(c.m_zqsegment->Frame().size.height, 0);
    EXPECT_EQ(c.m_zqsegment->Frame().origin.y, 600);
    EXPECT_FALSE(c.m_btwomode);

    // Three lower panes with the middle period bar of seven items.
    std::vector<EQimSegDict1> items(7);
    items[2].html = "More";
    items[5].html = "BTN_FXT_FD";
    c.m_vertbreedsarr = {items, {}};
    c.m_bvert_midzq = true;
    c.m_nmidzqcount = -1;
    c.m_nftnum = 3;
    c.SetFrame(c.Frame());
    EXPECT_FLOAT_EQ(c.m_fPerUnitHeight, 24.125F);
    ExpectRect(c.kLineRect, 1, 19, 798, 193, "mid-bar main");
    ExpectRect(c.m_zqsegment->Frame(), 0, 213, 800, 22, "mid-bar");
    EXPECT_EQ(c.m_zqsegment->Frame().size.width, 800);
    for (auto [r, y] : {std::pair{&c.volRect, 270.0}, std::pair{&c.zbRect, 385.5},
                        std::pair{&c.zbf3Rect, 501.0}}) {
        EXPECT_NEAR(r->origin.y, y, 1e-3);
        EXPECT_NEAR(r->size.height, 96.5, 1e-3);
    }
    // "More" carries the period label on item 2 (item width 114).
    ExpectRect(c.m_zqlabel->Frame(), 228, 213, 114, 22, "period label");
    EXPECT_EQ(c.m_zqlabel->alpha(), 1);
    c.m_nmidzqcount = 10;
    c.SetFrame(c.Frame());
    ExpectRect(c.m_zqlabel->Frame(), 160, 213, 80, 22, "period label, ten places");
    items[2].html = "";
    c.m_vertbreedsarr = {items, {}};
    c.SetFrame(c.Frame());
    EXPECT_TRUE(Empty(c.m_zqlabel->Frame()));
    EXPECT_EQ(c.m_zqlabel->alpha(), 0);
    c.m_bvert_midzq = false;

    // No caption rows with m_bzblaytx: labels right-aligned at the right.
    Settings().setM_bzblaytx(1);
    c.m_nftnum = 2;
    c.SetFrame(c.Frame());
    EXPECT_EQ(c.titleHeight, 0);
    EXPECT_EQ(c.kLineRect.origin.y, 0);
    EXPECT_EQ(c.axisArray[8]->alignment(), 1);
    EXPECT_NEAR(c.axisArray[8]->Frame().origin.x, 1 + 798 - 150 - 1, 1e-3);
    Settings().setM_bzblaytx(0);

    // Sub-panes hidden: no lower pane, the main pane maximised.
    c.m_nftnum = 0;
    c.m_bftmaxflag = true;
    c.m_nftmaxindex = 0;
    c.SetFrame(c.Frame());
    EXPECT_NEAR(c.kLineRect.size.height, 600 - 15 - 0 - 4.5 - 19, 1e-3);
    for (const tk::CRect* r : {&c.volRect, &c.zbRect, &c.zbf3Rect, &c.zbf4Rect, &c.zbf5Rect})
        EXPECT_TRUE(Empty(*r));
    EXPECT_EQ(c.m_zbrectHeight, 0);
    EXPECT_NEAR(c.axisArray[8]->Frame().origin.y, -4, 1e-3);
    EXPECT_NEAR(c.axisArray[10]->Frame().origin.y, -16, 1e-3);

    // Sub-pane 3 maximised with two lower panes: the volume pane takes R.
    c.m_nftnum = 2;
    c.m_nftmaxindex = 3;
    c.SetFrame(c.Frame());
    EXPECT_TRUE(c.m_bshowmidzbflag);
    EXPECT_NEAR(c.volRect.origin.y, 316.75, 1e-3);
    EXPECT_NEAR(c.volRect.size.height, 2 * 130.875 + 19, 1e-3);
    EXPECT_TRUE(Empty(c.zbRect));
    c.m_bftmaxflag = false;

    // A stored pane count below 1 is taken as 1: the vertical layout's
    // divisor 4 n + 8 stays positive.
    Settings().setNftnum_fxt(-2);
    tk::TRef<EQimFxtView> one = Make();
    Settings().setNftnum_fxt(2);
    EXPECT_EQ(one->m_nftnum, 1);
    Vertical(*one);
    one->m_bvert_midzq = false;
    one->SetFrame(one->Frame());
    EXPECT_FLOAT_EQ(one->m_fPerUnitHeight, (600 - 2 * 19 - 15 - 4.5F) / 12);
    EXPECT_TRUE(Empty(one->zbRect));

    // The chip column narrows the panes, not the period bar.
    Settings().setBmobilechip_gnflag(1);
    c.m_bggflag = c.m_bmobilechipflag = true;
    c.m_bjyanalyseflag = false;
    c.SetFrame(c.Frame());
    EXPECT_NEAR(c.kLineRect.size.width, 798 - 800 * 0.33F, 1e-3);
    EXPECT_EQ(c.titleHeight_chip, 19);
    c.m_bmobilechipflag = false;
}

TEST_F(FxtLayoutTest, LayoutPass) {
    tk::TRef<EQimFxtView> v = Make();
    Vertical(*v);
    v->m_nftnum = 3;
    Advance(0.03);  // the cross-hair window
    // Two passes over the same frame give the same rectangles and frames.
    v->SetFrame(tk::CRect(0, 0, 900, 700));
    const std::vector<tk::CRect> first = {
        v->kLineRect,      v->volRect,         v->zbRect,           v->zbf3Rect,
        v->prezb->Frame(), v->zbs[0]->Frame(), v->fxtCross->Frame()};
    v->SetFrame(tk::CRect(0, 0, 900, 700));
    const std::vector<tk::CRect> second = {
        v->kLineRect,      v->volRect,         v->zbRect,           v->zbf3Rect,
        v->prezb->Frame(), v->zbs[0]->Frame(), v->fxtCross->Frame()};
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
    // The drawing view covers the view; the cross-hair window the panes.
    EXPECT_EQ(v->drawView->Frame(), tk::CRect(0, 0, 900, 700));
    const auto* pCross = dynamic_cast<EQimCrossView*>(v->fxtCross.get());
    EXPECT_EQ(pCross->topRect, v->kLineRect);
    EXPECT_EQ(pCross->f3Rect, v->zbf3Rect);
    EXPECT_NEAR(pCross->Frame().size.height,
                v->zbf3Rect.origin.y + v->zbf3Rect.size.height - v->kLineRect.origin.y + 15, 1e-3);
    EXPECT_FLOAT_EQ(pCross->perRowHeight, (700 - 220) * 0.125F);
    // Under 220 points: a negative row height, handed on as it is.
    v->SetFrame(tk::CRect(0, 0, 900, 200));
    EXPECT_FLOAT_EQ(pCross->perRowHeight, -2.5F);
    // Without the drawing view only the frame is kept.
    const int32_t nPasses = v->m_nlayoutcount;
    const tk::CRect kept = v->kLineRect;
    tk::TRef<tk::CView> draw = v->drawView;
    v->drawView = nullptr;
    v->SetFrame(tk::CRect(0, 0, 500, 500));
    EXPECT_EQ(v->m_nlayoutcount, nPasses);
    EXPECT_EQ(v->m_rect, tk::CRect(0, 0, 500, 500));
    EXPECT_EQ(v->kLineRect, kept);
    v->drawView = draw;
}

TEST_F(FxtLayoutTest, CaptionRowsAndVisibility) {
    tk::TRef<EQimFxtView> v = Make("600000", 1, true);
    EQimFxtView& c = *v;
    Vertical(c);
    c.m_nftnum = 3;
    // Captions off: the layout's redraw would fill the rows' texts itself.
    c.m_bnotitleflag = true;
    // Name label width from its text (or the row's default) at 11 points,
    // at least 53 + 2; chains 5 apart; an empty value label 0 wide.
    c.prezb->setText("");
    c.zbs[0]->setText("DIF:1.00");
    c.zbs[1]->setText("");
    c.zbs[2]->setText("DEA");
    c.mainzb->setText("MA");
    c.SetFrame(c.Frame());
    EXPECT_FLOAT_EQ(static_cast<float>(c.prezb->Frame().size.width), 13 * 5.5F + 2);
    EXPECT_FLOAT_EQ(static_cast<float>(c.mainzb->Frame().size.width), 55);
    const tk::CRect n = c.prezb->Frame(), a = c.zbs[0]->Frame(), b = c.zbs[1]->Frame();
    EXPECT_NEAR(a.origin.x, n.origin.x + n.size.width + 5, 1e-6);
    EXPECT_NEAR(a.size.width, 8 * 5.5, 1e-6);
    EXPECT_EQ(b.size.width, 0);
    EXPECT_NEAR(c.zbs[2]->Frame().origin.x, b.origin.x + 5, 1e-6);
    EXPECT_EQ(a.origin.y, n.origin.y);
    // The name label sits 1 point above its pane.
    EXPECT_NEAR(n.origin.y + n.size.height, c.zbRect.origin.y - 1, 1e-4);
    // Sub-pane rows beyond m_nftnum get the empty frame, their values keep
    // theirs.
    const tk::CRect f4value = c.zbf4s[0]->Frame();
    c.m_nftnum = 3;
    c.SetFrame(c.Frame());
    EXPECT_TRUE(Empty(c.prezbf4->Frame()));
    EXPECT_EQ(c.zbf4s[0]->Frame(), f4value);

    // Visibility with no bars: every name label hidden; with bars by n.
    EXPECT_EQ(c.mainzb->alpha(), 0);
    EXPECT_EQ(c.prevol->alpha(), 0);
    struct Case {
        int32_t n;
        bool bHide;
        float vol, zb, f3, f4, f5;
    };
    for (const Case& k : {Case{1, false, 1, 0, 0, 0, 0}, Case{1, true, 0, 0, 0, 0, 0},
                          Case{2, false, 1, 1, 0, 0, 0}, Case{4, false, 1, 1, 1, 1, 0},
                          Case{5, false, 1, 1, 1, 1, 1}}) {
        c.m_nftnum = k.n;
        c.m_bhideftflag = k.bHide;
        c.ShowCaptionNames(10);
        EXPECT_EQ(c.mainzb->alpha(), 1) << k.n;
        EXPECT_EQ(c.prevol->alpha(), k.vol) << k.n;
        EXPECT_EQ(c.prezb->alpha(), k.zb) << k.n;
        EXPECT_EQ(c.prezbf3->alpha(), k.f3) << k.n;
        EXPECT_EQ(c.prezbf4->alpha(), k.f4) << k.n;
        EXPECT_EQ(c.prezbf5->alpha(), k.f5) << k.n;
    }
    c.m_bhideftflag = false;
    // A maximised pane: only its name label.
    c.m_bftmaxflag = true;
    c.m_nftmaxindex = 4;
    c.ShowCaptionNames(10);
    EXPECT_EQ(c.prezbf4->alpha(), 1);
    EXPECT_EQ(c.prevol->alpha(), 0);
    EXPECT_EQ(c.prezb->alpha(), 0);
    // Outside the vertical layout the sub-pane names hide.
    c.m_bftmaxflag = false;
    c.m_bqimvertmode = false;
    c.ShowCaptionNames(10);
    EXPECT_EQ(c.prezbf3->alpha(), 0);
}

TEST_F(FxtLayoutTest, SubViewOrderAndBarCountReset) {
    tk::TRef<EQimFxtView> v = Make();
    Advance(0.03);
    // No bars: the adjustment and overlay labels invisible by alpha value.
    v->m_fqlabel->SetAlphaValue(1);
    v->m_laylabel->SetAlphaValue(1);
    v->BringSubViews();
    EXPECT_EQ(v->m_fqlabel->AlphaValue(), 0);
    EXPECT_EQ(v->m_fqlabelBack->AlphaValue(), 0);
    EXPECT_EQ(v->m_laylabel->AlphaValue(), 0);
    // The axis labels and price marks stand above the caption rows; the
    // hidden cross-hair window below everything, a shown one above.
    const auto& subs = v->Subviews();
    EXPECT_EQ(subs.front().get(), v->fxtCross.get());
    EXPECT_EQ(subs.back().get(), v->ViewWithTag(24));
    dynamic_cast<EQimCrossView*>(v->fxtCross.get())->showFlag = true;
    v->BringSubViews();
    EXPECT_EQ(v->Subviews().back().get(), v->fxtCross.get());

    // The bar count after a period change.
    CustomSetting& s = Settings();
    struct Case {
        bool bSave;
        int32_t nKept, nConf;
        int32_t nShown, nStored;
    };
    for (const Case& k : {Case{true, 10, -1, 15, 10}, Case{true, -1, 250, 60, 60},
                          Case{true, -1, 120, 120, 120}, Case{false, 33, -1, 60, 60}}) {
        s.setM_bsaveknumflag(k.bSave ? 1 : 0);
        s.setM_nklinenum(k.nKept);
        s.setNklinedefdrawnum(k.nConf);
        v->m_nlastperiod = 4;
        v->ResetDrawNum();
        EXPECT_EQ(v->m_DrawNum, k.nShown) << k.nKept << " " << k.nConf;
        EXPECT_EQ(s.m_nklinenum(), k.nStored) << k.nKept << " " << k.nConf;
        EXPECT_EQ(v->drawIndex, 3);
        EXPECT_EQ(v->m_nlastperiod, -1);
    }
}

TEST_F(FxtLayoutTest, CaptionLabelStylesAndColours) {
    CustomSetting& s = Settings();
    const int8_t nFrame = s.m_bZstFxtBtn_Frame(), nBrkf = s.bbrkfflag();
    // Neither setting: prevol, prezb and prezbf3 left, the others centred,
    // no borders, no triangles.
    s.setM_bZstFxtBtn_Frame(0);
    s.setBbrkfflag(0);
    tk::TRef<EQimFxtView> plain = Make("600000", 1, true);
    EXPECT_EQ(plain->prevol->alignment(), 0);
    EXPECT_EQ(plain->prezbf3->alignment(), 0);
    EXPECT_EQ(plain->prezbf4->alignment(), 2);
    EXPECT_EQ(plain->mainzb->alignment(), 2);
    EXPECT_FALSE(plain->prezb->HasBorder());
    EXPECT_EQ(plain->prevol->ViewWithTag(7431), nullptr);
    // The badges: transparent, with their skin images.
    for (int nTag = 740; nTag <= 745; ++nTag) {
        auto* p = dynamic_cast<QimNSImageView*>(plain->ViewWithTag(nTag));
        ASSERT_NE(p, nullptr) << nTag;
        EXPECT_EQ(p->AlphaValue(), 0) << nTag;
        EXPECT_TRUE(p->Image()) << nTag;
    }
    // Framed: centred, clear, a 0.5 border; bbrkfflag: the triangle on the
    // two selectable headers.
    s.setM_bZstFxtBtn_Frame(1);
    s.setBbrkfflag(1);
    tk::TRef<EQimFxtView> framed = Make("600000", 1, true);
    for (NSLabelEx* p :
         {framed->prevol.get(), framed->prezb.get(), framed->prezbf4.get(), framed->mainzb.get()}) {
        EXPECT_EQ(p->alignment(), 2);
        EXPECT_TRUE(p->HasBorder());
        EXPECT_EQ(p->BorderWidth(), 0.5F);
        EXPECT_EQ(p->getBackgroundColor(), tk::CColor::Clear());
    }
    EXPECT_FALSE(framed->prezbf3->HasBorder());
    EXPECT_NE(framed->prevol->ViewWithTag(7431), nullptr);
    EXPECT_NE(framed->prezb->ViewWithTag(7431), nullptr);
    EXPECT_EQ(framed->mainzb->ViewWithTag(7431), nullptr);
    s.setM_bZstFxtBtn_Frame(nFrame);
    s.setBbrkfflag(nBrkf);

    // A scheme change: the information row all in the graph colour, the
    // backgrounds of elements 12, 13 and 17 kept; the main and sub-pane
    // rows only in the vertical layout, sub-panes up to m_nftnum.
    EQimFxtView& c = *plain;
    const auto before12 = c.titleArray[12]->getBackgroundColor();
    const tk::CColor marker = tk::CColor::Rgb(0.1, 0.2, 0.3);
    for (NSLabelEx* p : {c.mainzb.get(), c.prezbf3.get(), c.prezbf4.get()})
        p->setTextColor(marker);
    c.RelayoutLabel();
    const tk::CColor graph = EQimGetData::GetNSColor(c.eGetData->Colorcfg().HQ_GRAPHCOLOR);
    for (size_t i : {6, 14, 15, 16})
        EXPECT_EQ(c.titleArray[i]->getTextColor(), graph) << i;
    EXPECT_EQ(c.titleArray[12]->getBackgroundColor(), before12);
    EXPECT_EQ(c.mainzb->getTextColor(), marker);
    EXPECT_EQ(c.prezbf3->getTextColor(), marker);
    Vertical(c);
    c.m_nftnum = 3;
    c.RelayoutLabel();
    EXPECT_NE(c.mainzb->getTextColor(), marker);
    EXPECT_NE(c.prezbf3->getTextColor(), marker);
    EXPECT_EQ(c.prezbf4->getTextColor(), marker);
}
