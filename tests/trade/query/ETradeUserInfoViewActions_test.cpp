// The query view's row actions and editor, headless: the hit test, the
// order form's row look-up, the selection written for the order form, the
// quote answer's notifications, clicks through a window (check box, cost
// cell), the check boxes, the inline editor's commits, the combo of the
// editable contracts and the table's keys.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/FormAlerts.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/order/WtHandOver.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using platform::CValue;

// Rows of text cells, then two trailing values (the market flag last) and
// the colour.
QueryRow Row(std::vector<std::string> texts, const std::string& market = "1") {
    QueryRow row;
    for (std::string& t : texts)
        row.emplace_back(std::move(t));
    row.emplace_back(std::string("0"));
    row.emplace_back(market);
    row.emplace_back(tk::CColor::Black());
    return row;
}

QimObjectDict Quote(const std::string& code, const std::string& market) {
    QimObjectDict d;
    for (const char* pszKey : {"XSFLAG", "CLOSE", "NOW", "TOP", "LOW"})
        d[pszKey] = QimObject(CValue::Text("1"));
    d["ZQCODE"] = QimObject(CValue::Text(code));
    d["ZQNAME"] = QimObject(CValue::Text("名称"));
    d["SETCODE"] = QimObject(CValue::Text(market));
    d["ZQSETCODE"] = QimObject(CValue::Text(market));
    return d;
}

class RowActionsTest : public QueryViewTest {
protected:
    // A holdings-like view with a bar (its saved state) and three columns:
    // code, name, holder (positions 0, 1, 2), account kind at 3.
    tk::TRef<ETradeUserInfoView> Holdings(int32_t tag2) {
        tk::TRef<ETradeUserInfoView> view = View(1, tag2);
        view->barView = tk::MakeRef<ETradeFuncBarView>(tk::CRect(0, 0, 400, 25), &m_sdk, view.get(),
                                                       0, tag2, false);
        view->m_zqdmindex = 0;
        view->m_nxgsg_nameindex = 1;
        view->m_nptgddmindex = 2;
        view->m_nzhlbindex = 3;
        return view;
    }

    // The notifications of the two names posted while fn runs.
    std::vector<tk::CNotification> Posted(const std::function<void()>& fn) {
        std::vector<tk::CNotification> out;
        tk::CNotificationCenter& c = tk::CNotificationCenter::Default();
        for (const char* psz : {"NOTIFY_ZQDM_CHANGE", "NOTIFY_ZJGF_ZQDM_CHANGE"})
            c.AddObserver(&out, psz, nullptr,
                          [&out](const tk::CNotification& n) { out.push_back(n); });
        fn();
        c.RemoveObserver(&out);
        return out;
    }
};

