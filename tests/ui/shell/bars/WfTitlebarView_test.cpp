// The title bar: the stock title composed and placed by the view flag, the
// trading tab and the page's title position; the title's rectangle; the
// drawing through the recorder (accent line in screen blend, the title in
// the scheme's name colour, none in full screen over the grid background);
// double-clicks by the desktop setting.
#include <gtest/gtest.h>

#include "platform/ui/Appearance.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/bars/BarsFixture.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/WfTitlebarView.h"

namespace {

using platform::CValue;

// User information of "MSG_GGHQ_TITLE" from key/value texts.
CValue Info(std::initializer_list<std::pair<const char*, const char*>> entries) {
    // A key left out of the list is absent from the dictionary, not present with an empty text.
    // The cases use this for flags that are not set.
    CValue info = CValue::Dictionary();
    for (const auto& [key, value] : entries)
        info.Set(key, CValue::Text(value));
    return info;
}

// Builds a real window and tests the title bar view it creates. The window owns the view, so title
// is a plain pointer that is valid as long as window lives. The shell supplies the trading tab and
// title position that the cases vary.
class TitlebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)g_pBarsEnvironment;
        window = tk::MakeRef<WfAppStoreWindow>(tk::CRect(0, 0, 1200, 700), &shell, false);
        // The expected numbers below rest on this height: the title's y is counted down from 30,
        // and the accent line lies at 29.
        window->setTitleBarHeight(30);
        window->setShowsTitle(true);
        title = dynamic_cast<WfTitlebarView*>(window->titleBarView());
        // A fatal failure in SetUp makes the test framework skip the test body, so the cases can
        // use title without checking it.
        ASSERT_NE(title, nullptr);
    }
    void TearDown() override {
        // The double-click setting is process-wide, so it is put back here for the tests that
        // follow.
        tk::SetTitleBarDoubleClickAction(tk::kTitleBarDoubleClickZoom);
        window->Close();
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    BarShell shell;
    tk::TRef<WfAppStoreWindow> window;
    WfTitlebarView* title = nullptr;
};

