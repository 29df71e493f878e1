// The choice of each pane's formula: defaults by pane and overlay kind, the
// chooser's answer with its per-breed default kept across a new view, the
// cycle, the legend names, the sub-pane count, and a pane's formula after
// user formulas were renumbered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// The code field is read up to its first zero byte or kFmlCodeBytes, so a name that fills the
// field needs no terminator. Decoding from GB18030 to UTF-8 makes Chinese code names comparable
// with the literals of the cases.
std::string Code(const tag_INDEXINFO* p) {
    if (!p) return "(none)";
    std::string utf8;
    platform::DecodeText(std::string_view(p->acCode, strnlen(p->acCode, kFmlCodeBytes)),
                         platform::TextEncoding::kGb18030, &utf8);
    return utf8;
}

// The stored defaults these cases change, put back afterwards.
class SavedDefaults {
public:
    // Reads the three stored values at once, so the object has to be made before a case changes
    // any of them. The breed is copied, so the destructor writes back under the same key even if
    // the view's own breed string has changed by then.
    SavedDefaults(ZbxxInfo& zbxx, const std::string& breed)
        : m_zbxx(zbxx),
          m_breed(breed),
          m_ft(zbxx.GetZstFtZb_Def(breed)),
          m_ft3(zbxx.GetZstFt3Zb_Def(breed)),
          m_cycle(zbxx.GetZstFtCyZb(breed)) {}
    ~SavedDefaults() {
        // A default that was not stored comes back as an empty string rather than as absent.
        m_zbxx.SetZstFtZb_Def(m_ft.value_or(""), m_breed);
        m_zbxx.SetZstFt3Zb_Def(m_ft3.value_or(""), m_breed);
        m_zbxx.SetZstFtCyZb(m_cycle.value_or(""), m_breed);
    }

private:
    ZbxxInfo& m_zbxx;
    std::string m_breed;
    std::optional<std::string> m_ft, m_ft3, m_cycle;
};

}  // namespace

