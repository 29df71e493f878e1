// The chart's function buttons and labels shown or hidden by layout,
// period, security class and settings; the chip label's image by the chip
// state, from the skin of the staged home; the colour-scheme refresh; and
// leaving full screen with the kept and the default bar count.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/ImageView.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/NSLabel.h"

namespace {

// Counts the double-click callback, so the full-screen test can tell that OnExitFullScreen told
// the view's delegate exactly once.
class GnCountingDelegate : public FxtDelegate {
public:
    void OnFxtDoubleClick() override { ++nDouble; }
    int nDouble = 0;
};

// Runs each test on the base fixture's view with the settings it may change saved first and put
// back afterwards, so that no test leaves its values for the next one.
class FxtGnTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        // The order matters: TearDown puts these back by index, 0 to 4, so a setting added here
        // needs its own line there.
        saved = {custom->bmobilechip_gnflag(), custom->blayzs_gnflag(),
                 custom->m_nautolayType_fxt(), custom->m_nklinenum(), custom->m_bsaveknumflag()};
        // The labels are construction's; the buttons, which no layout of
        // this view makes, stand in as plain views so that each decision shows.
        auto hp = tk::MakeRef<NSLabelEx>(tk::CRect(0, 0, 40, 12));
        hp->setText("换");
        view->m_hplabel->RemoveFromSuperview();
        view->m_hplabel = hp;
        view->AddSubview(hp.get());
        for (auto* p : {&view->zbButton, &view->fqButton, &view->hisButton, &view->periodButton,
                        &view->zstButton}) {
            if (!*p) *p = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 10, 10));
            view->AddSubview(p->get());
        }
        // A missing tag or a view of another type both give null here, and the assertion then ends
        // SetUp before the test body runs.
        chipImage = tk::TRef<tk::CImageView>(
            dynamic_cast<tk::CImageView*>(view->m_chiplabel->ViewWithTag(6740)));
        ASSERT_TRUE(chipImage);
    }
    void TearDown() override {
        custom->setBmobilechip_gnflag(saved[0]);
        custom->setBlayzs_gnflag(saved[1]);
        custom->setM_nautolayType_fxt(saved[2]);
        custom->setM_nklinenum(saved[3]);
        // All five values are kept as int32_t, so this one is narrowed again for its setter.
        custom->setM_bsaveknumflag(static_cast<int8_t>(saved[4]));
        chipImage = nullptr;
        FxtDrawTest::TearDown();
    }
    // The order is a contract with Shown: kNames runs parallel to it, and the index ranges there
    // count on 1 to 5 being the buttons and 6 and 7 the adjustment labels.
    std::vector<tk::CView*> Controls() {
        EQimFxtView& v = *view;
        return {v.m_hplabel.get(),        v.zbButton.get(),       v.fqButton.get(),
                v.hisButton.get(),        v.periodButton.get(),   v.zstButton.get(),
                v.m_fqlabel.get(),        v.m_fqlabelBack.get(),  v.m_chiplabel.get(),
                v.m_laylabel.get(),       v.m_laylabelBack.get(), v.m_zsnameLabel.get(),
                v.m_zsnamelabelBack.get()};
    }
    // The names of the controls at alpha 1 after ProcessGnBtn.
    std::string Shown() {
        static const char* const kNames[] = {"hp",  "zb",   "fq",  "his",  "period", "zst", "fql",
                                             "fqb", "chip", "lay", "layb", "zsn",    "zsnb"};
        // The value 0.5 marks a control as untouched. ProcessGnBtn is expected to write 0 or 1, so
        // a control still at 0.5 afterwards was left alone, which a preset of 0 or 1 could not
        // show.
        for (tk::CView* p : Controls())
            p->SetAlphaValue(0.5);
        view->ProcessGnBtn();
        std::string out;
        size_t i = 0;
        for (auto* p : Controls()) {
            // Outside dynamic mode the buttons and adjustment labels are
            // left as they are, and so are the labels outside the
            // adjustment periods.
            const double a = p->AlphaValue();
            // For minute bars in dynamic mode, 1 to 5 must be decided (0 or 1) while 6 and 7 must
            // still be at 0.5. In the classic layout all of 1 to 7 must be.
            const bool bKept = (!view->m_bdynaMode && i >= 1 && i <= 7) ||
                               (!view->IsFqPeriod() && (i == 6 || i == 7));
            EXPECT_TRUE(bKept ? a == 0.5 : (a == 0 || a == 1)) << kNames[i] << " at " << a;
            // Names are joined by single spaces in the order of Controls, so an expected text must
            // list them in that order too. Controls left at 0.5 do not appear.
            if (a == 1) out += std::string(out.empty() ? "" : " ") + kNames[i];
            ++i;
        }
        return out;
    }
    // A day-bar chart of a Shanghai stock with its snapshot (the class
    // from the hub's breed table).
    void ShowStock() {
        view->ReInitInfo("600000", "浦发银行", 1);
        std::vector<Analyse_Unit> bars;
        // The dates run from 20240301 to 20240320; plain addition is enough because they stay
        // within one month.
        for (int i = 0; i < 20; ++i)
            bars.push_back(Bar(20240301 + i, 10, 11, 9, 10.5F));
        Show(bars);
    }

    std::vector<int32_t> saved;
    tk::TRef<tk::CImageView> chipImage;
};