TEST(RowActionsHitTest, CellHitByItsHorizontalEdgesOnly) {
    const tk::CRect r(10, 20, 30, 40);
    struct Case {
        tk::CPoint pt;
        tk::CRect rect;
        bool bIn;
    };
    const Case cases[] = {
        {{10, 25}, r, true},
        {{40, 25}, r, true},
        {{9.9, 25}, r, false},
        {{40.1, 25}, r, false},
        {{15, 500}, r, true},  // the row is not compared
        {{15, 30}, tk::CRect(10, 20, 0.00001, 40), false},
        {{15, 30}, tk::CRect(10, 20, 30, 0.00001), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ETradeUserInfoView::IsPtInRect(c.pt, c.rect), c.bIn) << c.pt.x << "," << c.pt.y;
}

// The order form's look-up: the holder's row, else the first row of the
// code, else none; a view without the holder column takes the first code.
TEST_F(RowActionsTest, GetZqInfoPicksTheHolderRowThenTheFirstCodeRow) {
    tk::TRef<ETradeUserInfoView> view = Holdings(146);
    view->showDataArray = {Row({"600000", "A", "H1", "1"}), Row({"600000", "A", "H2", "1"}),
                           Row({"000001", "B", "", "0"}), Row({"000001", "B", "H3", "0"})};
    struct Case {
        const char* code;
        const char* holder;
        const char* expectHolder;  // the row's holder as the saved state took it; null: none
    };
    const Case cases[] = {
        {"600000", "H2", "H2"}, {"600000", "H9", "H1"},    {"000001", "", ""},
        {"000001", "H3", "H3"}, {"300001", "H1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.holder);
        const CValue info = view->GetZqInfo(c.code, c.holder);
        if (c.expectHolder == nullptr) {
            EXPECT_TRUE(info.IsNull());
            continue;
        }
        ASSERT_TRUE(info.IsDictionary());
        EXPECT_EQ(info.Get("userselflag").AsText(), "0");
        EXPECT_EQ(info.Get("querytag").AsText(), "146");
        EXPECT_EQ(info.Get("hosttype").AsText(), "0");
        EXPECT_EQ(view->barView->saveDate()->strgddm, c.expectHolder);
        EXPECT_EQ(WtSaveDateFromValue(info.Get("saveDate")).strgddm, c.expectHolder);
    }
    // Without the holder column the first row of the code wins.
    view->m_nptgddmindex = -1;
    view->barView->saveDate()->strgddm = "before";
    EXPECT_FALSE(view->GetZqInfo("600000", "H2").IsNull());
    EXPECT_EQ(view->barView->saveDate()->strgddm, "before");
    // A query without a row action answers none.
    tk::TRef<ETradeUserInfoView> other = Holdings(10);
    other->showDataArray = view->showDataArray;
    EXPECT_TRUE(other->GetZqInfo("600000", "H1").IsNull());
}

// What a picked row writes into the bar's saved state for the order form:
// the collateral transfer's counterpart kind from the market name, the
// subscription's columns and row.
TEST_F(RowActionsTest, SelectionFillsTheSavedStateForTheOrderForm) {
    tk::TRef<ETradeUserInfoView> view = Holdings(111);
    view->m_nzhlbindex = -1;
    view->m_nsclbindex = 3;
    view->m_nkmslindex = 4;
    struct Case {
        const char* market;
        const char* zhlb;
    };
    const Case cases[] = {{"深圳A股", "0"}, {"北京创业板", "0"}, {"上海A股", "1"},
                          {"科创板", "1"},  {"沪港通", "0"},     {"", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        view->showDataArray = {Row({"600000", "A", "H1", c.market, "900"})};
        const CValue info = view->OnDSelRow(0, 2);
        ASSERT_TRUE(info.IsDictionary());
        const DateSave& s = *view->barView->saveDate();
        EXPECT_EQ(s.DBPHZ_zhlb.value_or("?"), c.zhlb);
        EXPECT_EQ(s.DBPHZ_ptgddm.value_or("?"), "H1");
        EXPECT_EQ(s.m_nkmslindex, 4);
        ASSERT_TRUE(s.arrayDataDBPHZ.IsArray());
        EXPECT_EQ(s.arrayDataDBPHZ.At(4).AsText(), "900");
        EXPECT_TRUE(info.Get("arrayDataDBPHZ").IsArray());
        EXPECT_TRUE(info.Get("arrayData").IsNull());
    }

    tk::TRef<ETradeUserInfoView> sg = Holdings(124);
    sg->m_nxgsg_sgjgindex = 4;
    sg->m_nxgsg_zdksindex = 5;
    sg->m_nsclbindex = 6;
    sg->showDataArray = {Row({"732001", "新股", "H1", "1", "10.50", "5000", "上海"})};
    const CValue info = sg->OnDSelRow(0, 2);
    const DateSave& s = *sg->barView->saveDate();
    EXPECT_EQ(s.m_nxgsg_sgjgindex, 4);
    EXPECT_EQ(s.m_nxgsg_zdksindex, 5);
    EXPECT_EQ(s.m_nxgsg_zhlbindex, 3);
    EXPECT_EQ(s.m_nxgsg_sclbindex, 6);
    EXPECT_EQ(s.nzhlb, 1);
    ASSERT_TRUE(info.Get("arrayData").IsArray());
    EXPECT_EQ(info.Get("arrayData").At(5).AsText(), "5000");
    // A row outside the rows, or a row without the code, answers none.
    EXPECT_TRUE(sg->OnDSelRow(1, 2).IsNull());
    sg->m_zqdmindex = 40;
    EXPECT_TRUE(sg->OnDSelRow(0, 2).IsNull());
}

// The quote answer posts the notification of the query (146: the
// holdings' own, with the connect flags) with the selection; a code not of
// six characters, a market other than 0, 1 and 44 or a short answer posts
// nothing.
TEST_F(RowActionsTest, QuoteAnswerPostsTheSelectionNotification) {
    struct Case {
        int32_t tag2;
        const char* code;
        const char* market;
        size_t nDrop;  // entries dropped from the answer
        const char* name;
    };
    const Case cases[] = {
        {146, "600000", "1", 0, "NOTIFY_ZJGF_ZQDM_CHANGE"},
        {6, "000001", "0", 0, "NOTIFY_ZQDM_CHANGE"},
        {6, "920001", "44", 0, "NOTIFY_ZQDM_CHANGE"},
        {146, "60000", "1", 0, nullptr},
        {146, "600000", "2", 0, nullptr},
        {146, "600000", "1", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag2) + " " + c.code + " " + c.market);
        tk::TRef<ETradeUserInfoView> view = Holdings(c.tag2);
        QimObjectDict answer = Quote(c.code, c.market);
        for (size_t i = 0; i < c.nDrop; ++i)
            answer.erase(answer.begin());
        bool bPosted = false;
        const auto posted = Posted([&] { bPosted = view->OnHQMmpRecive(answer); });
        EXPECT_EQ(bPosted, c.name != nullptr);
        if (c.name == nullptr) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1U);
        const tk::CNotification& n = posted[0];
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.data.Get("ZQCODE").AsText(), c.code);
        EXPECT_EQ(n.data.Get("userselflag").AsText(), "1");
        EXPECT_EQ(n.data.Get("querytag").AsText(), std::to_string(c.tag2));
        EXPECT_EQ(n.data.Get("hosttype").AsText(), "0");
        EXPECT_TRUE(n.data.Get("saveDate").IsDictionary());
        EXPECT_EQ(n.data.Get("HGTFLAG").IsNull(), c.tag2 != 146);
        // The view and the saved state themselves, for the receivers.
        const auto* ppView = std::any_cast<ETradeUserInfoView*>(&n.userInfo.at("userinfo"));
        ASSERT_NE(ppView, nullptr);
        EXPECT_EQ(*ppView, view.get());
        const auto* ppSave = std::any_cast<DateSave*>(&n.userInfo.at("saveDate"));
        ASSERT_NE(ppSave, nullptr);
        EXPECT_EQ(*ppSave, view->barView->saveDate());
    }
}

