// The query view's construction, state, predicates, clearing, busy mark,
// the function bar's buttons and the leaving of every account.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

template <class T>
requires std::is_arithmetic_v<T> std::string Text(T v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "YES" : "NO";
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::to_string(v);
    } else {
        return std::to_string(int64_t(v));
    }
}
std::string Text(const std::string& s) {
    return "\"" + s + "\"";
}
std::string Text(const std::optional<std::string>& s) {
    return s ? Text(*s) : "none";
}
template <class T>
std::string Present(const std::optional<T>& v) {
    return v ? "present" : "absent";
}
std::string Text(const st_zjgfinfo& z) {
    // The eighteen arrays of amounts, then the three currency flags.
    const double* pAmounts = reinterpret_cast<const double*>(&z);
    for (size_t i = 0; i < 18 * 3; ++i)
        if (pAmounts[i] != 0) return "set";
    for (int32_t n : z.bzflag)
        if (n != 0) return "set";
    return "zero";
}

struct FieldRow {
    std::string name;
    std::string actual;
    std::string expected;
};

#define FIELD(f, e)      \
    FieldRow {           \
#f, Text(v.f), e \
    }
#define PRESENT(f, e)       \
    FieldRow {              \
#f, Present(v.f), e \
    }

}  // namespace

// Every field of the view as the page's initialiser leaves it (broker
// "QIM", host type 0 with no session, tags 2/146, no check boxes).
TEST_F(QueryViewTest, ConstructionValuesOfEveryField) {
    m_loop.Clock().SetWallMs(1710460800000);  // 2024-03-15 00:00 UTC
    tk::TRef<ETradeUserInfoView> pView = View(2, 146, 0, false, 400, 300);
    const ETradeUserInfoView& v = *pView;
    const std::vector<FieldRow> rows = {
        FIELD(WTtag, "2"),
        FIELD(WTtag2, "146"),
        FIELD(tradeType, "146"),
        FIELD(m_nhostype, "0"),
        FieldRow{"m_pclient", v.m_pclient ? "set" : "none", "none"},
        FieldRow{"m_sdkdelegate", v.m_sdkdelegate == &m_sdk ? "sdk" : "other", "sdk"},
        FieldRow{"m_custom", v.m_custom == m_custom ? "hub's" : "other", "hub's"},
        FieldRow{"m_posInfo", v.m_posInfo ? "hub's" : "none", "hub's"},
        FieldRow{"vcdelegate", v.vcdelegate ? "set" : "none", "none"},
        FIELD(tag, "0"),
        FIELD(menuFeatureID, "\"\""),
        FIELD(m_ngnid, "-1"),
        FieldRow{"myTableView", v.myTableView ? "made" : "none", "none"},
        FieldRow{"tableHeadView", v.tableHeadView ? "made" : "none", "none"},
        FieldRow{"scrollView", v.scrollView ? "made" : "none", "none"},
        FieldRow{"barView", v.barView ? "made" : "none", "none"},
        FieldRow{"barView_bot", v.barView_bot ? "made" : "none", "none"},
        FieldRow{"m_fzchtip", v.m_fzchtip ? "made" : "none", "made"},
        FieldRow{"m_nodatatipLabel", v.m_nodatatipLabel ? "made" : "none", "none"},
        FieldRow{"m_inputview", v.m_inputview ? "made" : "none", "none"},
        FieldRow{"panels",
                 v.m_kcxyzhxxVc || v.m_kexyydrqjrVc || v.m_kfrzfzVc || v.m_kfrqfzVc || v.m_kffzglVc
                     ? "some"
                     : "none",
                 "none"},
        FieldRow{"viewRect", ViewFrameText(v.viewRect), "{0, 0, 400, 300}"},
        FieldRow{"rawDataArray", Text(int64_t(v.rawDataArray.size())), "0"},
        FieldRow{"showDataArray", Text(int64_t(v.showDataArray.size())), "0"},
        FIELD(pageIndex, "0"),
        FIELD(nmaxpage, "0"),
        FIELD(ntotalline, "0"),
        FIELD(nrealtotalline, "0"),
        FIELD(npagemode, "1004"),
        FIELD(m_positionstr, "none"),
        FIELD(m_bbusy, "NO"),
        FIELD(m_lastreftime, "1710460800"),
        FIELD(m_bfirstviewflag, "NO"),
        FIELD(m_bfirstcxflag, "NO"),
        FIELD(m_bqueryflag, "NO"),
        FIELD(m_bquerydflag, "NO"),
        FIELD(m_buserrefflag, "NO"),
        FIELD(m_bappearflag, "NO"),
        FIELD(m_bloadflag, "NO"),
        FIELD(toolbarShowFlag, "NO"),
        FIELD(m_bupview, "NO"),
        FIELD(isGotoMCView, "NO"),
        FIELD(m_nsortcol, "-1"),
        FIELD(m_nsorttype, "0"),
        FIELD(m_bclickcolflag, "NO"),
        PRESENT(m_checkset, "absent"),
        PRESENT(m_checkset_fail, "absent"),
        PRESENT(m_rowviewdict, "absent"),
        FIELD(m_nrowindex, "-1"),
        FIELD(m_ncurindex, "0"),
        FIELD(m_ntotalnum, "0"),
        FIELD(m_nselnum, "0"),
        FIELD(m_nsuc, "0"),
        FIELD(m_nfail, "0"),
        FIELD(m_bhyzqflag, "NO"),
        FIELD(m_nzqts, "0"),
        FIELD(m_byjxgsgflag, "NO"),
        FIELD(m_errinfo, "\"\""),
        FIELD(m_zqdmindex, "0"),
        FIELD(m_nfdykindex, "0"),
        FIELD(m_nzxszindex, "0"),
        FIELD(m_nykblindex, "0"),
        FIELD(m_nmmbzindex, "0"),
        FIELD(m_nbzindex, "0"),
        FIELD(strawzjgf, "zero"),
        FIELD(strawzjgfjj, "zero"),
        FIELD(strawzjgflc, "zero"),
        FIELD(stzjgf, "zero"),
        FIELD(stzjgfjj, "zero"),
        FIELD(stzjgflc, "zero"),
        FIELD(m_bbsflag, "NO"),
        FIELD(m_bhascheckbox, "NO"),
        FIELD(m_bxgcbjflag, "NO"),
        FIELD(m_nzdhy_tradetype, "0"),
        FIELD(showAlertFlag, "NO"),
        FIELD(m_nHZFX, "0"),
        FIELD(m_bzhxxcxflag, "NO"),
        FIELD(m_ncbj_zhlb, "0"),
        FIELD(m_ncbj_scflag, "0"),
        FIELD(m_strcbj_zqdm, "\"\""),
        FIELD(m_strcbj_gddm, "\"\""),
        FIELD(m_strcbj_xwdm, "\"\""),
        FIELD(m_strcbj_newcbj, "\"\""),
        FIELD(m_nxsgcx_zhlb, "1"),
        FIELD(m_fzslxfy_qshjlxfy, "0.000000"),
        FIELD(m_strfilter, "\"\""),
        FIELD(dbphz_ptgddm, "\"\""),
        FIELD(dbphz_zhlb, "\"\""),
        FIELD(dbphz_zjzh, "\"\""),
        FIELD(m_strdbpdfkhh, "\"\""),
        FieldRow{"m_zqbzArr", Text(int64_t(v.m_zqbzArr.size())), "0"},
    };
    for (const FieldRow& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;

    // The tip line of the repayment-priority page: hidden, red, wrapped.
    ASSERT_TRUE(v.m_fzchtip);
    EXPECT_EQ(v.m_fzchtip->alpha(), 0.F);
    EXPECT_EQ(v.m_fzchtip->Superview(), pView.get());
    EXPECT_EQ(v.m_fzchtip->font()->family, "Arial");
    EXPECT_EQ(v.m_fzchtip->font()->size, 13);
    EXPECT_EQ(v.m_fzchtip->lineBreakMode(), tk::kBreakWordWrap);
    EXPECT_TRUE(v.m_fzchtip->bbiglabel && v.m_fzchtip->btopflag);
    EXPECT_EQ(v.m_fzchtip->text().rfind("温馨提示:\n请在偿还优先级中输入优先级别", 0), 0U);
}

// Construction by tag and flag: the check-box sets, the extension modes,
// the client of the host type. The sets are made before the settings are
// read, so BRKF's 193 and 229 get them though they show no boxes.
TEST_F(QueryViewTest, ConstructionByTagAndHostType) {
    QimTC50ClientInfoPtr ordinary = Login(0, 11);
    QimTC50ClientInfoPtr credit = Login(1, 12);
    struct Case {
        int32_t tag2;
        int32_t host;
        bool check;
        const char* qsjc;
        bool bSets;
        size_t nModes;
    };
    const Case cases[] = {
        {146, 0, false, "QIM", false, 0}, {146, 1, true, "QIM", true, 0},
        {166, 0, false, "QIM", true, 0},  {232, 0, false, "QIM", true, 0},
        {193, 0, false, "QIM", true, 0},  {193, 0, true, "BRKF", true, 0},
        {229, 1, false, "BRKF", true, 0}, {188, 1, false, "QIM", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag2) + " " + c.qsjc);
        Broker(c.qsjc);
        tk::TRef<ETradeUserInfoView> v = View(2, c.tag2, c.host, c.check);
        EXPECT_EQ(v->m_checkset.has_value(), c.bSets);
        EXPECT_EQ(v->m_checkset_fail.has_value(), c.bSets);
        EXPECT_EQ(v->m_rowviewdict.has_value(), c.bSets);
        EXPECT_EQ(v->m_zqbzArr.size(), c.nModes);
        EXPECT_EQ(v->IsHasCheckBox(), c.bSets && std::string(c.qsjc) != "BRKF");
        EXPECT_EQ(v->m_pclient, c.host == 1 ? credit : ordinary);
    }
    tk::TRef<ETradeUserInfoView> v = View(2, 188, 1);
    EXPECT_EQ(v->m_zqbzArr, (std::vector<std::string>{"不自动展期", "自动展期(原期限模式)",
                                                      "自动展期(自动补足模式)"}));
}

