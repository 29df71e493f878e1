// Adjustment, the redraw pass, indicator selection by layout, the chosen
// indicator with its stored default read back from the file, the common
// list steps, the refresh gate and the follow-up after parameter edits.
#include <gtest/gtest.h>

#include <optional>

#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/ZbTypeScope.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// Records each report as text, with a prefix for the callback that fired and then the index it
// carried. One string comparison thus checks receiver method, value and number of calls together.
class SelectionDelegate : public FxtDelegate {
public:
    void OnSelZbFromFxt(int32_t n) override { calls.push_back("sub " + std::to_string(n)); }
    void OnSelZbFromFxt2(int32_t n) override { calls.push_back("main " + std::to_string(n)); }
    std::vector<std::string> calls;
};

// Each test gets a new view, but the configuration and settings come from the shared core. What a
// test changes there outlives the view, so TearDown puts back the common list and the brkf flag.
class FxtRedrawTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, false);
        // The view stores and reads indicator defaults under its breed key. It is set to the key
        // the tests pass to zbxx, so both sides work on the same entries.
        view->m_strbreedlb = "BREED_SZSH";
        zbxx = pCore->GetZbxxInfo();
        ASSERT_TRUE(zbxx);
        // A breed without a list is remembered as an empty string, and TearDown then writes that
        // back.
        oldFt = zbxx->GetFxtFtCyZb("BREED_SZSH").value_or("");
        zbTypes.emplace(zbxx);
    }
    void TearDown() override {
        // Ended by hand because fixture members are destroyed only after TearDown, when
        // ZstContainerTest has already taken down its part.
        zbTypes.reset();
        zbxx->SetFxtFtCyZb(oldFt, "BREED_SZSH");
        view = nullptr;
        Settings().setBbrkfflag(0);
        ZstContainerTest::TearDown();
    }
    CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }
    // Returns -1 after recording a failure, since a function with a result cannot use ASSERT; the
    // calling test runs on with that index.
    int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        EXPECT_NE(p, nullptr) << pszCode;
        return p ? p->nIndexNo : -1;
    }

    tk::TRef<EQimFxtView> view;
    std::shared_ptr<ZbxxInfo> zbxx;
    std::string oldFt;
    std::optional<ZbTypeScope> zbTypes;
};

TEST_F(FxtRedrawTest, AdjustmentAndTheRedrawPass) {
    // The 9 stands for bars already read. An accepted adjustment sets it to 0.
    view->m_ReadNum = 9;
    view->setfqFlagx(1);
    EXPECT_EQ(view->fqFlag, 1);
    EXPECT_EQ(view->m_ReadNum, 0);
    // Refused values leave both the flag and the read count alone. The count is set to 9 anew each
    // round, so a wrongful reset by either value would show.
    for (int32_t n : {3, -1}) {
        view->m_ReadNum = 9;
        view->setfqFlagx(n);
        EXPECT_EQ(view->fqFlag, 1) << n;
        EXPECT_EQ(view->m_ReadNum, 9) << n;
    }
    view->setfqFlagx(2);
    EXPECT_EQ(view->fqFlag, 2);
    EXPECT_EQ(view->fqArray[static_cast<size_t>(view->fqFlag)], "后复权");

    // With dataFlag clear no indicator runs.
    ZstCountingEngine engine(view->m_tcalc);
    // The engine lives on this test's stack while the view lasts until TearDown, so the pointer is
    // cleared again once the counts are checked.
    view->m_calcengine = &engine;
    view->currInfo.gpcode = "600000";
    view->currInfo.setcode = 1;
    view->m_AnalyseData.resize(10);
    view->m_ReadNum = 10;
    view->dataFlag = false;
    view->display11();
    EXPECT_EQ(engine.counts.nCreated, 0);
    view->dataFlag = true;
    view->display11();
    EXPECT_GT(engine.counts.nCreated, 0);
    view->m_calcengine = nullptr;

    // The refresh gate: 30 s after the last refresh.
    const int64_t nNow = loop.Clock().WallMs() / 1000;
    view->m_nlastreftime = nNow - 10;
    EXPECT_FALSE(view->IsNeedRefresh());
    // 10 s is too early and 31 s is late enough. A granted refresh also stamps the current second,
    // so asking is not free of effect: an immediate second call would start a new wait.
    view->m_nlastreftime = nNow - 31;
    EXPECT_TRUE(view->IsNeedRefresh());
    EXPECT_EQ(view->m_nlastreftime, nNow);
    view->m_nlastreftime = 0;
    view->m_btouching = true;
    EXPECT_FALSE(view->IsNeedRefresh());

    // The numbers here differ from those of m_nvertzbselindex: 4 clears the bottom pane's flag,
    // while a selection of the bottom pane is number 2.
    view->ShowHideZb(4, false);
    EXPECT_FALSE(view->m_bshowbotzbflag);
    view->ShowHideZb(0, false);
    EXPECT_FALSE(view->m_bshowtopzbflag);
}

