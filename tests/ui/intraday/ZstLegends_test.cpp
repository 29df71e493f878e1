#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

using Row = std::array<tk::TRef<NSLabelEx>, 16>;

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
    void Vertical(int nPanes) {
        Settings().setNftnum_zst(nPanes);
        view->m_bqimvertmode = true;
    }
    // Moves the panes so that pane 2's top edge lies at y.
    void PutPane2At(double y) {
        view->titleHeight += static_cast<float>(y - view->GetZbRect(2).Y());
        ASSERT_DOUBLE_EQ(view->GetZbRect(2).Y(), y);
    }

    ZstFixture day;
};

// Laid out: title shown at its row, every value label shown. Collapsed:
// title with a zero frame, value labels hidden with zero frames.
bool LaidOut(EQimZstView& v, int nPane) {
    NSLabelEx& title = Title(v, nPane);
    if (title.Frame() == tk::CRect()) return false;
    EXPECT_EQ(title.Alpha(), 1.0F) << "pane " << nPane;
    EXPECT_DOUBLE_EQ(title.Frame().Y(), v.GetZbRect(nPane).Y() - 17) << "pane " << nPane;
    EXPECT_DOUBLE_EQ(title.Frame().Height(), 15) << "pane " << nPane;
    for (const tk::TRef<NSLabelEx>& p : Values(v, nPane)) {
        EXPECT_EQ(p->Alpha(), 1.0F) << "pane " << nPane;
        EXPECT_DOUBLE_EQ(p->Frame().Y(), title.Frame().Y()) << "pane " << nPane;
    }
    return true;
}

bool Collapsed(EQimZstView& v, int nPane) {
    if (Title(v, nPane).Frame() != tk::CRect()) return false;
    for (const tk::TRef<NSLabelEx>& p : Values(v, nPane))
        if (p->Alpha() != 0.0F || p->Frame() != tk::CRect()) return false;
    return true;
}

// "L" for a pane laid out, "-" for one collapsed, "?" for neither, panes 0
// to 5.
std::string Legends(EQimZstView& v) {
    std::string s;
    for (int n = 0; n < 6; ++n)
        s += LaidOut(v, n) ? 'L' : Collapsed(v, n) ? '-' : '?';
    return s;
}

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
        p->setAlpha(0);
    }
    view->zb[0]->setFont(tk::SystemFont(12));
    view->zb[0]->setText(Narrow(8));  // 48 wide
    view->OnResizeZb();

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
        if (!c.bBrkf) {
            view->m_topzblabel->setFont(tk::SystemFont(12));
            view->m_topzblabel->setText(c.text);
            view->OnResizeZb();
            EXPECT_DOUBLE_EQ(view->m_topzblabel->Frame().Width(), c.fWidth);
        }
    }
}

TEST_F(ZstLegends, LayoutSwitchPerPane) {
    struct Case {
        const char* pszWhat;
        std::function<void(EQimZstView&)> set;
        const char* pszLegends;  // panes 0 to 5
    };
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

}  // namespace
