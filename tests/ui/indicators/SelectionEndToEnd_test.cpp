// A pane's indicator chosen end to end: the pane's name label asks its
// container, the container shows the panel made by the installed maker in
// the shared window, a click on "KDJ" in the list closes the window and
// puts KDJ into that pane, whose caption then reads "KDJ(9,3,3)".
#include <gtest/gtest.h>

#include <utility>

#include "tests/ui/indicators/IndicatorFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/widgets/QimWindowController.h"

namespace {

class SelectionTest : public IndicatorTest {
protected:
    void SetUp() override {
        IndicatorTest::SetUp();
        InstallFormulaPanelMaker();
        m_ft2 = Zbxx()->GetFxtFt2Zb_Def(kBreed).value_or("");
        m_zstft = Zbxx()->GetZstFtZb_Def(kBreed).value_or("");
        Zbxx()->SetFxtFtCyZb("MACD", kBreed);
        Zbxx()->SetZstFtCyZb("MACD", kBreed);
    }
    void TearDown() override {
        Zbxx()->SetFxtFt2Zb_Def(m_ft2, kBreed);
        Zbxx()->SetZstFtZb_Def(m_zstft, kBreed);
        SetFormulaPanelMaker(nullptr);
        IndicatorTest::TearDown();
    }
    // The panel the container showed, in the shared window of the size
    // asked for a sub-pane.
    static EQimSelFxtZb* Shown(IFormulaPanel* pPanel) {
        QimWindowController* pRunner = QimWindowController::sharedInstance();
        EXPECT_NE(pRunner->myWindow(), nullptr);
        if (pRunner->myWindow() == nullptr || pPanel == nullptr) return nullptr;
        EXPECT_EQ(pRunner->myWindow()->Title(), "选择指标");
        EXPECT_EQ(pPanel->view()->Window(), pRunner->myWindow());
        EXPECT_EQ(pPanel->view()->AlphaValue(), 1.0);
        return dynamic_cast<EQimSelFxtZb*>(pPanel->view());
    }
    // Clicks the name in the list as the table's click hands it on.
    static bool ClickName(EQimSelFxtZb& panel, const std::string& name) {
        for (int r = 0; r < panel.NumberOfRows(panel.m_table.get()); ++r) {
            const std::vector<QimZbEntry> row = panel.RowEntries(r);
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i].name != name) continue;
                tk::TRef<QimSelFxtZbViewCell> c = Cell(panel, r);
                const tk::CRect f = c->label[i]->Frame();
                panel.ClickRow(r, tk::CPoint{f.origin.x + f.size.width / 2, 5});
                return true;
            }
        }
        return false;
    }

private:
    std::string m_ft2, m_zstft;
};

TEST_F(SelectionTest, CandlestickSubPane) {
    auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    p->m_strbreedlb = kBreed;
    p->m_efxt->m_strbreedlb = kBreed;
    p->SetFxtMode(1);  // the candlestick page's layout
    p->m_efxt->m_nbotzbindex = IndexOf("MACD");
    p->m_efxt->OnSelZb();  // the bottom pane's name label
    EQimSelFxtZb* panel = Shown(p->m_selfxtzbview.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_delegate, static_cast<QimSelFxtZbDelegate*>(p.get()));
    EXPECT_EQ(panel->m_nzbindex, IndexOf("MACD"));
    EXPECT_FALSE(panel->m_bmainzbflag);
    EXPECT_FALSE(panel->m_bzstflag);
    EXPECT_EQ(panel->m_strbreedlb, kBreed);
    EXPECT_EQ(panel->Frame().size, (tk::CSize{800, 600}));
    EXPECT_EQ(panel->SectionEntries(0).front().name, "MACD");

    ASSERT_TRUE(ClickName(*panel, "KDJ"));
    EXPECT_EQ(panel->Window(), nullptr);
    EXPECT_EQ(p->m_efxt->m_nbotzbindex, IndexOf("KDJ"));
    p->m_efxt->drawCaption();
    EXPECT_EQ(p->m_efxt->prezb->text(), "KDJ(9,3,3)");
    EXPECT_EQ(p->m_efxt->prezb->textgs, "KDJ");

    // The main pane's label: the main-pane panel in the larger window.
    p->m_efxt->OnSelMainZb();
    panel = Shown(p->m_selfxtzbview.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->m_bmainzbflag);
    EXPECT_EQ(panel->Frame().size, (tk::CSize{1024, 622}));
    QimWindowController::sharedInstance()->CloseWindow();
}