TEST_F(TitlebarTest, StockTitleFollowsViewFlagTabAndBoard) {
    struct Case {
        const char* what;
        CValue info;
        bool bTradeTab;
        float fTitleX;
        const char* expected;  // nullptr: the title stays "before"
        int32_t nFlag;
    };
    // The composed text is the name, three spaces and the code, then four mark places, each led by
    // a space: N, then C or K, then R, then z. An empty place keeps its space. "Beta   688001  K
    // z" thus has nothing in the first and third places.
    const Case cases[] = {
        {"growth board and margin on broker BRKA",
         Info({{"ZQVIEWFLAG", "1"},
               {"DGTLFLAG", "0"},
               {"ZQNAME", "Alpha"},
               {"ZQCODE", "300001"},
               {"CYB", "1"},
               {"RZRQ", "1"},
               {"QSJC", "BRKA"}}),
         false, 120, "Alpha   300001  C R ", 1},
        {"no growth mark on broker BRKB",
         Info({{"ZQVIEWFLAG", "1"},
               {"ZQNAME", "Alpha"},
               {"ZQCODE", "300001"},
               {"CYB", "1"},
               {"RZRQ", "1"},
               {"QSJC", "BRKB"}}),
         false, 120, "Alpha   300001   R ", 1},
        {"a name starting with C keeps no growth mark",
         Info({{"ZQVIEWFLAG", "1"}, {"ZQNAME", "Core"}, {"ZQCODE", "300002"}, {"CYB", "1"}}), false,
         120, "Core   300002    ", 1},
        {"STAR board with registration: K, no margin mark, z",
         Info({{"ZQVIEWFLAG", "1"},
               {"ZQNAME", "Beta"},
               {"ZQCODE", "688001"},
               {"KCB", "1"},
               {"RZRQ", "1"},
               {"CYBZCZ", "1"}}),
         false, 120, "Beta   688001  K  z", 1},
        {"a new listing gets N unless its name has it",
         Info({{"ZQVIEWFLAG", "1"}, {"ZQNAME", "Gamma"}, {"ZQCODE", "600001"}, {"FKBCXG", "1"}}),
         false, 120, "Gamma   600001 N   ", 1},
        {"view flag 1 on the trading tab: unchanged",
         Info({{"ZQVIEWFLAG", "1"}, {"ZQNAME", "Alpha"}, {"ZQCODE", "300001"}}), true, 120, nullptr,
         0},
        {"view flag 1 with DGTLFLAG: unchanged",
         Info({{"ZQVIEWFLAG", "1"}, {"DGTLFLAG", "1"}, {"ZQNAME", "A"}, {"ZQCODE", "1"}}), false,
         120, nullptr, 0},
        {"view flag 2 off the trading tab: empty text, flag 2",
         Info({{"ZQVIEWFLAG", "2"}, {"ZQNAME", "Alpha"}}), false, 120, "", 2},
        {"view flag 2 on the trading tab: unchanged", Info({{"ZQVIEWFLAG", "2"}}), true, 120,
         nullptr, 0},
        {"view flag 2 without a title position: unchanged", Info({{"ZQVIEWFLAG", "2"}}), false, 0,
         nullptr, 0},
        {"view flag 0 with DGTLFLAG 1 and no title position: the name",
         Info({{"ZQVIEWFLAG", "0"}, {"DGTLFLAG", "1"}, {"ZQNAME", "Delta"}}), false, 0, "Delta", 0},
        {"view flag 3 on the trading tab: the name with flag 3",
         Info({{"ZQVIEWFLAG", "3"}, {"ZQNAME", "Eps"}}), true, 120, "Eps", 3},
        {"view flag 0 with a title position: unchanged",
         Info({{"ZQVIEWFLAG", "0"}, {"DGTLFLAG", "1"}, {"ZQNAME", "Delta"}}), false, 120, nullptr,
         0},
        {"no user information: unchanged", CValue::Dictionary(), false, 120, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting values make an ignored notification visible: the text must still be
        // "before" and the flag 0. They are set again for each case because all cases share one
        // view.
        title->setStrtitle("before");
        title->setM_ntitleflag(0);
        window->SetTitle("system");
        shell.bTradeTab = c.bTradeTab;
        // The position goes in through the delegate's setter here, while fTitleX, which
        // GetGgTitlex returns, stays 0 throughout this test. The placement test below sets fTitleX
        // instead.
        shell.setM_fGgtitlex(c.fTitleX);
        title->OnGgHqTitle(c.info);
        if (c.expected == nullptr) {
            EXPECT_EQ(title->strtitle(), "before");
            EXPECT_EQ(title->m_ntitleflag(), 0);
            continue;
        }
        EXPECT_EQ(title->strtitle(), c.expected);
        EXPECT_EQ(title->m_ntitleflag(), c.nFlag);
        EXPECT_EQ(window->Title(), "") << "the system title stays empty";
    }
}

TEST_F(TitlebarTest, StockTitleIsCentredRightOfThePageTitle) {
    // 19 narrow characters of a 10-point font measure 95 with the fake.
    window->setTitleFont(tk::CFontDesc{"", 10, false});
    title->setStrtitle("ABCDEFGHIJKLMNOPQRS");
    title->setM_ntitleflag(2);
    shell.fTitleX = 400;
    ASSERT_EQ(title->Bounds().size.width, 1200);
    tk::CRect r;
    tk::CTextStyle attributes;
    ASSERT_TRUE(title->getTitleFrame(&r, &attributes, window.get()));
    // The width is the measured 95 plus 5. The space right of the page title is 1200 - 400 = 800,
    // and centring 100 in it gives 400 + (800 - 100) / 2 = 750.
    EXPECT_EQ(r.origin.x, 750);
    EXPECT_EQ(r.size.width, 100);
    EXPECT_EQ(r.size.height, 12.5);
    EXPECT_EQ(r.origin.y, 30 - 12.5 - 2);
    EXPECT_EQ(attributes.font.size, 10);

    // A title position past the room left: never left of 0.
    shell.fTitleX = -2000;
    ASSERT_TRUE(title->getTitleFrame(&r, nullptr, window.get()));
    // The same sum gives -2000 + (3200 - 100) / 2 = -450, which is raised to 0. This call also
    // shows that the text style may be left null, while a null window makes the method return
    // false.
    EXPECT_EQ(r.origin.x, 0);
    EXPECT_FALSE(title->getTitleFrame(&r, nullptr, nullptr));

    // Drawn there in the scheme's name colour, 18 points.
    shell.fTitleX = 400;
    tk::CDrawRecorder rec;
    title->DrawRect(rec, title->Bounds());
    const std::vector<DrawnText> texts = DrawnTexts(rec);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(texts[0].x, 750);
    EXPECT_EQ(texts[0].w, 100);
    // The text is drawn at 18 points, but its rectangle still comes from the window's title font
    // of 10 points, so x and width match getTitleFrame.
    EXPECT_EQ(texts[0].fSize, 18);
    EXPECT_EQ(texts[0].color, BarsColours().GGK_NameColor().value_or(tk::CColor::Black()));
}

TEST_F(TitlebarTest, AccentLineInScreenBlendAndNoTitleInFullScreen) {
    title->setStrtitle("Window");
    BlendRecorder rec;
    title->DrawRect(rec, title->Bounds());
    // The accent line: the top row, white at 0.4, right after screen blend
    // is set.
    const std::vector<tk::CDrawCall>& calls = rec.Calls();
    bool bAccent = false;
    // nAt is the number of calls recorded before the blend mode was set, so calls[nAt] is the
    // first call after it. The bound on nAt + 1 keeps both lookups inside the recording. With y
    // growing upwards, the top row of a bar 30 high is y 29.
    for (const auto& [nMode, nAt] : rec.blends) {
        if (nMode == tk::kBlendScreen && nAt + 1 < calls.size() &&
            calls[nAt].ToString() == "SetFillColor(1,1,1,0.4)" &&
            calls[nAt + 1].ToString() == "FillRect(0,29,1200,1)")
            bAccent = true;
    }
    EXPECT_TRUE(bAccent) << ::testing::PrintToString(rec.Strings());
    EXPECT_EQ(DrawnTexts(rec).size(), 1u);

    // Full screen without showsTitleInFullscreen: the grid background first,
    // no title.
    window->setShowsTitleInFullscreen(false);
    window->ToggleFullScreen();
    ASSERT_TRUE(window->IsFullScreen());
    // A fresh recorder, because the checks below look at the first two calls and count all texts
    // of this one drawing.
    tk::CDrawRecorder full;
    title->DrawRect(full, title->Bounds());
    ASSERT_GE(full.Calls().size(), 2u);
    const tk::CColor back = *BarsColours().SCGrid_BackColor();
    const tk::CRect b = title->Bounds();
    // The expected calls are built as CDrawCall and compared by ToString, so both sides format the
    // colour parts and coordinates in the same way.
    const tk::CDrawCall fill{"SetFillColor", {back.r, back.g, back.b, back.a}, ""};
    // The background has to be the first thing drawn, as a later fill of the whole bounds would
    // cover what came before it.
    EXPECT_EQ(full.Calls()[0].ToString(), fill.ToString());
    const tk::CDrawCall rect{"FillRect", {b.origin.x, b.origin.y, b.size.width, b.size.height}, ""};
    EXPECT_EQ(full.Calls()[1].ToString(), rect.ToString());
    EXPECT_TRUE(DrawnTexts(full).empty());

    // With showsTitleInFullscreen the title shows again.
    window->setShowsTitleInFullscreen(true);
    tk::CDrawRecorder shown;
    title->DrawRect(shown, title->Bounds());
    EXPECT_EQ(DrawnTexts(shown).size(), 1u);
}

TEST_F(TitlebarTest, DoubleClickActsAsTheDesktopSays) {
    struct Case {
        const char* what;
        tk::ETitleBarDoubleClick nSetting;
        int nClicks;
        bool bMiniaturized;
    };
    const Case cases[] = {
        {"minimise on a double-click", tk::kTitleBarDoubleClickMinimize, 2, true},
        {"a single click does nothing", tk::kTitleBarDoubleClickMinimize, 1, false},
        {"zoom setting: nothing (no zoom)", tk::kTitleBarDoubleClickZoom, 2, false},
        {"no action set", tk::kTitleBarDoubleClickNone, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one window, and the first one minimises it. Without this step the
        // single-click case would start from a minimised window.
        if (window->IsMiniaturized()) window->Deminiaturize();
        ASSERT_FALSE(window->IsMiniaturized());
        // The zoom state is compared with its value before the click, so the check holds whichever
        // state the window starts in.
        const bool bZoomed = window->IsZoomed();
        tk::SetTitleBarDoubleClickAction(c.nSetting);
        tk::CEvent e;
        e.nType = tk::kEventLeftMouseUp;
        e.nClickCount = c.nClicks;
        title->MouseUp(e);
        EXPECT_EQ(window->IsMiniaturized(), c.bMiniaturized);
        EXPECT_EQ(window->IsZoomed(), bZoomed);
    }
}

// Needs no window or fixture, because ComposeStockTitle is called on the class with nothing but
// the dictionary.
TEST(TitlebarCompose, MarksKeepTheirSpaces) {
    // Flags as numbers read the same as texts.
    CValue info = CValue::Dictionary();
    info.Set("ZQNAME", CValue::Text("Alpha"));
    info.Set("ZQCODE", CValue::Text("300001"));
    info.Set("CYB", CValue::Integer(1));
    info.Set("RZRQ", CValue::Integer(1));
    info.Set("QSJC", CValue::Text("BRKA"));
    EXPECT_EQ(WfTitlebarView::ComposeStockTitle(info), "Alpha   300001  C R ");
    // With no entries just the separators remain: three spaces between name and code and one
    // before each of the four mark places, seven in all.
    EXPECT_EQ(WfTitlebarView::ComposeStockTitle(CValue::Dictionary()), "       ");
}

}  // namespace
