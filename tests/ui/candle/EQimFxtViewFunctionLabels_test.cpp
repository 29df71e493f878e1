// The function labels beside the caption rows: when the adjustment, chip,
// overlay and index-name labels show and where they sit in the classic and
// the vertical layout; the adjustment click's cycle with the setting saved
// and the bars asked again; the chip click narrowing the panes and back;
// the cross-hair's height and period code; the zoom buttons of the middle
// period bar by colour style and layout; the history link; hiding the
// sub-panes. Clicks go through the labels' targets and the 0.021 s action
// on the fake clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

class LabelsContainer : public FxtDelegate {
public:
    void changeFXTPara() override { ++nFetches; }
    void switchToHisZst(int32_t nDate) override { dates.push_back(nDate); }
    void HideHisZst() override { ++nHides; }
    int nFetches = 0, nHides = 0;
    std::vector<int32_t> dates;
};

struct Look {
    float fAlpha;
    tk::CRect frame;
};

class FxtFunctionLabelsTest : public FxtDrawTest {
protected:
    // The order of this list is a contract with TearDown, which writes the values back by
    // position. A setting added here needs its line there under the same index.
    void SetUp() override {
        FxtDrawTest::SetUp();
        saved = {custom->bmobilechip_gnflag(), custom->blayzs_gnflag(),
                 custom->m_nautolayType_fxt(), custom->m_nfqflag(),
                 custom->nftnum_fxt(),         custom->nftnum_ggfxt()};
        view->myDelegate = &container;
        view->m_delegate = &container;
        view->m_delegate2 = &container;
    }
    void TearDown() override {
        custom->setBmobilechip_gnflag(saved[0]);
        custom->setBlayzs_gnflag(saved[1]);
        custom->setM_nautolayType_fxt(saved[2]);
        custom->setM_nfqflag(saved[3]);
        custom->setNftnum_fxt(saved[4]);
        custom->setNftnum_ggfxt(saved[5]);
        // Restoring the values in memory is not enough: the adjustment click saves its setting at
        // once, and the next settings object would read the changed value back.
        custom->flush();
        FxtDrawTest::TearDown();
    }
    // Day bars of a Shanghai A share with its snapshot.
    void ShowStock(const char* pszIndexName = "") {
        // The class is set after the stock has been taken over, so that the value the labels
        // depend on is the one given here. The snapshot must carry a code too, because the
        // adjustment label hides without one.
        view->ReInitInfo("600000", "浦发银行", 1);
        view->m_gglb = "AGG";
        std::vector<Analyse_Unit> bars;
        for (int i = 0; i < 20; ++i)
            bars.push_back(Bar(20240301 + i, 10, 11, 9, 10.5F));
        EQimSinHqInfo info;
        info.setcode = 1;
        info.gpcode = "600000";
        info.zsname_fxt = pszIndexName;
        // The window is made as wide as the data, 20 slots for 20 bars, before the bars are handed
        // over.
        view->m_DrawNum = 20;
        view->showAnalyse(std::move(bars), info);
    }
    void Vertical() {
        // The three flags come before the frame, so that the layout run by the new frame already
        // sees the vertical mode.
        view->m_bdynaMode = view->m_bqimvertmode = view->m_bzsmode = true;
        view->SetFrame(tk::CRect(0, 0, 800, 600));
    }
    // The action of a click on the view, as the toolkit runs it.
    void Click(tk::CView& v) {
        // The mouse-up only schedules the action. The clock has to pass the click delay before a
        // test may look at the result, hence the extra half millisecond. The event goes straight
        // to the view, so neither its position nor what covers it matters.
        v.MouseUp(tk::CEvent{});
        Advance(QimClickable::kClickDelay + 0.0005);
        Advance(0.001);
    }
    static Look Of(const tk::CView* p) { return {p->Alpha(), p->Frame()}; }
    // The right edge of the main chart. The classic labels are counted leftwards from it, each 55
    // wide with a gap of 5: they start 56, 116 and 176 points before it.
    float X0() const {
        return static_cast<float>(view->kLineRect.origin.x + view->kLineRect.size.width);
    }

