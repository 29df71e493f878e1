// The themed scroll view over a table with a header, on the shipped skins:
// the scroller's place below the header and its width, the colour classes,
// the knob style by scheme, the header offset of the fifth kind, and the
// scroller's opacity before and after the pointer moves over it (read back
// from the headless window's pixels).
#include "ui/widgets/SkinScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/TableView.h"
#include "tests/ui/widgets/bars/BarsFixture.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using tk::CRect;

class ManyRows : public tk::ITableViewDataSource {
public:
    int NumberOfRows(tk::CTableView*) override { return 100; }
};

class SkinScrollTest : public BarsTest {
protected:
    // A scroll view of the kind at (0, 0, 300, 200) of the window holding a
    // table whose header is 24 high.
    SkinScrollView* Make(ESkinScrollKind nKind, const std::string& cls = "SCGrid") {
        return Install(tk::MakeRef<SkinScrollView>(CRect(10, 10, 99, 99), cls, nKind));
    }
    // The same for a view an initialiser made.
    SkinScrollView* Install(const tk::TRef<SkinScrollView>& pView) {
        window->ContentView()->AddSubview(pView);
        scroll = pView.get();
        EXPECT_EQ(scroll->Frame(), CRect());  // the owner lays it out
        scroll->SetFrame(CRect(0, 0, 300, 200));
        table = tk::MakeRef<tk::CTableView>();
        table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("a", 100));
        table->HeaderView()->SetFrameSize({300, 24});
        table->SetDataSource(&rows);
        scroll->SetDocumentView(table);
        return scroll;
    }
    SkinScroller* Vertical() { return dynamic_cast<SkinScroller*>(scroll->VerticalScroller()); }

    ManyRows rows;
    SkinScrollView* scroll = nullptr;
    tk::TRef<tk::CTableView> table;
};

TEST_F(SkinScrollTest, VerticalScrollerStartsBelowTheHeader) {
    Make(ESkinScrollKind::kVertical);
    ASSERT_NE(Vertical(), nullptr);
    EXPECT_EQ(scroll->HorizontalScroller(), nullptr);
    EXPECT_FALSE(scroll->HasHorizontalScroller());
    // Measured at creation, before the table was in.
    EXPECT_EQ(scroll->headerOffset(), 0);
    EXPECT_EQ(Vertical()->Frame(), CRect(290, 0, 10, 200));
    scroll->awakeFromNib();
    EXPECT_EQ(scroll->headerOffset(), 24);
    EXPECT_EQ(Vertical()->Frame(), CRect(290, 24, 10, 176));
    // The table takes the full width under the overlay scroller.
    EXPECT_EQ(scroll->ContentView()->Frame().Width(), 300);
    EXPECT_EQ(table->Frame().Width(), 300);
    // The themed scrollers lie above everything.
    EXPECT_EQ(scroll->Subviews().back().get(), Vertical());
    EXPECT_EQ(scroll->AutoresizingMask(), tk::kResizeWidth | tk::kResizeHeight);
    // ResetContent leaves room for the scroller.
    scroll->ResetContent();
    EXPECT_EQ(scroll->ContentView()->Frame(), CRect(0, 0, 290, 200));
    EXPECT_EQ(Vertical()->Frame(), CRect(290, 24, 10, 176));
}

TEST_F(SkinScrollTest, InitialisersChooseTheirScrollersAndHeaderOffset) {
    using Maker = tk::TRef<SkinScrollView> (*)(const CRect&, const std::string&);
    const Maker initWithFrame = [](const CRect& r, const std::string& cls) {
        return tk::MakeRef<SkinScrollView>(r, cls);
    };
    struct Case {
        Maker make;
        ESkinScrollKind nKind;
        bool bVertical, bHorizontal;
        int64_t nOffset;  // after awakeFromNib
    };
    const Case cases[] = {
        {initWithFrame, ESkinScrollKind::kBoth, true, true, 24},
        {&SkinScrollView::initWithFrame2, ESkinScrollKind::kVertical, true, false, 24},
        {&SkinScrollView::initWithFrame3, ESkinScrollKind::kHorizontal, false, true, 24},
        {&SkinScrollView::initWithFrame4, ESkinScrollKind::kNone, false, false, 24},
        {&SkinScrollView::initWithFrame5, ESkinScrollKind::kBothNoHeader, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.nKind));
        Install(c.make(CRect(10, 10, 99, 99), "SCGrid"));
        scroll->awakeFromNib();
        EXPECT_EQ(scroll->tableHeaderOffsetFromSuperview(), c.nOffset);
        EXPECT_EQ(scroll->HasVerticalScroller(), c.bVertical);
        EXPECT_EQ(scroll->HasHorizontalScroller(), c.bHorizontal);
        EXPECT_EQ(dynamic_cast<SkinScroller*>(scroll->VerticalScroller()) != nullptr, c.bVertical);
        EXPECT_EQ(dynamic_cast<SkinScroller*>(scroll->HorizontalScroller()) != nullptr,
                  c.bHorizontal);
        if (c.bHorizontal) {
            table->TableColumns()[0]->SetWidth(900);  // wider than the view
            EXPECT_EQ(scroll->HorizontalScroller()->Frame(), CRect(0, 190, 300, 10));
        }
        EXPECT_EQ(scroll->AutoresizingMask(), c.nKind == ESkinScrollKind::kBothNoHeader
                                                  ? tk::TFlags<tk::EAutoresizing>()
                                                  : tk::kResizeWidth | tk::kResizeHeight);
        scroll->RemoveFromSuperview();
    }
}

