// The selection panel's list over the shipped engine's formulas: what each
// pane kind lists, the common list's section, empty sections, the user
// formulas on the editing tab, the header's hint and the tabs.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/indicators/IndicatorFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

class SelPanelTest : public IndicatorTest {
protected:
    static bool OverPrice(int32_t nFormula) {
        const tag_INDEXINFO* f = Engine()->GetFormulaAt(0, nFormula);
        return f && (f->nDrawMode == 1 || f->nDrawMode == 512);
    }
    static double BarHeight() { return ZstTestCore()->GetPosInfo()->GGBAR_Height(); }
};

// Main pane: only formulas drawn over prices in the kind sections; a
// sub-pane: only the others; section 0 takes the common names whatever
// they draw, once, and drops names the engine does not know.
TEST_F(SelPanelTest, PaneKindsAndTheCommonList) {
    struct Case {
        const char* name;
        bool bMain, bZst;
        const char* pszList;  // the list the pane kind reads
        std::vector<std::string> common;
        const char* pszInKinds;   // listed in a kind section
        const char* pszOutKinds;  // not in any kind section
    };
    const Case cases[] = {
        {"candlestick sub-pane", false, false, "MACD,NOSUCH,,KDJ", {"MACD", "KDJ"}, "RSI", "MA"},
        {"candlestick main pane", true, false, "BOLL,MACD", {"BOLL", "MACD"}, "MA", "RSI"},
        {"intraday sub-pane", false, true, "RSI", {"RSI"}, "MACD", "MA"},
        // The intraday main pane reads the candlestick main pane's list.
        {"intraday main pane", true, true, "MA", {"MA"}, "EXPMA", "KDJ"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Zbxx()->SetFxtZtCyZb(k.bMain ? k.pszList : "EXPMA", kBreed);
        Zbxx()->SetFxtFtCyZb(!k.bMain && !k.bZst ? k.pszList : "CCI", kBreed);
        Zbxx()->SetZstFtCyZb(!k.bMain && k.bZst ? k.pszList : "CCI", kBreed);
        tk::TRef<EQimSelFxtZb> p = MakePanel(k.bMain, k.bZst);
        ASSERT_EQ(p->GetSectionNum(), 17);
        EXPECT_EQ(Names(*p, 0), k.common);
        for (const QimZbEntry& e : p->SectionEntries(0))
            EXPECT_EQ(e.nFormula, IndexOf(e.name.c_str()));
        std::vector<std::string> kinds;
        for (int32_t s = 1; s < 17; ++s) {
            for (const QimZbEntry& e : p->SectionEntries(s)) {
                EXPECT_EQ(OverPrice(e.nFormula), k.bMain) << e.name;
                EXPECT_EQ(std::count(k.common.begin(), k.common.end(), e.name), 0) << e.name;
                kinds.push_back(e.name);
            }
        }
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k.pszInKinds), 1);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k.pszOutKinds), 0);
        // Rows: one header a section, three names a row.
        int nRows = 0;
        for (int32_t s = 0; s < 17; ++s) {
            EXPECT_EQ(p->GetSectionIndex(nRows), s);
            EXPECT_EQ(p->numberOfRowsInSection(s),
                      static_cast<int32_t>((p->SectionEntries(s).size() + 2) / 3));
            nRows += 1 + p->numberOfRowsInSection(s);
        }
        EXPECT_EQ(p->NumberOfRows(p->m_table.get()), nRows);
        EXPECT_EQ(p->GetSectionFromRow(nRows), 0);
    }
}

// An empty section keeps a header 0.001 high without a title; seven user
// formulas for the pane give three rows on the editing tab, where a user
// formula of the common list is listed too.
TEST_F(SelPanelTest, EmptySectionsAndUserFormulas) {
    ASSERT_EQ(Engine()->GetKindCount(0, 15), 0);
    std::vector<int32_t> users;
    for (int i = 1; i <= 7; ++i)
        users.push_back(AddUser("UF" + std::to_string(i)));
    const int32_t nOver = AddUser("UOVER", 1);
    ASSERT_GE(nOver, 0);
    Zbxx()->SetFxtFtCyZb("UF2", kBreed);

    // Main pane: only UOVER is a user formula over prices; sub-pane lists
    // the seven less the common one.
    tk::TRef<EQimSelFxtZb> sub = MakePanel(false, false);
    EXPECT_EQ(Names(*sub, 1), (std::vector<std::string>{"UF1", "UF3", "UF4", "UF5", "UF6", "UF7"}));
    tk::TRef<EQimSelFxtZb> main = MakePanel(true, false);
    EXPECT_EQ(Names(*main, 1), std::vector<std::string>{"UOVER"});

    Zbxx()->SetFxtZtCyZb("NOSUCH", kBreed);
    main = MakePanel(true, false);
    EXPECT_EQ(main->numberOfRowsInSection(0), 0);
    EXPECT_EQ(main->GetSectionIndex(0), 0);
    EXPECT_EQ(main->HeightOfRow(main->m_table.get(), 0), EQimSelFxtZb::kEmptyHeader);
    EXPECT_EQ(main->GetSectionTitle(0), "");
    EXPECT_EQ(Cell(*main, 0)->label[0]->text(), "");
    EXPECT_EQ(main->GetSectionIndex(1), 1);  // the next header follows at once
    EXPECT_EQ(main->GetSectionTitle(1), "用户指标");
    EXPECT_EQ(main->HeightOfRow(main->m_table.get(), 1),
              ZstTestCore()->GetPosInfo()->SCLABEL_Height());
    EXPECT_EQ(main->HeightOfRow(main->m_table.get(), 2), BarHeight() - 2);

    sub->OnClick(1, 1);
    ASSERT_EQ(sub->GetSectionNum(), 1);
    EXPECT_EQ(sub->GetSectionTitle(0), "用户指标");
    EXPECT_EQ(sub->numberOfRowsInSection(0), 3);
    ASSERT_EQ(sub->NumberOfRows(sub->m_table.get()), 4);
    const size_t sizes[] = {3, 3, 1};
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(sub->RowEntries(r).size(), sizes[r - 1]) << r;
    EXPECT_EQ(sub->RowEntries(1)[1].name, "UF2");
    EXPECT_EQ(sub->RowEntries(3)[0].nFormula, users[6]);
}

