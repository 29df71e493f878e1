// The segment bar on the headless backend with the fake text measurer:
// item geometry (dynamic and fixed sizes, fill-last, overflow with the item
// scrolled into view, the sizes before the first layout), fitted fonts,
// clicks to the owner (tag, then index), selection from code, the border
// and separator lines by scheme, the colours of every look and state, the
// looks' picture and underline, keys and the wheel, and the owner's and
// the bar's lifetimes.
#include "ui/widgets/EFxtSegment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widgets/bars/BarsFixture.h"
#include "ui/widgets/IndicatorTabBar.h"

namespace {

using tk::CRect;

constexpr int32_t kTag = 77;

// The owner: records the clicks it hears.
class Owner : public tk::CView, public CheckViewDelegate {
public:
    using tk::CView::CView;
    void OnClick(int32_t nFirst, int32_t nSecond) override { clicks.push_back({nFirst, nSecond}); }
    int32_t GetSegNum() override { return 0; }
    void ScrollWheel(const tk::CEvent&) override { ++nWheels; }
    std::vector<std::pair<int32_t, int32_t>> clicks;
    int nWheels = 0;
};

class SegmentTest : public BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        owner = AddNewSubview<Owner>(window->ContentView(), CRect(0, 0, 800, 400));
    }
    EFxtSegment* Make(const std::vector<std::string>& titles, CRect frame, int32_t nIndex = 0,
                      bool bVertical = false, int32_t nStyle = 0, bool bUp = false,
                      EFxtSegmentNumbering nNumbering = EFxtSegmentNumbering::kEvery) {
        tk::TRef<EFxtSegment> bar =
            tk::MakeRef<EFxtSegment>(frame, false, titles, NumberedColours(nStyle), nIndex, kTag,
                                     bVertical, bUp, TestCore(), nNumbering);
        bar->m_delegate.Set(owner);
        owner->AddSubview(bar);
        return bar.get();
    }
    static std::vector<CRect> Frames(const EFxtSegment& bar) {
        std::vector<CRect> frames;
        for (const auto& p : bar.segviewarr)
            frames.push_back(p->Frame());
        return frames;
    }
    void Click(EFxtCheckView* pItem) {
        const CRect b = pItem->Bounds();
        const tk::CPoint pt = At(pItem, {b.MidX(), b.MidY()});
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
    }

    Owner* owner = nullptr;
};