// The market the row asked for overrides the answer's.
TEST_F(RowActionsTest, AskedMarketWinsOverTheAnswers) {
    tk::TRef<ETradeUserInfoView> view = Holdings(146);
    QimObjectDict answer = Quote("600000", "2");
    auto pRef = tk::MakeRef<QimCore::ParamRef>();
    pRef->dict = std::make_shared<QimObjectDict>();
    (*pRef->dict)["ZQSETCODE"] = QimObject(CValue::Integer(1));
    answer["option"] = QimObject(pRef);
    const auto posted = Posted([&] { EXPECT_TRUE(view->OnHQMmpRecive(answer)); });
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].data.Get("SETCODE").AsText(), "1");
    EXPECT_EQ(posted[0].data.Get("ZQSETCODE").AsText(), "1");
}

TEST_F(RowActionsTest, CheckBoxesByQueryAndBroker) {
    struct Case {
        const char* broker;
        int32_t tag2;
        bool bForced;
        bool bBoxes;
    };
    const Case cases[] = {
        {"QIM", 193, false, true},  {"BRKF", 193, false, false}, {"BRKF", 229, true, false},
        {"BRKF", 166, false, true}, {"QIM", 232, false, true},   {"QIM", 146, false, false},
        {"QIM", 146, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + std::to_string(c.tag2));
        Broker(c.broker);
        EXPECT_EQ(View(1, c.tag2, 0, c.bForced)->IsHasCheckBox(), c.bBoxes);
    }
}