    LabelsContainer container;
    std::vector<int32_t> saved;
};

// Each row changes one state of an A share's day bars and asks whether the label still shows.
// Everything a row may touch is put back before the next, so no row depends on the one before it.
TEST_F(FxtFunctionLabelsTest, AdjustmentOnlyForStocksOfTheMainMarketsInDayBasedPeriods) {
    ShowStock();
    struct Row {
        const char* what;
        std::function<void(EQimFxtView&)> set;
        bool bShown;
    };
    const Row rows[] = {
        {"an A share's day bars", [](EQimFxtView&) {}, true},
        {"week bars", [](EQimFxtView& v) { v.periodIndex = 5; }, true},
        {"year bars", [](EQimFxtView& v) { v.periodIndex = 11; }, true},
        {"5-minute bars", [](EQimFxtView& v) { v.periodIndex = 0; }, false},
        {"N-day bars", [](EQimFxtView& v) { v.periodIndex = 9; }, false},
        {"an index", [](EQimFxtView& v) { v.currInfo.zsflag = true; }, false},
        {"a market of type 102", [](EQimFxtView& v) { v.currInfo.setcode = 77; }, false},
        {"a class without ex-rights", [](EQimFxtView& v) { v.m_gglb = "JYSZS"; }, false},
        {"an exchange fund in net values",
         [](EQimFxtView& v) {
             // The class and the net-value flag are set together; the row does not say what either
             // would do alone.
             v.m_gglb = "JYSJJ";
             v.m_bjzflag = true;
         },
         false},
        {"sub-panes hidden", [](EQimFxtView& v) { v.m_bhideftflag = true; }, false},
        {"no snapshot", [](EQimFxtView& v) { v.currInfo.gpcode.reset(); }, false},
    };
    // A deep copy is taken here and another for each row, so that a row which changes the market
    // or clears the code can't alter the reference.
    const EQimSinHqInfo info = view->currInfo.deepCopy();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        view->periodIndex = 4;
        view->currInfo = info.deepCopy();
        view->m_gglb = "AGG";
        view->m_bjzflag = view->m_bhideftflag = false;
        r.set(*view);
        // Half transparent is neither of the two wanted values, so the check fails if the call
        // leaves the label untouched, whether it should be shown or hidden.
        view->m_fqlabel->setAlpha(0.5F);
        view->ProcessFqLabel();
        EXPECT_EQ(view->m_fqlabel->Alpha(), r.bShown ? 1 : 0);
        EXPECT_EQ(view->m_fqlabelBack->Alpha(), r.bShown ? 1 : 0);
        if (!r.bShown) continue;
        // The classic layout: beside the first indicator's caption.
        const tk::CRect zb = view->prezb->Frame();
        EXPECT_EQ(view->m_fqlabel->Frame(), tk::CRect(X0() - 56, zb.origin.y, 55, zb.size.height));
        EXPECT_EQ(view->m_fqlabel->font(), tk::SystemFont(11));
        const tk::CRect back = view->m_fqlabelBack->Frame();
        EXPECT_EQ(back.size.height, 40);
        // The companion is 40 points high whatever the caption's height, and is centred on the
        // caption's row; its middle is therefore its top plus 20.
        EXPECT_DOUBLE_EQ(back.origin.y + 20, zb.origin.y + zb.size.height / 2);
        // The fifth axis label gives way at the day period only.
        EXPECT_EQ(view->axisArray[4]->Alpha(), view->periodIndex == 4 ? 0 : 1);
    }
}