TEST_F(ZstCalcTest, InitialChoiceByPaneAndOverlayKind) {
    struct Case {
        const char* pszName;
        int32_t nPane;
        const char* pszCode;
    };
    // A name unsuited to the pane gives way to the pane's own default: 分时图 on pane 0, VOL on 1,
    // MACD on 2, KDJ on 3, RSI on 4, BOLL on 5. So MA is kept on the price pane but becomes MACD
    // on pane 2, while MACD on the price pane becomes 分时图.
    const std::vector<Case> cases = {
        {"MA", 3, "KDJ"},  {"MACD", 0, "分时图"}, {"NOSUCH", 4, "RSI"},
        {"", 5, "BOLL"},   {"", 1, "VOL"},        {"MA", 0, "MA"},
        {"KDJ", 2, "KDJ"}, {"MA", 2, "MACD"},     {"分时图", 1, "VOL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + " on pane " + std::to_string(c.nPane));
        view->SetInitZb(c.pszName, c.nPane);
        EXPECT_EQ(Code(view->ZbPaneFormula(c.nPane)), c.pszCode);
    }
}

TEST_F(ZstCalcTest, TheChosenFormulaIsComputedAloneAndKeptForTheBreed) {
    std::shared_ptr<ZbxxInfo> pZbxx = ZstTestCore()->GetZbxxInfo();
    ASSERT_TRUE(pZbxx);
    const SavedDefaults saved(*pZbxx, view->m_strbreedlb);
    view->m_bqimvertmode = true;
    Give(0, "MA");
    Give(1, "VOL");
    Give(2, "MACD");
    Feed();
    // Feed has already run the engine for the panes. Clearing here leaves just the run that the
    // choice below causes.
    engine->counts.calcIndexes.clear();

    // OnChangeZb is given no pane number; it works on the pane marked as being chosen.
    view->m_nvertzbselindex = 2;
    view->OnChangeZb(IndexOf("KDJ"));
    EXPECT_EQ(engine->counts.calcIndexes, std::vector<int32_t>{IndexOf("KDJ")});
    EXPECT_EQ(view->m_zblabel->textgs, "KDJ");
    // A match at position 0 means the caption starts with the name and its opening bracket,
    // whatever parameters follow.
    EXPECT_EQ(view->m_zblabel->text().rfind("KDJ(", 0), 0u);
    EXPECT_EQ(pZbxx->GetZstFtZb_Def(view->m_strbreedlb).value_or(""), "KDJ");

    // A new view of the same breed starts with it, and the quote reads it
    // again.
    tk::TRef<EQimZstView> again = MakeView({800, 600, "000002", 0});
    EXPECT_EQ(again->m_nbotzbindex, IndexOf("KDJ"));
    // Changes the stored default behind the view's back, so that a changed pane proves
    // UpdateHqInfo reads it again.
    pZbxx->SetZstFtZb_Def("RSI", view->m_strbreedlb);
    again->UpdateHqInfo(quote);
    EXPECT_EQ(again->m_nbotzbindex, IndexOf("RSI"));
    EXPECT_EQ(again->m_zblabel->textgs, "RSI");
    // A name that names no formula: MACD.
    pZbxx->SetZstFtZb_Def("NOSUCH", view->m_strbreedlb);
    again->UpdateHqInfo(quote);
    EXPECT_EQ(again->m_nbotzbindex, IndexOf("MACD"));
}

TEST_F(ZstCalcTest, TheCycleMovesToTheNextFormulaAndWraps) {
    std::shared_ptr<ZbxxInfo> pZbxx = ZstTestCore()->GetZbxxInfo();
    const SavedDefaults saved(*pZbxx, view->m_strbreedlb);
    // From KDJ the steps are RSI, then round to MACD, then past NOSUCH back to KDJ.
    pZbxx->SetZstFtCyZb("MACD,NOSUCH,KDJ,RSI", view->m_strbreedlb);
    Give(3, "KDJ");
    view->OnSwitchNextCyzb(3);
    EXPECT_EQ(view->m_nf3zbindex, IndexOf("RSI"));
    EXPECT_EQ(view->m_nvertzbselindex, 3);
    view->OnSwitchNextCyzb(3);
    EXPECT_EQ(view->m_nf3zbindex, IndexOf("MACD"));
    view->OnSwitchNextCyzb(3);  // past the name that is no formula
    EXPECT_EQ(view->m_nf3zbindex, IndexOf("KDJ"));
    // A formula not in the list stays.
    Give(3, "BOLL");
    view->OnSwitchNextCyzb(3);
    EXPECT_EQ(view->m_nf3zbindex, IndexOf("BOLL"));
    // No list: nothing.
    pZbxx->SetZstFtCyZb("", view->m_strbreedlb);
    // Earlier steps left 3 here. Reset to 0, the value shows that a cycle without a list does not
    // even mark the pane as chosen.
    view->m_nvertzbselindex = 0;
    view->OnSwitchNextCyzb(3);
    EXPECT_EQ(view->m_nvertzbselindex, 0);
}

TEST_F(ZstCalcTest, LegendNamesOfThePanes) {
    const int8_t nBroker = view->m_custom->bbrkfflag();
    const int8_t nCalm = view->m_custom->m_bxcssxsflag();
    Give(0, "MA");
    Give(1, "VOL");
    Give(2, "MACD");
    Give(3, "KDJ");
    // Makes pane 1 show the volume formula, whose caption is a wording of its own, while textgs
    // goes on holding the code name VOL.
    view->m_nvolzbindex = IndexOf("VOL");
    struct Case {
        const char* pszName;
        int8_t nBroker, nCalm;
        const char *pszTop, *pszMid, *pszBot, *pszF3;
    };
    const std::vector<Case> cases = {
        {"plain", 0, 0, "MA(5,10,20,60)", "分时成交量", "MACD(12,26,9)", "KDJ(9,3,3)"},
        {"broker edition", 1, 0, "MA", "成交量", "MACD", "KDJ"},
        {"average-price caption", 0, 1, "均价", "现量", "MACD(12,26,9)", "KDJ(9,3,3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        view->m_custom->setBbrkfflag(c.nBroker);
        view->m_custom->setM_bxcssxsflag(c.nCalm);
        view->GenZbName();
        EXPECT_EQ(view->m_topzblabel->text(), c.pszTop);
        EXPECT_EQ(view->m_midzblabel->text(), c.pszMid);
        EXPECT_EQ(view->m_midzblabel->textgs, "VOL");
        EXPECT_EQ(view->m_zblabel->text(), c.pszBot);
        EXPECT_EQ(view->m_f3zblabel->text(), c.pszF3);
    }
    view->m_custom->setBbrkfflag(nBroker);
    view->m_custom->setM_bxcssxsflag(nCalm);
}

TEST_F(ZstCalcTest, SubPaneCountFromTheMenuTitle) {
    struct Case {
        const char* pszTitle;
        int32_t nCount;
        bool bHidden;
    };
    // The count is the title's number less the price pane: 4 windows are 3 sub-panes. One window
    // leaves 0 and hides the sub-panes; a title without a number also gives 0 but does not hide
    // them.
    const std::vector<Case> cases = {
        {"4个窗口", 3, false}, {"1个窗口", 0, true}, {"6个窗口", 5, false},
        {"2个窗口", 1, false}, {"窗口", 0, false},
    };
    // With this flag the count is kept in nftnum_ggzst, one of the two settings that TearDown puts
    // back.
    view->m_bggflag = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTitle);
        view->ResetFtNum(c.pszTitle);
        EXPECT_EQ(view->m_custom->nftnum_ggzst(), c.nCount);
        EXPECT_EQ(view->GetFtNum(), c.nCount);
        EXPECT_EQ(view->m_bhideftflag, c.bHidden);
    }
}