// Select all on the new-share list leaves the rows whose received or
// edited quantity is 0; select none empties the ticks and the failures.
TEST_F(RowActionsTest, SelectAllSkipsRowsWithoutQuota) {
    tk::TRef<ETradeUserInfoView> view = View(1, 232);
    view->m_nxgsg_zdksindex = 1;
    const auto row = [](const char* pszOld, const char* pszNew) {
        QueryRow r = Row({"732001"});
        r.insert(r.begin() + 1, QueryEditCell{pszOld, pszNew, ""});
        return r;
    };
    view->showDataArray = {row("1000", "1000"), row("0", "0"), row("1000", "0"), row("500", "500")};
    view->m_checkset_fail->Add(0);
    view->OnSelAll();
    EXPECT_EQ(view->m_checkset->Indexes(), (std::vector<int>{0, 3}));
    EXPECT_TRUE(view->m_checkset_fail->Empty());
    EXPECT_EQ(view->GetSelectRowCount(), 2);
    view->OnCancelAll();
    EXPECT_TRUE(view->m_checkset->Empty());
}

// The editor commits by its tag only while the view is on screen and the
// edited row exists; the combo of the editable contracts writes the
// mode's number; the day count of 188 is bounded, 187 keeps the text.
TEST_F(RowActionsTest, EditorCommitsIntoTheRow) {
    tk::TRef<ETradeUserInfoView> view = View(1, 232);
    view->m_nxgsg_zdksindex = 1;
    QueryRow r = Row({"732001"});
    r.insert(r.begin() + 1, QueryEditCell{"1000", "1000", ""});
    view->showDataArray = {r};
    view->GenInputView();
    ASSERT_TRUE(view->m_inputview);
    EXPECT_EQ(view->m_inputview->Tag(), ETradeUserInfoView::kTagEditXgsg);
    view->m_inputview->SetStringValue("500");
    view->m_nrowindex = 0;
    view->ControlTextDidEndEditing(view->m_inputview.get());  // not on screen
    EXPECT_EQ(std::get<QueryEditCell>(view->showDataArray[0][1]).newvalue, "1000");
    view->m_bappearflag = true;
    view->ControlTextDidEndEditing(view->m_inputview.get());
    EXPECT_EQ(std::get<QueryEditCell>(view->showDataArray[0][1]),
              (QueryEditCell{"1000", "500", ""}));
    EXPECT_EQ(view->m_nrowindex, -1);
    // A second end of the same session finds no row.
    view->m_inputview->SetStringValue("7");
    view->ControlTextDidEndEditing(view->m_inputview.get());
    EXPECT_EQ(std::get<QueryEditCell>(view->showDataArray[0][1]).newvalue, "500");

    // Enter ends an edit only while the editor shows.
    view->getEnter(ETradeUserInfoView::kTagEditXgsg);
    EXPECT_EQ(view->m_inputview->Alpha(), 0.0F);

    // The priority editor of 151 keeps the contract's parameter.
    tk::TRef<ETradeUserInfoView> yxj = View(1, 151);
    QueryRow p = Row({"x"});
    p[0] = QueryEditCell{"3", "3", "P1"};
    yxj->showDataArray = {p};
    yxj->GenInputView();
    EXPECT_EQ(yxj->m_inputview->Tag(), ETradeUserInfoView::kTagEditYxj);
    yxj->m_bappearflag = true;
    yxj->m_nrowindex = 0;
    yxj->m_inputview->SetStringValue("9");
    yxj->ControlTextDidEndEditing(yxj->m_inputview.get());
    EXPECT_EQ(std::get<QueryEditCell>(yxj->showDataArray[0][0]), (QueryEditCell{"3", "9", "P1"}));
}