TEST_F(FxtRedrawTest, SelectionByLayout) {
    SelectionDelegate container, third;
    view->m_delegate = &container;
    // Four different indices, so the recorded text tells which pane's index was passed on.
    view->m_ntopzbindex = 10;
    view->m_nmidzbindex = 11;
    view->m_nbotzbindex = 12;
    view->m_nf3zbindex = 13;
    struct Case {
        const char* name;
        bool bHeri, bVert, bBrkf;
        void (EQimFxtView::*pfn)();
        std::string call;
        int32_t nPane;
    };
    // An empty call with pane -1 means the request is ignored. The volume request depends on the
    // layout: horizontally it means the bottom pane (index 12, pane 2), vertically the middle one
    // (index 11, pane 1).
    const Case cases[] = {
        {"main, horizontal", true, false, false, &EQimFxtView::OnSelMainZb, "main 10", 0},
        {"main, horizontal brkf", true, false, true, &EQimFxtView::OnSelMainZb, "", -1},
        {"main, vertical", false, true, false, &EQimFxtView::OnSelMainZb, "main 10", 0},
        {"volume, horizontal", true, false, false, &EQimFxtView::OnSelVolZb, "sub 12", 2},
        {"volume, vertical", false, true, false, &EQimFxtView::OnSelVolZb, "sub 11", 1},
        {"bottom, vertical", false, true, false, &EQimFxtView::OnSelZb, "sub 12", 2},
        {"sub-pane 3, horizontal", true, false, false, &EQimFxtView::OnSelZbf3, "", -1},
        {"sub-pane 3, vertical", false, true, false, &EQimFxtView::OnSelZbf3, "sub 13", 3},
        {"neither layout", false, false, false, &EQimFxtView::OnSelZb, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.calls.clear();
        view->m_bheriflag = c.bHeri;
        view->m_bqimvertmode = c.bVert;
        Settings().setBbrkfflag(c.bBrkf ? 1 : 0);
        // Reset each round, so that -1 afterwards proves the selection was not touched. The touch
        // flag, in contrast, must be cleared even by an ignored request.
        view->m_nvertzbselindex = -1;
        view->m_btouching = true;
        (view.get()->*c.pfn)();
        EXPECT_FALSE(view->m_btouching);
        EXPECT_EQ(view->m_nvertzbselindex, c.nPane);
        EXPECT_EQ(container.calls,
                  c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    }
    // The vertical layout asks the third receiver when there is one.
    view->m_delegate3 = &third;
    // The last row of the table left both layout flags off, which would silence the request.
    view->m_bqimvertmode = true;
    container.calls.clear();
    view->OnSelZbf3();
    EXPECT_TRUE(container.calls.empty());
    EXPECT_EQ(third.calls, std::vector<std::string>{"sub 13"});
}

TEST_F(FxtRedrawTest, ChosenIndicatorAndItsStoredDefault) {
    view->m_bqimvertmode = true;
    // Pane 4 is the selected one, so the choice must land there. The 3 in the middle pane's last
    // index is a marker that has to survive.
    view->m_nvertzbselindex = 4;
    view->m_nlastmidindex = 3;
    const int32_t nRsi = IndexOf("RSI");
    view->OnChangeZb(nRsi);
    EXPECT_EQ(view->m_nf4zbindex, nRsi);
    EXPECT_EQ(view->m_nlastf4index, -1);
    EXPECT_EQ(view->m_nlastmidindex, 3);
    EXPECT_EQ(view->m_zbcaptions[4], "RSI");
    // Read back from the file by a new configuration.
    ZbxxInfo fresh;
    // A second object has none of zbxx's memory, so RSI can only be found if OnChangeZb wrote the
    // file itself.
    ASSERT_TRUE(fresh.loadZbxxFromFile(view->m_tcalc));
    EXPECT_EQ(fresh.GetFxtFt4Zb_Def("BREED_SZSH").value_or(""), "RSI");
    // An index without a formula changes the pane and stores nothing.
    view->OnChangeZb(99999);
    EXPECT_EQ(view->m_nf4zbindex, 99999);
    EXPECT_EQ(zbxx->GetFxtFt4Zb_Def("BREED_SZSH").value_or(""), "RSI");
    // The one-shot redraw of a released view never comes.
    view = nullptr;
    loop.Clock().Advance(1);
    loop.Loop().RunPending();
    view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F, 12.0F,
                                    true, ZstTestCore()->GetFxtColorData(), false, ZstTestCore(),
                                    "600000", 1, false, false, false);
}

TEST_F(FxtRedrawTest, CommonListSteps) {
    const int32_t nMacd = IndexOf("MACD"), nKdj = IndexOf("KDJ"), nRsi = IndexOf("RSI");
    zbxx->SetFxtFtCyZb("MACD,KDJ,RSI", "BREED_SZSH");
    struct Case {
        int32_t nCurrent;
        int32_t nAfter;
    };
    // -7 marks a pane that was not written. KDJ steps to RSI, RSI wraps round to MACD, and BOLL,
    // which is not in the list, changes nothing. The position comes from the index passed in, not
    // from the pane's own.
    for (Case c : {Case{nKdj, nRsi}, Case{nRsi, nMacd}, Case{IndexOf("BOLL"), -7}}) {
        view->m_nbotzbindex = -7;
        view->OnSwitchNextCyzb(2, c.nCurrent);
        EXPECT_EQ(view->m_nbotzbindex, c.nAfter) << c.nCurrent;
    }
    // XYZ names no formula and is stepped over, so MACD leads to KDJ.
    zbxx->SetFxtFtCyZb("MACD,XYZ,KDJ", "BREED_SZSH");
    view->m_nbotzbindex = nMacd;
    view->OnSwitchNextCyzb(2, nMacd);
    EXPECT_EQ(view->m_nbotzbindex, nKdj);
    // With a single entry the next one is the current one, and the pane is not written at all.
    zbxx->SetFxtFtCyZb("KDJ", "BREED_SZSH");
    view->m_nbotzbindex = -7;
    view->OnSwitchNextCyzb(2, nKdj);
    EXPECT_EQ(view->m_nbotzbindex, -7);

    // After parameter edits with brkf on: the pane's default is replaced
    // by the common list's entry at the position of the last list.
    Settings().setBbrkfflag(1);
    zbxx->SetFxtFtCyZb("MACD,KDJ,RSI", "BREED_SZSH");
    view->m_curcyzbstr = "VOL,KDJ";
    // KDJ is still in the common list and stays. BOLL is in neither list, and pane 2 gets RSI, the
    // third entry; for pane 0 the name comes back unchanged.
    EXPECT_EQ(view->GetNextCyzb("KDJ", 2), "KDJ");
    EXPECT_EQ(view->GetNextCyzb("BOLL", 2), "RSI");
    EXPECT_EQ(view->GetNextCyzb("BOLL", 0), "BOLL");
    // BOLL now stands at position 1 of the last list, counted from 0, and position 1 of
    // MACD,KDJ,RSI is KDJ.
    view->m_curcyzbstr = "VOL,BOLL";
    EXPECT_EQ(view->GetNextCyzb("BOLL", 2), "KDJ");
    zbxx->SetFxtFt1Zb_Def("BOLL", "BREED_SZSH");
    view->m_nftnum = 1;
    // Uses the same lookup: the stored BOLL becomes KDJ in the configuration and in the middle
    // pane, whose last index goes to -1.
    view->DoAfterChangeZbParam();
    EXPECT_EQ(zbxx->GetFxtFt1Zb_Def("BREED_SZSH").value_or(""), "KDJ");
    EXPECT_EQ(view->m_nmidzbindex, nKdj);
    EXPECT_EQ(view->m_nlastmidindex, -1);
}

}  // namespace

