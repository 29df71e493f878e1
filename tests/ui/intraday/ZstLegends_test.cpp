/*
 * Checks the legend rows above the six panes of the intraday chart, each a title and sixteen value
 * labels, in two stages. The ZstLegends tests run OnResizeZb, which gives the labels their frames
 * or collapses them, and read the outcome through LaidOut and Collapsed. The ZstPaneLegends tests
 * start from known frames instead: Choose and the results lists supply a formula and its values,
 * and the Show...ZbInfo methods write texts, widths and colours. The helpers share one pane
 * numbering, 0 to 5. Tables that change many flags start each row with Baseline and a new view.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <cstdio>
#include <cstring>
#include <optional>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

using Row = std::array<tk::TRef<NSLabelEx>, 16>;

// The price pane is 0, the volume pane 1, the further panes 2 to 5. The order must match that of
// Values, PaneIndex and Results, and nPane is not checked, so a number outside 0 to 5 reads past
// the array.
NSLabelEx& Title(EQimZstView& v, int nPane) {
    NSLabelEx* titles[] = {v.m_topzblabel.get(), v.m_midzblabel.get(), v.m_zblabel.get(),
                           v.m_f3zblabel.get(),  v.m_f4zblabel.get(),  v.m_f5zblabel.get()};
    return *titles[nPane];
}

Row& Values(EQimZstView& v, int nPane) {
    Row* rows[] = {&v.topzb, &v.midzb, &v.zb, &v.f3zb, &v.f4zb, &v.f5zb};
    return *rows[nPane];
}

// A text of n narrow characters: 0.5 font sizes each under the fake
// measurer.
std::string Narrow(int n) {
    return std::string(static_cast<size_t>(n), 'x');
}

// Gives each test a loaded day and a view, but feeds nothing by itself. Without minutes the plain
// vertical mode collapses the legends, so a layout test calls Feed and Vertical before OnResizeZb.
class ZstLegends : public ZstBaselineTest {
protected:
    void SetUp() override {
        ZstBaselineTest::SetUp();
        day = LoadZstFixture("sh_day.txt");
        view = MakeView({800, 600, "600000", 1});
    }
    // The day fed through the intake; the vertical mode with panes 1 to n
    // below the price pane.
    void Feed() { view->showMinute(day.Minutes(), &day.quote); }
    // The count leaves out the price pane: Vertical(3) lays out panes 0 to 3, Vertical(5) all six.
    // The labels follow at the next layout pass.
    void Vertical(int nPanes) {
        Settings().setNftnum_zst(nPanes);
        view->m_bqimvertmode = true;
    }
    // Moves the panes so that pane 2's top edge lies at y.
    void PutPane2At(double y) {
        // Raising titleHeight moves the pane down by the same amount. The check after it guards
        // that assumption and the rounding of the cast to float. Being an ASSERT in a helper, it
        // ends only this method, and the test goes on with the failure recorded.
        view->titleHeight += static_cast<float>(y - view->GetZbRect(2).Y());
        ASSERT_DOUBLE_EQ(view->GetZbRect(2).Y(), y);
    }

    ZstFixture day;
};

// Laid out: title shown at its row, every value label shown. Collapsed:
// title with a zero frame, value labels hidden with zero frames.
bool LaidOut(EQimZstView& v, int nPane) {
    NSLabelEx& title = Title(v, nPane);
    // Only the title's empty frame decides the answer. Wrong positions, heights or alphas are
    // recorded as failures while the answer stays true, so Legends can give 'L' in a test that
    // still fails.
    if (title.Frame() == tk::CRect()) return false;
    EXPECT_EQ(title.Alpha(), 1.0F) << "pane " << nPane;
    // The row is 15 high and starts 17 above the pane, which leaves 2 points between them: a pane
    // at 300 has its row from 283 to 298.
    EXPECT_DOUBLE_EQ(title.Frame().Y(), v.GetZbRect(nPane).Y() - 17) << "pane " << nPane;
    EXPECT_DOUBLE_EQ(title.Frame().Height(), 15) << "pane " << nPane;
    for (const tk::TRef<NSLabelEx>& p : Values(v, nPane)) {
        EXPECT_EQ(p->Alpha(), 1.0F) << "pane " << nPane;
        EXPECT_DOUBLE_EQ(p->Frame().Y(), title.Frame().Y()) << "pane " << nPane;
    }
    return true;
}

bool Collapsed(EQimZstView& v, int nPane) {
    // The title's alpha is not looked at, since a collapse leaves it as it was. For the value
    // labels both alpha and frame must be zero.
    if (Title(v, nPane).Frame() != tk::CRect()) return false;
    for (const tk::TRef<NSLabelEx>& p : Values(v, nPane))
        if (p->Alpha() != 0.0F || p->Frame() != tk::CRect()) return false;
    return true;
}

// "L" for a pane laid out, "-" for one collapsed, "?" for neither, panes 0
// to 5.
std::string Legends(EQimZstView& v) {
    std::string s;
    // LaidOut comes first, as it records nothing for a title of zero frame. '?' is then left for
    // such a title whose value labels are still there.
    for (int n = 0; n < 6; ++n)
        s += LaidOut(v, n) ? 'L' : Collapsed(v, n) ? '-' : '?';
    return s;
}

// Pins the layout's arithmetic: a label is its text's width plus 2, a title at least 55, with a
// gap of 5 to the next label.
TEST_F(ZstLegends, LayoutWorkedExample) {
    Feed();
    Vertical(3);
    view->m_nleftblank = 40;
    PutPane2At(300);
    NSLabelEx& title = *view->m_zblabel;
    title.setFont(tk::SystemFont(12));
    title.setText(Narrow(5));  // 30 wide
    for (const tk::TRef<NSLabelEx>& p : view->zb) {
        p->setText("");
        // Hidden beforehand, so that the alpha of 1 which LaidOut expects must come from the
        // layout pass.
        p->setAlpha(0);
    }
    view->zb[0]->setFont(tk::SystemFont(12));
    view->zb[0]->setText(Narrow(8));  // 48 wide
    view->OnResizeZb();

    // The title's 30 + 2 is under the least width of 55. The first value starts at 40 + 55 + 5 =
    // 100 and is 48 + 2 = 50 wide, the next starts at 100 + 50 + 5 = 155, and each empty one after
    // it lies 2 + 5 = 7 further on.
    EXPECT_EQ(title.Frame(), tk::CRect(40, 283, 55, 15));
    EXPECT_EQ(view->zb[0]->Frame(), tk::CRect(100, 283, 50, 15));
    EXPECT_EQ(view->zb[1]->Frame(), tk::CRect(155, 283, 2, 15));
    EXPECT_EQ(view->zb[2]->Frame(), tk::CRect(162, 283, 2, 15));
    // Empty texts take 2 points and the gap, to the last label, past nothing.
    for (size_t i = 3; i < 16; ++i)
        EXPECT_EQ(view->zb[i]->Frame(), tk::CRect(162 + 7 * static_cast<double>(i - 2), 283, 2, 15))
            << i;
    EXPECT_EQ(Legends(*view), "LLLL--");
    // The titles of panes 0, 2, 3, 4, 5 lie above their siblings, the last
    // brought up (the price pane's) on top.
    EXPECT_EQ(view->Subviews().back().get(), view->m_topzblabel.get());

    // A second pass with nothing changed gives the same frames.
    std::vector<tk::CRect> before;
    // All 6 * 17 = 102 frames, the collapsed panes' too. A layout that built on the frames of the
    // last pass instead of the texts would drift here.
    for (int n = 0; n < 6; ++n) {
        before.push_back(Title(*view, n).Frame());
        for (const tk::TRef<NSLabelEx>& p : Values(*view, n))
            before.push_back(p->Frame());
    }
    view->OnResizeZb();
    std::vector<tk::CRect> after;
    for (int n = 0; n < 6; ++n) {
        after.push_back(Title(*view, n).Frame());
        for (const tk::TRef<NSLabelEx>& p : Values(*view, n))
            after.push_back(p->Frame());
    }
    EXPECT_EQ(before, after);
}

TEST_F(ZstLegends, LayoutTitleWidths) {
    Feed();
    Vertical(3);
    view->m_nleftblank = 40;
    NSLabelEx& title = *view->m_zblabel;
    title.setFont(tk::SystemFont(12));
    struct Case {
        const char* pszWhat;
        std::string text;
        bool bBrkf;
        double fWidth;
    };
    // The width is the larger of 55 and the text's width + 2: 54 gives 56, while 48 would give 50
    // and stays at 55. The broker layout takes a fixed 80 even for a text of 120.
    const Case cases[] = {
        {"empty text", "", false, 55},
        {"60 wide", Narrow(10), false, 62},
        {"48 wide (below the least width)", Narrow(8), false, 55},
        {"54 wide (just above it)", Narrow(9), false, 56},
        {"broker layout, empty", "", true, 80},
        {"broker layout, 120 wide", Narrow(20), true, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Settings().setBbrkfflag(c.bBrkf ? 1 : 0);
        title.setText(c.text);
        view->zb[0]->setText("");
        view->OnResizeZb();
        EXPECT_DOUBLE_EQ(title.Frame().Width(), c.fWidth);
        EXPECT_DOUBLE_EQ(view->zb[0]->Frame().X(), 40 + c.fWidth + 5);
        // The price pane's title always fits its text; in the broker layout
        // that legend is collapsed.
        EXPECT_EQ(Legends(*view), c.bBrkf ? "-LLL--" : "LLLL--");
        // A collapsed legend has a frame of width 0, so the price title can only be measured
        // outside the broker layout.
        if (!c.bBrkf) {
            view->m_topzblabel->setFont(tk::SystemFont(12));
            view->m_topzblabel->setText(c.text);
            view->OnResizeZb();
            EXPECT_DOUBLE_EQ(view->m_topzblabel->Frame().Width(), c.fWidth);
        }
    }
}

TEST_F(ZstLegends, LayoutSwitchPerPane) {
    // The two height rows bracket the least height: a pane 0.0001 high collapses and one 0.0002
    // high is laid out. In the first of them the sub-panes are 0.0001 high but the price pane,
    // twice as high, has 0.0002 and keeps its legend.
    struct Case {
        const char* pszWhat;
        std::function<void(EQimZstView&)> set;
        const char* pszLegends;  // panes 0 to 5
    };
    // The volume pane has rules of its own. The small vertical chart lays out its legend even on a
    // past day or without minutes, and the small caption mode takes it away, both in that chart
    // and in the vertical mode, where panes 0, 2 and 3 stay.
    const Case cases[] = {
        {"vertical, three panes below the price", [](EQimZstView&) {}, "LLLL--"},
        {"vertical, five panes below the price",
         [this](EQimZstView&) { Settings().setNftnum_zst(5); }, "LLLLLL"},
        {"neither vertical nor horizontal", [](EQimZstView& v) { v.m_bqimvertmode = false; },
         "------"},
        {"horizontal layout only (no sub-panes there)",
         [](EQimZstView& v) {
             v.m_bqimvertmode = false;
             v.m_bheriflag = true;
         },
         "LL----"},
        {"past day", [](EQimZstView& v) { v.m_bhisflag = true; }, "------"},
        {"past day, vertical history", [](EQimZstView& v) { v.m_bqimvertmode_hisflag = true; },
         "------"},
        {"past day in the small vertical chart",
         [](EQimZstView& v) {
             v.m_bhisflag = true;
             v.m_bsmallqimvertflag = true;
         },
         "-L----"},
        {"no minutes", [](EQimZstView& v) { v.m_MinuteData.clear(); }, "------"},
        {"no minutes, small vertical chart",
         [](EQimZstView& v) {
             v.m_MinuteData.clear();
             v.m_bsmallqimvertflag = true;
         },
         "-L----"},
        {"small vertical chart with the small caption mode",
         [](EQimZstView& v) {
             v.m_bsmallqimvertflag = true;
             v.m_bsmallxcmode = true;
         },
         "------"},
        {"small caption mode", [](EQimZstView& v) { v.m_bsmallxcmode = true; }, "L-LL--"},
        {"broker layout", [this](EQimZstView&) { Settings().setBbrkfflag(1); }, "-LLL--"},
        {"sub-panes hidden", [](EQimZstView& v) { v.m_bhideftflag = true; }, "L-----"},
        {"pane 2 fills the chart",
         [](EQimZstView& v) {
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 2;
         },
         "L-L---"},
        // Sub-panes are two rows high, the price pane four.
        {"sub-pane 0.0001 high", [](EQimZstView& v) { v.perSecHeight = 0.0001F / 2; }, "L-----"},
        {"sub-pane 0.0002 high", [](EQimZstView& v) { v.perSecHeight = 0.0002F / 2; }, "LLLL--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Baseline();
        view = MakeView({800, 600, "600000", 1});
        Feed();
        Vertical(3);
        // Last of the preparation: a row that clears m_MinuteData or changes the pane count must
        // not be undone by Feed or Vertical.
        c.set(*view);
        // Laid out first, so that a collapse shows.
        for (int n = 0; n < 6; ++n)
            Title(*view, n).SetFrame(tk::CRect(1, 1, 50, 15));
        view->OnResizeZb();
        EXPECT_EQ(Legends(*view), c.pszLegends);
    }
}

TEST_F(ZstLegends, LayoutVolumeTitleAfterTheSecondArrow) {
    Feed();
    Vertical(3);
    view->m_nleftblank = 40;
    if (!view->m_plrview2) {
        view->m_plrview2 = tk::MakeRef<QimNSImageView>(tk::CRect());
        view->AddSubview(view->m_plrview2);
    }
    const tk::TRef<QimNSImageView> arrow = view->m_plrview2;
    arrow->SetFrame(tk::CRect(0, 100, 16, 16));
    struct Case {
        float fAlpha;
        double fTitleX;
    };
    // While the arrow is fully shown the title follows its right edge: 0 + 16 + 10 = 26. At alpha
    // 0.5 it already counts as hidden, and the title goes back to the left blank of 40.
    for (const Case& c : {Case{1.0F, 26}, Case{0.5F, 40}, Case{0.0F, 40}}) {
        SCOPED_TRACE(c.fAlpha);
        arrow->setAlpha(c.fAlpha);
        view->OnResizeZb();
        EXPECT_DOUBLE_EQ(view->m_midzblabel->Frame().X(), c.fTitleX);
        // Only the volume pane follows the arrow.
        EXPECT_DOUBLE_EQ(view->m_zblabel->Frame().X(), 40);
    }
    // The volume title is not brought to the front.
    EXPECT_NE(view->Subviews().back().get(), view->m_midzblabel.get());
}

TEST_F(ZstLegends, ZeroZbLabelOutsideThePanesChangesNothing) {
    Feed();
    Vertical(3);
    view->OnResizeZb();
    ASSERT_EQ(Legends(*view), "LLLL--");
    view->ZeroZbLabel(6);
    view->ZeroZbLabel(-1);
    EXPECT_EQ(Legends(*view), "LLLL--");
    view->ZeroZbLabel(2);
    EXPECT_EQ(Legends(*view), "LL-L--");
    // The title of a collapsed pane keeps its alpha.
    EXPECT_EQ(view->m_zblabel->Alpha(), 1.0F);
}

// --- The pane legends ----------------------------------------------------------

const tag_INDEXINFO& FormulaNamed(EQimZstView& v, const char* pszCode) {
    // The view's engine can be absent, which counts as not found. ASSERT cannot be used in a
    // function that returns a value, so a failed lookup is recorded and an empty formula returned.
    // That one is static so that the reference stays valid.
    const tag_INDEXINFO* p = v.m_tcalc ? v.m_tcalc->FindFormula(0, pszCode) : nullptr;
    EXPECT_NE(p, nullptr) << pszCode;
    static const tag_INDEXINFO s_none{};
    return p ? *p : s_none;
}

int32_t& PaneIndex(EQimZstView& v, int nPane) {
    int32_t* indexes[] = {&v.m_ntopzbindex, &v.m_nmidzbindex, &v.m_nbotzbindex,
                          &v.m_nf3zbindex,  &v.m_nf4zbindex,  &v.m_nf5zbindex};
    return *indexes[nPane];
}

std::vector<zb_Unit>& Results(EQimZstView& v, int nPane) {
    std::vector<zb_Unit>* lists[] = {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData,
                                     &v.m_ZbDataf3,  &v.m_ZbDataf4,  &v.m_ZbDataf5};
    return *lists[nPane];
}

// The pane shows the formula of that code name, as the choice leaves it.
void Choose(EQimZstView& v, int nPane, const char* pszCode) {
    // Both are needed: the legend looks the formula up by its index and, when that finds none, by
    // the code name in textgs. The caption, text(), is not changed here.
    PaneIndex(v, nPane) = FormulaNamed(v, pszCode).nIndexNo;
    Title(v, nPane).textgs = pszCode;
}

void ShowLegend(EQimZstView& v, int nPane, int32_t nMinute) {
    switch (nPane) {
        case 0:
            return v.ShowTopZbInfo(nMinute);
        case 1:
            return v.ShowMidZbInfo(nMinute);
        case 2:
            return v.ShowZbInfo(nMinute);
        case 3:
            return v.Showf3ZbInfo(nMinute);
        case 4:
            return v.Showf4ZbInfo(nMinute);
        default:
            return v.Showf5ZbInfo(nMinute);
    }
}

// One minute's unit with line values (the marker where missing).
zb_Unit Unit(std::initializer_list<float> values) {
    zb_Unit u;
    int32_t n = 1;
    for (float f : values)
        u.SetFloatValue(n++, f);
    return u;
}

const float kMissing = FmlInvalidValue();

std::vector<std::string> Texts(EQimZstView& v, int nPane) {
    std::vector<std::string> out;
    for (const tk::TRef<NSLabelEx>& p : Values(v, nPane))
        out.push_back(p->text());
    return out;
}

// The expected texts of the sixteen labels: the given ones, then empty.
std::vector<std::string> ExpectLegend(std::vector<std::string> texts) {
    // Pads with empty strings, so a label that should have been emptied and still holds old text
    // fails the comparison. More than sixteen texts would be cut.
    texts.resize(16);
    return texts;
}

std::string Decimals(double f, int nDecimals) {
    char ac[64];
    std::snprintf(ac, sizeof(ac), "%.*f", nDecimals, f);
    return ac;
}

// The width a label takes when a legend is written: the text's own, without the 2 points that the
// layout pass adds.
double Width12(const std::string& text) {
    const tk::CFontDesc font = tk::SystemFont(12);
    return QimNSString::sizeWithMyFont(text, &font, 0).width;
}

void ExpectLegendColour(const std::optional<tk::CColor>& actual,
                        const std::optional<tk::CColor>& expected, const std::string& what) {
    // A mismatch in presence ends the helper here, so the comparisons below read two colours that
    // exist. Two absent colours count as equal.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!expected) return;
    EXPECT_EQ(actual->r, expected->r) << what;
    EXPECT_EQ(actual->g, expected->g) << what;
    EXPECT_EQ(actual->b, expected->b) << what;
    EXPECT_EQ(actual->a, expected->a) << what;
}

// The legend rows placed as a layout pass leaves them (titles at x 40, 55
// wide; value labels at a marked frame with a marked text) and every
// control at the rows' right end hidden, so that the limit is the view's
// width less the right blank (765).
class ZstPaneLegends : public ZstLegends {
protected:
    void SetUp() override {
        ZstLegends::SetUp();
        Prepare();
    }
    void Prepare() {
        // The side-panel arrows come with the cursor work: stand-ins.
        for (tk::TRef<QimNSImageView>* p : {&view->m_plrview, &view->m_plrview2}) {
            if (*p) continue;
            *p = tk::MakeRef<QimNSImageView>(tk::CRect());
            view->AddSubview(*p);
        }
        view->m_nrightblank = 35;
        // A shown control can pull the limit in to its own x, so a test turns on just the ones it
        // is about. The casts give the list one type, and a control the view lacks is skipped.
        for (tk::CView* p : {static_cast<tk::CView*>(view->m_hplabel.get()),
                             static_cast<tk::CView*>(view->m_plrview.get()),
                             static_cast<tk::CView*>(view->pfullview.get()),
                             static_cast<tk::CView*>(view->m_zsnameLabel.get()),
                             static_cast<tk::CView*>(view->m_laylabel.get()),
                             static_cast<tk::CView*>(view->m_jhjjlabel.get())})
            if (p) p->SetAlpha(0);
        for (int n = 0; n < 6; ++n) {
            // The titles lie on six rows, y 100 to 200, while the value labels are put at y 100 in
            // every pane. Pane 2's title is at 140 and its labels are still expected at 100:
            // writing a legend sets a label's x and width and keeps its y and height.
            Title(*view, n).SetFrame(tk::CRect(40, 100 + 20 * n, 55, 15));
            for (const tk::TRef<NSLabelEx>& p : Values(*view, n)) {
                p->SetFrame(kMarked);
                p->setText("old");
            }
        }
    }
    // A new view for a case of a table, with the day's quote (average
    // price 10.05).
    void Fresh() {
        // Feed is not called, so a case puts its own results into the lists.
        Baseline();
        view = MakeView({800, 600, "600000", 1});
        Prepare();
        view->currInfo = day.quote;
        view->currInfo->fjj = 10.05F;
    }
    const tk::CRect kMarked = tk::CRect(1, 100, 9, 15);
};

using TextsFn = std::function<std::vector<std::string>(EQimZstView&)>;

// The texts of a case that do not depend on the view.
TextsFn Fixed(std::vector<std::string> texts) {
    return [texts](EQimZstView&) { return ExpectLegend(texts); };
}

TEST_F(ZstPaneLegends, SubPaneKdjExample) {
    Choose(*view, 2, "KDJ");
    const tag_INDEXINFO& kdj = FormulaNamed(*view, "KDJ");
    view->m_ZbData = {Unit({81.257F, 77.5F, kMissing})};
    const std::optional<tk::CColor> before = view->zb[3]->getTextColor();
    view->ShowZbInfo(-1);
    EXPECT_EQ(Texts(*view, 2), ExpectLegend({"K 81.26", "D 77.50", ""}));
    const double w1 = Width12("K 81.26"), w2 = Width12("D 77.50");
    // The title ends at 95 and the gap is 5, so the first label starts at 100. Each next one
    // starts 5 after the end of the one before.
    EXPECT_EQ(view->zb[0]->Frame(), tk::CRect(100, 100, w1, 15));
    EXPECT_EQ(view->zb[1]->Frame(), tk::CRect(100 + w1 + 5, 100, w2, 15));
    // A missing value: emptied, but placed (width 0) and coloured.
    EXPECT_EQ(view->zb[2]->Frame(), tk::CRect(100 + w1 + 5 + w2 + 5, 100, 0, 15));
    // The colour belongs to the formula's line, counted from 0 here, and is set even where the
    // value is missing.
    for (int k = 0; k < 3; ++k)
        ExpectLegendColour(view->zb[static_cast<size_t>(k)]->getTextColor(),
                           view->GetLineColor(&kdj, k), "line " + std::to_string(k));
    // Past the last line: emptied, frame and colour kept.
    for (size_t i = 3; i < 16; ++i)
        EXPECT_EQ(view->zb[i]->Frame(), kMarked) << i;
    ExpectLegendColour(view->zb[3]->getTextColor(), before, "label 4");
}

TEST_F(ZstPaneLegends, SubPaneCases) {
    struct Case {
        const char* pszWhat;
        std::function<void(EQimZstView&)> set;
        int nPane;
        // Counted from 0. Both -1 and a number past the end mean the last minute, which is why 3
        // is used on a list of three.
        int32_t nMinute;
        TextsFn texts;
        std::function<void(EQimZstView&)> check = nullptr;
    };
    const std::vector<std::string> first = {"K 81.26", "D 77.50"};
    const std::vector<std::string> last = {"K 83.26", "D 79.50"};
    auto maximise = [](int nPane) {
        return [nPane](EQimZstView& v) {
            v.m_bftmaxflag = true;
            v.m_nftmaxindex = nPane;
        };
    };
    auto none = [](EQimZstView&) {};
    // While one sub-pane fills the chart, the legends of the others are emptied instead of keeping
    // their last texts.
    const Case cases[] = {
        {"minute -1 is the last", none, 2, -1, Fixed(last)},
        {"a minute past the end is the last", none, 3, 3, Fixed(last)},
        {"minute 0 is the first", none, 4, 0, Fixed(first)},
        {"minute 1", none, 5, 1, Fixed({"K 82.26", "D 78.50"})},
        {"an empty results list", [](EQimZstView& v) { v.m_ZbData.clear(); }, 2, 0, Fixed({})},
        {"pane 3 fills the chart: pane 2 emptied", maximise(3), 2, -1, Fixed({})},
        {"pane 3 fills the chart: pane 3 written", maximise(3), 3, -1, Fixed(last)},
        {"pane 3 fills the chart: pane 5 emptied", maximise(3), 5, -1, Fixed({})},
        {"sub-panes hidden", [](EQimZstView& v) { v.m_bhideftflag = true; }, 3, -1, Fixed({})},
        {"the moving averages without line names",
         [](EQimZstView& v) {
             // The moving averages and the volume indicator lose the line name but keep the blank
             // after it, so their texts start with a space.
             Choose(v, 2, "MA");
             v.m_ZbData = {Unit({10.05F, 10.1F, 10.123F})};
         },
         2, -1, Fixed({" 10.05", " 10.10", " 10.12"})},
        {"the volume indicator: volume texts without names",
         [](EQimZstView& v) {
             Choose(v, 2, "VOL");
             ASSERT_EQ(v.m_nbotzbindex, v.m_nvolzbindex);
             v.m_ZbData = {Unit({1520, 152000, 3.5e8F})};
         },
         2, 0,
         [](EQimZstView& v) {
             return ExpectLegend(
                 {" " + v.formatVol(1520), " " + v.formatVol(152000), " " + v.formatVol(3.5e8F)});
         }},
        {"two decimals whatever the security",
         [](EQimZstView& v) {
             v.m_ZbData = {Unit({3.14159F, -0.5F, 1e6F})};
         },
         2, -1, Fixed({"K 3.14", "D -0.50", "J 1000000.00"})},
        {"an index of no formula: the title's code name finds it",
         [](EQimZstView& v) { v.m_nbotzbindex = 30000; }, 2, -1, Fixed(last),
         [](EQimZstView& v) { EXPECT_EQ(v.m_nbotzbindex, FormulaNamed(v, "KDJ").nIndexNo); }},
        {"no formula by index or code name",
         [](EQimZstView& v) {
             // An index that finds nothing sends the lookup to the title's textgs. When that name
             // is found, its index is stored in the pane, as the row before shows. With NOSUCH the
             // pane keeps 30000 and the legend is emptied.
             v.m_nbotzbindex = 30000;
             v.m_zblabel->textgs = "NOSUCH";
         },
         2, -1, Fixed({}), [](EQimZstView& v) { EXPECT_EQ(v.m_nbotzbindex, 30000); }},
        {"no formula by index, no code name",
         [](EQimZstView& v) {
             v.m_nbotzbindex = 30000;
             v.m_zblabel->textgs.clear();
         },
         2, -1, Fixed({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Fresh();
        // The three minutes differ by 1 in each line, so the text tells which minute was read. The
        // third line is missing in all of them and gives an empty label.
        for (int n = 2; n <= 5; ++n) {
            Choose(*view, n, "KDJ");
            Results(*view, n) = {Unit({81.257F, 77.5F, kMissing}), Unit({82.257F, 78.5F, kMissing}),
                                 Unit({83.257F, 79.5F, kMissing})};
        }
        c.set(*view);
        ShowLegend(*view, c.nPane, c.nMinute);
        EXPECT_EQ(Texts(*view, c.nPane), c.texts(*view));
        if (c.check) c.check(*view);
    }
}

// Places the pane's title so that its first value label, of that text in
// the 12-point font, ends at x, and writes the legend.
std::string FirstAt(EQimZstView& v, int nPane, double x, const std::string& text) {
    NSLabelEx& title = Title(v, nPane);
    const tk::CRect t = title.Frame();
    // Solves the placement for the title's x: title x + title width + 5 + text width = x. This
    // holds where the first label follows the title's frame, not its text as under the
    // average-price setting, and where the label's font is 12 points.
    title.SetFrame(tk::CRect(x - Width12(text) - 5 - t.Width(), t.Y(), t.Width(), t.Height()));
    ShowLegend(v, nPane, -1);
    return Values(v, nPane)[0]->text();
}

TEST_F(ZstPaneLegends, SubPaneRightLimit) {
    Choose(*view, 2, "KDJ");
    view->m_ZbData = {Unit({81.257F, 77.5F, kMissing})};
    const std::string k = "K 81.26";
    NSLabelEx& hp = *view->m_hplabel;
    hp.SetFrame(tk::CRect(600, 100, 30, 15));
    hp.setText("展开");
    hp.setAlpha(1);
    // Not maximised: the view's width less the right blank.
    EXPECT_EQ(FirstAt(*view, 2, 765, k), k);
    // One point past the limit is enough to empty the label, while ending at 765 exactly still
    // fits. The expand label is shown at 600 here and plays no part while no pane fills the chart.
    EXPECT_EQ(FirstAt(*view, 2, 766, k), "");
    // Pane 2 fills the chart: the expand label's x less 2.
    view->m_bftmaxflag = true;
    view->m_nftmaxindex = 2;
    EXPECT_EQ(FirstAt(*view, 2, 598, k), k);
    EXPECT_EQ(FirstAt(*view, 2, 599, k), "");
    hp.setText("收缩");
    EXPECT_EQ(FirstAt(*view, 2, 599, k), "");
    // A label past the limit keeps its frame, so every later one is past it
    // too.
    EXPECT_EQ(view->zb[1]->text(), "");
    // The title was placed for an end at 599, so the second label starts at 599 + 5 = 604.
    EXPECT_DOUBLE_EQ(view->zb[1]->Frame().X(), 604);
    // Another text, or the label hidden (alpha 0 or 0.5): the view's limit.
    hp.setText("其他");
    EXPECT_EQ(FirstAt(*view, 2, 765, k), k);
    hp.setText("展开");
    // Half shown counts as hidden here, as it does for the arrow beside the volume title.
    for (float fAlpha : {0.0F, 0.5F}) {
        hp.setAlpha(fAlpha);
        EXPECT_EQ(FirstAt(*view, 2, 765, k), k);
        EXPECT_EQ(FirstAt(*view, 2, 766, k), "");
    }
}

TEST_F(ZstPaneLegends, SubPaneFromTheEngineRun) {
    Vertical(5);
    // The formulas are chosen before Feed, since showMinute runs the engine for the panes'
    // formulas. Chosen after it, they would meet results worked out for the earlier choice.
    Choose(*view, 2, "MACD");
    Choose(*view, 3, "KDJ");
    Feed();
    ASSERT_EQ(view->m_ZbData.size(), view->m_MinuteData.size());
    const zb_Unit& u = view->m_ZbData.back();
    ASSERT_TRUE(FmlIsValid(u.GetValue(1)));
    view->ShowZbInfo(-1);
    EXPECT_EQ(Texts(*view, 2), ExpectLegend({"DIF " + Decimals(u.GetValue(1), 2),
                                             "DEA " + Decimals(u.GetValue(2), 2),
                                             "MACD " + Decimals(u.GetValue(3), 2)}));
    const zb_Unit& k0 = view->m_ZbDataf3.front();
    view->Showf3ZbInfo(0);
    std::vector<std::string> kdj;
    // At the first minute a line may have no value yet, so the expected text is built from what
    // the engine gave: a name and a number, or empty.
    for (int n = 1; n <= 3; ++n)
        kdj.push_back(FmlIsValid(k0.GetValue(n)) ? std::string(n == 1   ? "K "
                                                               : n == 2 ? "D "
                                                                        : "J ") +
                                                       Decimals(k0.GetValue(n), 2)
                                                 : "");
    EXPECT_EQ(Texts(*view, 3), ExpectLegend(kdj));
}

TEST_F(ZstPaneLegends, VolumePaneCases) {
    struct Case {
        const char* pszWhat;
        std::function<void(EQimZstView&)> set;
        const char* pszTitle;  // null: the title is not touched
        TextsFn texts;
        // True where the label takes the volume colour of the palette instead of the colour of the
        // formula's first line.
        bool bVolumeColour = false;
    };
    // Sets all three, so that a row does not depend on the flags it leaves off. With the setting
    // and the broker layout both on, the broker layout decides the title.
    auto flags = [](bool bHis, bool bXcssxs, bool bBrkf) {
        return [=](EQimZstView& v) {
            v.m_bhisflag = bHis;
            v.m_custom->setM_bxcssxsflag(bXcssxs ? 1 : 0);
            v.m_custom->setBbrkfflag(bBrkf ? 1 : 0);
        };
    };
    // On a past day, or while another pane fills the chart, the values are emptied but the volume
    // title is still written.
    const Case cases[] = {
        {"past day, volume", flags(true, false, false), "分时成交量", Fixed({})},
        {"past day, volume, average-price setting", flags(true, true, false), "现量", Fixed({})},
        {"past day, volume, broker layout", flags(true, false, true), "成交量", Fixed({})},
        {"past day, volume, broker layout and the setting", flags(true, true, true), "成交量",
         Fixed({})},
        {"vertical history, volume", [](EQimZstView& v) { v.m_bqimvertmode_hisflag = true; },
         "分时成交量", Fixed({})},
        {"another pane fills the chart, volume",
         [](EQimZstView& v) {
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 2;
         },
         "分时成交量", Fixed({})},
        {"past day, three-line indicator",
         [](EQimZstView& v) {
             Choose(v, 1, "MACD");
             v.m_bhisflag = true;
         },
         nullptr, Fixed({})},
        {"volume: one value, the line name hidden", flags(false, false, false), "分时成交量",
         [](EQimZstView& v) { return ExpectLegend({" " + v.formatVol(1520)}); }},
        {"volume, average-price setting", flags(false, true, false), "现量",
         [](EQimZstView& v) { return ExpectLegend({v.formatVol(1520)}); }, true},
        {"volume, broker layout", flags(false, false, true), "成交量",
         [](EQimZstView& v) {
             // The broker layout puts three figures into the first label as one text, so the other
             // fifteen are empty.
             return ExpectLegend({"量:" + v.GetJsHq(9) + "  现手:" + v.formatVol(1520) +
                                  "  均价:" + v.GetJsHq(16)});
         },
         true},
        {"three-line indicator",
         [](EQimZstView& v) {
             Choose(v, 1, "MACD");
             v.m_ZbDataMid = {Unit({0.126F, -0.5F, 1.25F})};
         },
         nullptr, Fixed({"DIF 0.13", "DEA -0.50", "MACD 1.25"})},
        {"no results, volume", [](EQimZstView& v) { v.m_ZbDataMid.clear(); }, "分时成交量",
         Fixed({})},
        {"no results, three-line indicator",
         [](EQimZstView& v) {
             Choose(v, 1, "MACD");
             v.m_ZbDataMid.clear();
         },
         nullptr, Fixed({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Fresh();
        Choose(*view, 1, "VOL");
        ASSERT_EQ(view->m_nmidzbindex, view->m_nvolzbindex);
        // The volume indicator's further lines have values too.
        view->m_ZbDataMid = {Unit({1520, 1000, 2000})};
        // A caption and an empty code name that the volume's legend must replace, so that a title
        // left alone cannot pass for a written one.
        view->m_midzblabel->setText("MACD(12,26,9)");
        view->m_midzblabel->textgs = "";
        c.set(*view);
        const std::string title = view->m_midzblabel->text();
        view->ShowMidZbInfo(-1);
        EXPECT_EQ(Texts(*view, 1), c.texts(*view));
        if (c.pszTitle) {
            EXPECT_EQ(view->m_midzblabel->text(), c.pszTitle);
            EXPECT_EQ(view->m_midzblabel->textgs, "VOL");
        } else {
            EXPECT_EQ(view->m_midzblabel->text(), title);
        }
        if (view->midzb[0]->text().empty()) continue;
        // Placed after the title's frame, or after its text under the
        // average-price setting.
        const tk::CRect t = view->m_midzblabel->Frame();
        // Under the average-price setting the label starts at the title's x + the text's width +
        // 5, whatever the width of the title's frame.
        const double fAfter = view->m_custom->m_bxcssxsflag()
                                  ? QimNSString::sizeWithMyFont(view->m_midzblabel->text(),
                                                                &*view->m_midzblabel->font(), 0)
                                        .width
                                  : t.Width();
        EXPECT_DOUBLE_EQ(view->midzb[0]->Frame().X(), t.X() + 5 + fAfter);
        const tag_INDEXINFO& r =
            FormulaNamed(*view, view->m_nmidzbindex == view->m_nvolzbindex ? "VOL" : "MACD");
        ExpectLegendColour(view->midzb[0]->getTextColor(),
                           c.bVolumeColour ? view->m_ColourInfo->GGKPanKou_VolumeColor()
                                           : view->GetLineColor(&r, 0),
                           "colour");
    }
}

TEST_F(ZstPaneLegends, VolumePaneFontFitsTheBrokerLayout) {
    Settings().setBbrkfflag(1);
    view->currInfo = day.quote;
    Choose(*view, 1, "VOL");
    view->m_ZbDataMid = {Unit({1520})};
    const std::string text = "量:" + view->GetJsHq(9) + "  现手:" + view->formatVol(1520) +
                             "  均价:" + view->GetJsHq(16);
    auto width = [&](double fSize) {
        const tk::CFontDesc font = tk::SystemFont(fSize);
        return QimNSString::sizeWithMyFont(text, &font, 0).width;
    };
    // The room F = L - 5 - x0 - 2, x0 the title's right edge + 5.
    const tk::CRect t = view->m_midzblabel->Frame();
    const double x0 = t.X() + t.Width() + 5;
    struct Case {
        const char* pszWhat;
        double fRoom;
        double fSize;
        bool bShown;
    };
    // The expected size is the largest of 11, 10, 9 and 8 at which the text fits the room, and 8
    // when none does. In the last row the limit is x0 + width(8) - 8 + 7, so the label at 8 ends 1
    // point past it and is emptied, though it keeps the width of that size.
    const Case cases[] = {
        {"fits at 11", width(11), 11, true},
        {"200 wide at 11 in 190: 10", width(11) * 190 / 200, 10, true},
        {"fits at 9 only", width(9), 9, true},
        {"too wide at 9: 8, shown", width(9) - 0.5, 8, true},
        {"too wide at 9: 8, still past the limit", width(8) - 8, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Turns the room into a right blank: the limit has to be fRoom + x0 + 7, and 800 less that
        // is the blank that gives it.
        view->m_nrightblank = static_cast<float>(800 - (c.fRoom + x0 + 7));
        // Set back for each row, since writing the legend leaves the smaller size on the label.
        view->midzb[0]->setFont(tk::SystemFont(11));
        view->ShowMidZbInfo(-1);
        EXPECT_EQ(view->midzb[0]->font()->size, c.fSize);
        EXPECT_EQ(view->midzb[0]->text(), c.bShown ? text : "");
        EXPECT_DOUBLE_EQ(view->midzb[0]->Frame().Width(), width(c.fSize));
    }
}

TEST_F(ZstPaneLegends, VolumePaneRightLimit) {
    // An indicator that is not the volume's, so the label's width does not
    // depend on the limit.
    Choose(*view, 1, "MACD");
    view->m_ZbDataMid = {Unit({0.126F, -0.5F, 1.25F})};
    const std::string dif = "DIF 0.13";
    view->midzb[0]->setFont(tk::SystemFont(12));
    NSLabelEx& hp = *view->m_hplabel;
    QimNSImageView& lr = *view->m_plrview;
    QimNSImageView& full = *view->pfullview;
    hp.SetFrame(tk::CRect(500, 0, 30, 15));
    lr.SetFrame(tk::CRect(300, 0, 16, 16));
    full.SetFrame(tk::CRect(600, 0, 16, 16));
    struct Case {
        const char* pszWhat;
        bool bHp, bLr, bFull, bBrkf;
        double fLimit;
    };
    // The expand label comes first. Without it the full-screen button limits the row in the broker
    // layout and the switch arrow outside it. Each is passed over in the other layout even when
    // shown, and then the right blank decides. The margin is 5, so an x of 300 gives 295.
    const Case cases[] = {
        {"expand label shown: its x less 5, whatever else", true, true, true, false, 495},
        {"expand label shown, broker layout", true, true, true, true, 495},
        {"switch arrow", false, true, true, false, 295},
        {"broker layout: the full-screen button", false, true, true, true, 595},
        {"broker layout without the button", false, true, false, true, 765},
        {"the button without the broker layout", false, false, true, false, 765},
        {"nothing shown", false, false, false, false, 765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Settings().setBbrkfflag(c.bBrkf ? 1 : 0);
        hp.setText("收缩");
        hp.setAlpha(c.bHp ? 1 : 0);
        lr.setAlpha(c.bLr ? 1 : 0);
        full.setAlpha(c.bFull ? 1 : 0);
        EXPECT_EQ(FirstAt(*view, 1, c.fLimit, dif), dif);
        EXPECT_EQ(FirstAt(*view, 1, c.fLimit + 1, dif), "");
    }
}

TEST_F(ZstPaneLegends, PricePaneCases) {
    struct Case {
        const char* pszWhat;
        std::function<void(EQimZstView&)> set;
        TextsFn texts;  // null: untouched
    };
    // A fund priced to three decimals, the setting on.
    auto fund = [](int nDecimals, bool bSetting, const char* pszClass) {
        // For the moving averages a third decimal needs all of these at once: three decimals in
        // the quote, the setting, and the class FUND or ZQHG. 1.2346 then reads 1.235, and 1.23
        // when one of them is lacking.
        return [=](EQimZstView& v) {
            v.currInfo->xsflag = nDecimals;
            v.m_custom->setM_bjjzq_maxsflag_3(bSetting ? 1 : 0);
            v.m_gglb = pszClass;
        };
    };
    const Case cases[] = {
        {"past day: untouched", [](EQimZstView& v) { v.m_bhisflag = true; }, nullptr},
        {"vertical history: untouched", [](EQimZstView& v) { v.m_bqimvertmode_hisflag = true; },
         nullptr},
        {"small vertical chart: untouched", [](EQimZstView& v) { v.m_bsmallqimvertflag = true; },
         nullptr},
        {"broker layout: untouched", [](EQimZstView& v) { v.m_custom->setBbrkfflag(1); }, nullptr},
        {"another pane fills the chart: still written",
         [](EQimZstView& v) {
             // Unlike the panes below it, the price pane has its legend written while another pane
             // fills the chart and the sub-panes are hidden.
             v.m_bftmaxflag = true;
             v.m_nftmaxindex = 2;
             v.m_bhideftflag = true;
         },
         Fixed({" 1.23", " 10.00"})},
        {"fund, three decimals, the setting on", fund(3, true, "FUND"),
         Fixed({" 1.235", " 10.000"})},
        {"repurchase, three decimals, the setting on", fund(3, true, "ZQHG"),
         Fixed({" 1.235", " 10.000"})},
        {"fund, three decimals, the setting off", fund(3, false, "FUND"),
         Fixed({" 1.23", " 10.00"})},
        {"fund, two decimals, the setting on", fund(2, true, "FUND"), Fixed({" 1.23", " 10.00"})},
        {"a share, three decimals, the setting on", fund(3, true, "SHAG"),
         Fixed({" 1.23", " 10.00"})},
        {"decimals outside 0 to 5 count as 2", fund(12, true, "FUND"), Fixed({" 1.23", " 10.00"})},
        {"not the moving averages: two decimals",
         [&](EQimZstView& v) {
             fund(3, true, "FUND")(v);
             Choose(v, 0, "KDJ");
         },
         Fixed({"K 1.23", "D 10.00"})},
        {"the volume indicator",
         [](EQimZstView& v) {
             Choose(v, 0, "VOL");
             v.m_ZbDataTop = {Unit({152000})};
         },
         [](EQimZstView& v) { return ExpectLegend({" " + v.formatVol(152000)}); }},
        {"no results", [](EQimZstView& v) { v.m_ZbDataTop.clear(); }, Fixed({})},
        {"no results, average-price setting",
         [](EQimZstView& v) {
             // With no results the average price stands in the first label, but only under this
             // setting; the row before leaves it empty.
             v.m_ZbDataTop.clear();
             v.m_custom->setM_bxcssxsflag(1);
         },
         [](EQimZstView& v) { return ExpectLegend({v.GetJsHq(16)}); }},
        {"no formula",
         [](EQimZstView& v) {
             Title(v, 0).textgs = "";
             v.m_ntopzbindex = 30000;
         },
         Fixed({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Fresh();
        Choose(*view, 0, "MA");
        view->m_ZbDataTop = {Unit({1.2346F, 10.0F})};
        view->m_topzblabel->setText("MA(5,10)");
        c.set(*view);
        view->ShowTopZbInfo(-1);
        if (!c.texts) {
            EXPECT_EQ(Texts(*view, 0), std::vector<std::string>(16, "old"));
            EXPECT_EQ(view->topzb[0]->Frame(), kMarked);
        } else {
            EXPECT_EQ(Texts(*view, 0), c.texts(*view));
        }
    }
}

TEST_F(ZstPaneLegends, PricePaneAveragePriceWithoutResults) {
    Settings().setM_bxcssxsflag(1);
    view->currInfo = day.quote;
    view->currInfo->fjj = 10.05F;
    view->m_topzblabel->setText("均价");
    view->m_ZbDataTop.clear();
    view->ShowTopZbInfo(5);
    NSLabelEx& first = *view->topzb[0];
    EXPECT_EQ(first.text(), "10.05");
    // After the title's text, not its frame.
    const double fText = QimNSString::sizeWithMyFont("均价", &*view->m_topzblabel->font(), 0).width;
    EXPECT_EQ(first.Frame(), tk::CRect(40 + fText + 5, 100, Width12("10.05"), 15));
    ExpectLegendColour(first.getTextColor(), view->m_ColourInfo->GGKPanKou_VolumeColor(), "colour");
}

TEST_F(ZstPaneLegends, PricePaneRightLimit) {
    Choose(*view, 0, "KDJ");
    view->m_ZbDataTop = {Unit({1.25F})};
    const std::string k = "K 1.25";
    NSLabelEx& name = *view->m_zsnameLabel;
    NSLabelEx& lay = *view->m_laylabel;
    NSLabelEx& jhjj = *view->m_jhjjlabel;
    name.SetFrame(tk::CRect(400, 0, 50, 15));
    lay.SetFrame(tk::CRect(500, 0, 50, 15));
    jhjj.SetFrame(tk::CRect(600, 0, 50, 15));
    struct Case {
        const char* pszWhat;
        bool bName;
        const char* pszName;
        bool bLay, bJhjj;
        double fLimit;
    };
    // The first shown control in this order decides: the index's name if it has a text, the
    // overlay label, the call-auction label, then the right blank. Each control gives its x less
    // 5, so 400 becomes 395.
    const Case cases[] = {
        {"the overlaid index's name", true, "上证指数", true, true, 395},
        {"its name shown but empty: the overlay label", true, "", true, true, 495},
        {"its name shown but empty: the call-auction label", true, "", false, true, 595},
        {"its name shown but empty, nothing else", true, "", false, false, 765},
        {"its name hidden", false, "上证指数", false, true, 595},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        name.setText(c.pszName);
        name.setAlpha(c.bName ? 1 : 0);
        lay.setAlpha(c.bLay ? 1 : 0);
        jhjj.setAlpha(c.bJhjj ? 1 : 0);
        EXPECT_EQ(FirstAt(*view, 0, c.fLimit, k), k);
        EXPECT_EQ(FirstAt(*view, 0, c.fLimit + 1, k), "");
    }
}

// Puts a formula's line names back at the end of a case (the formula table
// is the process's).
class LineNamesScope {
public:
    // Keeps a reference to the table's entry, which must outlive the scope, and copies the first
    // three lines whole, so a test may change any byte of them, names and styles alike.
    explicit LineNamesScope(tag_INDEXINFO& r) : m_r(r) {
        std::memcpy(m_aSaved, r.aLine, sizeof(m_aSaved));
    }
    ~LineNamesScope() { std::memcpy(m_r.aLine, m_aSaved, sizeof(m_aSaved)); }
    LineNamesScope(const LineNamesScope&) = delete;
    LineNamesScope& operator=(const LineNamesScope&) = delete;

private:
    tag_INDEXINFO& m_r;
    tag_LineInfo m_aSaved[3];
};

TEST_F(ZstPaneLegends, EngineTextsDecodedWithinTheirFields) {
    Choose(*view, 2, "KDJ");
    // The cast opens an entry of the shared table to writing, which is why its names must be put
    // back at the end of the test.
    tag_INDEXINFO& kdj = const_cast<tag_INDEXINFO&>(FormulaNamed(*view, "KDJ"));
    ASSERT_GE(kdj.nLineNum, 3);
    // Made before the first write, or the changed names would be what it puts back. It also does
    // its work when an ASSERT leaves the test early.
    const LineNamesScope restore(kdj);
    // A name that is not GB18030: a lead byte before a blank, then "K".
    std::memset(kdj.aLine[0].acName, 0, sizeof(kdj.aLine[0].acName));
    // A blank cannot be the second byte of a GB18030 character, so 0x81 has no partner. The memset
    // before it supplies the terminator.
    std::memcpy(kdj.aLine[0].acName, "\x81\x20K", 3);
    // A name filling its 16 bytes without a terminator (eight characters,
    // the bytes after it printable): longer than a legend shows, the line
    // is passed over.
    std::memcpy(kdj.aLine[1].acName,
                "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4", 16);
    kdj.aLine[1].nLineStyle = 0x41414141;  // "AAAA"
    view->m_ZbData = {Unit({81.257F, 77.5F, 1.0F})};
    view->ShowZbInfo(-1);
    const std::string first = view->zb[0]->text();
    // What the decoder puts in place of the bad byte is left open. The raw byte must not get
    // through, and the text must end with the rest of the name and the value.
    EXPECT_EQ(first.find('\x81'), std::string::npos) << first;
    // For a shorter text size() - 7 would wrap round to a huge position and substr would throw.
    ASSERT_GE(first.size(), 7U);
    EXPECT_EQ(first.substr(first.size() - 7), "K 81.26");
    // A line passed over takes no label: the third line moves up into the second one.
    EXPECT_EQ(view->zb[1]->text(), "J 1.00");
    EXPECT_EQ(view->zb[2]->text(), "");
    // Seven characters in 14 bytes and a terminator: shown.
    std::memcpy(kdj.aLine[1].acName, "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\0\0",
                16);
    // One character less is enough: seven characters of two bytes make 14, and the two zero bytes
    // end the name inside its field.
    view->ShowZbInfo(-1);
    EXPECT_EQ(view->zb[1]->text(), "中文中文中文中 77.50");
}

}  // namespace