TEST_F(RowActionsTest, EditableContractCellsStoreModeAndDays) {
    struct Case {
        int32_t tag2;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{188, "30", "30"},
                          {188, "0", "182"},
                          {188, "400", "182"},
                          {188, "abc", "182"},
                          {187, "123456789", "12345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag2) + " " + c.typed);
        tk::TRef<ETradeUserInfoView> view = View(1, c.tag2);
        view->m_bappearflag = true;
        view->showDataArray = {Row({"a"}), Row({"b"}), Row({"c"}), Row({"d"})};
        auto cell = tk::MakeRef<tk::CView>(tk::CRect());
        auto label = tk::MakeRef<NSLabel>(tk::CRect());
        label->SetTag(ETradeUserInfoView::kTagRowNumber);
        label->setText("3");
        auto field = tk::MakeRef<CustonTextField>(tk::CRect());
        field->SetTag(ETradeUserInfoView::kTagDays);
        field->SetStringValue(c.typed);
        cell->AddSubview(label);
        cell->AddSubview(field);
        view->ControlTextDidEndEditing(field.get());
        EXPECT_EQ(TradeCellText(view->showDataArray[3].back()), c.stored);
        EXPECT_EQ(TradeCellText(view->showDataArray[2].back()), "");
    }
    // The mode combo of row 3: the third item writes "2" at count - 2.
    tk::TRef<ETradeUserInfoView> view = View(1, 188);
    view->showDataArray = {Row({"a"}), Row({"b"}), Row({"c"}), Row({"d"})};
    auto cell = tk::MakeRef<tk::CView>(tk::CRect());
    auto label = tk::MakeRef<NSLabel>(tk::CRect());
    label->SetTag(ETradeUserInfoView::kTagModeRowNumber);
    label->setText("3");
    auto combo = tk::MakeRef<CustonComboBox>(tk::CRect());
    combo->SetTag(ETradeUserInfoView::kTagModeCombo);
    combo->SetDataSource(view.get());
    cell->AddSubview(label);
    cell->AddSubview(combo);
    EXPECT_EQ(view->NumberOfItems(combo.get()), 3);
    EXPECT_EQ(view->ObjectValueForItem(combo.get(), 2), "自动展期(自动补足模式)");
    EXPECT_EQ(view->ObjectValueForItem(combo.get(), 3), "");
    combo->SelectItemAtIndex(2);
    view->SelectionDidChange(combo.get());
    const QueryRow& row = view->showDataArray[3];
    EXPECT_EQ(TradeCellText(row[row.size() - 2]), "2");
}

// The cost price stays a double from the cell to the request: a typed
// 1234567.89 against 1234567.891 is a change (as floats both are
// 1234567.875) and is confirmed as 1234567.890; "取消" sends nothing.
TEST_F(RowActionsTest, CostPriceIsComparedAndFormattedAsADouble) {
    tk::TRef<ETradeUserInfoView> view = View(1, 146);
    view->m_bxgcbjflag = true;
    view->viewDidAppear();
    ASSERT_TRUE(view->myTableView);
    view->m_zqdmindex = 0;
    view->m_nxgsg_nameindex = 1;
    view->m_ncbjindex = 2;
    view->addColumn("Column0", "代码", 100, 0, 0);
    view->addColumn("Column1", "名称", 100, 0, 1);
    view->addColumn("Column2", "成本价", 100, 0, 2);
    view->showDataArray = {Row({"600000", "浦发银行", "1234567.891"})};
    view->myTableView->ReloadData();
    FormAlertAnswerer<ETradeUserInfoView> alerts(*view, {0});
    view->OpenXgCbj(0, false);
    ASSERT_TRUE(view->m_inputview);
    view->m_inputview->SetStringValue("1234567.89");
    view->ControlTextDidEndEditing(view->m_inputview.get());
    EXPECT_EQ(alerts.Answered(), 1);
    EXPECT_EQ(view->m_strcbj_newcbj, "1234567.890");
    EXPECT_EQ(view->m_strcbj_zqdm, "600000");
    EXPECT_EQ(view->m_ncbj_scflag, 1);
    EXPECT_FALSE(view->showAlertFlag);
    EXPECT_EQ(view->m_inputview->Alpha(), 0.0F);
}

// A double click on the contract list leaves exactly that row ticked and
// asks to extend that one contract.
TEST_F(RowActionsTest, DoubleClickOnAContractExtendsThatOneAlone) {
    tk::TRef<ETradeUserInfoView> view = View(1, 193);
    view->viewDidAppear();
    ASSERT_TRUE(view->myTableView);
    ASSERT_TRUE(view->m_checkset);
    view->m_nhybhindex = 0;
    view->addColumn("Column0", "合约编号", 100, 0, 0);
    view->showDataArray = {Row({"HY001"}), Row({"HY002"}), Row({"HY003"})};
    view->myTableView->ReloadData();
    view->m_checkset->Add(0);
    view->m_checkset->Add(2);
    view->m_checkset_fail->Add(2);
    view->myTableView->SelectRowIndexes(tk::CIndexSet(1), false);
    std::vector<std::string> texts;
    tk::CRunLoop::Main().PerformAfterDelay(0.005, this, [&] {
        if (tk::CAlert* pAlert = view->ShownAlert()) {
            texts.push_back(pAlert->MessageText() + "|" + pAlert->InformativeText());
            EXPECT_EQ(view->m_checkset->Indexes(), std::vector<int>{1});
            pAlert->Finish(0);
        }
    });
    view->doubleClick();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0], "合约展期信息确认|操作类别: 合约展期申请\n合约编号: HY002");
    EXPECT_TRUE(view->m_checkset_fail->Empty());
    m_loop.Loop().RunPending();
    tk::CRunLoop::Main().CancelPerforms(this);
}