TEST_F(SkinScrollTest, ColourClassesAndSchemesColourBackgroundAndKnobs) {
    const QimColorSet& colours = QimColorSet::sharedInstance();
    struct Case {
        const char* pszClass;
        uint64_t nScheme;
        tk::CColor back;
        const char* pszKnobItem;
        ESkinKnobStyle nStyle;
    };
    const Case cases[] = {
        {"SCGrid", kBlackScheme, colours.GetColor("SCGrid", "BackColor", kBlackScheme), "SCGrid",
         ESkinKnobStyle::kLight},
        {"ZXGrid", kBlackScheme, colours.GetColor("ZXGrid", "BackColor", kBlackScheme), "ZXGrid",
         ESkinKnobStyle::kLight},
        {"clear", kBlackScheme, tk::CColor::Clear(), "SCGrid", ESkinKnobStyle::kLight},
        {"SCGrid", kWhiteScheme, colours.GetColor("SCGrid", "BackColor", kWhiteScheme), "SCGrid",
         ESkinKnobStyle::kDark},
        {"clear", kWhiteScheme, tk::CColor::Clear(), "SCGrid", ESkinKnobStyle::kDark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszClass) + " " + std::to_string(c.nScheme));
        // Made under the black scheme, then switched.
        SetScheme(kBlackScheme);
        Make(ESkinScrollKind::kBoth, c.pszClass);
        SetScheme(c.nScheme);
        scroll->changescheme();
        EXPECT_EQ(scroll->tk::CView::BackgroundColor(), c.back);
        EXPECT_EQ(scroll->ContentView()->tk::CView::BackgroundColor(), c.back);
        EXPECT_EQ(scroll->knobStyle(), c.nStyle);
        const tk::CColor knob = colours.GetColor(c.pszKnobItem, "ScrollBarColor", c.nScheme);
        EXPECT_EQ(Vertical()->gridcolor(), knob);
        // The knob: the style's tint, then the knob colour; no slot.
        tk::CDrawRecorder rec;
        Vertical()->DrawRect(rec, Vertical()->Bounds());
        const std::vector<std::string> fills = rec.StringsOf("SetFillColor");
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0], c.nStyle == ESkinKnobStyle::kDark ? "SetFillColor(0,0,0,0.45)"
                                                              : "SetFillColor(1,1,1,0.45)");
        EXPECT_EQ(rec.Calls().back().op, "DrawPath");
        scroll->RemoveFromSuperview();
    }
}

TEST_F(SkinScrollTest, ScrollerTurnsOpaqueOnceThePointerMovesOverIt) {
    Make(ESkinScrollKind::kVertical);
    scroll->awakeFromNib();
    SkinScroller* v = Vertical();
    ASSERT_FALSE(v->IsHidden());
    EXPECT_DOUBLE_EQ(v->AlphaValue(), SkinScroller::kStartAlpha);
    const CRect knob = v->ConvertRectToView(v->RectForPart(tk::kScrollerKnob), nullptr);
    const tk::CPoint pt{knob.MidX(), knob.MidY()};
    tk::CHeadlessWindowHost& host = window.Host();
    host.Render();
    const CRect fromTop = v->ConvertRectToView(v->RectForPart(tk::kScrollerKnob), nullptr);
    const double px = fromTop.MidX(), py = 400 - fromTop.MidY();
    const tk::CColor before = host.PixelAt(px, py);
    host.MouseMoved(pt);
    EXPECT_DOUBLE_EQ(v->AlphaValue(), 1.0);
    host.Render();
    const tk::CColor after = host.PixelAt(px, py);
    const tk::CColor knobColour = v->gridcolor();
    // Opaque: the knob colour itself; before, a fifth of what lies below.
    EXPECT_NEAR(after.r, knobColour.r, 1.0 / 255);
    EXPECT_NEAR(after.g, knobColour.g, 1.0 / 255);
    EXPECT_NEAR(after.b, knobColour.b, 1.0 / 255);
    EXPECT_GT(std::abs(before.r - after.r), 10.0 / 255)
        << before.r * 255 << "," << before.g * 255 << "," << before.b * 255 << " / "
        << after.r * 255 << "," << after.g * 255 << "," << after.b * 255;
    // It stays so: moving away, a fade request and scrolling change nothing.
    host.MouseMoved(At(scroll, {10, 100}));
    v->FadeOut();
    Advance(5);
    EXPECT_DOUBLE_EQ(v->AlphaValue(), 1.0);
}

}  // namespace
