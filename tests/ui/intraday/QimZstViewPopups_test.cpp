// The container's pop-ups before their modules land: empty panels of their
// frames in the shared window, with the Part's titles and sizes, and the
// modes that set the chart view's flags.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/widgets/QimWindowController.h"

namespace {

class ZstPopupsTest : public ZstContainerTest {};

TEST_F(ZstPopupsTest, EmptyPanelsInTheSharedWindow) {
    struct Case {
        const char* name;
        std::string zqmc;
        int nWhich;  // 0 sub-pane indicator, 1 main-pane indicator, 2 after-hours
        double fWidth, fHeight;
        std::string title;
    };
    const Case cases[] = {
        {"sub-pane indicator", "", 0, 800, 600, "选择指标"},
        {"main-pane indicator", "", 1, 1024, 622, "选择指标"},
        {"after-hours with a name", "科创股", 2, 550, 330, "科创股  688001    盘后交易图"},
        {"after-hours without a name", "", 2, 550, 330, "688001    盘后交易图"},
    };
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tk::TRef<QimZstView> pZst = MakeContainer();
        pZst->m_zqdm = "688001";
        pZst->m_zqmc = k.zqmc;
        tk::CView* pPanel = nullptr;
        switch (k.nWhich) {
            case 0:
                pZst->OnSelZbFromZst(1);
                pPanel = pZst->m_selfxtzbview->view();
                break;
            case 1:
                pZst->OnSelZbFromZst2(0);
                pPanel = pZst->m_selfxtzbview->view();
                break;
            default:
                pZst->OnKcbPhZst();
                pPanel = pZst->m_kcbphzstview->view();
                break;
        }
        ASSERT_NE(pRunner->myWindow(), nullptr);
        EXPECT_EQ(pRunner->myWindow()->Title(), k.title);
        ASSERT_NE(pPanel, nullptr);
        EXPECT_EQ(pPanel->AlphaValue(), 1.0);
        EXPECT_NE(pPanel->Window(), nullptr);
        pZst->OnSelZstZb(0);
        EXPECT_EQ(pPanel->Window(), nullptr);
    }
}

TEST_F(ZstPopupsTest, ModesSetTheChartFlags) {
    tk::TRef<QimZstView> pZst = MakeContainer();
    EQimZstView& v = *pZst->m_ezst;
    const bool bVert = v.m_bqimvertmode, bHis = v.m_bhisflag;
    for (int nMode : {3, 6}) {
        pZst->SetZstMode(nMode);
        EXPECT_EQ(v.m_bqimvertmode, bVert);
        EXPECT_EQ(v.m_bhisflag, bHis);
        EXPECT_TRUE(pZst->TimerRunning());
    }
    pZst->SetZstMode(4);
    EXPECT_FALSE(v.m_bnoaxisflag);
    EXPECT_FALSE(v.m_btitleflag);
    pZst->SetZstMode(5);
    EXPECT_TRUE(v.m_bhisflag);
    EXPECT_TRUE(v.m_bqimvertmode_hisflag);
    EXPECT_FALSE(pZst->TimerRunning());
    // Outside history mode the direction goes nowhere; SwitchZst to the
    // flag the view has keeps its data.
    pZst->SwitchZst(false);
    EXPECT_FALSE(v.m_bduorzst);
    pZst->SwitchZst(true);
    EXPECT_TRUE(v.m_bduorzst);
}

}  // namespace