// The alert dispatcher: the cost-price confirmation's default button
// sends (nothing without an active client), every result ends the mark.
TEST_F(RowActionsTest, DispatcherClearsTheAlertMark) {
    tk::TRef<ETradeUserInfoView> view = View(1, 146);
    for (int32_t nTag : {ETradeUserInfoView::kAlertTagXgCbj, ETradeUserInfoView::kAlertTagInfo, 51})
        for (int nResult : {0, 1}) {
            view->showAlertFlag = true;
            view->handleResult(nResult, nTag);
            EXPECT_FALSE(view->showAlertFlag) << nTag << " " << nResult;
        }
}

// Clicks through a window: a header click swallows the next click; the
// first 20 points of column 0 tick a row of a list with check boxes; a
// click on the cost cell of the editable holdings opens the editor (10
// characters, 4 decimals) over that cell; arrows move the selection and
// Enter of another table does nothing.
class RowClicksTest : public RowActionsTest {
protected:
    void TearDown() override {
        for (const tk::TRef<ETradeUserInfoView>& v : m_shown)
            v->RemoveFromSuperview();
        m_shown.clear();
        RowActionsTest::TearDown();
    }
    // A 600 × 300 view of the query in the window, appeared (its bars and
    // table made).
    tk::TRef<ETradeUserInfoView> Shown(int32_t tag2, bool bCheck = false) {
        tk::TRef<ETradeUserInfoView> view = View(1, tag2, 0, bCheck, 600, 300);
        (*m_window).ContentView()->AddSubview(view);
        view->viewDidAppear();
        m_shown.push_back(view);
        return view;
    }

    HeadlessScope m_headless;
    HeadlessWindow m_window{tk::CRect(0, 0, 600, 300)};
    std::vector<tk::TRef<ETradeUserInfoView>> m_shown;
};

// The two buttons of the editable contract lists: the same place means
// "编辑"/"删除" while a row is not edited and "保存"/"取消" while it is;
// "删除" takes the row away and lowers the total by one; a click beside the
// buttons does nothing.
TEST_F(RowClicksTest, RowButtonsOfTheEditableContracts) {
    tk::TRef<ETradeUserInfoView> view = Shown(188);
    ASSERT_TRUE(view->myTableView);
    view->addColumn("Column0", "合约", 100, 0, 0);
    view->addColumn("Column1", "操作", 200, 0, 1);
    const auto row = [](const char* pszId) {
        return QueryRow{std::string(pszId), std::string("x"), std::string("1"), std::string("0"),
                        std::string("30")};
    };
    view->showDataArray = {row("A"), row("B")};
    view->ntotalline = 2;
    view->myTableView->ReloadData();
    tk::CTableView& table = *view->myTableView;
    const auto flag = [&](size_t n) { return TradeCellText(view->showDataArray[n][2]); };
    struct Step {
        double dx;
        const char* flag;  // row 0's edit flag after the click
        size_t nRows;
    };
    const Step steps[] = {
        {30, "0", 2},   // 编辑
        {30, "1", 2},   // 保存
        {30, "0", 2},   // 编辑
        {100, "1", 2},  // 取消
        {5, "1", 2},    // beside the buttons
        {100, "1", 1},  // 删除: row B moves up
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dx);
        ClickCell(*m_window, table, 1, 0, s.dx);
        ASSERT_EQ(view->showDataArray.size(), s.nRows);
        EXPECT_EQ(flag(0), s.flag);
    }
    EXPECT_EQ(TradeCellText(view->showDataArray[0][0]), "B");
    EXPECT_EQ(view->ntotalline, 1);
}