TEST_F(FxtGnTest, ButtonsAndLabelsByLayoutPeriodClassAndSettings) {
    ShowStock();
    // A Shanghai A share.
    view->m_gglb = "AGG";
    // Without this the rows expecting adjustment labels would fail for a reason unrelated to the
    // layout.
    ASSERT_TRUE(view->IsFqLb());
    custom->setBmobilechip_gnflag(1);
    custom->setBlayzs_gnflag(1);
    custom->setM_nautolayType_fxt(0);
    // Each row's set makes only its differences from the base state, and shown is the complete
    // expected result, not just the change.
    struct Row {
        const char* what;
        std::function<void(EQimFxtView&)> set;
        const char* shown;
    };
    const Row rows[] = {
        {"classic layout: overlay labels only", [](EQimFxtView&) {}, "lay layb"},
        {"vertical layout shows the hand-over label",
         [](EQimFxtView& v) { v.m_bqimvertmode = true; }, "hp lay layb"},
        {"dynamic mode, day bars, no buttons: the adjustment labels",
         [](EQimFxtView& v) { v.m_bdynaMode = true; }, "fql fqb lay layb"},
        {"dynamic mode with every button: no adjustment button in an adjustment period",
         [](EQimFxtView& v) {
             v.m_bdynaMode = true;
             v.m_bhaszbbut = v.m_bhashisbut = v.m_bhasperiodbut = v.m_bhaszstbut = true;
             // The adjustment button is switched on as well, yet "fq" is missing from the expected
             // text: on day bars the two labels appear without it.
             v.m_bhasfqbut = true;
         },
         "zb his period zst fql fqb lay layb"},
        {"minute bars: no adjustment, no history button, no overlay",
         [](EQimFxtView& v) {
             v.m_bdynaMode = true;
             v.m_bhaszbbut = v.m_bhashisbut = v.m_bhasperiodbut = v.m_bhaszstbut = true;
             v.periodIndex = static_cast<int32_t>(EFxtPeriod::k5Min);
         },
         "zb period zst"},
        {"an index takes no adjustment",
         [](EQimFxtView& v) {
             // The class is still "AGG" from the base state, so the index flag alone takes the
             // labels away.
             v.m_bdynaMode = true;
             v.currInfo.zsflag = true;
         },
         "lay layb"},
        {"nor does a class without ex-rights events",
         [](EQimFxtView& v) {
             v.m_bdynaMode = true;
             v.m_gglb = "ZQ";
         },
         "lay layb"},
        {"an exchange fund shown as net values takes none",
         [](EQimFxtView& v) {
             // The next row has the same class without the net-value flag and does get the labels,
             // so the flag decides here.
             v.m_bdynaMode = true;
             v.m_gglb = "JYSJJ";
             v.m_bjzflag = true;
         },
         "lay layb"},
        {"an exchange fund at prices does",
         [](EQimFxtView& v) {
             v.m_bdynaMode = true;
             v.m_gglb = "JYSJJ";
         },
         "fql fqb lay layb"},
        {"a Hong Kong stock does",
         [](EQimFxtView& v) {
             v.m_bdynaMode = true;
             v.m_gglb = "HKGG";
         },
         "fql fqb lay layb"},
        {"single-stock page: the chip label", [](EQimFxtView& v) { v.m_bggflag = true; },
         "chip lay layb"},
        {"chips off in the settings",
         [this](EQimFxtView& v) {
             v.m_bggflag = true;
             custom->setBmobilechip_gnflag(0);
         },
         "lay layb"},
        {"trading analysis has no chips",
         [](EQimFxtView& v) {
             v.m_bggflag = true;
             v.m_bjyanalyseflag = true;
         },
         "lay layb"},
        {"overlay by name with a related index",
         [this](EQimFxtView& v) {
             // Both parts are needed: the following row has the same setting but not this name,
             // and shows neither name label.
             custom->setM_nautolayType_fxt(1);
             v.currInfo.zsname_fxt = "上证指数";
         },
         "lay layb zsn zsnb"},
        {"overlay by name without one", [this](EQimFxtView&) { custom->setM_nautolayType_fxt(1); },
         "lay layb"},
        {"overlay function off in the settings",
         [this](EQimFxtView&) { custom->setBlayzs_gnflag(0); }, ""},
        {"no overlay of this view", [](EQimFxtView& v) { v.m_blayflaggn = false; }, ""},
    };
    for (const Row& r : rows) {
        EQimFxtView& v = *view;
        // A copy, not a reference, since rows write into currInfo and the original has to be put
        // back below.
        const EQimSinHqInfo info = v.currInfo;
        r.set(v);
        EXPECT_EQ(Shown(), r.shown) << r.what;
        // Back to the base row.
        v.m_bqimvertmode = v.m_bdynaMode = v.m_bggflag = v.m_bjyanalyseflag = false;
        // A row that changes any further field needs its reset in this block, or the change leaks
        // into the rows after it.
        v.m_bhaszbbut = v.m_bhashisbut = v.m_bhasperiodbut = v.m_bhaszstbut = false;
        v.m_bhasfqbut = false;
        v.m_blayflaggn = true;
        v.periodIndex = static_cast<int32_t>(EFxtPeriod::kDay);
        v.currInfo = info;
        v.m_gglb = "AGG";
        v.m_bjzflag = false;
        custom->setBmobilechip_gnflag(1);
        custom->setBlayzs_gnflag(1);
        custom->setM_nautolayType_fxt(0);
    }

    // No bars: nothing of the bars' functions shows.
    view->m_bqimvertmode = view->m_bdynaMode = view->m_bggflag = true;
    // The flags set just before would otherwise bring up the hand-over, adjustment and chip
    // labels, so the empty result comes from the missing bars.
    view->cleanDataAndZb();
    EXPECT_EQ(Shown(), "");
}

