/*
 * Builds the view under chosen settings and compares its labels' order, fonts, alignment, colours,
 * borders, frames and click handling with what the settings and the colour scheme call for. The
 * fixture keeps one current view and puts the settings back after each test; a case that needs
 * other settings goes through Remake, because the view reads them while it is being built. Colours
 * are checked in two ways: by a label's getters, and by drawing it into a recorder and reading
 * back the calls. The scheme-switch test uses the second way, with copied colour stores whose
 * entries all differ, so a label that reads the wrong entry fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// The label settings the baseline leaves alone, set off for a case and put
// back afterwards.
class LabelSettingsScope {
public:
    // The old values are saved in the initialiser list, which runs before the body, so the zeros
    // set below cannot end up in the saved copies. The b3zstfxtflag value is saved but not changed
    // here.
    explicit LabelSettingsScope(CustomSetting& c)
        : m_c(c),
          m_bFrame(c.m_bZstFxtBtn_Frame()),
          m_bHideHp(c.m_bhideZSTExpandButton()),
          m_b3zst(c.b3zstfxtflag()) {
        c.setM_bZstFxtBtn_Frame(0);
        c.setM_bhideZSTExpandButton(0);
    }
    // Puts back all three values, including the flag the constructor left as it was, so a test may
    // change any of them without affecting the next one.
    ~LabelSettingsScope() {
        m_c.setM_bZstFxtBtn_Frame(m_bFrame);
        m_c.setM_bhideZSTExpandButton(m_bHideHp);
        m_c.setB3zstfxtflag(m_b3zst);
    }
    // A copy would write the saved values back a second time, possibly over settings changed
    // since.
    LabelSettingsScope(const LabelSettingsScope&) = delete;
    LabelSettingsScope& operator=(const LabelSettingsScope&) = delete;

private:
    CustomSetting& m_c;
    int8_t m_bFrame, m_bHideHp, m_b3zst;
};

class ZstLabels : public ZstBaselineTest {
protected:
    // The base set-up comes first, so the scope saves the settings as the base left them.
    void SetUp() override {
        ZstBaselineTest::SetUp();
        extra.emplace(Settings());
    }
    // Undoes SetUp in reverse. The view is released while its settings still hold, then the scope
    // restores what it saved, and only then does the base clean up; with the last two swapped, the
    // scope would write its values over the base's.
    void TearDown() override {
        view = nullptr;
        extra.reset();
        ZstBaselineTest::TearDown();
    }
    // A new view made after the settings it reads at construction changed.
    void Remake(const std::function<void(CustomSetting&)>& fnSettings) {
        // Dropping the old view before the settings change means it is not left running under
        // settings it was not built for.
        view = nullptr;
        fnSettings(Settings());
        view = MakeView();
    }
    // Takes a pointer to member, so a test names the record entry it expects and gets it through
    // GetNSColor, in the same form as the label getters return.
    static std::optional<tk::CColor> Record(_EQIMCOLORREF tagEQIMCLRCFG::*pEntry) {
        return EQimGetData::GetNSColor(ZstTestCore()->GetFxtColorData()->Colorcfg().*pEntry);
    }
    // Looks through the current view at each call, so it follows a Remake or a replaced
    // m_ColourInfo. The reference must not be kept past either of them, and view must not be null.
    const ColourInfo& Scheme() const { return *view->m_ColourInfo; }

    std::optional<LabelSettingsScope> extra;
};

// Gives null both when no view has the tag and when the view found is not an NSLabelEx, since
// dynamic_cast passes a null pointer through.
NSLabelEx* Tagged(EQimZstView& v, int nTag) {
    return dynamic_cast<NSLabelEx*>(v.ViewWithTag(nTag));
}

// Listed in the order the labels are created, not in number order: the first test appends them as
// they stand and checks the stacking against that.
constexpr std::array<int, 8> kTimeTags = {108, 110, 102, 103, 104, 105, 106, 107};

// What a label paints: the first fill (its background) and the colour of
// its text, drawn with a text so that the text shows.
struct Painted {
    // Stays unset when the label fills nothing, which is different from a fill with the clear
    // colour.
    std::optional<tk::CColor> back;
    std::optional<tk::CColor> text;
    std::vector<std::string> calls;
};

// Draws the label into a recorder and picks the colours out of the calls. The label is changed for
// the drawing and put back before returning, so a test can paint the same label before and after a
// step and compare the two.
Painted Paint(NSLabelEx& label) {
    const std::string keep = label.text();
    if (keep.empty()) label.setText("8");
    const tk::CRect frame = label.Frame();
    if (frame.size.width <= 0) label.SetFrame(tk::CRect(0, 0, 60, 16));
    tk::CDrawRecorder recorder;
    label.DrawRect(recorder, label.Bounds());
    Painted out;
    for (const tk::CDrawCall& call : recorder.Calls()) {
        const auto& a = call.args;
        // Only the first fill counts as the background; later fills are ignored. For text it is
        // the other way round, and the last DrawText wins.
        if (call.op == "SetFillColor" && !out.back)
            out.back = tk::CColor::Rgb(a[0], a[1], a[2], a[3]);
        if (call.op == "DrawText") out.text = tk::CColor::Rgb(a[8], a[9], a[10], a[11]);
    }
    out.calls = recorder.Strings();
    // The text goes back even when it was empty, and the frame even when it was collapsed, so
    // later layout checks see the label as it was.
    label.setText(keep);
    label.SetFrame(frame);
    return out;
}

// Two unset colours count as equal. The ASSERT leaves only this function, so after a mismatch the
// calling test carries on with its next label; it also guards the dereferences below.
void ExpectLabelColour(const std::optional<tk::CColor>& actual,
                       const std::optional<tk::CColor>& expected, const std::string& what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!expected) return;
    constexpr double kTolerance = 1e-9;
    EXPECT_NEAR(actual->r, expected->r, kTolerance) << what;
    EXPECT_NEAR(actual->g, expected->g, kTolerance) << what;
    EXPECT_NEAR(actual->b, expected->b, kTolerance) << what;
    EXPECT_NEAR(actual->a, expected->a, kTolerance) << what;
}

TEST_F(ZstLabels, EveryLabelIsMadeOnceInItsOrderWithItsTagFontAndColour) {
    EQimZstView& v = *view;
    // Creation order is stacking order: a later label lies above.
    std::vector<tk::CView*> order = {v.CCLLabel.get()};
    for (int nTag : kTimeTags)
        order.push_back(Tagged(v, nTag));
    for (NSLabelEx* p : {v.aBaseP.get(), v.aMaxP.get(), v.aMaxZf.get(), v.aMinZf.get(),
                         v.aMinP.get(), v.afullTip.get(), v.aMaxV.get(), v.m_cjllabel.get()})
        order.push_back(p);
    // Adds a title followed by its 16 values, 17 labels for each pane, which is the order they
    // must have on the view.
    auto pane = [&](NSLabelEx* pTitle, std::array<tk::TRef<NSLabelEx>, 16>& values) {
        order.push_back(pTitle);
        for (auto& p : values)
            order.push_back(p.get());
    };
    pane(v.m_zblabel.get(), v.zb);
    pane(v.m_midzblabel.get(), v.midzb);
    pane(v.m_f3zblabel.get(), v.f3zb);
    pane(v.m_f4zblabel.get(), v.f4zb);
    pane(v.m_f5zblabel.get(), v.f5zb);
    order.push_back(v.m_laylabel.get());
    order.push_back(v.m_zsnameLabel.get());
    pane(v.m_topzblabel.get(), v.topzb);
    order.push_back(v.m_hplabel.get());
    order.push_back(v.m_jhjjlabel.get());
    // The terms are the caption, the time labels, the scale labels, six panes of 17, and the four
    // single labels: 1 + 8 + 8 + 102 + 4 = 123.
    ASSERT_EQ(order.size(), 1u + 8 + 8 + 6 * 17 + 4);

    const auto& subviews = v.Subviews();
    // Starts below the first index, so a label at position 0 passes the strict comparison. Other
    // subviews may lie between two labels, since only the order is checked, not the distance.
    long nLast = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // Has to be fatal: the checks further down dereference these same labels without testing
        // them again.
        ASSERT_NE(order[i], nullptr) << "label " << i;
        // The scales bring the overlay button to the front at every pass.
        if (order[i] == v.m_laylabel.get()) continue;
        const auto it = std::find_if(subviews.begin(), subviews.end(),
                                     [&](const auto& p) { return p.get() == order[i]; });
        ASSERT_NE(it, subviews.end()) << "label " << i << " is not on the view";
        const long nAt = it - subviews.begin();
        EXPECT_GT(nAt, nLast) << "label " << i << " out of order";
        nLast = nAt;
    }

    // The scale font is 10 points without the broker edition; the volume
    // caption line keeps 10 in every edition.
    const auto time = Record(&tagEQIMCLRCFG::HQ_TIMECOLOR);
    for (int nTag : kTimeTags) {
        NSLabelEx* p = Tagged(v, nTag);
        EXPECT_EQ(p->font()->size, 10) << nTag;
        ExpectLabelColour(p->getTextColor(), time, "time label " + std::to_string(nTag));
    }
    ExpectLabelColour(v.CCLLabel->getTextColor(), Record(&tagEQIMCLRCFG::HQ_GRAPHCOLOR),
                      "CCLLabel");
    for (NSLabelEx* p : {v.aBaseP.get(), v.aMaxP.get(), v.aMinP.get(), v.aMaxZf.get(),
                         v.aMinZf.get(), v.afullTip.get(), v.aMaxV.get()}) {
        EXPECT_EQ(p->font()->size, 10);
        ExpectLabelColour(p->getTextColor(), time, "scale label");
    }
    EXPECT_EQ(v.m_cjllabel->font()->size, 10);

    // The titles, the overlay labels and the toggles.
    struct Title {
        NSLabelEx* p;
        // Only the sign matters to the loop below. A positive width marks a pane title, whose
        // frame must be empty by now; -1 means the frame is not checked.
        double fWidth;
        double fFont;
        // Here 2 is centred, and 0 is the setting of the wide titles when they are not drawn as
        // buttons.
        long nAlign;
        std::string text;
    };
    const std::vector<Title> titles = {
        {v.m_zblabel.get(), 80, 11, 0, "*"},     {v.m_midzblabel.get(), 80, 11, 0, "*"},
        {v.m_f3zblabel.get(), 50, 11, 2, "*"},   {v.m_f4zblabel.get(), 50, 11, 2, "*"},
        {v.m_f5zblabel.get(), 50, 11, 2, "*"},   {v.m_topzblabel.get(), 50, 10, 2, "*"},
        {v.m_hplabel.get(), -1, 10, 2, ""},      {v.m_jhjjlabel.get(), -1, 11, 2, "竞价"},
        {v.m_laylabel.get(), -1, 10, 2, "叠加"},
    };
    for (const Title& t : titles) {
        SCOPED_TRACE(t.text + " " + std::to_string(t.fWidth));
        // The pane titles are made fWidth wide; the layout pass at the end of
        // construction collapses every legend of a chart without minutes.
        if (t.fWidth > 0) {
            EXPECT_EQ(t.p->Frame(), tk::CRect());
        }
        EXPECT_EQ(t.p->font()->size, t.fFont);
        EXPECT_EQ(t.p->alignment(), t.nAlign);
        // The pane titles ("*") carry their indicators' names.
        if (t.text != "*") {
            EXPECT_EQ(t.p->text(), t.text);
        }
        EXPECT_TRUE(t.p->userInteractionEnabled());
        EXPECT_FALSE(t.p->HasBorder());
        ExpectLabelColour(t.p->getTextColor(), Scheme().GGHQ4_LabTxtColor(), "title text");
    }
    ExpectLabelColour(v.m_zblabel->getBackgroundColor(), Scheme().GGHQ4_LabBackColor(),
                      "title back");
    // The toggle has a background of its own in some schemes; where that is unset it shares the
    // one of the titles.
    ExpectLabelColour(v.m_jhjjlabel->getBackgroundColor(),
                      Scheme().GGHQ4_BidLabBackColor() ? Scheme().GGHQ4_BidLabBackColor()
                                                       : Scheme().GGHQ4_LabBackColor(),
                      "toggle back");
    EXPECT_EQ(v.m_zsnameLabel->font()->size, 11);
    ExpectLabelColour(v.m_zsnameLabel->getTextColor(), Scheme().PZDJSZ_ZstDjColor1(), "index name");
    EXPECT_TRUE(v.m_zsnameLabel->userInteractionEnabled());
    // Both overlay labels start hidden; no markers without the broker
    // edition.
    EXPECT_EQ(v.m_laylabel->Alpha(), 0.0F);
    EXPECT_EQ(v.m_zsnameLabel->Alpha(), 0.0F);
    EXPECT_EQ(v.m_zblabel->ViewWithTag(EQimZstView::kTagZbMarker), nullptr);
}

TEST_F(ZstLabels, LegendValuesTakeTheSixIndicatorColoursInTurn) {
    const auto& zbColours = ZstTestCore()->GetFxtColorData()->Colorcfg().HQ_ZBCOLOR;
    for (auto* pValues :
         {&view->zb, &view->midzb, &view->f3zb, &view->f4zb, &view->f5zb, &view->topzb}) {
        for (size_t i = 0; i < 16; ++i) {
            NSLabelEx& label = *(*pValues)[i];
            // The index counts from 0 and wraps after six: value 8 has index 7 and takes entry 7 %
            // 6 = 1.
            ExpectLabelColour(label.getTextColor(), EQimGetData::GetNSColor(zbColours[i % 6]),
                              "value " + std::to_string(i + 1));
            EXPECT_EQ(label.font()->size, 11);
            EXPECT_EQ(label.alignment(), 0);
            EXPECT_FALSE(label.userInteractionEnabled());
            ExpectLabelColour(label.getBackgroundColor(), tk::CColor::Clear(), "value back");
        }
    }
    // Values 7 and 13 repeat value 1's colour, 16 takes entry 3.
    ExpectLabelColour(view->zb[6]->getTextColor(), view->zb[0]->getTextColor(), "value 7");
    ExpectLabelColour(view->zb[15]->getTextColor(), EQimGetData::GetNSColor(zbColours[3]),
                      "value 16");
}

// One combination of settings. Each flag is written to its own setting before the view is built,
// and the expectations are worked out from the same flags.
struct StyleCase {
    const char* name;
    bool bBrkf, bFrame, bXcssxs, bHideHp;
};

TEST_F(ZstLabels, ButtonStyleMarkersAndFontsFollowTheSettings) {
    const std::vector<StyleCase> cases = {
        {"plain", false, false, false, false},
        {"framed buttons without the broker edition", false, true, false, false},
        {"broker edition", true, false, false, false},
        {"average-price caption on top", false, false, true, false},
        {"average-price caption with framed buttons", false, true, true, false},
        {"no expand toggle", false, false, false, true},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All four settings are written for every case, so nothing carries over from the case
        // before. The lambda may capture by reference because Remake calls it before returning.
        Remake([&](CustomSetting& s) {
            s.setBbrkfflag(c.bBrkf);
            s.setM_bZstFxtBtn_Frame(c.bFrame);
            s.setM_bxcssxsflag(c.bXcssxs);
            s.setM_bhideZSTExpandButton(c.bHideHp);
        });
        EQimZstView& v = *view;
        // Either setting alone is enough for the button look, but the smaller scale font and the
        // markers depend on the broker flag only.
        const bool bButton = c.bBrkf || c.bFrame;

        const double fScale = c.bBrkf ? 8 : 10;
        EXPECT_EQ(v.CCLLabel->font()->size, fScale);
        EXPECT_EQ(v.aMaxP->font()->size, fScale);
        EXPECT_EQ(Tagged(v, 108)->font()->size, fScale);
        EXPECT_EQ(v.m_cjllabel->font()->size, 10);

        // With the toggle switched off the label is not made at all, so the pointer is null and
        // must be tested before use, as the list below does.
        EXPECT_EQ(v.m_hplabel == nullptr, c.bHideHp);
        std::vector<NSLabelEx*> buttons = {
            v.m_zblabel.get(),   v.m_midzblabel.get(), v.m_f3zblabel.get(), v.m_f4zblabel.get(),
            v.m_f5zblabel.get(), v.m_topzblabel.get(), v.m_laylabel.get(),  v.m_jhjjlabel.get()};
        if (v.m_hplabel) buttons.push_back(v.m_hplabel.get());
        for (NSLabelEx* p : buttons) {
            EXPECT_EQ(p->HasBorder(), bButton);
            if (!bButton) continue;
            EXPECT_EQ(p->BorderWidth(), 1.0F);
            ExpectLabelColour(p->borderColor(), Scheme().GGHQ4_BtnFrameColor2(), "border");
            ExpectLabelColour(p->getBackgroundColor(), tk::CColor::Clear(), "button back");
        }
        // The two wide titles are centred only as buttons.
        EXPECT_EQ(v.m_zblabel->alignment(), bButton ? 2 : 0);
        EXPECT_EQ(v.m_midzblabel->alignment(), bButton ? 2 : 0);

        // The markers come with the broker edition only, 5 points in from
        // the right edge and centred in height.
        const std::array<std::pair<NSLabelEx*, int>, 3> markers = {
            {{v.m_zblabel.get(), EQimZstView::kTagZbMarker},
             {v.m_midzblabel.get(), EQimZstView::kTagMidZbMarker},
             {v.m_laylabel.get(), EQimZstView::kTagLayMarker}}};
        for (const auto& [pLabel, nTag] : markers) {
            tk::CView* pMarker = pLabel->ViewWithTag(nTag);
            EXPECT_EQ(pMarker != nullptr, c.bBrkf) << nTag;
            // For the overlay button only the presence of the marker is checked, not its place.
            if (!pMarker || nTag == EQimZstView::kTagLayMarker) continue;
            EXPECT_EQ(pMarker->Superview(), pLabel);
            const tk::CSize img = ZstTestCore()->GetQimSkinImg2("QimCore", "lay_triangle")->Size();
            // Worked out from a title of 80 by 15, the size it is made with, even though the
            // layout pass has since collapsed the title. An image of 10 by 7 would lie at x = 80 -
            // 10 - 5 = 65 and y = (15 - 7) * 0.5 = 4.
            EXPECT_EQ(pMarker->Frame(), tk::CRect(80 - img.width - 5, (15 - img.height) * 0.5,
                                                  img.width, img.height));
        }

        // The average-price setting turns the top title into a caption that
        // still takes clicks and the middle title into one that takes none.
        if (c.bXcssxs) {
            // These checks add to the ones above: with framed buttons as well, both captions still
            // have a border and the middle one stays centred, while the top one has alignment 0 in
            // either case.
            EXPECT_EQ(v.m_topzblabel->text(), "均价");
            EXPECT_EQ(v.m_topzblabel->alignment(), 0);
            EXPECT_TRUE(v.m_topzblabel->userInteractionEnabled());
            ExpectLabelColour(v.m_topzblabel->getTextColor(), Scheme().GGKPanKou_VolumeColor(),
                              "top");
            ExpectLabelColour(v.m_topzblabel->getBackgroundColor(), tk::CColor::Clear(),
                              "top back");
            EXPECT_FALSE(v.m_midzblabel->userInteractionEnabled());
            ExpectLabelColour(v.m_midzblabel->getTextColor(), Scheme().GGKPanKou_VolumeColor(),
                              "mid");
            ExpectLabelColour(v.m_midzblabel->getBackgroundColor(), tk::CColor::Clear(),
                              "mid back");
        } else {
            EXPECT_NE(v.m_topzblabel->text(), "均价");
            EXPECT_TRUE(v.m_midzblabel->userInteractionEnabled());
        }
    }
}

TEST_F(ZstLabels, ButtonBorderIsStrokedByTheLabelItself) {
    Remake([](CustomSetting& s) { s.setM_bZstFxtBtn_Frame(1); });
    view->m_zblabel->SetFrame(tk::CRect(3, 200, 80, 15));  // as a layout pass places it
    const Painted framed = Paint(*view->m_zblabel);
    const tk::CColor frame = *Scheme().GGHQ4_BtnFrameColor2();
    const tk::CRect bounds = view->m_zblabel->Bounds();
    // Compares whole recorded strings, so the operation and every argument must match. The
    // expected calls are therefore formatted by the same ToString as the recorded ones.
    auto has = [&](const std::string& s) {
        return std::find(framed.calls.begin(), framed.calls.end(), s) != framed.calls.end();
    };
    tk::CDrawCall stroke{"SetStrokeColor", {frame.r, frame.g, frame.b, frame.a}, ""};
    tk::CDrawCall rect{"StrokeRect", {0, 0, bounds.size.width, bounds.size.height}, ""};
    EXPECT_TRUE(has(stroke.ToString()));
    EXPECT_TRUE(has("SetLineWidth(1)"));
    EXPECT_TRUE(has(rect.ToString()));

    // Without the style nothing is stroked.
    Remake([](CustomSetting& s) { s.setM_bZstFxtBtn_Frame(0); });
    const Painted plain = Paint(*view->m_zblabel);
    EXPECT_TRUE(std::none_of(plain.calls.begin(), plain.calls.end(),
                             [](const std::string& s) { return s.rfind("StrokeRect", 0) == 0; }));
}

// A scheme in which every colour the labels read is distinct, so that a
// label that takes the wrong entry shows it.
struct MarkedScheme {
    std::shared_ptr<EQimGetData> data;
    std::shared_ptr<ColourInfo> scheme;
};

// Red and blue both move with n, so different n give different colours; 21 gives (21, 128, 234).
// Keep n within 0 to 255.
tk::CColor Marked(int n) {
    return tk::CColor::Rgb255(n, 128, 255 - n);
}

// The record form of Marked. The scheme test expects an entry set from MarkedRef(n) to be painted
// as Marked(n), so the two must be changed together.
_EQIMCOLORREF MarkedRef(int n) {
    return _EQIMCOLORREF{n, 128, 255 - n, 1};
}

// Copies the view's two colour stores and marks the copies, leaving the originals for the other
// cases. The view must have both stores, since they are dereferenced. Numbers from 11 are record
// entries, numbers from 21 scheme entries.
MarkedScheme MakeMarked(const EQimZstView& v, bool bBidBack) {
    MarkedScheme m;
    m.data = std::make_shared<EQimGetData>(*v.eGetData);
    tagEQIMCLRCFG cfg = m.data->colorcfg();
    cfg.HQ_TIMECOLOR = MarkedRef(11);
    cfg.HQ_GRAPHCOLOR = MarkedRef(12);
    cfg.HQ_KPCOLOR = MarkedRef(13);
    cfg.HQ_KNCOLOR = MarkedRef(14);
    cfg.HQ_VOLCOLOR = MarkedRef(15);
    // The record was changed in a local copy, so it has no effect until it is written back here.
    m.data->setColorcfg(cfg);
    m.scheme = std::make_shared<ColourInfo>(*v.m_ColourInfo);
    m.scheme->setGGHQ4_LabTxtColor(Marked(21));
    m.scheme->setGGHQ4_LabBackColor(Marked(22));
    // An unset entry makes the toggle fall back on the shared label background, 22 instead of 23.
    m.scheme->setGGHQ4_BidLabBackColor(bBidBack ? ColourInfo::Colour(Marked(23)) : std::nullopt);
    m.scheme->setGGKPanKou_VolumeColor(Marked(24));
    m.scheme->setPZDJSZ_FxtDjColor1(Marked(25));
    // No label should show 26 after the switch: the index name is made with this entry but
    // recoloured with the one above, so 26 on that label means it kept to the wrong entry.
    m.scheme->setPZDJSZ_ZstDjColor1(Marked(26));
    // Marked so that a border which follows the switch, instead of keeping its colour, is noticed.
    m.scheme->setGGHQ4_BtnFrameColor2(Marked(27));
    return m;
}

// The layout family and the button look are varied apart: the first is set on the finished view,
// the others are settings read when it is built.
struct SchemeCase {
    const char* name;
    bool bBrkfMode;  // the view's layout family
    bool bFrame;     // framed buttons
    bool bXcssxs;
    bool bBidBack;  // the scheme has the toggle's own background
};

TEST_F(ZstLabels, SchemeSwitchRecoloursEveryLabel) {
    const std::vector<SchemeCase> cases = {
        {"standard layout", false, false, false, true},
        {"broker layout with framed buttons", true, true, false, true},
        {"average-price captions", false, false, true, true},
        {"a scheme without the toggle's background", false, false, false, false},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Remake([&](CustomSetting& s) {
            s.setM_bZstFxtBtn_Frame(c.bFrame);
            s.setM_bxcssxsflag(c.bXcssxs);
        });
        EQimZstView& v = *view;
        // Set after construction and before the layout pass and the recolouring. The expected
        // colours of the four price scale labels depend on it.
        v.m_bbrkfmode = c.bBrkfMode;
        Frame(800, 500);
        // What the switch must leave alone.
        const auto baseBefore = Paint(*v.aBaseP);
        const auto tipBefore = Paint(*v.afullTip);
        const auto legendBefore = Paint(*v.midzb[2]);
        const auto frameBefore = v.m_zblabel->borderColor();

        const MarkedScheme m = MakeMarked(v, c.bBidBack);
        // Both stores are replaced before the one call that recolours, so every label painted from
        // here on must have picked up its new entry through ReinitWithBackColor.
        v.eGetData = m.data;
        v.m_ColourInfo = m.scheme;
        v.ReinitWithBackColor();

        const tk::CColor time = Marked(11), graph = Marked(12), up = Marked(13), down = Marked(14),
                         vol = Marked(15), txt = Marked(21), back = Marked(22), volume = Marked(24),
                         fxtdj = Marked(25);
        const tk::CColor clear = tk::CColor::Clear();
        const bool bButton = c.bFrame;
        const std::optional<tk::CColor> titleBack =
            bButton ? std::optional<tk::CColor>(clear) : std::optional<tk::CColor>(back);
        const tk::CColor bidBack = c.bBidBack ? Marked(23) : back;

        struct Expect {
            const char* what;
            NSLabelEx* p;
            tk::CColor text;
            std::optional<tk::CColor> back;  // none: not checked
        };
        // In the standard layout the upper scale labels take the up colour and the lower ones the
        // down colour; the broker layout paints all four in the time colour. Under the
        // average-price setting the middle and top titles take the volume colour on a clear
        // background, whether or not they are buttons.
        std::vector<Expect> expects = {
            {"CCLLabel", v.CCLLabel.get(), graph, clear},
            {"aMaxP", v.aMaxP.get(), c.bBrkfMode ? time : up, clear},
            {"aMinP", v.aMinP.get(), c.bBrkfMode ? time : down, clear},
            {"aMaxZf", v.aMaxZf.get(), c.bBrkfMode ? time : up, clear},
            {"aMinZf", v.aMinZf.get(), c.bBrkfMode ? time : down, clear},
            {"aMaxV", v.aMaxV.get(), vol, clear},
            {"m_cjllabel", v.m_cjllabel.get(), time, clear},
            {"m_zblabel", v.m_zblabel.get(), txt, titleBack},
            {"m_f3zblabel", v.m_f3zblabel.get(), txt, titleBack},
            {"m_f4zblabel", v.m_f4zblabel.get(), txt, titleBack},
            {"m_f5zblabel", v.m_f5zblabel.get(), txt, titleBack},
            {"m_laylabel", v.m_laylabel.get(), txt, titleBack},
            {"m_hplabel", v.m_hplabel.get(), txt, titleBack},
            {"m_zsnameLabel", v.m_zsnameLabel.get(), fxtdj, clear},
            {"m_jhjjlabel", v.m_jhjjlabel.get(), txt,
             bButton ? std::optional<tk::CColor>(clear) : std::optional<tk::CColor>(bidBack)},
            {"m_midzblabel", v.m_midzblabel.get(), c.bXcssxs ? volume : txt,
             c.bXcssxs ? std::optional<tk::CColor>(clear) : titleBack},
            {"m_topzblabel", v.m_topzblabel.get(), c.bXcssxs ? volume : txt,
             c.bXcssxs ? std::optional<tk::CColor>(clear) : titleBack},
        };
        for (int nTag : kTimeTags)
            expects.push_back({"time label", Tagged(v, nTag), time, clear});
        for (const Expect& e : expects) {
            ASSERT_NE(e.p, nullptr) << e.what;
            const Painted p = Paint(*e.p);
            ExpectLabelColour(p.text, e.text, std::string(e.what) + " text");
            // A clear background still has to be painted: a label that fills nothing leaves back
            // unset and fails against the expected clear colour.
            if (e.back) ExpectLabelColour(p.back, e.back, std::string(e.what) + " background");
        }

        // The base price, the hint, the legend values and the borders keep
        // their colours.
        ExpectLabelColour(Paint(*v.aBaseP).text, baseBefore.text, "aBaseP");
        ExpectLabelColour(Paint(*v.afullTip).text, tipBefore.text, "afullTip");
        ExpectLabelColour(Paint(*v.midzb[2]).text, legendBefore.text, "legend value");
        ExpectLabelColour(v.m_zblabel->borderColor(), frameBefore, "border");
    }
}

TEST_F(ZstLabels, WithoutAColourStoreRecordColoursStayUnset) {
    // Built directly instead of through MakeView so that a null colour store can be passed.
    // Colours from the record then have no source, while those from the scheme still do.
    view = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 800, 500), 15.0F, 12.0F, 12.0F, nullptr,
                                    ZstTestCore(), "", 0, false, false, false);
    for (NSLabelEx* p : {view->CCLLabel.get(), view->aMaxP.get(), Tagged(*view, 108),
                         view->zb[0].get(), view->m_cjllabel.get()})
        EXPECT_FALSE(p->getTextColor().has_value());
    // The scheme's colours are unaffected.
    ExpectLabelColour(view->m_zblabel->getTextColor(), Scheme().GGHQ4_LabTxtColor(), "title");
    // Recolouring has to cope with the missing store too: record colours stay unset, and the index
    // name still changes to its scheme entry.
    view->ReinitWithBackColor();
    EXPECT_FALSE(view->aMaxV->getTextColor().has_value());
    ExpectLabelColour(view->m_zsnameLabel->getTextColor(), Scheme().PZDJSZ_FxtDjColor1(), "name");
}

TEST_F(ZstLabels, VolumeCaptionFollowsTheWidthOfItsText) {
    EQimZstView& v = *view;
    v.m_bbrkfmode = false;
    v.m_bdynaMode = false;
    Frame(800, 500);
    // Read after the layout pass, so that the expected frames use the measures in force for this
    // size.
    const float TH = v.titleHeight, PSH = v.perSecHeight;
    struct Case {
        const char* text;
        double fWidth;  // of the text in the 12-point system font (fake measurer)
    };
    for (const Case& c : {Case{"", 0}, Case{"持仓", 24}, Case{"ABC", 18}}) {
        SCOPED_TRACE(c.text);
        v.CCLLabel->setText(c.text);
        v.AutoProcessTitle();
        // The width is that of the text plus 5: 24 + 5 = 29 for the two Chinese characters, 18 + 5
        // = 23 for ABC, and 5 for an empty text, which does not collapse the caption.
        EXPECT_EQ(v.CCLLabel->Frame(), tk::CRect(19, TH + 4 * PSH + 1, c.fWidth + 5, TH - 2));
    }

    // A delay notice keeps its place; the broker layout has no caption here.
    const tk::CRect kept = v.CCLLabel->Frame();
    v.m_bysflag = true;
    // This text would measure 24 and give a width of 29, while the frame kept from ABC is 23 wide,
    // so an unchanged frame shows that the caption was not laid out again.
    v.CCLLabel->setText("延时");
    v.AutoProcessTitle();
    EXPECT_EQ(v.CCLLabel->Frame(), kept);
    // Cleared first, because a notice keeps the frame as it is and the broker layout could then
    // not be seen to empty it.
    v.m_bysflag = false;
    v.m_bbrkfmode = true;
    v.AutoProcessTitle();
    EXPECT_EQ(v.CCLLabel->Frame(), tk::CRect());
}

TEST_F(ZstLabels, ClicksReachTheViewUnlessTheCaptionTakesNone) {
    Remake([](CustomSetting& s) { s.setM_bxcssxsflag(1); });
    const bool bShown = view->m_bshowabjhjj;
    view->m_jhjjlabel->OnAction();
    // The click takes effect only once the clock moves on, so the flag is compared after this
    // step.
    Advance(0.1);
    EXPECT_EQ(view->m_bshowabjhjj, !bShown);
    // The middle title under the average-price setting ignores clicks.
    EXPECT_FALSE(view->m_midzblabel->userInteractionEnabled());

    // A click pending when the view goes away does nothing.
    view->m_jhjjlabel->OnAction();
    // Releases the view between the click and its delivery. Nothing is asserted afterwards; the
    // test passes if advancing the clock runs through without touching the view that is gone.
    view = nullptr;
    Advance(0.1);
}

}  // namespace