TEST_F(FxtFunctionLabelsTest, ClassicOverlayAndIndexNameLabels) {
    custom->setBlayzs_gnflag(1);
    ShowStock("上证指数");
    const tk::CRect zb = view->prezb->Frame();
    // The overlay label shows with either value, while the index name shows only with the
    // automatic overlay. The setting is 0 or 1, so it doubles as the wanted alpha.
    for (int32_t nAuto : {0, 1}) {
        SCOPED_TRACE(nAuto);
        custom->setM_nautolayType_fxt(nAuto);
        view->ProcessFqLabel();
        EXPECT_EQ(view->m_laylabel->Alpha(), 1);
        EXPECT_EQ(view->m_laylabel->Frame(),
                  tk::CRect(X0() - 116, zb.origin.y, 55, zb.size.height));
        EXPECT_EQ(view->m_laylabelBack->Frame().size.height, 40);
        EXPECT_EQ(view->m_zsnameLabel->Alpha(), nAuto);
        EXPECT_EQ(view->m_zsnamelabelBack->Alpha(), nAuto);
        if (nAuto != 0) {
            EXPECT_EQ(view->m_zsnameLabel->Frame(),
                      tk::CRect(X0() - 176, zb.origin.y, 55, zb.size.height));
        }
    }
    // Minute bars take no overlay: every overlay view hidden and emptied.
    view->periodIndex = 0;
    view->ProcessFqLabel();
    for (tk::CView* p : {view->m_laylabel.get(), view->m_laylabelBack.get(),
                         view->m_zsnameLabel.get(), view->m_zsnamelabelBack.get()}) {
        EXPECT_EQ(p->Alpha(), 0);
        EXPECT_EQ(p->Frame(), tk::CRect());
    }
}

// Labels stand in the caption row and give way one after another as the main caption grows. Each
// row of the table moves the caption's end 1 point past a label's left edge, which is enough to
// drop that label.
TEST_F(FxtFunctionLabelsTest, VerticalLabelsGiveWayToALongMainCaption) {
    custom->setBmobilechip_gnflag(1);
    custom->setBlayzs_gnflag(1);
    custom->setM_nautolayType_fxt(1);
    // The chip label needs these two flags besides its setting, so they are set before the stock
    // is shown.
    view->m_bggflag = true;
    view->m_bjyanalyseflag = false;
    ShowStock("上证指数");
    Vertical();
    // The chip label hangs on the right edge of the view less its blank margin, while the other
    // labels are counted from the right edge of the main chart.
    const float R = view->viewWidth - view->m_nrightblank;
    const float x0 = X0();
    const float h = static_cast<float>(view->mainzb->Frame().size.height);
    const double y = view->mainzb->Frame().origin.y;
    struct Row {
        float fCaptionEnd;  // the main caption's right edge plus 5
        bool bChip, bFq, bLay, bName;
    };
    // Chip at R − 55; adjustment x0 − 115 beside the chip; overlay x0 − 115
    // and name x0 − 175 with the adjustment.
    const Row rows[] = {
        {100, true, true, true, true},
        {x0 - 175 + 1, true, true, true, false},
        {x0 - 115 + 1, true, false, false, false},
        {R - 55 + 1, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fCaptionEnd);
        // The caption starts at 5 and gets a width of the wanted end less 10, so its right edge
        // lies at the end less 5. With the 5 points of gap added, it is the wanted end again: for
        // 100 the caption runs from 5 to 95.
        view->mainzb->SetFrame(tk::CRect(5, y, r.fCaptionEnd - 10, h));
        view->ProcessFqLabel();
        EXPECT_EQ(Of(view->m_chiplabel.get()).fAlpha, r.bChip ? 1 : 0);
        if (r.bChip) {
            EXPECT_EQ(view->m_chiplabel->Frame(), tk::CRect(R - 55, y, 55, h));
            const tk::CView* pImage = view->m_chiplabel->ViewWithTag(6740);
            ASSERT_NE(pImage, nullptr);
            // The picture is set against the right edge of the 55-point label with a margin of 3,
            // whatever its own width.
            EXPECT_EQ(pImage->Frame().origin.x, 55 - pImage->Frame().size.width - 3);
        } else {
            EXPECT_EQ(view->m_chiplabel->Frame(), tk::CRect());
        }
        // Without the chip the adjustment would take the slot at x0 − 55.
        const float xFq = r.bChip ? x0 - 115 : x0 - 55;
        EXPECT_EQ(view->m_fqlabel->Frame(), r.bFq ? tk::CRect(xFq, 1, 55, h) : tk::CRect());
        // A displaced adjustment label keeps its alpha of 1 and only loses its frame in this
        // layout. Whether it can be seen must be read from the frame, unlike the overlay and name
        // labels, which go by their alpha.
        EXPECT_EQ(view->m_fqlabel->Alpha(), 1);
        EXPECT_EQ(view->m_fqlabelBack->Frame(), view->m_fqlabel->Frame());
        EXPECT_EQ(Of(view->m_laylabel.get()).fAlpha, r.bLay ? 1 : 0);
        if (r.bLay) {
            EXPECT_EQ(view->m_laylabel->Frame(), tk::CRect(x0 - 115, 1, 55, h));
        }
        EXPECT_EQ(Of(view->m_zsnameLabel.get()).fAlpha, r.bName ? 1 : 0);
        if (r.bName) {
            EXPECT_EQ(view->m_zsnameLabel->Frame(), tk::CRect(x0 - 175, 1, 55, h));
        }
        // The companions of the vertical layout are empty.
        EXPECT_EQ(view->m_laylabelBack->Frame(), tk::CRect());
        EXPECT_EQ(view->m_zsnamelabelBack->Frame(), tk::CRect());
        // The labels take the axis labels' font.
        EXPECT_EQ(view->m_fqlabel->font(), view->axisArray[4]->font());
    }
}