// Fake measure: CJK 1 and other characters 0.5 of the size; "日K" at 12
// points is 15 high, so an item is its title's width + 15 wide.
TEST_F(SegmentTest, ItemGeometryByMode) {
    struct Case {
        const char* pszName;
        std::vector<std::string> titles;
        CRect frame;
        bool bVertical;
        int32_t nSegWidth;  // 0: dynamic
        bool bFillLast;
        std::vector<CRect> frames;
        CRect document;
    };
    const Case cases[] = {
        {"one title",
         {"日线"},
         CRect(0, 0, 300, 30),
         false,
         0,
         false,
         {CRect(0, 0, 39, 30)},
         CRect(0, 0, 300, 30)},
        {"dynamic",
         {"分时", "日K", "60分钟"},
         CRect(0, 0, 300, 30),
         false,
         0,
         false,
         {CRect(0, 0, 39, 30), CRect(39, 0, 33, 30), CRect(72, 0, 51, 30)},
         CRect(0, 0, 300, 30)},
        {"fixed",
         {"分时", "日K", "周K", "月K"},
         CRect(0, 0, 300, 30),
         false,
         60,
         false,
         {CRect(0, 0, 60, 30), CRect(60, 0, 60, 30), CRect(120, 0, 60, 30), CRect(180, 0, 60, 30)},
         CRect(0, 0, 300, 30)},
        {"fill last",
         {"分时", "日K", "周K"},
         CRect(0, 0, 300, 30),
         false,
         60,
         true,
         {CRect(0, 0, 60, 30), CRect(60, 0, 60, 30), CRect(120, 0, 180, 30)},
         CRect(0, 0, 300, 30)},
        {"vertical fixed",
         {"分时", "日K"},
         CRect(0, 0, 80, 300),
         true,
         60,
         false,
         {CRect(0, 0, 80, 60), CRect(0, 60, 80, 60)},
         CRect(0, 0, 80, 300)},
        {"vertical dynamic",
         {"分时", "日K"},
         CRect(0, 0, 80, 300),
         true,
         0,
         true,
         {CRect(0, 0, 80, 30), CRect(0, 30, 80, 270)},
         CRect(0, 0, 80, 300)},
        {"overflow",
         {"分时", "日K", "周K", "月K", "季K"},
         CRect(0, 0, 200, 30),
         false,
         60,
         false,
         {CRect(0, 0, 60, 30), CRect(60, 0, 60, 30), CRect(120, 0, 60, 30), CRect(180, 0, 60, 30),
          CRect(240, 0, 60, 30)},
         CRect(0, 0, 300, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EFxtSegment* bar = Make(c.titles, c.frame, 0, c.bVertical);
        if (c.nSegWidth > 0) bar->SetSegWidth(c.nSegWidth);
        bar->bfillresetflag = c.bFillLast;
        bar->SetFrame(c.frame);
        EXPECT_EQ(Frames(*bar), c.frames);
        EXPECT_EQ(bar->scrollview()->DocumentView()->Frame(), c.document);
        bar->RemoveFromSuperview();
    }
}

TEST_F(SegmentTest, BeforeTheFirstLayoutItemsLieAtTheOriginWithTheirCreationSizes) {
    EFxtSegment* one = Make({"日线"}, CRect(0, 0, 300, 30));
    EXPECT_EQ(Frames(*one), std::vector<CRect>{CRect(0, 0, 100, 30)});
    EFxtSegment* three = Make({"a", "b", "c"}, CRect(0, 0, 200, 30));
    EXPECT_EQ(Frames(*three),
              (std::vector<CRect>{CRect(0, 0, 66, 30), CRect(0, 0, 66, 30), CRect(0, 0, 66, 30)}));
}

TEST_F(SegmentTest, SelectingAnItemPastTheEndScrollsItIntoView) {
    EFxtSegment* bar = Make({"分时", "日K", "周K", "月K", "季K"}, CRect(0, 0, 200, 30));
    bar->SetSegWidth(60);
    bar->SetFrame(CRect(0, 0, 200, 30));
    bar->SelSegment(4);
    EXPECT_EQ(bar->scrollview()->DocumentVisibleRect(), CRect(100, 0, 200, 30));
    EXPECT_TRUE(owner->clicks.empty());  // code never tells the owner
    bar->SelSegment3(0);
    EXPECT_EQ(bar->scrollview()->DocumentVisibleRect(), CRect(0, 0, 200, 30));
    // Without scroll-into-view nothing moves.
    bar->bscrollflag = false;
    bar->SelSegment(4);
    EXPECT_EQ(bar->scrollview()->DocumentVisibleRect().MinX(), 0);
}

TEST_F(SegmentTest, TitlesShrinkFromTheirSizeToNineElseEight) {
    struct Case {
        int32_t nSegWidth;
        int32_t nPreferred;
        double fSize;
    };
    // "日K线" is 2.5 font sizes wide; the room is the item width less 2.
    const Case cases[] = {
        {100, 12, 12}, {32, 12, 12}, {31, 12, 11}, {24, 12, 8},
        {25, 12, 9},   {10, 8, 8},   {200, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSegWidth);
        EFxtSegment* bar = Make({"日K线"}, CRect(0, 0, 300, 30));
        bar->SetSegWidth(c.nSegWidth);
        bar->SetFontSize(c.nPreferred);
        bar->SetFrame(CRect(0, 0, 300, 30));
        const EFxtCheckView& item = *bar->segviewarr[0];
        EXPECT_EQ(item.checkLabel()->font()->size, c.fSize);
        EXPECT_EQ(item.m_nfontsize, c.nPreferred);  // the preferred size stays
        bar->RemoveFromSuperview();
    }
}

TEST_F(SegmentTest, ClicksTellTheOwnerTagThenIndex) {
    EFxtSegment* bar = Make({"分时", "日K", "周K"}, CRect(0, 0, 300, 30), 0);
    bar->SetFrame(CRect(0, 0, 300, 30));
    Click(bar->segviewarr[2]);
    EXPECT_EQ(owner->clicks, (std::vector<std::pair<int32_t, int32_t>>{{kTag, 2}}));
    EXPECT_EQ(bar->ncurindex, 2);
    EXPECT_EQ(bar->segviewarr[2]->getCheck(), 1);
    EXPECT_EQ(bar->segviewarr[0]->getCheck(), 0);
    EXPECT_EQ(hooks.nActivity, 1);
    // The selected item again: told again.
    Click(bar->segviewarr[2]);
    EXPECT_EQ(owner->clicks.size(), 2u);
    // From code: the same index does nothing; another recolours silently.
    bar->segviewarr[1]->setCheck(1);
    bar->SelSegment(2);
    EXPECT_EQ(bar->segviewarr[1]->getCheck(), 1);
    bar->SelSegment3(2);
    EXPECT_EQ(bar->segviewarr[1]->getCheck(), 0);
    EXPECT_EQ(owner->clicks.size(), 2u);
    // Cleared, then clicked: selected and reported.
    bar->clearAllCheckView();
    EXPECT_EQ(bar->ncurindex, -1);
    EXPECT_EQ(bar->segviewarr[2]->getCheck(), 0);
    Click(bar->segviewarr[0]);
    EXPECT_EQ(owner->clicks.back(), (std::pair<int32_t, int32_t>{kTag, 0}));
    EXPECT_EQ(bar->ncurindex, 0);
    // A request id change reports the item's index with the new id.
    bar->segviewarr[1]->UpdateInfo(5, "5分钟");
    EXPECT_EQ(bar->segviewarr[1]->GetTitle(), "5分钟");
    EXPECT_EQ(owner->clicks.back(), (std::pair<int32_t, int32_t>{kTag, 1}));
    const size_t nClicks = owner->clicks.size();
    bar->segviewarr[1]->UpdateInfo(5, "again");
    EXPECT_EQ(owner->clicks.size(), nClicks);
}

TEST_F(SegmentTest, SecondInitialiserSkipsIndexOne) {
    EFxtSegment* bar = Make({"a", "b", "c", "d", "e", "f"}, CRect(0, 0, 100, 30), 2, false, 0,
                            false, EFxtSegmentNumbering::kSkipIndexOne);
    bar->SetSegWidth(40);
    bar->SetFrame(CRect(0, 0, 100, 30));
    std::vector<int32_t> numbers;
    for (const auto& p : bar->segviewarr)
        numbers.push_back(p->m_nindex);
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bar->segviewarr[1]->getCheck(), 1);  // number 2 at position 1
    EXPECT_EQ(bar->GetTitle(2), "b");
    EXPECT_EQ(bar->GetTitle(1), "");
    // A click on number 6 scrolls position 5 into view.
    bar->segviewarr[5]->MouseUp(tk::CEvent());
    EXPECT_EQ(owner->clicks.back(), (std::pair<int32_t, int32_t>{kTag, 6}));
    EXPECT_EQ(bar->scrollview()->DocumentVisibleRect(), CRect(140, 0, 100, 30));
    // New titles number every item and keep an index in range.
    bar->ResetTitle({"x", "y"}, 5);
    EXPECT_EQ(bar->ncurindex, 0);
    EXPECT_EQ(bar->segviewarr[1]->m_nindex, 1);
    EXPECT_EQ(bar->segviewarr[0]->getCheck(), 1);
}

TEST_F(SegmentTest, LinesByScheme) {
    struct Case {
        int32_t nStyle;
        bool bVertical, bUp;
        std::vector<std::pair<int, CRect>> lines;
    };
    const CRect f(0, 0, 200, 30);
    const Case cases[] = {
        {1,
         false,
         false,
         {{718, CRect(0, 0, 0.5, 30)},
          {719, CRect(0.5, 0, 199, 0.5)},
          {720, CRect(199.5, 0, 0.5, 30)},
          {721, CRect(0.5, 29.5, 199, 0.5)}}},
        {0, false, false, {}},
        {0, true, true, {{722, CRect(0, 29.5, 200, 0.5)}}},
        {2, true, false, {{723, CRect(0, 0, 200, 0.5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStyle);
        EFxtSegment* bar = Make({"a", "b"}, f, 0, c.bVertical, c.nStyle, c.bUp);
        bar->SetFrame(f);
        std::vector<std::pair<int, CRect>> lines;
        for (const auto& p : bar->Subviews()) {
            if (p->Tag() < 718 || p->Tag() > 723) continue;
            lines.push_back({p->Tag(), p->Frame()});
            EXPECT_EQ(dynamic_cast<NSLabel&>(*p).getBackgroundColor(), Numbered(5, c.nStyle));
        }
        EXPECT_EQ(lines, c.lines);
        // A look removes the border for good, a later scheme brings nothing back.
        bar->SetCheckMode(kCheckPlain);
        bar->changeScheme();
        for (const auto& p : bar->Subviews())
            EXPECT_TRUE(p->Tag() < 718 || p->Tag() > 721);
        bar->RemoveFromSuperview();
    }
}

TEST_F(SegmentTest, ColoursByBarLookAndState) {
    struct Case {
        bool bVertical;
        int32_t nLook;
        int nText, nBack, nTextSel, nBackSel;
    };
    // Entries: 1 BACKCOLOR 2 BACKCOLOR_SEL 3 TXTCOLOR 4 SELTXTCOLOR 6 BACKCOLOR2
    // 7 BACKCOLOR_SEL2 8 TXTCOLOR2 9 SELTXTCOLOR2 10 CMFB back 11 CMFB text
    // 12 CMFB selected text.
    const Case cases[] = {
        {true, kCheckPlain, 8, 6, 9, 7},      {true, kCheckUnderline, 8, 6, 9, 7},
        {false, kCheckPlain, 3, 1, 4, 2},     {false, kCheckPicture, 11, 10, 12, 10},
        {false, kCheckUnderline, 3, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bVertical) + "/" + std::to_string(c.nLook));
        EFxtSegment* bar = Make({"分时", "日K"}, CRect(0, 0, 200, 30), 1, c.bVertical);
        bar->SetCheckMode(c.nLook);
        bar->SetFrame(CRect(0, 0, 200, 30));
        const EFxtCheckView& plain = *bar->segviewarr[0];
        const EFxtCheckView& selected = *bar->segviewarr[1];
        EXPECT_EQ(plain.checkLabel()->getTextColor(), Numbered(c.nText));
        EXPECT_EQ(plain.BackgroundColor(), Numbered(c.nBack));
        EXPECT_EQ(selected.checkLabel()->getTextColor(), Numbered(c.nTextSel));
        EXPECT_EQ(selected.BackgroundColor(), Numbered(c.nBackSel));
        if (c.nLook == kCheckUnderline) {
            ASSERT_NE(selected.sellineview(), nullptr);
            EXPECT_EQ(plain.sellineview()->BackgroundColor(), tk::CColor::Clear());
            if (!c.bVertical) {
                EXPECT_EQ(selected.sellineview()->BackgroundColor(), Numbered(4));
            }
        }
        // The bar's own background: the vertical or horizontal entry.
        EXPECT_EQ(bar->BackgroundColor(), Numbered(c.bVertical ? 6 : 1));
        bar->RemoveFromSuperview();
    }
}

TEST_F(SegmentTest, UnderlineIsTenLongerThanTheTitleAndCentred) {
    EFxtSegment* bar = Make({"分时K线"}, CRect(0, 0, 200, 30));
    bar->SetSegWidth(100);
    bar->SetFrame(CRect(0, 0, 200, 30));
    bar->SetCheckMode(kCheckUnderline);
    // 12 + 12 + 6 + 12 = 42 wide in the label's 12 points: 52 long.
    const EFxtCheckView& item = *bar->segviewarr[0];
    const CRect label = item.checkLabel()->Frame();
    EXPECT_EQ(item.sellineview()->Frame(), CRect(24, label.Height() - 1, 52, 1));
    EXPECT_EQ(item.sellineview()->Superview(), item.checkLabel());
    // A title wider than its label: as long as the label.
    EFxtSegment* narrow = Make({"分时K线"}, CRect(0, 0, 200, 30));
    narrow->SetSegWidth(30);
    narrow->SetFrame(CRect(0, 0, 200, 30));
    narrow->SetCheckMode(kCheckUnderline);
    EXPECT_EQ(narrow->segviewarr[0]->sellineview()->Frame().Width(), 30);
}

TEST_F(SegmentTest, PictureLookShowsTheSkinsChipImages) {
    EFxtSegment* bar = Make({"左", "右", "三"}, CRect(0, 0, 300, 30));
    bar->SetFrame(CRect(0, 0, 300, 30));
    bar->SetCheckMode(kCheckPicture);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EFxtCheckView& item = *bar->segviewarr[i];
        if (i == 2) {
            EXPECT_EQ(item.checkImageView(), nullptr);
            continue;
        }
        ASSERT_NE(item.checkImageView(), nullptr);
        EXPECT_EQ(item.checkImageView()->Frame(),
                  CRect(item.checkLabel()->Frame().origin, tk::CSize{56, 18}));
        EXPECT_EQ(item.Subviews().back().get(), item.checkLabel());  // the title in front
        EXPECT_EQ(item.checkImageView()->IsHighlighted(), i == 0);
    }
}

TEST_F(SegmentTest, KeysGoToTheApplicationAndTheWheelScrollsThenPassesUp) {
    EFxtSegment* bar = Make({"分时", "日K", "周K", "月K", "季K"}, CRect(0, 0, 200, 30));
    bar->SetSegWidth(60);
    bar->SetFrame(CRect(0, 0, 200, 30));
    tk::CEvent key;
    key.nType = tk::kEventKeyDown;
    key.nKeyCode = tk::kKeyReturn;
    bar->KeyDown(key);
    bar->segviewarr[0]->KeyDown(key);
    ASSERT_EQ(hooks.keys.size(), 2u);
    EXPECT_EQ(hooks.keys[1].second, EProcessKeyFlag::kRunner);
    window.Host().ScrollWheel(At(bar->segviewarr[0], {5, 5}), 2, 0);
    EXPECT_GT(bar->scrollview()->DocumentVisibleRect().MinX(), 0);
    EXPECT_EQ(owner->nWheels, 1);
    EXPECT_EQ(hooks.nActivity, 2);  // the item and the bar
}

// A page that owns a segment bar and a tab bar as their owner and target.
// A page owning a segment bar and a tab bar, each of which refers back to
// it: the segment bar as its owner, the tab bar as its action's target.
class OwningPage : public tk::CView, public CheckViewDelegate, public IndicatorTabBarDelegate {
public:
    OwningPage() {
        segment = tk::MakeRef<EFxtSegment>(CRect(0, 0, 200, 30), false,
                                           std::vector<std::string>{"a", "b"}, NumberedColours(0),
                                           0, 1, false, false, TestCore());
        segment->m_delegate.Set(this);
        AddSubview(segment);
        tabs =
            tk::MakeRef<IndicatorTabBar>(std::vector<std::string>{"甲", "乙"}, kIndicatorTop, this);
        tabs->setSeltarget(this);
        tabs->SetAction([this](tk::CControl*) { ++nActions; });
        AddSubview(tabs);
        tabs->SetFrame(CRect(0, 30, 200, 32));
    }
    ~OwningPage() override {
        segment->PreRemove();
        tabs->initDelegate(nullptr);
    }
    void OnClick(int32_t, int32_t) override {}
    int32_t GetSegNum() override { return 0; }
    tk::TRef<EFxtSegment> segment;
    tk::TRef<IndicatorTabBar> tabs;
    int nActions = 0;
};

TEST_F(SegmentTest, ReleasingTheOwnerFreesBothBarsAndTheItems) {
    tk::TWeakRef<EFxtSegment> bar;
    tk::TWeakRef<EFxtCheckView> item;
    tk::TWeakRef<IndicatorTabBar> tabs;
    tk::TWeakRef<OwningPage> page;
    {
        tk::TRef<OwningPage> p = tk::MakeRef<OwningPage>();
        page = p;
        bar = p->segment;
        item = p->segment->segviewarr[0];
        tabs = p->tabs;
        EXPECT_TRUE(p->segment->m_delegate.Get());
        // The target is live: a selection from code reaches it.
        window->ContentView()->AddSubview(p);
        p->tabs->setSelectedIndex(1);
        EXPECT_EQ(p->nActions, 1);
        p->RemoveFromSuperview();
    }
    EXPECT_FALSE(page.Get());
    EXPECT_FALSE(bar.Get());
    EXPECT_FALSE(item.Get());
    EXPECT_FALSE(tabs.Get());
}

}  // namespace