TEST_F(ZstCalcTest, StartingAChoiceNeedsTheModes) {
    struct Case {
        const char* pszName;
        std::function<void(EQimZstView&)> setUp;
        void (EQimZstView::*pStart)();
        int32_t nExpected;  // the pane being chosen, -1 for none
    };
    const auto vertical = [](EQimZstView& v) { v.m_bqimvertmode = true; };
    const auto horizontal = [](EQimZstView& v) { v.m_bheriflag = true; };
    const auto none = [](EQimZstView&) {};
    // Vertical mode opens the choice for panes 2 and 5. Horizontal mode opens it for pane 0 but
    // not for pane 3, and history mode blocks it even when the vertical flag is set.
    const std::vector<Case> cases = {
        {"pane 2 vertical", vertical, &EQimZstView::OnSelZb, 2},
        {"pane 0 horizontal", horizontal, &EQimZstView::OnSelTopZb, 0},
        {"pane 1 in neither mode", none, &EQimZstView::OnSelMidZb, -1},
        {"pane 3 horizontal", horizontal, &EQimZstView::OnSelZbf3, -1},
        {"pane 5 vertical", vertical, &EQimZstView::OnSelZbf5, 5},
        {"history mode", [](EQimZstView& v) { v.m_bqimvertmode = v.m_bhisflag = true; },
         &EQimZstView::OnSelZbf4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tk::TRef<EQimZstView> v = MakeView({800, 600, "000002", 0});
        // -1 stands for no choice, because 0 is the price pane. The view is new for each case, so
        // the mode flags of one case do not reach the next.
        v->m_nvertzbselindex = -1;
        c.setUp(*v);
        ((*v).*c.pStart)();
        EXPECT_EQ(v->m_nvertzbselindex, c.nExpected);
    }
}

TEST_F(ZstCalcTest, APaneKeepsItsFormulaWhenAnEarlierUserFormulaIsDeleted) {
    std::shared_ptr<ZbxxInfo> pZbxx = ZstTestCore()->GetZbxxInfo();
    const SavedDefaults saved(*pZbxx, view->m_strbreedlb);
    // With nothing stored for the breed, the pane whose formula disappears has to fall back to
    // MACD and not to a stored name.
    pZbxx->SetZstFtZb_Def("", view->m_strbreedlb);
    pZbxx->SetZstFt3Zb_Def("", view->m_strbreedlb);
    const int32_t nFirst = ZstAddUserFormula(Calc(), "UONE", "A:MA(CLOSE,3);");
    const int32_t nSecond = ZstAddUserFormula(Calc(), "UTWO", "B:MA(CLOSE,7);");
    ASSERT_GE(nFirst, 0);
    // The numbers must follow each other: deleting the first then moves the second from nFirst + 1
    // down to nFirst, which is checked below.
    ASSERT_EQ(nSecond, nFirst + 1);
    view->m_custom->setNftnum_zst(3);
    view->m_bqimvertmode = true;
    Give(2, "UONE");
    Give(3, "UTWO");
    Feed();
    ASSERT_EQ(view->m_ZbDataf3.size(), 240u);

    ASSERT_EQ(Calc().DeleteUserFormula(0, "UONE"), 1);
    // The second moved up one number; the pane follows it by name. The
    // first pane's formula is gone: the pane's default.
    EXPECT_EQ(Code(view->ZbPaneFormula(3)), "UTWO");
    EXPECT_EQ(view->m_nf3zbindex, nFirst);
    EXPECT_EQ(Code(view->ZbPaneFormula(2)), "MACD");
    EXPECT_EQ(view->m_zblabel->textgs, "MACD");
    // The run computes both again (their numbers changed).
    engine->counts.calcIndexes.clear();
    view->calZBFromTcalc();
    EXPECT_EQ(engine->counts.calcIndexes, (std::vector<int32_t>{IndexOf("MACD"), IndexOf("UTWO")}));
    view->GenZbName();
    EXPECT_EQ(view->m_f3zblabel->text(), "UTWO");
    // The formula sits in the core's engine and not in the view, so it is taken out here; the
    // other one is already gone.
    Calc().DeleteUserFormula(0, "UTWO");
}

TEST_F(ZstCalcTest, TheBreedsDefaultOfTheFirstSubPane) {
    std::shared_ptr<ZbxxInfo> pZbxx = ZstTestCore()->GetZbxxInfo();
    const SavedDefaults saved(*pZbxx, view->m_strbreedlb);
    const int8_t nBroker = view->m_custom->bbrkfflag();
    struct Case {
        const char* pszName;
        bool bVertical;
        bool bBroker;
        const char* pszStored;
        const char* pszCode;
    };
    const std::vector<Case> cases = {
        {"stored", true, false, "KDJ", "KDJ"},
        {"nothing stored: MACD", true, false, "", "MACD"},
        {"no formula of that name: MACD", true, false, "NOSUCH", "MACD"},
        {"broker edition", true, true, "RSI", "RSI"},
        {"not vertical: unchanged", false, false, "KDJ", "BOLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // BOLL is the expected code of just the unchanged case, so a pane left alone cannot pass
        // for one that was set.
        Give(2, "BOLL");
        view->m_bqimvertmode = c.bVertical;
        view->m_custom->setBbrkfflag(c.bBroker ? 1 : 0);
        pZbxx->SetZstFtZb_Def(c.pszStored, view->m_strbreedlb);
        view->setDefZb();
        EXPECT_EQ(view->m_nbotzbindex, IndexOf(c.pszCode));
        EXPECT_EQ(view->m_zblabel->textgs, c.pszCode);
        if (!c.bVertical) continue;
        const double fText =
            QimNSString::sizeWithMyFont(view->m_zblabel->text(), &*view->m_zblabel->font(),
                                        view->m_custom->fiosversion())
                .width;
        // The broker edition has a fixed width of 80. Otherwise the label is 2 wider than its text
        // and at least 53: a text of 40 gives 53, one of 60 gives 62.
        EXPECT_EQ(view->m_zblabel->Frame().size.width,
                  c.bBroker ? 80.0 : std::max(53.0, fText + 2));
    }
    view->m_custom->setBbrkfflag(nBroker);
}