// Four clicks run through the whole cycle and into the next one, 0 to 1, 2, 0 and 1 again. Each
// must change the text, ask the container for the bars once and save the flag.
TEST_F(FxtFunctionLabelsTest, AdjustmentClickCyclesSavesAndAsksForTheBars) {
    ShowStock();
    view->ProcessFqLabel();
    ASSERT_EQ(view->m_fqlabel->Alpha(), 1);
    view->fqFlag = 0;
    view->cursor = 7;
    const char* const texts[] = {"前复权", "后复权", "不复权", "前复权"};
    int n = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Set again before each click, so the 0 checked afterwards comes from that click. The held
        // bars belong to the old adjustment and have to be asked for from the start.
        view->m_ReadNum = 20;
        // The label and its companion both take the click.
        Click(n % 2 == 0 ? *view->m_fqlabel : *view->m_fqlabelBack);
        ++n;
        EXPECT_EQ(view->m_fqlabel->text(), text);
        EXPECT_EQ(container.nFetches, n);
        EXPECT_EQ(view->m_ReadNum, 0);
        EXPECT_EQ(view->cursor, 0);
        // Saved at once: a new settings object reads it back.
        CustomSetting fresh;
        EXPECT_EQ(fresh.m_nfqflag(), view->fqFlag);
    }
    // A stored value past the cycle starts it again.
    view->fqFlag = 7;
    view->OnFqClick();
    EXPECT_EQ(view->fqFlag, 0);
    EXPECT_EQ(view->m_fqlabel->text(), "不复权");
}

TEST_F(FxtFunctionLabelsTest, ChipClickNarrowsEveryPaneAndBack) {
    custom->setBmobilechip_gnflag(1);
    view->m_bggflag = true;
    view->m_bjyanalyseflag = false;
    ShowStock();
    Vertical();
    // With three sub-panes there are four rectangles to compare, the main chart's included. The
    // style is applied after the count, so that the widths taken below belong to this layout.
    view->m_nftnum = 3;
    view->setShowStyle(0);
    const auto widths = [&] {
        return std::vector<double>{view->kLineRect.size.width, view->volRect.size.width,
                                   view->zbRect.size.width, view->zbf3Rect.size.width};
    };
    const std::vector<double> before = widths();
    const float fChip = view->m_chipwidth;
    // A chip width of nearly nothing would let the comparison pass without any pane having become
    // narrower.
    ASSERT_GT(fChip, 1);
    Click(*view->m_chiplabel);
    EXPECT_TRUE(view->m_bmobilechipflag);
    EXPECT_FALSE(view->m_bhideflag);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(widths()[i]), static_cast<float>(before[i]) - fChip)
            << i;
    // The picture shows what the next click will do, so it reads as hiding while the chip panel is
    // open. It is looked up by tag as a plain view and needs the cast before its image can be
    // read.
    const auto* pImage = dynamic_cast<tk::CImageView*>(view->m_chiplabel->ViewWithTag(6740));
    ASSERT_NE(pImage, nullptr);
    EXPECT_TRUE(SameImage(pImage->Image().get(), "chip_hide"));
    Click(*view->m_chiplabel);
    EXPECT_FALSE(view->m_bmobilechipflag);
    EXPECT_TRUE(view->m_bhideflag);
    // Compared exactly, not with a tolerance: closing the panel must give back the very widths
    // from before, or repeated clicks would let the panes drift.
    EXPECT_EQ(widths(), before);
}