namespace {

// A subview whose drawing asks the chart for another redraw pass, as a
// nested paint would; it clears dataFlag first, so a pass that ran again
// would set it back.
class ReenteringView : public tk::CView {
public:
    using tk::CView::CView;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override {
        tk::CView::DrawRect(ctx, rDirty);
        if (!pChart) return;
        ++nNested;
        pChart->dataFlag = false;
        pChart->display2();
    }
    // Not owned. While it is null the probe paints like a plain view and counts nothing.
    EQimFxtView* pChart = nullptr;
    int nNested = 0;
};

TEST_F(FxtRedrawTest, Display2IsNotReentered) {
    HeadlessWindow window{tk::CRect(0, 0, 900, 600)};
    window->ContentView()->AddSubview(view);
    tk::TRef<ReenteringView> probe = tk::MakeRef<ReenteringView>(tk::CRect(0, 0, 50, 50));
    view->AddSubview(probe);
    ZstCountingEngine engine(view->m_tcalc);
    view->m_calcengine = &engine;
    view->currInfo.gpcode = "600000";
    view->currInfo.setcode = 1;
    view->m_AnalyseData.resize(10);
    view->m_ReadNum = 10;
    probe->pChart = view.get();
    view->display2();
    // Disarmed before the second pass below; otherwise the probe would clear dataFlag again and
    // the final check would fail.
    probe->pChart = nullptr;
    // The nested request came while the pass painted and was refused: a
    // pass that ran would have set dataFlag again after the probe cleared it.
    EXPECT_GE(probe->nNested, 1);
    EXPECT_FALSE(view->dataFlag);
    EXPECT_GT(engine.counts.nCreated, 0);
    // Once the pass is over, a new one runs.
    view->display2();
    EXPECT_TRUE(view->dataFlag);
    view->m_calcengine = nullptr;
    // The window is local and goes before the fixture's view, so the view is taken out while its
    // parent still exists.
    view->RemoveFromSuperview();
}

}  // namespace