// The common list's header: the hint on tabs 0 and 2 of a sub-pane with a
// known name, never on the main pane, tab 1 or an unknown-only list; the
// title from SCLABEL_Edge, the hint from 100 in the note colour.
TEST_F(SelPanelTest, CommonHeaderHint) {
    struct Case {
        bool bMain;
        const char* pszList;
        int32_t nTab;
        const char* pszHint;
    };
    const Case cases[] = {
        {false, "MACD", 0, EQimSelFxtZb::kHint},
        {false, "MACD", 2, EQimSelFxtZb::kHint},
        {false, "NOSUCH", 0, ""},
        {true, "MA", 0, ""},
        {true, "MA", 2, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.pszList) + " tab " + std::to_string(k.nTab));
        Zbxx()->SetFxtFtCyZb(k.pszList, kBreed);
        Zbxx()->SetFxtZtCyZb(k.pszList, kBreed);
        tk::TRef<EQimSelFxtZb> p = MakePanel(k.bMain, false);
        p->OnClick(1, k.nTab);
        tk::TRef<QimSelFxtZbViewCell> c = Cell(*p, 0);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->m_bheaderflag);
        EXPECT_EQ(c->label[1]->text(), k.pszHint);
        EXPECT_EQ(c->label[1]->Frame().origin.x, QimSelFxtZbViewCell::kHintX);
        EXPECT_EQ(c->label[0]->Frame().origin.x, ZstTestCore()->GetPosInfo()->SCLABEL_Edge());
        EXPECT_EQ(c->label[1]->getTextColor(),
                  ZstTestCore()->GetColorInfo()->GGHQ4_NoteTextColor());
    }
}

// A click on the current tab does nothing; the editing tab brings the
// strip and shortens the list, leaving it hides the strip again; Reset
// returns to tab 0 and the highlighted number is the one set.
TEST_F(SelPanelTest, Tabs) {
    tk::TRef<EQimSelFxtZb> p = MakePanel(false, false, 800, 600);
    const double fBar = BarHeight();
    const double fStrip = ZstTestCore()->GetPosInfo()->SCLABEL_Height();
    tk::TRef<QimSelFxtZbViewCell> c = Cell(*p, 1);
    ASSERT_EQ(p->CellOfRow(1), c.get());
    p->OnClick(1, 0);
    EXPECT_EQ(p->CellOfRow(1), c.get());  // no reload
    EXPECT_EQ(p->m_newzbview->AlphaValue(), 0);

    p->OnClick(1, 1);
    EXPECT_EQ(p->m_nsegindex, 1);
    EXPECT_EQ(p->m_newzbview->AlphaValue(), 1);
    EXPECT_EQ(p->m_newzbview->Frame(), tk::CRect(0, 600 - fStrip, 800, fStrip));
    EXPECT_EQ(p->m_scrollview->Frame(), tk::CRect(0, fBar, 800, 600 - fBar - fStrip));
    p->OnClick(1, 2);
    EXPECT_EQ(p->m_newzbview->AlphaValue(), 0);
    EXPECT_EQ(p->m_newzbview->Frame(), tk::CRect());
    EXPECT_EQ(p->m_scrollview->Frame(), tk::CRect(0, fBar, 800, 600 - fBar));

    Zbxx()->SetFxtFtCyZb("MACD,KDJ", kBreed);
    p->setZbIndex(IndexOf("KDJ"));
    p->Reset(false, false);
    EXPECT_EQ(p->m_nsegindex, 0);
    c = Cell(*p, 1);
    EXPECT_EQ(c->label[1]->text(), "KDJ");
    EXPECT_EQ(c->label[1]->getTextColor(),
              ZstTestCore()->GetColorInfo()->GGHQ4_SelectedTextColor());
    EXPECT_EQ(c->label[0]->getTextColor(), ZstTestCore()->GetColorInfo()->GGHQ4_IndexTextColor());

    // The strip asks for a new formula with the reload flag set; Reload NO
    // has the chart recompute, YES does not.
    p->m_newzbview->OnNewYhzb();
    EXPECT_TRUE(p->GetReloadFlag());
    EXPECT_EQ(p->m_editorSeam, std::vector<std::string>{"OnClickNewGs"});
    p->Reload(true);
    EXPECT_TRUE(container.calls.empty());
    p->Reload(false);
    EXPECT_EQ(container.calls, std::vector<std::string>{"DoAfterChangeFxtZbParam"});
    // A panel without a container (the menu commands') refreshes no chart.
    p->setM_delegate(nullptr);
    p->Reload(false);
    EXPECT_EQ(container.calls.size(), 1u);
}

}  // namespace