TEST_F(FxtFunctionLabelsTest, CrossHeightAndPeriodCode) {
    ShowStock();
    Vertical();
    view->m_nftnum = 4;
    view->setShowStyle(0);
    const float fTop = static_cast<float>(view->kLineRect.origin.y);
    auto bottom = [](const tk::CRect& r) { return static_cast<float>(r.origin.y + r.size.height); };
    // The cross-hair spans from the top of the main chart to the bottom of the lowest pane, plus
    // the row of times. With four sub-panes that lowest pane is the fourth.
    EXPECT_FLOAT_EQ(view->GetCrossHeight(), bottom(view->zbf4Rect) - fTop + view->timeheight);
    // Sub-pane 4 maximised.
    view->m_bftmaxflag = true;
    view->m_nftmaxindex = 4;
    view->setShowStyle(0);
    // Guards the next line: with an empty fourth pane, the formula would no longer describe a
    // chart with that pane maximised.
    ASSERT_GT(view->zbf4Rect.size.height, 1);
    EXPECT_FLOAT_EQ(view->GetCrossHeight(), bottom(view->zbf4Rect) - fTop + view->timeheight);

    // Only the day period of the vertical layout gets the offset: 4 becomes 1004, while 5 stays 5
    // there and 4 stays 4 in the other layouts.
    view->periodIndex = 4;
    EXPECT_EQ(view->GetPeriod(), 1004);
    view->periodIndex = 5;
    EXPECT_EQ(view->GetPeriod(), 5);
    view->m_bqimvertmode = false;
    view->periodIndex = 4;
    EXPECT_EQ(view->GetPeriod(), 4);

    struct Row {
        const char* lb;
        int32_t nSetcode;
        bool bWant;
    };
    // Class and market must both fit. The index class passes in market 1 but not in 31, and a
    // stock class fails even in market 1.
    for (const Row& r : {Row{"JYSZS", 1, true}, Row{"BKZS", 0, true}, Row{"HYBKZS", 2, true},
                         Row{"JYSZS", 31, false}, Row{"AGG", 1, false}}) {
        view->m_gglb = r.lb;
        view->m_nsetcode = r.nSetcode;
        EXPECT_EQ(view->IsHszs(), r.bWant) << r.lb << " " << r.nSetcode;
    }
}