TEST_F(FxtGnTest, ChipLabelImageFollowsTheChips) {
    ShowStock();
    // Closing first gives a known start, whatever state the view was built in.
    view->CloseCmfb();
    ASSERT_TRUE(chipImage->Image());
    EXPECT_EQ(chipImage->Image()->Size().width, 12);
    EXPECT_EQ(chipImage->Image()->Size().height, 12);
    EXPECT_TRUE(SameImage(chipImage->Image().get(), "chip_show"));
    // Shows that the two skin images really differ; if they were equal, the checks after each
    // switch would prove nothing.
    EXPECT_FALSE(SameImage(chipImage->Image().get(), "chip_hide"));
    view->EnableCmfb();
    EXPECT_TRUE(SameImage(chipImage->Image().get(), "chip_hide"));
    // The close handler must end with the same image as CloseCmfb.
    view->OnCloseChip();
    EXPECT_TRUE(SameImage(chipImage->Image().get(), "chip_show"));
}

TEST_F(FxtGnTest, ExitFullScreenAndColourScheme) {
    ShowStock();
    GnCountingDelegate delegate;
    view->m_delegate = &delegate;
    auto cross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 600), 20.0F, view->eGetData,
                                            ZstTestCore(), false);
    view->fxtCross = cross;
    // From here each field gets a value other than the one expected after leaving full screen,
    // such as 5 for m_LeftNum, which must become 0, so a step left out shows up.
    cross->showFlag = true;
    view->m_bmachflag = true;
    view->m_fstartx = 10;
    view->m_LeftNum = 5;
    view->isZoom = 1;
    // A kept count below 15 is raised to 15; without keeping, the default
    // entry is taken and written back.
    custom->setM_bsaveknumflag(1);
    custom->setM_nklinenum(9);
    view->OnExitFullScreen();
    EXPECT_EQ(view->m_DrawNum, 15);
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_EQ(view->isZoom, 0);
    EXPECT_FALSE(cross->showFlag);
    EXPECT_FALSE(view->m_bmachflag);
    EXPECT_EQ(view->m_fstartx, -1);
    EXPECT_EQ(delegate.nDouble, 1);
    custom->setM_bsaveknumflag(0);
    // With keeping off, the count comes from entry 2, which is 80, and the setting must then hold
    // 80 and not the 9 stored above.
    view->OnExitFullScreen();
    EXPECT_EQ(view->drawIndex, 2);
    EXPECT_EQ(view->m_DrawNum, 80);
    EXPECT_EQ(custom->m_nklinenum(), 80);
    // The delegate is a local of this test while the view belongs to the fixture and lives longer,
    // so the pointer is cleared before the delegate goes away.
    view->m_delegate = nullptr;

    // The colour scheme: a clear background, the scales again, a repaint
    // after the short delay.
    view->SetBackgroundColor(tk::CColor::Rgb(1, 0, 0));
    // Zero is a value the recalculation must replace; a scale left over from ShowStock would pass
    // the check below without any work being done.
    view->m_PricePerUnit = 0;
    view->ReinitWithBackColor();
    // Only alpha is compared, since zero alpha is clear whatever the colour parts hold.
    EXPECT_EQ(view->BackgroundColor().a, 0);
    EXPECT_GT(view->m_PricePerUnit, 0);
}

}  // namespace
