/*
 * Checks where the intraday view puts its labels, captions, buttons and small views, one table row
 * per layout or state. A row starts from Baseline(), builds a new view, sets flags and settings,
 * and runs a layout pass with Frame(800, 500); several tests then repeat the placement alone.
 * Expected frames are computed from metrics read after that pass, so they follow the view's sizes,
 * with the offsets as literals. The settings object is shared between rows and tests, so what a
 * row changes has to be put back before the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// The placement settings the baseline leaves alone, put back afterwards.
class PlacementSettingsScope {
public:
    // The initialiser list saves the old values before the body overwrites them. The known start
    // is the three-pane setting on and the expand button not hidden; table rows state just what
    // differs from it.
    explicit PlacementSettingsScope(CustomSetting& c)
        : m_c(c), m_b3zst(c.b3zstfxtflag()), m_bHideHp(c.m_bhideZSTExpandButton()) {
        c.setB3zstfxtflag(1);
        c.setM_bhideZSTExpandButton(0);
    }
    ~PlacementSettingsScope() {
        m_c.setB3zstfxtflag(m_b3zst);
        m_c.setM_bhideZSTExpandButton(m_bHideHp);
    }
    PlacementSettingsScope(const PlacementSettingsScope&) = delete;
    PlacementSettingsScope& operator=(const PlacementSettingsScope&) = delete;

private:
    CustomSetting& m_c;
    int8_t m_b3zst, m_bHideHp;
};

// The scope is created after the base has set up, so it saves the values the base left. TearDown()
// goes the other way: the view is dropped first, then the settings return, then the base cleans
// up.
class ZstPlacement : public ZstBaselineTest {
protected:
    void SetUp() override {
        ZstBaselineTest::SetUp();
        extra.emplace(Settings());
    }
    void TearDown() override {
        view = nullptr;
        extra.reset();
        ZstBaselineTest::TearDown();
    }
    // Optional, so that a table loop can end the scope and start a new one between two rows.
    std::optional<PlacementSettingsScope> extra;
};

using Setup = std::function<void(EQimZstView&, CustomSetting&)>;

// The tolerance absorbs rounding, since the frames come from halved and scaled metrics. The text
// tells which of a row's views is off.
void ExpectRect(const tk::CRect& actual, const tk::CRect& expected, const std::string& what) {
    constexpr double kTolerance = 1e-3;
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance) << what;
}

// Measures with the toolkit's own function, so the expected heights follow the font instead of
// being fixed numbers.
double TextHeight(const std::string& text, const tk::CFontDesc& font) {
    return QimNSString::sizeWithMyFont(text, &font, 0).height;
}

// A Shanghai share with the call-auction function of its layout on.
void QualifyingBoth(EQimZstView& v, CustomSetting& c) {
    // Both switches are set, vertical and horizontal, so a row may choose either orientation
    // afterwards.
    v.m_gglb = "AGG";
    v.m_nsetcode = 1;
    c.setBJhjj_gnflag_vert(1);
    c.setBJhjj_gnflag_heri(1);
}

// The metrics a case's expectations are written in, as the pass left them.
struct M {
    // Copies the values once. It has to be built after the pass whose result is checked; a later
    // pass that changes the metrics isn't reflected.
    explicit M(EQimZstView& v)
        : W(v.viewWidth),
          left(v.m_nleftblank),
          right(v.m_nrightblank),
          title(v.titleHeight),
          psh(v.perSecHeight),
          P(v.GetZtZbHeight()),
          B(v.GetZtZbBottom()),
          T1(v.GetZbTop()) {}
    double W, left, right, title, psh, P, B, T1;
};

// p isn't owned and is valid as long as the row's view lives. An empty frame demands a zero
// rectangle, not "unchecked"; an absent alpha is what leaves the alpha unchecked.
struct Expected {
    const char* what;
    tk::CView* p;
    tk::CRect frame;
    std::optional<float> alpha = std::nullopt;
};

// The steps run in the order before, MakeView(), setup, Frame(), expect. Rows fill the members by
// position, so their order matters. expect gets the view itself, not a copy, and may alter it or
// run the placement again before it returns the frames.
struct PlacementCase {
    const char* name;
    Setup setup;
    // The frames after the pass, from the view as the pass left it.
    std::function<std::vector<Expected>(EQimZstView&)> expect;
    // Settings the view must have at construction (the markers).
    std::function<void(CustomSetting&)> before = nullptr;
};

// The scale labels and captions of every layout family: the standard layout
// puts the price scale in the right blank, the broker layout inside the
// panes; vertical and past-day forms move the captions and switches.
TEST_F(ZstPlacement, ScaleLabelsAndCaptionsOfEachLayout) {
    // The expect functions of this test capture it by reference and are called within the test,
    // while it still exists.
    const tk::CFontDesc f12 = tk::SystemFont(12);
    const std::vector<PlacementCase> cases = {
        {"standard",
         [](EQimZstView& v, CustomSetting&) {
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             // aBaseP is centred on the pane: with title 16 and a pane height of 300 it starts at
             // 16 + 150 - 8 = 158 and its middle is 166, that of the pane. The (16 - h) / 2 terms
             // shift aMinP and aMaxV by half the room the text leaves in a 16-high label. The
             // percent labels and the hint get no room in this layout.
             const M m(v);
             const double h = TextHeight("111", f12);
             // Right blank 35, title 16: 32 wide at W − 33, aMaxP at 15.
             return {{"aMaxP", v.aMaxP.get(), {m.W - 33, 15, 32, 16}},
                     {"aBaseP", v.aBaseP.get(), {m.W - 33, m.title + m.P / 2 - 8, 32, 16}},
                     {"aMinP", v.aMinP.get(), {m.W - 33, m.P + (16 - h) / 2, 32, 16}},
                     {"aMaxV", v.aMaxV.get(), {m.W - 33, 32 + m.P - (16 - h) / 2, 32, 16}},
                     {"CCLLabel", v.CCLLabel.get(), {19, 4 * m.psh + 17, 5, 14}},
                     {"aMaxZf", v.aMaxZf.get(), {}},
                     {"aMinZf", v.aMinZf.get(), {}},
                     {"afullTip", v.afullTip.get(), {}},
                     {"m_jhjjlabel", v.m_jhjjlabel.get(), {}, 0},
                     {"m_laylabel", v.m_laylabel.get(), {}, 0},
                     {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0}};
         }},
        {"standard vertical: no volume scale",
         [](EQimZstView& v, CustomSetting&) {
             // The vertical form keeps the price scale where the horizontal one has it; what
             // changes is aMaxV, which must end up with a zero frame.
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
             v.m_bqimvertmode = true;
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             return {{"aMaxP", v.aMaxP.get(), {v.viewWidth - 33.0, 15, 32, 16}},
                     {"aMaxV", v.aMaxV.get(), {}}};
         }},
        {"broker layout", [](EQimZstView&, CustomSetting&) {},
         [&](EQimZstView& v) -> std::vector<Expected> {
             // The percent labels mirror the prices: 150 wide and ending 2 before the right blank,
             // so 648 to 798 for a width of 800 without a blank. The lower labels are moved up by
             // their own height to end on the pane's bottom. CCLLabel starts 18 above the volume
             // pane.
             const M m(v);
             // Taken from the label's own font, as the layout may have given it another size than
             // the 12 points of the standard row.
             const double h = TextHeight("11.11", *v.aMaxP->font());
             return {{"aMaxP", v.aMaxP.get(), {7, m.title + 6, 150, h}},
                     {"aBaseP", v.aBaseP.get(), {7, m.title + m.P / 2 - h / 2 - 1, 150, h}},
                     {"aMinP", v.aMinP.get(), {7, m.B - h, 150, h}},
                     {"aMaxV", v.aMaxV.get(), {7, m.T1, 150, h}},
                     {"aMaxZf", v.aMaxZf.get(), {m.W - m.right - 152, m.title + 6, 150, h}},
                     {"aMinZf", v.aMinZf.get(), {m.W - m.right - 152, m.B - h, 150, h}},
                     {"CCLLabel", v.CCLLabel.get(), {m.W - 200 - m.right, m.T1 - 18, 190, 19}},
                     {"m_cjllabel", v.m_cjllabel.get(), {}},
                     {"m_hplabel", v.m_hplabel.get(), {}, 0},
                     {"afullTip", v.afullTip.get(), {}},
                     {"m_laylabel", v.m_laylabel.get(), {}, 0}};
         }},
        {"broker layout with the call-auction strip: scales right of it",
         [](EQimZstView& v, CustomSetting& c) {
             // With the three-pane setting off, CCLLabel moves from 18 above the volume pane's top
             // to 2 below it.
             QualifyingBoth(v, c);
             c.setB3zstfxtflag(0);
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             const M m(v);
             const double h = TextHeight("11.11", *v.aMaxP->font());
             const double x0 = 7 + v.m_fbaserate * v.mySecWidth;
             // Makes sure the strip really takes up width. Without it the row would expect the
             // same x of 7 as the plain broker layout and prove nothing.
             EXPECT_GT(x0, 7);
             return {{"aMaxP", v.aMaxP.get(), {x0, m.title + 6, 150, h}},
                     {"aMaxV", v.aMaxV.get(), {x0, m.T1, 150, h}},
                     {"CCLLabel", v.CCLLabel.get(), {m.W - 200 - m.right, m.T1 + 2, 190, h}}};
         }},
        {"broker layout, reduced form: the hint under the price pane",
         [](EQimZstView& v, CustomSetting& c) {
             v.m_bdynaMode = false;
             c.setB3zstfxtflag(0);
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             const M m(v);
             // The hint shares the row of the lowest price, so its y and height are read from that
             // label; x is the middle less half of its 150 width. CCLLabel is expected without the
             // right blank in its x here.
             const tk::CRect minP = v.aMinP->Frame();
             EXPECT_EQ(v.afullTip->alignment(), 2);
             const double h = minP.size.height;
             return {{"afullTip",
                      v.afullTip.get(),
                      {m.left + v.viewWidth / 2 - 75, minP.origin.y, 150, h}},
                     {"CCLLabel", v.CCLLabel.get(), {m.W - 200, m.T1 + 2, 190, h}}};
         }},
        {"broker vertical with minutes and the level-2 panel expanded",
         [](EQimZstView& v, CustomSetting&) {
             // Three empty minutes and a default quote are enough to make the view count as
             // filled.
             v.m_bqimvertmode = true;
             v.m_babl2flag = true;
             v.m_bexpandflag = true;
             v.m_MinuteData.resize(3);
             v.currInfo = EQimSinHqInfo();
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             const M m(v);
             EXPECT_EQ(v.m_hplabel->text(), "收缩");
             // The toggle stands 10 to the left of the zoom arrows. With a width of 800, no blank
             // and arrows 30 wide it runs from 715 to 760 and the arrows begin at 770. Without the
             // arrow view the width counts as 0.
             const double lrw = v.m_plrview ? v.m_plrview->Frame().size.width : 0;
             std::vector<Expected> e = {
                 {"m_cjllabel", v.m_cjllabel.get(), {m.left + 2, m.T1 - 17, 150, 19}},
                 {"m_hplabel",
                  v.m_hplabel.get(),
                  {m.W - m.right - 45 - lrw - 10, m.T1 - 16, 45, 15},
                  1},
                 {"aMaxV", v.aMaxV.get(), {}},
                 {"m_laylabel", v.m_laylabel.get(), {}, 0}};
             // Compared with its own frame, so the position is accepted as it is and just the
             // alpha is tested; the same goes for m_plrview below.
             if (v.pkleftview)
                 e.push_back({"pkleftview", v.pkleftview.get(), v.pkleftview->Frame(), 0});
             if (v.m_plrview)
                 e.push_back({"m_plrview", v.m_plrview.get(), v.m_plrview->Frame(), 1});
             return e;
         }},
        {"broker vertical collapsed: the toggle says expand",
         [](EQimZstView& v, CustomSetting&) {
             v.m_bqimvertmode = true;
             v.m_babl2flag = true;
             v.m_MinuteData.resize(3);
             v.currInfo = EQimSinHqInfo();
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             // The caption names what a click would do, so the collapsed panel reads "展开" and the
             // expanded one above "收缩". No frames are compared in this row.
             EXPECT_EQ(v.m_hplabel->text(), "展开");
             return {};
         }},
        {"broker vertical, a past day in the broker edition",
         [](EQimZstView& v, CustomSetting& c) {
             c.setBbrkfflag(1);
             v.m_bqimvertmode = true;
             v.m_bqimvertmode_hisflag = true;
             v.m_babl2flag = true;
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             // For a past day the volume caption widens from 150 to 200 and moves from 17 above
             // the volume pane's top to 3 above it, while the toggle and the call-auction caption
             // give up their room.
             const M m(v);
             return {{"m_cjllabel", v.m_cjllabel.get(), {m.left + 2, m.T1 - 3, 200, 19}},
                     {"m_hplabel", v.m_hplabel.get(), {}},
                     {"m_jhjjlabel", v.m_jhjjlabel.get(), {}},
                     {"m_laylabel", v.m_laylabel.get(), {}, 0},
                     {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0},
                     {"aMaxV", v.aMaxV.get(), {}}};
         }},
        {"past day, standard layout: overlay hidden",
         [](EQimZstView& v, CustomSetting& c) {
             // The switches that show caption and overlay in the horizontal rows of the next test
             // are all on. For a past day in the standard layout the three labels must still end
             // with a zero frame and alpha 0.
             QualifyingBoth(v, c);
             c.setBlayzs_gnflag(1);
             v.m_bheriflag = true;
             v.m_bhisflag = true;
             v.m_bbrkfmode = false;
             v.m_bdynaMode = false;
         },
         [&](EQimZstView& v) -> std::vector<Expected> {
             return {{"m_jhjjlabel", v.m_jhjjlabel.get(), {}, 0},
                     {"m_laylabel", v.m_laylabel.get(), {}, 0},
                     {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0},
                     {"aMaxP", v.aMaxP.get(), {v.viewWidth - 33.0, 15, 32, 16}}};
         }},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        // Ends the old scope, which writes the saved values back, and opens a new one that sets
        // the known start again. A row that switched the three-pane setting off thus can't affect
        // the next row.
        extra.reset();
        extra.emplace(Settings());
        view = MakeView();
        c.setup(*view, Settings());
        Frame(800, 500);
        // The scales computed at the end of the pass place some of the same
        // labels again; what is checked here is this placement's own result
        // on the metrics the pass left.
        view->PlaceTopLabels();
        // Runs after the top labels, in the same order for each row, so that the frames compared
        // come from these two calls and not from the computing of the scales.
        view->PlaceScaleLabels();
        for (const Expected& e : c.expect(*view)) {
            // A missing view ends the whole test, as the next line would dereference it.
            ASSERT_NE(e.p, nullptr) << e.what;
            ExpectRect(e.p->Frame(), e.frame, e.what);
            if (e.alpha) {
                EXPECT_EQ(e.p->Alpha(), *e.alpha) << e.what;
            }
        }
        // The price and volume scales keep alignment 0 in all rows, wherever they stand. The
        // percent labels, which the broker layout puts at the right edge, must have 1 there.
        for (NSLabelEx* p : {view->aMaxP.get(), view->aMinP.get(), view->aMaxV.get()})
            EXPECT_EQ(p->alignment(), 0);
        if (view->m_bbrkfmode) {
            EXPECT_EQ(view->aMaxZf->alignment(), 1);
            EXPECT_EQ(view->aMinZf->alignment(), 1);
        }
    }
}

// The call-auction caption and the overlaid index's labels along the top.
TEST_F(ZstPlacement, CallAuctionCaptionAndOverlayLabels) {
    // The frames are checked as the pass left them; just the rows that change something after the
    // pass call the placement again themselves.
    const std::vector<PlacementCase> cases = {
        {"horizontal, standard edition: overlay and name end 5 left of the caption",
         [](EQimZstView& v, CustomSetting& c) {
             QualifyingBoth(v, c);
             c.setBlayzs_gnflag(1);
             v.m_bheriflag = true;
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             // For a width of 800 without a right blank the caption runs from 745 to 800, the
             // overlay button from 685 to 740 and the index name from 625 to 680. Each leaves a
             // gap of 5, and all end 1 above the pane's top.
             const M m(v);
             const double top = v.GetZtZbTop();
             const tk::CRect jhjj(m.W - m.right - 55, top - 18, 55, 17);
             const tk::CRect lay(jhjj.origin.x - 55 - 5, top - 18, 55, 17);
             return {{"m_jhjjlabel", v.m_jhjjlabel.get(), jhjj, 1},
                     {"m_laylabel", v.m_laylabel.get(), lay, 1},
                     {"m_zsnameLabel",
                      v.m_zsnameLabel.get(),
                      {lay.origin.x - 60, lay.origin.y, 55, 17},
                      1}};
         }},
        {"horizontal, broker edition: caption and overlay at the left",
         [](EQimZstView& v, CustomSetting& c) {
             QualifyingBoth(v, c);
             c.setBlayzs_gnflag(1);
             c.setBbrkfflag(1);
             v.m_bheriflag = true;
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             // From the left the overlay button takes 5 to 85 and the caption starts at 90. The
             // index name isn't shown in this edition.
             const double top = v.GetZtZbTop();
             return {{"m_jhjjlabel", v.m_jhjjlabel.get(), {90, top - 18, 55, 17}, 1},
                     {"m_laylabel", v.m_laylabel.get(), {5, top - 18, 80, 17}, 1},
                     {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0}};
         }},
        {"broker edition, flat: the overlay button alone at the top left",
         [](EQimZstView& v, CustomSetting& c) {
             // m_bheriflag stays unset, and that alone takes away the caption and brings the
             // button up to y 1. The edition is set in the row's before function, since the
             // markers are chosen when the view is built.
             v.m_gglb = "AGG";
             v.m_nsetcode = 1;
             c.setBlayzs_gnflag(1);
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             // The scales put the marker their own way at the end of the
             // pass; this placement's inset is 1.
             v.PlaceTopLabels();
             tk::CView* pMarker = v.m_laylabel->ViewWithTag(EQimZstView::kTagLayMarker);
             // This doesn't stop the function, and a fatal assertion can't be used where a value
             // is returned, hence the null test below.
             EXPECT_NE(pMarker, nullptr);
             std::vector<Expected> e = {{"m_jhjjlabel", v.m_jhjjlabel.get(), {}, 0},
                                        {"m_laylabel", v.m_laylabel.get(), {5, 1, 80, 17}, 1},
                                        {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0}};
             if (pMarker) {
                 // The marker sits 1 inside the button's right edge and is centred in its height:
                 // one of 9 by 7 would be at x 80 - 9 - 1 = 70 and y (17 - 7) / 2 = 5.
                 const tk::CSize s = pMarker->Frame().size;
                 e.push_back({"marker",
                              pMarker,
                              {80 - s.width - 1, (17 - s.height) / 2, s.width, s.height}});
             }
             return e;
         },
         [](CustomSetting& c) { c.setBbrkfflag(1); }},
        {"broker edition below the price pane without the three-pane setting",
         [](EQimZstView& v, CustomSetting& c) {
             // With the three-pane setting off the button goes 1 below the top of the lower pane
             // and is 75 wide instead of 80.
             v.m_gglb = "AGG";
             v.m_nsetcode = 1;
             c.setBlayzs_gnflag(1);
             c.setBbrkfflag(1);
             c.setM_bxcssxsflag(1);
             c.setB3zstfxtflag(0);
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             return {{"m_laylabel", v.m_laylabel.get(), {5, v.GetZbTop() + 1, 75, 17}, 1}};
         }},
        {"the overlay needs its setting",
         [](EQimZstView& v, CustomSetting& c) {
             // The first row's setup without setBlayzs_gnflag(): the call-auction function alone
             // must not bring up the button or the index name.
             QualifyingBoth(v, c);
             v.m_bheriflag = true;
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             return {{"m_laylabel", v.m_laylabel.get(), {}, 0},
                     {"m_zsnameLabel", v.m_zsnameLabel.get(), {}, 0}};
         }},
        {"standard: the caption above the volume pane, left of the expand toggle",
         [](EQimZstView& v, CustomSetting& c) {
             QualifyingBoth(v, c);
             v.m_bbrkfmode = false;
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             const M m(v);
             // The toggle is given a text and made visible by hand, then the top labels are placed
             // again so that the caption has to make room. With width 800, right blank 35 and no
             // arrows the toggle starts at 710 and the caption takes 645 to 690, which leaves 20
             // between them.
             v.m_hplabel->setText("展开");
             v.m_hplabel->SetAlpha(1);
             v.PlaceTopLabels();
             const double lrw = v.m_plrview ? v.m_plrview->Frame().size.width : 0;
             return {{"m_jhjjlabel",
                      v.m_jhjjlabel.get(),
                      {m.W - m.right - 45 - lrw - 10 - 65, m.T1 + 1, 45, 17},
                      1}};
         }},
        {"standard: the caption alone above the volume pane",
         [](EQimZstView& v, CustomSetting& c) {
             QualifyingBoth(v, c);
             v.m_bbrkfmode = false;
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             // With nothing beside it the caption ends 2 before the right blank: 718 to 763 for
             // width 800 and blank 35.
             const M m(v);
             return {
                 {"m_jhjjlabel", v.m_jhjjlabel.get(), {m.W - m.right - 47, m.T1 + 1, 45, 17}, 1}};
         }},
        {"vertical with the seats feature: the caption reads seats",
         [](EQimZstView& v, CustomSetting& c) {
             // The seats feature borrows the call-auction label, so it must appear although the
             // call-auction switches aren't set. It needs the level-2 flag, and the row also
             // supplies minutes and a quote.
             c.setBggjjxwflag(1);
             v.m_bggl2flag = true;
             v.m_bqimvertmode = true;
             v.m_MinuteData.resize(3);
             v.currInfo = EQimSinHqInfo();
         },
         [](EQimZstView& v) -> std::vector<Expected> {
             const M m(v);
             EXPECT_EQ(v.m_jhjjlabel->text(), "席位");
             return {{"m_jhjjlabel", v.m_jhjjlabel.get(), {m.W - m.right - 45, 1, 45, 17}, 1}};
         }},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        extra.reset();
        extra.emplace(Settings());
        // Has to come before MakeView(), as it holds settings that are read while the view is
        // being built.
        if (c.before) c.before(Settings());
        view = MakeView();
        c.setup(*view, Settings());
        Frame(800, 500);
        for (const Expected& e : c.expect(*view)) {
            ASSERT_NE(e.p, nullptr) << e.what;
            ExpectRect(e.p->Frame(), e.frame, e.what);
            if (e.alpha) {
                EXPECT_EQ(e.p->Alpha(), *e.alpha) << e.what;
            }
        }
    }
}

TEST_F(ZstPlacement, FullScreenButtonAndAfterHoursView) {
    struct FullCase {
        const char* name;
        bool bFull, bBrkf, bXcssxs, bMax;
        int32_t nMaxIndex;
    };
    // An index above 5 must be treated like pane 2; the row uses 7 so that taking the index as it
    // stands would give another pane.
    const std::vector<FullCase> cases = {
        {"no button", false, false, false, false, 0},
        {"standard: the price pane's bottom left", true, false, false, false, 0},
        {"broker edition: between price and volume pane", true, true, false, false, 0},
        {"a maximised pane 0: 10 above the price pane's bottom", true, true, false, true, 0},
        {"a maximised pane beyond 5 counts as pane 2", true, true, false, true, 7},
        {"average price: below the reference pane", true, false, true, false, 0},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        view = MakeView();
        ASSERT_NE(view->pfullview, nullptr);
        Settings().setBbrkfflag(c.bBrkf);
        Settings().setM_bxcssxsflag(c.bXcssxs);
        view->m_bhavefullflag = c.bFull;
        view->m_bftmaxflag = c.bMax;
        view->m_nftmaxindex = c.nMaxIndex;
        // Gives the button its size of 20 by 18; the position is what the placement has to find.
        view->m_fullviewrect = tk::CRect(0, 0, 20, 18);
        Frame(800, 500);
        view->PlaceScaleLabels();
        const M m(*view);
        tk::CRect want;
        if (!c.bFull) {
            want = tk::CRect();
        } else if (!c.bBrkf && !c.bXcssxs) {
            // The bottom edge lies 5 above that of the price pane, and the left edge 50 right of
            // the left blank.
            want = tk::CRect(m.left + 50, m.B - 18 - 5, 20, 18);
        } else {
            const tk::CRect R0 = view->GetZbRect(0);
            const double r0b = R0.origin.y + R0.size.height;
            double y;
            // The button's middle, 9 below its top, must be 10 above the pane's bottom: for a
            // bottom at 300, y is 281 and the middle 290.
            if (c.bMax && c.nMaxIndex == 0) {
                y = r0b - 10 - 9;
            } else {
                // Otherwise the button is centred in the gap between the price pane and the next
                // one. With a bottom at 300 and the next top at 320, y is 320 - 10 - 9 = 301 and
                // the middle 310. The average price adds the height of that pane, which takes the
                // button below it.
                const tk::CRect R = view->GetZbRect(c.bMax ? 2 : 1);
                y = R.origin.y - (R.origin.y - r0b) / 2 - 9 + (c.bXcssxs ? R.size.height : 0);
            }
            // The right edge passes the start of the right blank by half a unit.
            want = tk::CRect(m.W - m.right - 20 + 0.5, y, 20, 18);
        }
        ExpectRect(view->pfullview->Frame(), want, "pfullview");
        EXPECT_EQ(view->pfullview->Alpha(), c.bFull ? 1.0F : 0.0F);
    }

    // The after-hours view shows only in the states with after hours, never
    // for a past day.
    struct KcbCase {
        int32_t nState;
        bool bHis;
        bool bShown;
    };
    // State 5 stands in the list twice: it shows the view on the live day, and the same state must
    // hide it for a past day.
    for (const KcbCase& k :
         {KcbCase{5, false, true}, KcbCase{7, false, true}, KcbCase{11, false, true},
          KcbCase{6, false, false}, KcbCase{0, false, false}, KcbCase{5, true, false}}) {
        SCOPED_TRACE(k.nState);
        Baseline();
        view = MakeView();
        ASSERT_NE(view->m_kcbphview, nullptr);
        view->m_bkcbflag = true;
        view->m_nksszt = k.nState;
        view->m_bhisflag = k.bHis;
        // Just the size of this rectangle is an input. After the pass it must hold the frame the
        // view was given, which is checked below.
        view->m_kcbphviewrect = tk::CRect(0, 0, 40, 16);
        Frame(800, 500);
        const M m(*view);
        // The frame is the same whether the view is shown or not: 2 before the right blank and its
        // bottom 12 above the pane's. Hiding goes by alpha alone.
        ExpectRect(view->m_kcbphview->Frame(), {m.W - m.right - 42, m.B - 28, 40, 16}, "kcbph");
        EXPECT_EQ(view->m_kcbphviewrect, view->m_kcbphview->Frame());
        EXPECT_EQ(view->m_kcbphview->Alpha(), k.bShown ? 1.0F : 0.0F);
    }
}

TEST_F(ZstPlacement, IndexNameShrinksToFitOrGivesWayToTheTopTitle) {
    // A font size of -1 means that the size isn't checked, as in the row whose text is emptied.
    struct NameCase {
        const char* name;
        std::optional<std::string> zsname;
        double fTopRight;  // where the top pane's title ends
        std::string text;
        double fFont;
    };
    const std::vector<NameCase> cases = {
        // 55 wide: "X " and four wide characters measure 55 at 11 points,
        // 50 at 10.
        {"four characters take 10 points", "上证指数", 0, "X 上证指数", 10},
        {"two characters keep 11 points", "深指", 0, "X 深指", 11},
        {"a long name gets 8 points unmeasured", "上海证券交易所综合指数", 0,
         "X 上海证券交易所综合指数", 8},
        {"no related index", std::nullopt, 0, "X ", 11},
        {"running into the top title empties it", "上证指数", 1000, "", -1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline();
        view = MakeView();
        QualifyingBoth(*view, Settings());
        Settings().setBlayzs_gnflag(1);
        view->m_bheriflag = true;
        Frame(800, 500);
        // The placement leaves a hidden name alone, so the row would prove nothing if the label
        // weren't visible by now.
        ASSERT_EQ(view->m_zsnameLabel->Alpha(), 1.0F);
        EQimSinHqInfo info;
        info.zsname_zst = c.zsname;
        view->currInfo = info;
        // The title is widened by hand after the pass. An end at 1000 lies beyond the 800 wide
        // view and so is sure to run into the name; 0 is sure not to.
        view->m_topzblabel->SetFrame(tk::CRect(0, 0, c.fTopRight, 16));
        // Text and font get a known start, as the pass has already placed this label once. The
        // expected text keeps the "X" and adds a space and the name, or just the space when there
        // is no related index.
        view->m_zsnameLabel->setText("X");
        view->m_zsnameLabel->setFont(tk::SystemFont(11));
        view->PlaceScaleLabels();
        EXPECT_EQ(view->m_zsnameLabel->text(), c.text);
        if (c.fFont > 0) {
            EXPECT_EQ(view->m_zsnameLabel->font()->size, c.fFont);
        }
    }

    // A hidden or empty name is left alone.
    view->m_zsnameLabel->setText("");
    // The view is that of the last row and its quote still has an index name. With the title out
    // of the way, the text can stay empty just because it was empty before.
    view->m_topzblabel->SetFrame(tk::CRect());
    view->PlaceScaleLabels();
    EXPECT_EQ(view->m_zsnameLabel->text(), "");
}

}  // namespace