TEST_F(FxtFunctionLabelsTest, ZoomButtonsByColourStyleAndLayout) {
    QIMCoreSDKDelegateios* pCore = ZstTestCore();
    // The colour style is kept because the loop overwrites it in the data object; it is put back
    // at the end.
    const int32_t nStyle = view->eGetData->m_nstyle();
    struct Row {
        bool bMid, bVert;
        int32_t nStyle;
        const char *pszMinus, *pszPlus;
    };
    const Row rows[] = {
        {true, false, 0, "jian", "jia"},     {true, false, 1, "jian_b", "jia_b"},
        {true, true, 0, "jian", "jia"},      {true, true, 1, "kzoomin", "kzoomout"},
        {false, false, 0, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bMid << r.bVert << r.nStyle);
        // The call makes nothing where the buttons already exist, as its repetition below shows.
        // The old pair has to be taken off and its references cleared, or a row would be checked
        // against the pictures of the row before.
        for (auto* p : {&view->psubview, &view->paddview}) {
            if (*p) (*p)->RemoveFromSuperview();
            *p = nullptr;
        }
        view->m_bvert_midzq = r.bMid;
        view->m_bqimvertmode = r.bVert;
        view->eGetData->setM_nstyle(r.nStyle);
        view->layoutButton();
        if (r.pszMinus == nullptr) {
            EXPECT_FALSE(view->psubview);
            EXPECT_FALSE(view->paddview);
            continue;
        }
        ASSERT_TRUE(view->psubview && view->paddview);
        const tk::TRef<tk::CImage> minus = pCore->GetQimSkinImg2("QimCore", r.pszMinus);
        // Checked first, since without the expected picture the comparisons below would have
        // nothing to go by.
        ASSERT_TRUE(minus) << "rendered skin image";
        EXPECT_EQ(minus->Size(), (tk::CSize{16, 16}));
        EXPECT_TRUE(SameImage(view->psubview->Image().get(), r.pszMinus));
        EXPECT_TRUE(SameImage(view->paddview->Image().get(), r.pszPlus));
        // No two of the six pictures are alike.
        for (const char* other : {"jian", "jia", "jian_b", "jia_b", "kzoomin", "kzoomout"})
            if (std::string(other) != r.pszMinus) {
                // Shows that the comparison can tell the pictures apart. Were it to accept any two
                // images, the two checks for the right picture would pass with a wrong one as
                // well.
                EXPECT_FALSE(SameImage(view->psubview->Image().get(), other)) << other;
            }
        const float s = view->m_jiajianheight;
        const double top = view->m_zqsegment->Frame().origin.y;
        // The button's right edge keeps 13 points from the edge of the view: its left is the width
        // less 13 less its own size, and its top is that of the period bar.
        EXPECT_EQ(view->paddview->Frame(), tk::CRect(view->viewWidth - 13 - s, top, s, s));
        // Made before the plus button, the minus button counts its edge as 0.
        EXPECT_EQ(view->psubview->Frame(), tk::CRect(-29 - s, top, s, s));
        EXPECT_EQ(view->psubview->Tag(), 735);
        EXPECT_EQ(view->paddview->Tag(), 736);
        const tk::CView* pSubLabel = view->ViewWithTag(1123);
        const tk::CView* pAddLabel = view->ViewWithTag(1228);
        ASSERT_TRUE(pSubLabel && pAddLabel);
        EXPECT_EQ(pAddLabel->Frame(), view->paddview->Frame());
        // The picture lies above its click label.
        const auto& subs = view->Subviews();
        // Later subviews lie further in front, so a greater index means above. A view that isn't
        // found yields the number of subviews.
        auto at = [&](const tk::CView* p) {
            for (size_t i = 0; i < subs.size(); ++i)
                if (subs[i].get() == p) return i;
            return subs.size();
        };
        EXPECT_LT(at(pAddLabel), at(view->paddview.get()));
        // A second call makes nothing more.
        const size_t nViews = subs.size();
        // The count is copied before this call because subs is a reference and would grow along
        // with the view.
        view->layoutButton();
        EXPECT_EQ(view->Subviews().size(), nViews);
    }
    view->eGetData->setM_nstyle(nStyle);
    for (tk::CView* p : {static_cast<tk::CView*>(view->psubview.get()), view->ViewWithTag(1123),
                         static_cast<tk::CView*>(view->paddview.get()), view->ViewWithTag(1228)})
        if (p != nullptr) p->RemoveFromSuperview();
}

TEST_F(FxtFunctionLabelsTest, ZoomButtonsZoomThroughTheirClicks) {
    view->m_bvert_midzq = true;
    view->m_bqimvertmode = true;
    view->layoutButton();
    ASSERT_TRUE(view->paddview && view->psubview);
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < 200; ++i)
        bars.push_back(Bar(20240101 + i, 10, 11, 9, 10.5F));
    Show(bars);
    // 60 of 200 bars leave room in both directions, so neither click can be stopped by a limit of
    // the data.
    view->m_DrawNum = 60;
    Click(*view->paddview);
    const int32_t nIn = view->m_DrawNum;
    EXPECT_LT(nIn, 60);
    // This click goes to the label beneath the minus picture, the one before to the plus picture
    // itself; either kind of view has to start the zoom.
    Click(*view->ViewWithTag(1123));
    EXPECT_GT(view->m_DrawNum, nIn);
}