// The new-share list: a click on the quantity of a row with a quota opens
// the editor on it with the edited value; a row without a quota is neither
// ticked nor edited.
TEST_F(RowClicksTest, QuantityCellOfTheNewShareList) {
    tk::TRef<ETradeUserInfoView> view = Shown(232);
    ASSERT_TRUE(view->myTableView);
    view->m_nxgsg_zdksindex = 1;
    view->addColumn("Column0", "代码", 100, 0, 0);
    view->addColumn("Column1", "数量", 100, 0, 1);
    const auto row = [](const char* pszOld, const char* pszNew) {
        QueryRow r = Row({"732001"});
        r.insert(r.begin() + 1, QueryEditCell{pszOld, pszNew, ""});
        return r;
    };
    view->showDataArray = {row("0", "0"), row("1000", "500")};
    view->myTableView->ReloadData();
    tk::CTableView& table = *view->myTableView;
    ClickCell(*m_window, table, 0, 0, 5);
    ClickCell(*m_window, table, 1, 0, 30);
    EXPECT_TRUE(view->m_checkset->Empty());
    EXPECT_FALSE(view->m_inputview && view->m_inputview->Alpha() == 1.0F);
    ClickCell(*m_window, table, 0, 1, 5);
    EXPECT_EQ(view->m_checkset->Indexes(), std::vector<int>{1});
    ClickCell(*m_window, table, 1, 1, 30);
    ASSERT_TRUE(view->m_inputview);
    EXPECT_EQ(view->m_inputview->Alpha(), 1.0F);
    EXPECT_EQ(view->m_inputview->StringValue(), "500");
    EXPECT_EQ(view->m_nrowindex, 1);
}

// The guard a whole-list query of 164 sets ends with the table's load: a
// click on a row that is not the last then selects it.
TEST_F(RowClicksTest, LoadedListSelectsTheClickedRow) {
    tk::TRef<ETradeUserInfoView> view = Shown(164);
    ASSERT_TRUE(view->myTableView);
    view->addColumn("Column0", "代码", 100, 0, 0);
    view->showDataArray = {Row({"600000"}), Row({"000001"}), Row({"600519"})};
    view->m_bfirstcxflag = true;
    view->cleardsdata2();
    tk::CTableView& table = *view->myTableView;
    ClickCell(*m_window, table, 0, 1, 50);
    EXPECT_EQ(table.SelectedRow(), 1);
}