TEST_F(SelectionTest, IntradaySubPane) {
    tk::TRef<QimZstView> z = MakeContainer();
    z->m_selfxtzbview->setM_strbreedlb(kBreed);  // as a change of security does
    z->m_ezst->m_strbreedlb = kBreed;
    z->m_ezst->m_bqimvertmode = true;
    z->m_ezst->m_nbotzbindex = IndexOf("MACD");
    z->m_ezst->OnSelZb();
    EQimSelFxtZb* panel = Shown(z->m_selfxtzbview.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_delegate, static_cast<QimSelFxtZbDelegate*>(z.get()));
    EXPECT_FALSE(panel->m_bmainzbflag);
    EXPECT_TRUE(panel->m_bzstflag);
    EXPECT_EQ(panel->m_nzbindex, IndexOf("MACD"));
    EXPECT_EQ(panel->SectionEntries(0).front().name, "MACD");

    ASSERT_TRUE(ClickName(*panel, "KDJ"));
    EXPECT_EQ(panel->Window(), nullptr);
    EXPECT_EQ(z->m_ezst->m_nbotzbindex, IndexOf("KDJ"));
    EXPECT_EQ(z->m_ezst->m_zblabel->textgs, "KDJ");
    EXPECT_EQ(z->m_ezst->m_zblabel->text().rfind("KDJ(9,3,3)", 0), 0u);
}

// The ways the two containers show the panel: window size and title, the
// pane kind and chart flags, the highlighted number, back on tab 0.
TEST_F(SelectionTest, WaysOfShowing) {
    struct Case {
        const char* name;
        bool bZst, bMain;
        double w, h;
    };
    const Case cases[] = {
        {"candlestick sub-pane", false, false, 800, 600},
        {"candlestick main pane", false, true, 1024, 622},
        {"intraday sub-pane", true, false, 800, 600},
        {"intraday main pane", true, true, 1024, 622},
    };
    auto fxt = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    tk::TRef<QimZstView> zst = MakeContainer();
    const int32_t nRsi = IndexOf("RSI");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        IFormulaPanel* pPanel = nullptr;
        if (k.bZst) {
            k.bMain ? zst->OnSelZbFromZst2(nRsi) : zst->OnSelZbFromZst(nRsi);
            pPanel = zst->m_selfxtzbview.get();
        } else {
            k.bMain ? fxt->OnSelZbFromFxt2(nRsi) : fxt->OnSelZbFromFxt(nRsi);
            pPanel = fxt->m_selfxtzbview.get();
        }
        EQimSelFxtZb* panel = Shown(pPanel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Frame().size, (tk::CSize{k.w, k.h}));
        EXPECT_EQ(panel->m_bmainzbflag, k.bMain);
        EXPECT_EQ(panel->m_bzstflag, k.bZst);
        EXPECT_EQ(panel->m_nzbindex, nRsi);
        EXPECT_EQ(panel->m_nsegindex, 0);
        panel->OnClick(1, 2);  // left on another tab: the next showing starts on tab 0
        QimWindowController::sharedInstance()->CloseWindow();
    }
}

// A container that goes while the shared window still shows its panel: a
// click in the panel then tells no chart.
TEST_F(SelectionTest, ContainerGoneWhileShown) {
    tk::TRef<EQimSelFxtZb> panel;
    {
        tk::TRef<QimZstView> z = MakeContainer();
        z->m_selfxtzbview->setM_strbreedlb(kBreed);
        z->OnSelZbFromZst(IndexOf("MACD"));
        panel = Shown(z->m_selfxtzbview.get());
        ASSERT_TRUE(panel);
        ASSERT_EQ(panel->NumberOfRows(panel->m_table.get()) > 1, true);
        Cell(*panel, 1);
    }
    EXPECT_EQ(panel->m_delegate, nullptr);
    EXPECT_EQ(panel->CellOfRow(1)->getM_fxtdelegate(), nullptr);
    EXPECT_TRUE(ClickName(*panel, "KDJ"));
    QimWindowController::sharedInstance()->CloseWindow();
}

}  // namespace