TEST_F(FxtFunctionLabelsTest, SmallClickHandlers) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < 10; ++i)
        bars.push_back(Bar(20240301 + i, 10, 11, 9, 10.5F));
    Show(bars);
    // The history link: nothing for the first bar, the date of the last.
    view->cursor = 0;
    view->OnHisZst();
    EXPECT_TRUE(container.dates.empty());
    view->cursor = 9;
    view->OnHisZst();
    EXPECT_EQ(container.dates, std::vector<int32_t>{20240310});
    view->cursor = 10;
    view->OnHisZst();
    EXPECT_EQ(container.dates.size(), 1U);

    // The period label's click changes nothing, with or without the middle bar.
    for (bool bMid : {false, true}) {
        view->m_bvert_midzq = bMid;
        const int32_t nPeriod = view->periodIndex;
        const std::string text = view->m_zqlabel->text();
        Click(*view->m_zqlabel);
        EXPECT_EQ(view->periodIndex, nPeriod);
        EXPECT_EQ(view->m_zqlabel->text(), text);
    }
    // The indicator label's click hides the period bar.
    Click(*view->m_zblabel);
    EXPECT_EQ(view->m_zqsegment->AlphaValue(), 0);

    // No page has a level-2 panel: the expansion stays off and its label empty.
    for (bool bFlag : {false, true}) {
        view->m_babl2flag = bFlag;
        view->OnL2Expand(true);
        view->OnHpClick();
        EXPECT_FALSE(view->m_bexpandflag);
        EXPECT_EQ(view->m_hplabel->text(), "");
    }
}

TEST_F(FxtFunctionLabelsTest, HidingTheSubPanesGivesTheMainChartTheRoom) {
    // The two counts differ on purpose: three for the ordinary chart and four with the other flag.
    // Mixing up the settings would then show in the number of panes.
    custom->setNftnum_fxt(3);
    custom->setNftnum_ggfxt(4);
    ShowStock();
    Vertical();
    for (bool bGg : {false, true}) {
        SCOPED_TRACE(bGg);
        view->m_bggflag = bGg;
        view->HideFtFlag(true);
        EXPECT_TRUE(view->m_bhideftflag);
        // Hiding is done as maximising with index 0, which stands for no sub-pane, so the main
        // chart takes all the room.
        EXPECT_TRUE(view->m_bftmaxflag);
        EXPECT_EQ(view->m_nftnum, 0);
        EXPECT_EQ(view->m_nftmaxindex, 0);
        for (const tk::CRect* r :
             {&view->volRect, &view->zbRect, &view->zbf3Rect, &view->zbf4Rect, &view->zbf5Rect})
            EXPECT_EQ(*r, tk::CRect());
        const double fMain = view->kLineRect.size.height;
        // Hiding has set the pane count to 0, so showing the panes again can't rely on it and has
        // to take the count from the setting that goes with the flag.
        view->HideFtFlag(false);
        EXPECT_FALSE(view->m_bhideftflag);
        EXPECT_FALSE(view->m_bftmaxflag);
        const int32_t n = bGg ? 4 : 3;
        EXPECT_EQ(view->m_nftnum, n);
        EXPECT_EQ(view->m_nlastftnum, n);
        EXPECT_LT(view->kLineRect.size.height, fMain);
        EXPECT_GT(view->volRect.size.height, 1);
        EXPECT_GT(view->zbf3Rect.size.height, 1);
        // The fourth pane gets height only with the count of four, and the fifth stays empty in
        // both passes.
        EXPECT_EQ(view->zbf4Rect.size.height > 1, bGg);
        EXPECT_EQ(view->zbf5Rect, tk::CRect());
    }
    // A stored count past the panes there are is held to five.
    custom->setNftnum_fxt(9);
    view->m_bggflag = false;
    view->HideFtFlag(false);
    EXPECT_EQ(view->m_nftnum, 5);
}

}  // namespace