TEST_F(QueryViewTest, InitIndexSetsTheThirtySevenPositionsToMinusOne) {
    tk::TRef<ETradeUserInfoView> v = View(2, 146);
    ETradeUserInfoView& w = *v;
    int32_t* const positions[] = {
        &w.m_nxwdmindex,
        &w.m_nptgddmindex,
        &w.m_nzhlbindex,
        &w.m_nsclbindex,
        &w.m_nkmslindex,
        &w.m_nhybhindex,
        &w.m_nkcrqindex,
        &w.m_ncbjindex,
        &w.m_nxgsg_nameindex,
        &w.m_nxgsg_sgjgindex,
        &w.m_nxgsg_sgxxindex,
        &w.m_nxgsg_msgsindex,
        &w.m_nxgsg_sgsxindex,
        &w.m_nxgsg_zdksindex,
        &w.m_nxgsg_kcbxgsgedindex,
        &w.m_nxgsg_jgxxindex,
        &w.m_nxgsg_jgsxindex,
        &w.m_nxgsg_fxztindex,
        &w.m_nxgsg_fxrqindex,
        &w.m_nxgsg_ksrqindex,
        &w.m_nxgsg_zzrqindex,
        &w.m_nxgsg_xtparamindex,
        &w.m_nzdhy_hylxindex,
        &w.m_nzdhy_fzslindex,
        &w.m_nzdhy_fzjeindex,
        &w.m_nzdhy_kcrqindex,
        &w.m_nzdhy_lshindex,
        &w.m_nzdhy_nameindex,
        &w.m_nzdhy_rowindex,
        &w.m_nzslxfy_xycpindex,
        &w.m_nzslxfy_wjwflxindex,
        &w.m_nzslxfy_wjwfyqfxindex,
        &w.m_nzslxfy_wjwfhzfxindex,
        &w.m_nzslxfy_yjwflxindex,
        &w.m_nzslxfy_yjwfyqfxindex,
        &w.m_nzslxfy_yjwfhzfxindex,
        &w.m_nrowindex,
    };
    static_assert(std::size(positions) == 37);
    // Positions the grid set, counters and flags a batch left.
    for (int32_t* p : positions)
        *p = 4;
    w.m_zqdmindex = w.m_nfdykindex = 3;
    w.m_nsortcol = 2;
    w.m_nsorttype = 1;
    w.m_ngnid = 7;
    w.m_bclickcolflag = w.m_bhyzqflag = w.m_byjxgsgflag = true;
    w.m_ncurindex = w.m_ntotalnum = w.m_nselnum = w.m_nsuc = w.m_nfail = 5;
    w.m_nzqts = 9;
    w.m_errinfo = "拒绝";
    w.InitIndex();
    for (size_t i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(*positions[i], -1) << i;
    // The positions the grid sets at construction are not InitIndex's.
    EXPECT_EQ(w.m_zqdmindex, 3);
    EXPECT_EQ(w.m_nfdykindex, 3);
    EXPECT_EQ(w.m_nsortcol, -1);
    EXPECT_EQ(w.m_nsorttype, 0);
    EXPECT_EQ(w.m_ngnid, -1);
    EXPECT_FALSE(w.m_bclickcolflag || w.m_bhyzqflag || w.m_byjxgsgflag);
    EXPECT_EQ(w.m_ncurindex + w.m_ntotalnum + w.m_nselnum + w.m_nsuc + w.m_nfail + w.m_nzqts, 0);
    EXPECT_EQ(w.m_errinfo, "");
}

TEST_F(QueryViewTest, HistoryPredicateByTagsAndBroker) {
    struct Case {
        int32_t tag;
        int32_t tag2;
        const char* qsjc;
        bool bLscx;
    };
    const Case cases[] = {
        {2, 57, "QIM", true},   {2, 236, "QIM", true},   {2, 146, "QIM", false},
        {2, 143, "QIM", true},  {2, 143, "BRKC", false}, {2, 143, "BRKB", false},
        {2, 164, "BRKA", true}, {2, 164, "QIM", false},  {2, 193, "BRKF", true},
        {2, 193, "QIM", false}, {2, 229, "BRKF", true},  {2, 229, "BRKA", false},
        {3, 18, "QIM", true},   {3, 92, "QIM", true},    {3, 57, "QIM", false},
        {4, 34, "QIM", true},   {4, 38, "QIM", true},    {4, 39, "QIM", false},
        {4, 33, "QIM", false},  {7, 74, "QIM", true},    {7, 75, "QIM", true},
        {7, 76, "QIM", false},  {5, 57, "QIM", false},   {0, 0, "QIM", false},
    };
    for (const Case& c : cases) {
        Broker(c.qsjc);
        EXPECT_EQ(View(c.tag, c.tag2)->IsLscx(), c.bLscx)
            << c.tag << "/" << c.tag2 << " " << c.qsjc;
    }
}

TEST_F(QueryViewTest, FlagQueries) {
    const int32_t kinds[][2] = {{0, 0}, {2, 0},  {4, 0},   {1, 1},  {3, 1},
                                {5, 1}, {6, -1}, {-1, -1}, {12, -1}};
    for (const auto& k : kinds)
        EXPECT_EQ(ETradeUserInfoView::GetSetCodeFromZhlb(k[0]), k[1]);
    for (int32_t tag2 : {233, 234, 235})
        EXPECT_TRUE(View(2, tag2)->IsNoTipFlag());
    for (int32_t tag2 : {232, 236, 146, 191})
        EXPECT_FALSE(View(2, tag2)->IsNoTipFlag());
    EXPECT_FALSE(View(2, 146)->IsBjsOrXsbFlag());
    EXPECT_TRUE(View(2, 111)->IsDBPHzflag());
    EXPECT_FALSE(View(2, 146)->IsDBPHzflag());
    EXPECT_TRUE(View(2, 191)->IsOnlyFaceView());
    EXPECT_TRUE(View(2, 187)->IsHasBotViewBar());
    EXPECT_EQ(View(2, 188)->GetBotViewBarHeight(), 25.F);
    EXPECT_EQ(View(2, 186)->GetBotViewBarHeight(), 0.F);
    for (int32_t tag2 : {191, 233, 234, 235})
        EXPECT_FALSE(View(2, tag2)->IsViewHasBarView());
    EXPECT_TRUE(View(2, 183)->IsViewHasBarView());
}

// A query may leave only for the logged-in client of the host type while
// nothing is outstanding; a change of client or its going empties the
// rows and the busy mark.
TEST_F(QueryViewTest, QueryPermissionFollowsTheClient) {
    tk::TRef<ETradeUserInfoView> v = View(2, 146);
    EXPECT_FALSE(v->IsCanQueryOther()) << "no client";

    QimTC50ClientInfoPtr first = Login(0, 21);
    v->showDataArray.assign(3, QueryRow{std::string("600000")});
    v->startanimate2();
    EXPECT_TRUE(v->IsCanQueryOther()) << "a new client clears the busy mark";
    EXPECT_EQ(v->m_pclient, first);
    EXPECT_TRUE(v->showDataArray.empty());

    v->startanimate2();
    EXPECT_FALSE(v->IsCanQueryOther()) << "busy";
    v->stopanimate();
    first->m_bconlogflag = false;
    EXPECT_FALSE(v->IsCanQueryOther()) << "not connected";
    first->m_bconlogflag = true;

    // Another account of the same host type in place of the first.
    m_core->QuitClientRecord(first, false);
    QimTC50ClientInfoPtr second = Login(0, 22);
    v->showDataArray.assign(2, QueryRow{std::string("000001")});
    v->startanimate2();
    EXPECT_TRUE(v->IsCanQueryOther());
    EXPECT_EQ(v->m_pclient, second);
    EXPECT_TRUE(v->showDataArray.empty());

    // Every account gone.
    m_core->QuitClientRecord(second, false);
    v->showDataArray.assign(1, QueryRow{std::string("000002")});
    v->startanimate2();
    EXPECT_FALSE(v->IsCanQueryOther());
    EXPECT_EQ(v->m_pclient, nullptr);
    EXPECT_FALSE(v->m_bbusy);
    EXPECT_TRUE(v->showDataArray.empty());

    // A hidden view and the borrowing form never query.
    Login(0, 23);
    v->SetAlpha(0);
    EXPECT_FALSE(v->IsCanQueryOther());
    EXPECT_FALSE(View(2, 191)->IsCanQueryOther());
}

TEST_F(QueryViewTest, ClearingTheRows) {
    tk::TRef<ETradeUserInfoView> v = View(2, 232);
    v->rawDataArray.assign(4, QueryRow{std::string("a")});
    v->showDataArray.assign(4, QueryRow{std::string("a")});
    v->m_checkset->Add(1);
    v->m_checkset_fail->Add(1);
    v->ntotalline = 4;
    v->nrealtotalline = 4;
    v->m_bhyzqflag = v->m_byjxgsgflag = true;
    v->cleardsdata2();
    EXPECT_TRUE(v->rawDataArray.empty());
    EXPECT_TRUE(v->showDataArray.empty());
    EXPECT_TRUE(v->m_checkset->Empty());
    EXPECT_TRUE(v->m_checkset_fail->Empty());
    EXPECT_EQ(v->ntotalline + v->nrealtotalline, 0);
    EXPECT_FALSE(v->m_bhyzqflag || v->m_byjxgsgflag);

    // Without received rows only the counts and flags go.
    v->showDataArray.assign(2, QueryRow{std::string("b")});
    v->ntotalline = 2;
    v->cleardsdata();
    EXPECT_EQ(v->showDataArray.size(), 2U);
    EXPECT_EQ(v->ntotalline, 0);

    // The borrowing form's page keeps its table.
    tk::TRef<ETradeUserInfoView> form = View(2, 191);
    form->rawDataArray.assign(1, QueryRow{std::string("c")});
    form->ntotalline = 1;
    form->cleardsdata2();
    EXPECT_EQ(form->rawDataArray.size(), 1U);
    EXPECT_EQ(form->ntotalline, 1);
}

// "MSG_LOGIN_QUIT" clears the rows only when every account left.
TEST_F(QueryViewTest, LeavingEveryAccountClearsTheRows) {
    tk::TRef<ETradeUserInfoView> v = View(2, 146);
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    struct Case {
        CValue object;
        bool bCleared;
    };
    CValue wrapped = CValue::Dictionary();
    wrapped.Set("OBJECT", CValue::Text(qimnote::kQuitAllAccountsText));
    const Case cases[] = {
        {CValue::Text("100001"), false},
        {CValue(), false},
        {CValue::Text(qimnote::kQuitAllAccountsText), true},
        {wrapped, true},
    };
    for (const Case& c : cases) {
        v->rawDataArray.assign(2, QueryRow{std::string("x")});
        v->showDataArray.assign(2, QueryRow{std::string("x")});
        center.Post(qimnote::kLoginQuit, nullptr, c.object);
        EXPECT_EQ(v->rawDataArray.empty(), c.bCleared);
        EXPECT_EQ(v->showDataArray.empty(), c.bCleared);
    }
}

// The busy mark: set with the time of the start, cleared by stopanimate,
// and never left set by a refresh that sends nothing.
TEST_F(QueryViewTest, BusyMarkEndsOnEveryPathThatSendsNothing) {
    m_loop.Clock().SetWallMs(1710460800000);
    tk::TRef<ETradeUserInfoView> v = View(2, 146);
    m_loop.Clock().Advance(30);
    v->startanimate();
    EXPECT_TRUE(v->m_bbusy);
    EXPECT_EQ(v->m_lastreftime, 1710460830);
    v->stopanimate();
    EXPECT_FALSE(v->m_bbusy);

    // The counterpart customer: busy at once, the refresh 0.021 s later.
    v->SetDbp_dfkhh("300001");
    EXPECT_EQ(v->m_strdbpdfkhh, "300001");
    EXPECT_TRUE(v->m_bbusy);
    m_loop.Clock().Advance(0.02);
    m_loop.Loop().RunPending();
    EXPECT_TRUE(v->m_bbusy) << "not before 0.021 s";
    m_loop.Clock().Advance(0.002);
    m_loop.Loop().RunPending();
    EXPECT_FALSE(v->m_bbusy) << "nothing left without a session";

    // A view released before the timer fires is not called.
    {
        tk::TRef<ETradeUserInfoView> gone = View(2, 111);
        gone->SetDbp_dfkhh("300002");
    }
    m_loop.Clock().Advance(0.1);
    EXPECT_NO_FATAL_FAILURE(m_loop.Loop().RunPending());

    // The bar's refresh button on a page with no session.
    v->startanimate();
    v->getButtonClick(EBarClickTag::kRefresh);
    EXPECT_TRUE(v->m_buserrefflag);
    EXPECT_FALSE(v->m_bbusy);
}

// The bar's buttons on the pages that have them; the row actions of later
// pages do nothing yet, so what shows is the state they leave.
TEST_F(QueryViewTest, BarButtonsByTag) {
    // 178: the account kind of the quota query, only with a holder of kind 1.
    tk::TRef<ETradeUserInfoView> quota = View(2, 178);
    quota->getButtonClick(EBarClickTag::kFirst);
    EXPECT_EQ(quota->m_nxsgcx_zhlb, 1) << "no client";
    QimTC50ClientInfoPtr client = Login(0, 31);
    auto sz = std::make_shared<GDInfo>();
    sz->gddm = "0000000001";
    sz->zhlb = 1;
    client->gdinfo->push_back(sz);
    quota->OnUserLogin();
    quota->getButtonClick(EBarClickTag::kFirst);
    EXPECT_EQ(quota->m_nxsgcx_zhlb, 12);
    quota->getButtonClick(EBarClickTag::kPrevious);
    EXPECT_EQ(quota->m_nxsgcx_zhlb, 0);
    quota->getButtonClick(EBarClickTag::kNext);
    EXPECT_EQ(quota->m_nxsgcx_zhlb, 1);

    // 228: the refresh drops the summary step flag.
    tk::TRef<ETradeUserInfoView> fees = View(2, 228);
    fees->m_bzhxxcxflag = true;
    fees->getButtonClick(EBarClickTag::kRefresh);
    EXPECT_FALSE(fees->m_bzhxxcxflag);
    EXPECT_TRUE(fees->m_buserrefflag);

    // 146 with cost-price change and no row selected: the alert.
    tk::TRef<ETradeUserInfoView> holdings = View(2, 146);
    holdings->m_bxgcbjflag = true;
    std::string shown;
    tk::CRunLoop::Main().PerformAfterDelay(0, nullptr, [&] {
        if (tk::CAlert* p = holdings->ShownAlert()) {
            shown = p->MessageText() + "|" + p->InformativeText();
            p->Finish(1);
        }
    });
    holdings->getButtonClick(EBarClickTag::kNext);
    EXPECT_EQ(shown, "提示|请选择要修改成本价的行,或者单击要修改成本价的单元格!");
    EXPECT_EQ(holdings->ShownAlert(), nullptr);
    EXPECT_FALSE(holdings->showAlertFlag);

    // Without the flag, and on other tags, button 2 shows nothing.
    holdings->m_bxgcbjflag = false;
    holdings->getButtonClick(EBarClickTag::kNext);
    EXPECT_EQ(holdings->ShownAlert(), nullptr);
}

// A login hands the new client of the host type to the view and its bars;
// the bars also see a client that went.
TEST_F(QueryViewTest, LoginReachesTheViewAndItsBars) {
    tk::TRef<ETradeUserInfoView> v = View(2, 187, 1, false, 800, 300);
    v->toolbarShowFlag = true;
    v->viewDidAppear();
    ASSERT_TRUE(v->barView && v->barView_bot);
    QimTC50ClientInfoPtr ordinary = Login(0, 51);
    v->OnUserLogin();
    EXPECT_EQ(v->m_pclient, nullptr) << "another host type";
    QimTC50ClientInfoPtr credit = Login(1, 52);
    v->OnUserLogin();
    EXPECT_EQ(v->m_pclient, credit);
    EXPECT_EQ(v->barView->m_pclient(), credit);
    EXPECT_EQ(v->barView_bot->m_pclient(), credit);

    m_core->QuitClientRecord(credit, false);
    v->barView->UpdateQueryInfo(true);
    EXPECT_FALSE(v->IsCanQueryOther());
    EXPECT_EQ(v->barView->m_pclient(), nullptr);
    EXPECT_EQ(v->barView_bot->m_pclient(), nullptr);
    EXPECT_FALSE(v->barView->m_bqueryflag()) << "the bar's busy text goes with the client";
}