TEST_F(RowClicksTest, ClicksTickRowsAndOpenTheCostEditor) {
    tk::TRef<ETradeUserInfoView> view = Shown(146, true);
    view->m_bxgcbjflag = true;
    ASSERT_TRUE(view->myTableView);
    view->m_zqdmindex = 0;
    view->m_nxgsg_nameindex = 1;
    view->m_ncbjindex = 2;
    view->addColumn("Column0", "代码", 100, 0, 0);
    view->addColumn("Column1", "名称", 100, 0, 1);
    view->addColumn("Column2", "成本价", 100, 0, 2);
    view->showDataArray = {Row({"600000", "A", "10.500"}), Row({"000001", "B", "8.000"})};
    view->myTableView->ReloadData();
    tk::CTableView& table = *view->myTableView;
    const auto click = [&](int nColumn, int nRow, double dx) {
        ClickCell(*m_window, table, nColumn, nRow, dx);
    };
    // The check box of row 1, then a click after a header click.
    click(0, 1, 5);
    EXPECT_EQ(view->m_checkset->Indexes(), std::vector<int>{1});
    view->m_bclickcolflag = true;
    click(0, 1, 5);
    EXPECT_EQ(view->m_checkset->Indexes(), std::vector<int>{1});
    EXPECT_FALSE(view->m_bclickcolflag);
    click(0, 1, 50);  // beside the box
    EXPECT_EQ(view->m_checkset->Indexes(), std::vector<int>{1});

    // The cost cell of row 0.
    EXPECT_FALSE(view->m_inputview && view->m_inputview->Alpha() == 1.0F);
    click(2, 0, 30);
    ASSERT_TRUE(view->m_inputview);
    EXPECT_EQ(view->m_inputview->Alpha(), 1.0F);
    EXPECT_EQ(view->m_inputview->Tag(), ETradeUserInfoView::kTagEditCbj);
    EXPECT_EQ(view->m_inputview->StringValue(), "10.500");
    EXPECT_EQ(view->m_inputview->Frame(), table.FrameOfCellAtColumn(2, 0));
    EXPECT_EQ(view->m_nrowindex, 0);
    auto* pFormat = dynamic_cast<customTextFieldFormatter*>(view->m_inputview->Formatter());
    ASSERT_NE(pFormat, nullptr);
    EXPECT_EQ(pFormat->maxLength, 10);
    EXPECT_TRUE(pFormat->showDot);
    EXPECT_EQ(pFormat->ndotnum, 4);
    // An equal price, or one within 0.0001, closes the editor unasked.
    for (const char* psz : {"10.500", "10.50005"}) {
        view->m_inputview->SetStringValue(psz);
        view->ControlTextDidEndEditing(view->m_inputview.get());
        EXPECT_EQ(view->m_inputview->Alpha(), 0.0F) << psz;
        EXPECT_FALSE(view->showAlertFlag);
        click(2, 0, 30);
    }
    view->ClearInputView();

    // Arrows move the selection of this table only while on screen.
    table.SelectRowIndexes(tk::CIndexSet(0), false);
    tk::CNotificationCenter& c = tk::CNotificationCenter::Default();
    c.Post(qimnote::kHqArrowDown, view->myTableView.get());
    EXPECT_EQ(table.SelectedRow(), 1);
    c.Post(qimnote::kHqArrowDown, view->myTableView.get());
    EXPECT_EQ(table.SelectedRow(), 1);
    c.Post(qimnote::kHqArrowUp, view.get());  // not the table
    EXPECT_EQ(table.SelectedRow(), 1);
    c.Post(qimnote::kHqArrowUp, view->myTableView.get());
    EXPECT_EQ(table.SelectedRow(), 0);
    view->viewDidDisappear();
    c.Post(qimnote::kHqArrowDown, view->myTableView.get());
    EXPECT_EQ(table.SelectedRow(), 0);
}

// Enter from the application's keys (no object) acts while this table has
// the focus: the selected row is picked for the order form (its selection
// written into the bar's saved state before the quote is asked); with the
// focus elsewhere, or while the view is off screen, nothing is picked.
TEST_F(RowClicksTest, EnterPicksTheSelectedRowWhileTheTableHasTheFocus) {
    tk::TRef<ETradeUserInfoView> view = Shown(146);
    ASSERT_TRUE(view->myTableView);
    ASSERT_TRUE(view->barView);
    view->m_zqdmindex = 0;
    view->m_nptgddmindex = 1;
    view->addColumn("Column0", "代码", 100, 0, 0);
    view->addColumn("Column1", "股东代码", 100, 0, 1);
    view->showDataArray = {Row({"600000", "H1"}), Row({"000001", "H2"})};
    view->myTableView->ReloadData();
    view->myTableView->SelectRowIndexes(tk::CIndexSet(1), false);
    const std::string& picked = view->barView->saveDate()->strgddm;
    tk::CNotificationCenter& c = tk::CNotificationCenter::Default();
    (*m_window).MakeFirstResponder(nullptr);
    c.Post(qimnote::kHqEnter);
    EXPECT_EQ(picked, "");
    (*m_window).MakeFirstResponder(view->myTableView.get());
    c.Post(qimnote::kHqEnter);
    EXPECT_EQ(picked, "H2");
    view->myTableView->SelectRowIndexes(tk::CIndexSet(0), false);
    view->viewDidDisappear();
    c.Post(qimnote::kHqEnter);
    EXPECT_EQ(picked, "H2");
}

}  // namespace
