// The trade function bar, headless on the fake clock: the controls and texts
// of every show type, the broker predicates, the layout passes, the default
// dates on 2024-03-15, the page label, the choices and the days check, the
// funds lines per broker with the rows they take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/query/FuncBarFixture.h"

namespace {

struct ControlsCase {
    int32_t nShow;
    const char* pszBroker;
    bool bLscx;
    const char* pszRefresh;
    const char* pszNext;  // "<none>": no such button
    const char* pszPrevious;
    const char* pszFirst;
    const char* pszCancel;
    // bDates stands for both date pickers and both their labels together. It is false as soon as
    // one is absent: 185 has an end picker but no start picker, and its row says false.
    bool bDates, bCurrency, bBank;
    const char* pszHint;
};

// Builds a bar for each row and compares its captions and optional controls. Show types that
// depend on the broker or on history mode appear more than once: 120 has dates only with history,
// 60 has the currency choice for BRKH but not for QIM, and 143 loses the bank list for BRKB.
TEST_F(FuncBarTest, EveryShowTypeHasItsControlsAndTexts) {
    const char* n = "<none>";
    const std::vector<ControlsCase> cases = {
        {2, "QIM", false, "刷新", n, n, n, n, false, false, false, n},
        {59, "QIM", true, "刷新", n, n, n, n, true, false, false, n},
        {146, "QIM", false, "刷新", "修改成本价", n, n, n, false, false, false, n},
        {7, "QIM", false, "刷新", n, "全选中", "全不选", "撤单", false, false, false, n},
        {219, "QIM", false, "刷新", n, "全选中", "全不选", "撤单", false, false, false, n},
        {120, "QIM", true, "查询", n, "全选中", "全不选", "撤单", true, false, false, n},
        {120, "QIM", false, "查询", n, "全选中", "全不选", "撤单", false, false, false, n},
        {57, "QIM", true, "查询", n, n, n, n, true, false, false, n},
        {206, "QIM", true, "查询", n, n, n, n, true, false, false, n},
        {61, "QIM", true, "查询", n, n, n, n, true, false, false, n},
        {60, "QIM", true, "查询", n, n, n, n, true, false, false, n},
        {60, "BRKH", true, "查询", n, n, n, n, true, true, false, n},
        {60, "BRKH", false, "刷新", n, n, n, n, false, false, false, n},
        {60, "BRKF", true, "查询", n, n, n, n, true, false, false, n},
        {236, "BRKF", true, "查询", n, n, n, n, true, true, false, n},
        {142, "BRKC", true, "查询", n, n, n, n, true, true, false, n},
        {122, "BRKC", true, "查询", n, n, n, n, true, false, false, n},
        {143, "QIM", true, "查询", n, n, n, n, true, false, true, n},
        {143, "BRKC", true, "查询", n, n, n, n, true, true, true, n},
        {143, "BRKB", true, "查询", n, n, n, n, true, false, false, n},
        {151, "QIM", false, "刷新", "保存优先级调整", "全部清空", "顺序优先级设置", n, false, false,
         false, n},
        {178, "QIM", false, "刷新", "上海市场", "深圳市场", "股转市场", n, false, false, false, n},
        {185, "QIM", false, "刷新", "展期", "全选中", "全不选", n, false, false, false,
         "不选择展期结束日期表示按约定合约原期限申请展期"},
        {187, "QIM", false, "添加 >>", n, n, n, n, false, false, false,
         "不填写展期日期表示按约定合约原期限申请展期,展期日期格式示例20200101。"},
        {188, "QIM", false, "添加 >>", n, n, n, n, false, false, false, n},
        {193, "QIM", true, "查询", "展期申请", "全选中", "全不选", n, true, false, false, n},
        {229, "BRKF", true, "查询", "展期申请", "全选中", "全不选", n, true, false, false, n},
        {195, "QIM", false, "刷新", "确定", n, n, n, false, false, false, "请双击您要指定的合约"},
        {232, "QIM", false, "查询", "一键申购", "全选中", "全不选", n, false, false, false, n},
    };
    for (const ControlsCase& c : cases) {
        // Names the row in a failure message, because the expectations below are the same lines
        // for every row.
        SCOPED_TRACE(std::to_string(c.nShow) + " " + c.pszBroker + (c.bLscx ? " history" : ""));
        ETradeFuncBarView& bar = Bar(c.nShow, c.pszBroker, c.bLscx);
        EXPECT_EQ(Text(bar.refreshButton), c.pszRefresh);
        EXPECT_EQ(Text(bar.nextPageButton), c.pszNext);
        EXPECT_EQ(Text(bar.prePageButton), c.pszPrevious);
        EXPECT_EQ(Text(bar.firstPageButton), c.pszFirst);
        EXPECT_EQ(Text(bar.chedanButton), c.pszCancel);
        EXPECT_EQ(Text(bar.zqtiplab), c.pszHint);
        // The four pointers are joined with &&, so a bar that built only part of the date block
        // counts as having none.
        EXPECT_EQ(bar.sDate && bar.eDate && bar.sDateLabel && bar.eDateLabel, c.bDates);
        EXPECT_EQ(static_cast<bool>(bar.bzComboBox), c.bCurrency);
        // The predicate and the control are checked against the same column, so IsHasBzComboBx
        // cannot drift away from what the bar really builds.
        EXPECT_EQ(bar.IsHasBzComboBx(), c.bCurrency);
        EXPECT_EQ(static_cast<bool>(bar.bankComboBox), c.bBank);
        // The page label is required whatever the show type of a top bar. ASSERT ends the whole
        // test here, so rows after a failing one are not run.
        ASSERT_TRUE(bar.pageInfoLabel);
        if (c.bDates) {
            EXPECT_EQ(Text(bar.sDateLabel), "起始日期:");
            EXPECT_EQ(Text(bar.eDateLabel), "终止日期:");
        }
        if (c.bCurrency) {
            // The label is looked at only with a currency choice, because the same field carries
            // other captions elsewhere, such as the list title on 187.
            EXPECT_EQ(Text(bar.zjlsBzLabel), "币种: ");
            EXPECT_EQ(bar.bzComboBox->StringValue(), "所有币种");
            // The combo is told apart from the bar's other combos by this tag.
            EXPECT_EQ(bar.bzComboBox->Tag(), ETradeFuncBarView::kBzComboTag);
        }
        // Info labels exist on 146, on 232, and on 193 and 229 unless the broker is BRKF. Thus the
        // 193 row for QIM expects one and the 229 row for BRKF does not.
        const bool bRows =
            c.nShow == 146 || c.nShow == 232 ||
            ((c.nShow == 193 || c.nShow == 229) && std::string(c.pszBroker) != "BRKF");
        EXPECT_EQ(static_cast<bool>(bar.rmbInfoLabel), bRows);
        // The third info label belongs to 146 alone, the page with three currency lines.
        EXPECT_EQ(static_cast<bool>(bar.gbInfoLabel), c.nShow == 146);
    }
}

// A click on a label reaches the owner as the label's tag. The numbers differ between the top and
// the bottom bar of 187, so one owner can tell which bar was used.
TEST_F(FuncBarTest, ControlsReportTheirTagsOnBothBars) {
    ETradeFuncBarView& top = Bar(187);
    EXPECT_EQ(top.refreshButton->Tag(), 8);
    // On 187 the currency label's field is reused as a title: the list's name on the top bar, the
    // prompt to choose a file on the bottom one.
    EXPECT_EQ(Text(top.zjlsBzLabel), "批量处理列表 ");
    // The arguments after the history flag are the host type 0, the width 1200, the height 25 and
    // the bottom-bar flag.
    ETradeFuncBarView& bottom = Bar(187, "QIM", false, 0, 1200, 25, true);
    EXPECT_TRUE(bottom.IsBottomBar());
    EXPECT_EQ(Text(bottom.zjlsBzLabel), "点击选择要导入的Excel文件: ");
    EXPECT_EQ(Text(bottom.zqtiplab), "EXCEL文件导入导出功能请更新至2.4及以上版本使用。");
    EXPECT_FALSE(bottom.pageInfoLabel);
    for (NSLabel* p :
         {bottom.refreshButton.get(), bottom.nextPageButton.get(), bottom.prePageButton.get()})
        bottom.LabelClick(p);
    // The owner's list keeps the click order, so this also proves that each button has its own
    // tag: refresh 9, next 10, previous 11.
    EXPECT_EQ(OwnerOf(bottom).clicks, (std::vector<int>{9, 10, 11}));
    EXPECT_EQ(Text(bottom.refreshButton), "选择文件");
    // The bottom bar of any other page stays empty.
    ETradeFuncBarView& empty = Bar(146, "QIM", false, 0, 1200, 25, true);
    EXPECT_TRUE(empty.Subviews().empty());

    // An ordinary top bar uses another set of tags: refresh 5, cancel 6, previous 3 and first 1.
    // Later tests read a 5 in the owner's list as a refresh.
    ETradeFuncBarView& cancel = Bar(7);
    for (NSLabel* p : {cancel.refreshButton.get(), cancel.chedanButton.get(),
                       cancel.prePageButton.get(), cancel.firstPageButton.get()})
        cancel.LabelClick(p);
    EXPECT_EQ(OwnerOf(cancel).clicks, (std::vector<int>{5, 6, 3, 1}));
}

// Checks the predicate by itself, with pairs that differ in one input. BRKF gets the choice on 236
// but not on 144, BRKH loses it on 60 without history, and BRKC keeps it on 143 even without
// history.
TEST_F(FuncBarTest, CurrencyChoiceDependsOnBrokerAndHistoryMode) {
    struct Case {
        int32_t nShow;
        const char* pszBroker;
        bool bLscx;
        bool bExpected;
    };
    const std::vector<Case> cases = {
        {60, "BRKH", true, true},   {108, "BRKI", true, true},  {142, "BRKD", true, true},
        {144, "BRKG", true, true},  {236, "BRKC", true, true},  {236, "BRKF", true, true},
        {144, "BRKF", true, false}, {60, "BRKA", true, false},  {60, "BRKH", false, false},
        {143, "BRKC", false, true}, {143, "BRKD", true, false}, {57, "BRKC", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nShow) + " " + c.pszBroker);
        EXPECT_EQ(Bar(c.nShow, c.pszBroker, c.bLscx).IsHasBzComboBx(), c.bExpected);
    }
    // The show type stays at 2, so the broker alone decides the answer: these brokers give false
    // and BRKC gives true.
    for (const char* psz : {"BRKE", "BRKJ", "BRKH", "BRKI", "BRKB"})
        EXPECT_FALSE(Bar(2, psz).IsSelYhflag()) << psz;
    EXPECT_TRUE(Bar(2, "BRKC").IsSelYhflag());
}

// Follows a choice from the combo to the stored code. The first item, all currencies, is stored as
// 3, while the items at 2 and 3 are stored as 1 and 2, one below their index.
TEST_F(FuncBarTest, CurrencyChoiceStoresItsCode) {
    // The starting code depends on the host type: 0 for host type 1, but 3 for host type 0 with
    // the same broker and show type.
    EXPECT_EQ(Bar(60, "BRKH", true, 1).m_bzdm(), 0);
    ETradeFuncBarView& bar = Bar(60, "BRKH", true, 0);
    EXPECT_EQ(bar.m_bzdm(), 3);
    // The getter and the saved state must agree before the user has chosen anything, since a query
    // may be sent with the initial choice.
    EXPECT_EQ(bar.saveDate()->nzjlsBZ, 3);
    bar.bzComboBox->SelectItemAtIndex(3);
    EXPECT_EQ(bar.m_bzdm(), 2);
    EXPECT_EQ(bar.saveDate()->nzjlsBZ, 2);
    // Going back to the first item must restore 3, not leave the code of the earlier choice or
    // store the bare index 0.
    bar.bzComboBox->SelectItemAtIndex(0);
    EXPECT_EQ(bar.saveDate()->nzjlsBZ, 3);
    // For BRKH three choices have been made by now and none reached the owner: the code is stored
    // and waits for the user's own refresh.
    EXPECT_TRUE(OwnerOf(bar).clicks.empty());
    // BRKD refreshes at once on a choice.
    ETradeFuncBarView& brkd = Bar(60, "BRKD", true, 0);
    brkd.bzComboBox->SelectItemAtIndex(2);
    EXPECT_EQ(brkd.saveDate()->nzjlsBZ, 1);
    EXPECT_EQ(OwnerOf(brkd).clicks, std::vector<int>{5});
}

// The bank list is empty here, so the selection handler meets index -1. It must neither read the
// list nor keep an old bank, yet the refresh still goes out.
TEST_F(FuncBarTest, BankChoiceOutOfRangeClearsTheSelectionAndStillRefreshes) {
    ETradeFuncBarView& bar = Bar(143, "QIM", true);
    ASSERT_TRUE(bar.bankComboBox);
    EXPECT_EQ(bar.NumberOfItems(bar.bankComboBox), 0);
    // Asking for an item beyond the end answers an empty text, so a combo that asks too far does
    // no harm.
    EXPECT_EQ(bar.ObjectValueForItem(bar.bankComboBox, 0), "");
    bar.SelectionDidChange(bar.bankComboBox);  // nothing selected: index -1
    EXPECT_FALSE(bar.m_pyhmx());
    // With no bank selected the code is an empty string, which callers can use without testing the
    // pointer first.
    EXPECT_EQ(bar.GetYhdm(), "");
    EXPECT_EQ(OwnerOf(bar).clicks, std::vector<int>{5});
    // Without a trading session no bank list request leaves.
    EXPECT_FALSE(bar.IsYhxxInFlight());
}

// The three market buttons of 178 act as one choice. The next-page button is highlighted from the
// start, and a click must colour the new button and also take the colour off the others.
TEST_F(FuncBarTest, MarketButtonsHighlightTheOneClicked) {
    ETradeFuncBarView& bar = Bar(178);
    // Both colours are read from the colour set instead of being written as numbers, so the test
    // does not depend on the values of the scheme in use.
    const tk::CColor sel = QimColorSet::sharedInstance().GetColor("GGHQ4", "LabTxtColorSel");
    const tk::CColor plain = QimColorSet::sharedInstance().GetColor("GGHQ4", "LabTxtColor");
    EXPECT_EQ(bar.nextPageButton->getTextColor(), sel);
    bar.LabelClick(bar.prePageButton);
    EXPECT_EQ(bar.prePageButton->getTextColor(), sel);
    EXPECT_EQ(bar.nextPageButton->getTextColor(), plain);
    EXPECT_EQ(bar.firstPageButton->getTextColor(), plain);
    EXPECT_EQ(OwnerOf(bar).clicks, std::vector<int>{3});
    bar.changeScheme();
    EXPECT_EQ(bar.prePageButton->getTextColor(), plain);
}

// The days field is checked only when an extension mode is chosen. Accepted clicks reach the owner
// as tag 7; refused ones raise an alert and change neither the owner's list nor the stored days.
TEST_F(FuncBarTest, AutoExtensionDaysAreCheckedOnlyWithAMode) {
    ETradeFuncBarView& bar = Bar(185);
    // Set up before the first click, because a refused value raises an alert in the middle of
    // LabelClick.
    BarAlertAnswerer answerer(bar);
    // The three controls are dereferenced all through the test, so a missing one must stop it
    // here.
    ASSERT_TRUE(bar.zqtsTextCtrl && bar.zqbzCombo && bar.szzdzqbz_but);
    EXPECT_EQ(bar.zqbzCombo->StringValue(), "不自动展期");
    EXPECT_FALSE(bar.zqtsTextCtrl->IsEnabled());
    // Mode 0: any text passes unchecked.
    bar.zqtsTextCtrl->SetStringValue("0");
    bar.LabelClick(bar.szzdzqbz_but);
    EXPECT_EQ(OwnerOf(bar).clicks, std::vector<int>{7});
    EXPECT_TRUE(bar.Alerts().empty());

    // Choosing a mode does two things at once: it opens the days field for typing and stores the
    // item's index as the mode.
    bar.zqbzCombo->SelectItemAtIndex(1);
    EXPECT_TRUE(bar.zqtsTextCtrl->IsEnabled());
    EXPECT_EQ(bar.saveDate()->nzdzqbz, 1);
    // The refused values are 0, then 183, which is one above the accepted 182, and an empty field,
    // which must not slip through as a number.
    for (const char* psz : {"0", "183", ""}) {
        bar.zqtsTextCtrl->SetStringValue(psz);
        bar.LabelClick(bar.szzdzqbz_but);
    }
    EXPECT_EQ(bar.Alerts(), std::vector<std::string>(3, "自动展期天数范围为182的整数"));
    // The list still holds the single 7 from mode 0, so none of the three refused clicks reached
    // the owner.
    EXPECT_EQ(OwnerOf(bar).clicks, std::vector<int>{7});
    // The stored count is still 1 after the refusals: neither 0 nor 183 was written before the
    // check.
    EXPECT_EQ(bar.saveDate()->nzdzqts, 1);
    bar.zqtsTextCtrl->SetStringValue("182");
    bar.LabelClick(bar.szzdzqbz_but);
    // 182 is the upper bound itself and is accepted, stored and reported with a second 7.
    EXPECT_EQ(bar.saveDate()->nzdzqts, 182);
    EXPECT_EQ(OwnerOf(bar).clicks, (std::vector<int>{7, 7}));
    bar.zqbzCombo->SelectItemAtIndex(0);
    EXPECT_FALSE(bar.zqtsTextCtrl->IsEnabled());
    // The end date follows the check box.
    EXPECT_FALSE(bar.eDate->IsEnabled());
    // The test sets the state by code and then calls the click handler itself; it is the handler's
    // effect on the end date that is checked.
    bar.zqz_ckbut->SetState(tk::kStateOn);
    bar.OnSelZqz();
    EXPECT_TRUE(bar.eDate->IsEnabled());
}

// --- Layout -----------------------------------------------------------------------

TEST_F(FuncBarTest, FixedBlocksArePlacedFromTheLeftEdge) {
    // The date block is a chain of fixed widths with a gap of 10 after each picker: 5 + 70 = 75,
    // 75 + 105 + 10 = 190, 190 + 70 = 260, and 260 + 105 + 10 = 375.
    ETradeFuncBarView& dates = Bar(57, "QIM", true);
    EXPECT_EQ(FrameText(dates.sDateLabel->Frame()), "(5, 2, 70, 17)");
    EXPECT_EQ(FrameText(dates.sDate->Frame()), "(75, 2, 105, 21)");
    EXPECT_EQ(FrameText(dates.eDateLabel->Frame()), "(190, 2, 70, 17)");
    EXPECT_EQ(FrameText(dates.eDate->Frame()), "(260, 2, 105, 21)");
    // The left limit is where the next control may begin, so the refresh button below starts at
    // 375.
    EXPECT_EQ(dates.m_leftlimit(), 375);
    // Text widths depend on the fonts of the machine, so the expected width is measured here with
    // the same font size and 10 is added as padding.
    const double w = tk::TextMeasurer().MeasureText("查询", tk::SystemFont(12), 0).width;
    EXPECT_EQ(FrameText(dates.refreshButton->Frame()), FrameText(tk::CRect(375, 2, w + 10, 21)));

    // With a currency choice the label takes the place at 375 and the combo follows at 375 + 70 =
    // 445. The combo is 27 high and starts at -2, lower than the controls beside it.
    ETradeFuncBarView& bz = Bar(60, "BRKH", true);
    EXPECT_EQ(FrameText(bz.zjlsBzLabel->Frame()), "(375, 2, 70, 17)");
    EXPECT_EQ(FrameText(bz.bzComboBox->Frame()), "(445, -2, 105, 27)");

    // The same gap of 10 separates the buttons of 151: 5 + 105 + 10 = 120 and 120 + 95 + 10 = 225.
    ETradeFuncBarView& list = Bar(151);
    EXPECT_EQ(FrameText(list.nextPageButton->Frame()), "(5, 2, 105, 21)");
    EXPECT_EQ(FrameText(list.prePageButton->Frame()), "(120, 2, 95, 21)");
    EXPECT_EQ(FrameText(list.firstPageButton->Frame()), "(225, 2, 105, 21)");

    // The bank list comes before the dates and moves the whole date block: 5 + 200 + 10 = 215
    // instead of 5.
    ETradeFuncBarView& bank = Bar(143, "QIM", true);
    EXPECT_EQ(FrameText(bank.bankComboBox->Frame()), "(5, 0, 200, 25)");
    EXPECT_EQ(FrameText(bank.sDateLabel->Frame()), "(215, 2, 70, 17)");

    // The cancel controls follow the refresh button.
    ETradeFuncBarView& cancel = Bar(7);
    // The refresh button is r + 10 wide with a gap of 10, which puts the cancel button at 5 + r +
    // 20. That one is 40 wide, so the next starts at 5 + r + 70.
    const double r = tk::TextMeasurer().MeasureText("刷新", tk::SystemFont(12), 0).width;
    EXPECT_EQ(FrameText(cancel.chedanButton->Frame()), FrameText(tk::CRect(5 + r + 20, 2, 40, 21)));
    EXPECT_EQ(FrameText(cancel.prePageButton->Frame()),
              FrameText(tk::CRect(5 + r + 70, 2, 55, 21)));
}

// The label shows a number derived from ntotalline, and passes over the bar must neither change
// that total nor wipe the text of a running query.
TEST_F(FuncBarTest, PageLabelCountsAndKeepsARunningQuery) {
    InstallClient();
    ETradeFuncBarView& bar = Bar(236, "QIM", true);
    struct Case {
        int32_t nTotal;
        const char* pszText;
    };
    // On 236 four lines of the answer are not counted: 10 gives 6 and 4 gives 0. A total of 3
    // gives 0 too, not -1.
    for (const Case& c : {Case{3, "共0条"}, Case{4, "共0条"}, Case{10, "共6条"}}) {
        bar.ntotalline = c.nTotal;
        bar.resetbarView();
        EXPECT_EQ(Text(bar.pageInfoLabel), c.pszText);
    }
    // A second pass starts again from the untouched total of 10. If the pass stored its result,
    // the label would now show 2.
    bar.resetbarView();
    EXPECT_EQ(Text(bar.pageInfoLabel), "共6条");
    EXPECT_EQ(bar.ntotalline, 10);

    // Show type 2 has no lines to leave out, so a total of 12 is shown as 12.
    ETradeFuncBarView& plain = Bar(2);
    plain.ntotalline = 12;
    plain.UpdateQueryInfo(true);
    EXPECT_EQ(Text(plain.pageInfoLabel), "查询中...");
    const tk::CRect before = plain.pageInfoLabel->Frame();
    plain.updateWidth(600);
    EXPECT_EQ(Text(plain.pageInfoLabel), "查询中...");
    EXPECT_FALSE(before == plain.pageInfoLabel->Frame()) << "the label is placed for 共12条";
    // Ending the query only clears the text. The count comes back with the next resetbarView, so a
    // caller that wants it must ask for that pass.
    plain.UpdateQueryInfo(false);
    EXPECT_EQ(Text(plain.pageInfoLabel), "");
    plain.resetbarView();
    EXPECT_EQ(Text(plain.pageInfoLabel), "共12条");

    // These show types have no count at all: the label exists but stays empty even with a total of
    // 5.
    for (int32_t nShow : {183, 228}) {
        ETradeFuncBarView& empty = Bar(nShow);
        empty.ntotalline = 5;
        empty.resetbarView();
        EXPECT_EQ(Text(empty.pageInfoLabel), "") << nShow;
    }
    // Without a session of the host type the total is 0.
    ETradeFuncBarView& credit = Bar(2, "QIM", false, 1);
    credit.ntotalline = 8;
    credit.resetbarView();
    EXPECT_EQ(Text(credit.pageInfoLabel), "共0条");
}

// --- Dates --------------------------------------------------------------------------

struct DatesCase {
    int32_t nShow;
    const char* pszBroker;
    int32_t nHost;
    bool bLscx;
    // Both dates are whole numbers in the form year, month, day: 20240307 is 7 March 2024.
    int32_t nStart, nEnd;        // saveDate after the first pass
    const char* pszStartPicker;  // "" without a start picker
    const char* pszEndPicker;    // "" without an end picker
};

// Checks the defaults in two places, the saved state used by queries and the text of the pickers,
// since a bar without pickers still needs dates to send.
TEST_F(FuncBarTest, DefaultDatesPerBrokerAndShowType) {
    // Counted from today, 15 March: 58 for QIM runs from 8 days back to yesterday, 58 for BRKD
    // starts 31 days back, and 207 runs 7 days ahead. 61 for BRKA starts 20 days back with host
    // type 1 but 10 with host type 0. 193 for BRKF ends 90 days ahead. February has 29 days in
    // 2024, which counts in the longer spans.
    const std::vector<DatesCase> cases = {
        {58, "BRKE", 0, true, 20240307, 20240314, "2024-03-07", "2024-03-14"},
        {206, "BRKE", 0, true, 20240307, 20240315, "2024-03-07", "2024-03-15"},
        {58, "QIM", 0, true, 20240307, 20240314, "2024-03-07", "2024-03-14"},
        {176, "QIM", 0, true, 20240308, 20240314, "2024-03-08", "2024-03-14"},
        {58, "BRKD", 0, true, 20240213, 20240315, "2024-02-13", "2024-03-15"},
        {57, "BRKD", 0, true, 20240308, 20240315, "2024-03-08", "2024-03-15"},
        {222, "BRKE", 0, true, 20240308, 20240315, "2024-03-08", "2024-03-15"},
        {57, "BRKE", 0, true, 20240307, 20240314, "2024-03-07", "2024-03-14"},
        {61, "BRKA", 1, true, 20240224, 20240315, "2024-02-24", "2024-03-15"},
        {61, "BRKA", 0, true, 20240305, 20240315, "2024-03-05", "2024-03-15"},
        {60, "BRKH", 0, true, 20240213, 20240315, "2024-02-13", "2024-03-15"},
        {216, "QIM", 0, true, 20240308, 20240315, "2024-03-08", "2024-03-15"},
        {164, "QIM", 0, true, 20240308, 20240315, "2024-03-08", "2024-03-15"},
        {207, "QIM", 0, true, 20240315, 20240322, "2024-03-15", "2024-03-22"},
        {143, "BRKB", 0, true, 20240115, 20240315, "2024-01-15", "2024-03-15"},
        {143, "BRKB", 0, false, 20240315, 20240315, "", ""},
        {193, "BRKF", 0, true, 20240315, 20240613, "2024-03-15", "2024-06-13"},
        // The latest date of the pickers (today) holds the later default back.
        {193, "QIM", 0, true, 20240315, 20240315, "2024-03-15", "2024-03-15"},
        {185, "BRKH", 0, false, 20240315, 20240315, "", "2024-03-15"},
        {2, "QIM", 0, false, 20240315, 20240315, "", ""},
    };
    for (const DatesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nShow) + " " + c.pszBroker + " host " +
                     std::to_string(c.nHost) + (c.bLscx ? " history" : ""));
        ETradeFuncBarView& bar = Bar(c.nShow, c.pszBroker, c.bLscx, c.nHost);
        EXPECT_EQ(bar.saveDate()->nStartDate, c.nStart);
        EXPECT_EQ(bar.saveDate()->nEndDate, c.nEnd);
        // A missing picker is turned into an empty text, so the table can demand its absence as
        // well as its date. The row for 185 expects an end date without a start date.
        EXPECT_EQ(bar.sDate ? bar.sDate->DateText() : "", c.pszStartPicker);
        EXPECT_EQ(bar.eDate ? bar.eDate->DateText() : "", c.pszEndPicker);
    }
}

// A layout pass may write default dates, so a resize could undo the user's choice. With a start
// picker the chosen dates must survive every pass.
TEST_F(FuncBarTest, LayoutPassesKeepTheDatesTheUserPicked) {
    ETradeFuncBarView& bar = Bar(58, "QIM", true);
    bar.sDate->SetDateValue(ETradeFuncBarView::DayMoment(-30));
    // The handler is called by hand to carry the picker's date into the saved state; 30 days
    // before 15 March is 14 February.
    bar.sDateChange();
    EXPECT_EQ(bar.saveDate()->nStartDate, 20240214);
    // Each SetFrame brings another layout pass, with narrower and wider bars, so that a default
    // written by any of them would show below.
    for (double w : {900.0, 700.0, 1300.0})
        bar.SetFrame(tk::CRect(0, 0, w, 25));
    EXPECT_EQ(bar.sDate->DateText(), "2024-02-14");
    EXPECT_EQ(bar.saveDate()->nStartDate, 20240214);
    // The end date was never touched and must still be its own default, yesterday.
    EXPECT_EQ(bar.saveDate()->nEndDate, 20240314);

    // Without a start picker every pass writes the defaults again.
    ETradeFuncBarView& ext = Bar(185);
    // Without this the latest date would hold the default at today, as the row for 185 in the
    // table of defaults shows with 15 March. With the limit lifted the full default of 7 days
    // ahead becomes visible.
    ext.eDate->SetMaxDate(std::nullopt);
    ext.eDate->SetDateValue(ETradeFuncBarView::DayMoment(-3));
    ext.SetFrame(tk::CRect(0, 0, 1000, 25));
    EXPECT_EQ(ext.eDate->DateText(), "2024-03-22");  // today + 7
}

// For a program left running past midnight: the latest date of the pickers is set when they are
// made and has to be moved on later. Bars without such a limit must not gain one.
TEST_F(FuncBarTest, ResetMaxDateMovesTheLatestDateToToday) {
    ETradeFuncBarView& bar = Bar(57, "QIM", true);
    ETradeFuncBarView& open = Bar(207, "QIM", true);
    ETradeFuncBarView& plain = Bar(58, "QIM", false);
    // The default range of 207 lies in the future, so its pickers have no latest date.
    EXPECT_FALSE(open.sDate->MaxDate());
    // The limit is an optional that is dereferenced on the next line, so its absence must stop the
    // test.
    ASSERT_TRUE(bar.eDate->MaxDate());
    const double fBefore = *bar.eDate->MaxDate();
    m_loop.Clock().Advance(2 * 86400);  // two days on: the 17th
    for (ETradeFuncBarView* p : {&bar, &open, &plain})
        p->ResetMaxDate();
    // The limit is a time in seconds, so two days on means exactly 172800 more, for the start
    // picker as well as the end picker.
    EXPECT_EQ(*bar.sDate->MaxDate(), fBefore + 2 * 86400);
    EXPECT_EQ(*bar.eDate->MaxDate(), fBefore + 2 * 86400);
    EXPECT_FALSE(open.sDate->MaxDate());
    EXPECT_FALSE(open.eDate->MaxDate());
    // A date beyond the new limit is pulled back to it, which shows that the picker really uses
    // the moved limit.
    bar.eDate->SetDateValue(ETradeFuncBarView::DayMoment(5));
    EXPECT_EQ(bar.eDate->DateText(), "2024-03-17");
    // Outside history mode the defaults are today's, whatever the pickers.
    plain.UpdateDateValue();
    EXPECT_EQ(plain.saveDate()->nStartDate, 20240317);
}

// --- Funds lines --------------------------------------------------------------------

st_zjgfinfo Funds(int i, double ye, double ky, double kq, double zt, double sz, double zc,
                  double yk, double dr) {
    // Starts with every amount at zero and fills only currency i: 0 for renminbi, 1 for the US
    // dollar, 2 for the Hong Kong dollar. A formatter that reads the wrong index therefore prints
    // zeros and fails.
    st_zjgfinfo f{};
    f.ye[i] = ye;
    f.keyong[i] = ky;
    f.kqzj[i] = kq;
    f.ztzj[i] = zt;
    f.zsz[i] = sz;
    f.zzc[i] = zc;
    f.fdyk[i] = yk;
    f.drfdyk[i] = dr;
    return f;
}

// Compares whole lines, spaces included, because wording, order, spacing and number of decimals
// all vary with the broker, the host type and the currency.
TEST_F(FuncBarTest, FundsLineTextPerBrokerAndCurrency) {
    struct Case {
        const char* pszBroker;
        int32_t nHost;
        int32_t nIndex;
        st_zjgfinfo funds;
        const char* pszText;
    };
    st_zjgfinfo credit = Funds(0, 100, 90, 80, 0, 50, 150, 3, 0);
    // This amount is not a parameter of Funds and appears only in the line for host type 1, so it
    // is set separately.
    credit.xy_rqmcsyzj[0] = 7.5;
    // The first QIM row also guards the number handling. 16777217.01 is beyond what a float can
    // hold exactly, and 1.005 is stored slightly below its decimal value, so simple two-digit
    // printing gives 1.00 where 1.01 is expected. Dollar lines mostly use three decimals, so
    // 1.2345 becomes 1.235, but BRKH uses two and BRKD mixes both.
    const std::vector<Case> cases = {
        {"BRKC", 0, 0, Funds(0, 1000, 900, 0, 0, 500, 1500, -20, 5),
         "人民币: 余额:1000.00  可用:900.00  参考市值:500.00  资产:1500.00  盈亏:-20.00  "
         "当日盈亏:5.00"},
        {"QIM", 0, 0, Funds(0, 16777217.01, 1.005, 2.675, 0, 3, 4, 5, 0),
         "人民币: 余额:16777217.01  可用:1.01  可取:2.68  股票市值:3.00  资产:4.00  盈亏:5.00"},
        {"BRKB", 0, 0, Funds(0, 1, 2, 3, 4, 5, 6, 7, 8),
         "人民币: 余额:1.00  可用:2.00  股票市值:5.00  资产:6.00  盈亏:7.00"},
        {"BRKN", 0, 0, Funds(0, 1, 2, 3, 4, 5, 6, 7, 8),
         "人民币: 余额:1.00  可用:2.00  参考市值:5.00  资产:6.00  参考盈亏:7.00"},
        {"BRKH", 0, 0, Funds(0, 1, 2, 3, 4, 5, 6, 7, 8),
         "人民币: 余额:1.00 可用:2.00 可取:3.00 在途:4.00 参考市值:5.00  资产:6.00  参考盈亏:7.00"},
        {"BRKD", 0, 0, Funds(0, 1, 2, 3, 4, 5, 6, 7, 8),
         "人民币: 余额:1.00  可用:2.00 可取:3.00 参考市值:5.00  资产:6.00  盈亏:7.00"},
        {"BRKB", 1, 0, credit,
         "人民币: 余额:100.00  可用:90.00  证券市值:50.00  总资产:150.00  盈亏:3.00  "
         "融券卖出剩余金额:7.50  净资产:11.00  总负债:22.00  可用保证金:33.00"},
        {"QIM", 0, 1, Funds(1, 1.2345, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.235  可用:2.000  可取:3.000  股票市值:5.000  资产:6.000  盈亏:7.000"},
        {"BRKI", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.000  可用:2.000  可取:3.000  股票市值:5.000  资产:6.000  盈亏:7.000"},
        {"BRKH", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.00 可用:2.00 可取:3.00 在途:4.00 参考市值:5.00  资产:6.00  "
         "参考盈亏:7.00"},
        {"BRKD", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.000  可用:2.000 可取:3.00 参考市值:5.000  资产:6.000  盈亏:7.000"},
        {"BRKC", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.000  可用:2.000  参考市值:5.000  资产:6.000  盈亏:7.000  当日盈亏:8.000"},
        {"BRKB", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.000  可用:2.000  股票市值:5.000  资产:6.000  盈亏:7.000"},
        {"BRKN", 0, 1, Funds(1, 1, 2, 3, 4, 5, 6, 7, 8),
         "美   元: 余额:1.000  可用:2.000  参考市值:5.000  资产:6.000  参考盈亏:7.000"},
        {"BRKI", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00 可用:2.00 可取:3.00 在途:4.00 参考市值:5.00  资产:6.00  "
         "参考盈亏:7.00"},
        {"BRKC", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00  可用:2.00  参考市值:5.00  资产:6.00  盈亏:7.00  当日盈亏:8.00"},
        {"BRKD", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00  可用:2.00 可取:3.00 参考市值:5.00  资产:6.00  盈亏:7.00"},
        {"BRKB", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00  可用:2.00  股票市值:5.00  资产:6.00  盈亏:7.00"},
        {"BRKN", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00  可用:2.00  参考市值:5.00  资产:6.00  参考盈亏:7.00"},
        {"QIM", 0, 2, Funds(2, 1, 2, 3, 4, 5, 6, 7, 8),
         "港   币: 余额:1.00  可用:2.00  可取:3.00  股票市值:5.00  资产:6.00  盈亏:7.00"},
        {"QIM", 1, 3, Funds(0, 1, 2, 3, 4, 5, 6, 7, 8), ""},
    };
    // Net assets, liabilities and margin come from this second structure. It is handed to every
    // bar, so the rows with host type 0 also prove that those amounts stay out of the ordinary
    // lines.
    st_zjgfinfoex ex{};
    ex.xy_jzc[0] = 11;
    ex.xy_zfz[0] = 22;
    ex.xy_kybzj[0] = 33;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszBroker) + " host " + std::to_string(c.nHost) + " currency " +
                     std::to_string(c.nIndex));
        ETradeFuncBarView& bar = Bar(146, c.pszBroker, false, c.nHost);
        bar.setStzjgf(c.funds);
        bar.setStzjgfex(ex);
        // The last row asks for currency index 3, past the three known ones, and must get an empty
        // text.
        EXPECT_EQ(bar.FromatZjgf(c.nIndex), c.pszText);
    }
}

// Runs the steps in the order a caller needs: set the funds, ask how many rows they take, set the
// height, then lay out. The row count depends on which currencies show and on the width.
TEST_F(FuncBarTest, FundsLinesShowByValueAndTakeRowsByWidth) {
    InstallClient();
    struct Case {
        const char* pszName;
        st_zjgfinfo funds;
        double W;
        std::vector<bool> shown;  // renminbi, US dollar, Hong Kong dollar
        int32_t nRows;
    };
    st_zjgfinfo hkOnly{};
    // The flag alone is enough to show a currency whose amounts are all zero, and the renminbi
    // line then no longer appears as the fallback.
    hkOnly.bzflag[2] = 1;
    // Amounts of 0.000005 lie under the threshold of 0.00001 and count as zero, so both currencies
    // stay hidden.
    st_zjgfinfo tiny{};
    tiny.ye[1] = 0.000005;
    tiny.zzc[2] = 0.000005;
    st_zjgfinfo all = Funds(0, 1, 1, 1, 1, 1, 1, 1, 1);
    // One amount other than zero is enough to show a currency, and it need not be the balance:
    // here it is a different field for each of the two.
    all.keyong[1] = 2;
    all.zsz[2] = 3;
    const std::vector<Case> cases = {
        {"nothing: the renminbi line", st_zjgfinfo{}, 1600, {true, false, false}, 1},
        {"no value below 1e-5", tiny, 1600, {true, false, false}, 1},
        {"only the Hong Kong flag", hkOnly, 1600, {false, false, true}, 1},
        {"all three", all, 1600, {true, true, true}, 3},
        {"all three in a narrow bar", all, 200, {true, true, true}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ETradeFuncBarView& bar = Bar(146, "QIM", false, 0, c.W);
        bar.setStzjgf(c.funds);
        const int32_t nRows = bar.GetZjgfHeightNum();
        EXPECT_EQ(nRows, c.nRows);
        // Each row is 25 high and one more is added for the buttons: 3 rows need 100 and 6 rows
        // need 175.
        const double H = 25.0 * (nRows + 1);
        bar.UpdateHeight(static_cast<float>(H));
        bar.resetbarView();
        // The order matches the column of shown flags, so index i means the same currency in both
        // and in FromatZjgf.
        const std::vector<NSLabelEx*> labels = {bar.rmbInfoLabel.get(), bar.myInfoLabel.get(),
                                                bar.gbInfoLabel.get()};
        // The origin is at the bottom, so the lines are walked from the top down. For 3 rows y
        // runs 75, 50, 25. In the narrow bar each label is 50 high and starts at 125, 75 and 25.
        double y = H - 25;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            if (!c.shown[i]) {
                EXPECT_EQ(labels[i]->text(), "");
                // A hidden line gives up its place: y is not moved for it, so a later currency
                // takes the top row, as the Hong Kong line does with only its flag set.
                EXPECT_EQ(FrameText(labels[i]->Frame()), "(0, 0, 0, 0)");
                continue;
            }
            EXPECT_EQ(labels[i]->text(), bar.FromatZjgf(static_cast<int32_t>(i)));
            const bool bTwo = c.nRows == 6;
            if (bTwo) y -= 25;
            EXPECT_EQ(FrameText(labels[i]->Frame()),
                      FrameText(tk::CRect(0, y, c.W, bTwo ? 50 : 25)));
            y -= 25;
        }
        // Ending at 0 means that the lines used exactly the rows that were counted and left the
        // bottom 25 for the buttons.
        EXPECT_EQ(y, 0);
        EXPECT_EQ(FrameText(bar.refreshButton->Frame()), "(5, 2, 40, 25)");
        EXPECT_TRUE(bar.nextPageButton->IsHidden());
    }
    ETradeFuncBarView& bar = Bar(146);
    bar.setStzjgf(all);
    bar.m_bgn_xgcbj = true;
    bar.UpdateHeight(50);  // one row for three lines: two are cut off
    bar.resetbarView();
    // With a height of 50 the first line starts at 25 and the second at 0. The third would start
    // at -25, below the bar, so its label is hidden.
    EXPECT_EQ(FrameText(bar.rmbInfoLabel->Frame()), "(0, 25, 1200, 25)");
    EXPECT_EQ(FrameText(bar.myInfoLabel->Frame()), "(0, 0, 1200, 25)");
    EXPECT_TRUE(bar.gbInfoLabel->IsHidden());
    EXPECT_TRUE(bar.refreshButton->IsHidden());
    EXPECT_EQ(Text(bar.nextPageButton), "修改成本价");
}

TEST_F(FuncBarTest, QuotaAndExtensionLines) {
    // The client must hold this text before the bar of 193 is made, because that bar is expected
    // to show it without any further call.
    InstallClient()->m_strxyhyzqinfo1 = "first extension text";
    // The height of 75 makes three rows: the quota at 50, the second label at 25 and the buttons
    // at the bottom.
    ETradeFuncBarView& sg = Bar(232, "QIM", false, 0, 1200, 75);
    EXPECT_EQ(sg.rmbInfoLabel->text(), "我的额度   沪A(股) 0     深A(股) 0     科创板(股) 0");
    EXPECT_EQ(FrameText(sg.rmbInfoLabel->Frame()), "(0, 50, 1200, 25)");
    EXPECT_EQ(FrameText(sg.myInfoLabel->Frame()), "(0, 25, 1200, 25)");
    EXPECT_EQ(FrameText(sg.refreshButton->Frame()), "(5, 2, 40, 25)");
    EXPECT_EQ(FrameText(sg.firstPageButton->Frame()), "(255, 2, 85, 25)");
    // Writing the quotas into the saved state does not change the label by itself; UpdateSgdInfo
    // builds the line again from them.
    sg.saveDate()->xgsg_ed_sh = "5000";
    sg.saveDate()->xgsg_ed_sz = "3500";
    sg.saveDate()->xgsg_ed_shkcb = "1000";
    sg.UpdateSgdInfo();
    const std::string quota = "我的额度   沪A(股) 5000     深A(股) 3500     科创板(股) 1000";
    EXPECT_EQ(sg.rmbInfoLabel->text(), quota);
    sg.SetFrame(tk::CRect(0, 0, 1000, 75));  // a resize keeps the quota
    sg.resetbarView();
    EXPECT_EQ(sg.rmbInfoLabel->text(), quota);

    // The height of 225 is nine rows: one for the first label at 200, seven for the second (25 to
    // 200, so 175 high) and one for the buttons.
    ETradeFuncBarView& zq = Bar(193, "QIM", true, 0, 1200, 225);
    EXPECT_EQ(zq.rmbInfoLabel->text(), "first extension text");
    EXPECT_EQ(FrameText(zq.rmbInfoLabel->Frame()), "(0, 200, 1200, 25)");
    EXPECT_EQ(FrameText(zq.myInfoLabel->Frame()), "(0, 25, 1200, 175)");
    // Follows the refresh button, which is 40 wide here: 375 + 40 + 10 = 425.
    EXPECT_EQ(FrameText(zq.nextPageButton->Frame()), "(425, 2, 95, 25)");
    // For BRKF the same show type has no info labels and fits in 25. Its extension button is
    // hidden and the select-all button cannot be used.
    ETradeFuncBarView& brkf = Bar(193, "BRKF", true, 0, 1200, 25);
    EXPECT_FALSE(brkf.rmbInfoLabel);
    EXPECT_TRUE(brkf.nextPageButton->IsHidden());
    EXPECT_FALSE(brkf.prePageButton->IsEnabled());
    EXPECT_EQ(FrameText(brkf.refreshButton->Frame()), "(375, 2, 40, 25)");
}

}  // namespace

namespace {

// The bars react to a change of appearance on their own, with no call from the test. Both kinds of
// combo are covered, along with a bar destroyed before the change.
TEST_F(FuncBarTest, DarkAppearanceGreysTheCombosWhileTheBarLives) {
    ETradeFuncBarView& bz = Bar(60, "BRKH", true);
    ETradeFuncBarView& bank = Bar(143, "QIM", true);
    const tk::CColor grey = tk::CColor::White(0.854902);
    tk::SetDarkAppearance(true);
    // The qualified name calls the base view's version directly, so the colour read is the one set
    // on the view even if the combo class has its own.
    EXPECT_EQ(bz.bzComboBox->tk::CView::BackgroundColor(), grey);
    EXPECT_EQ(bank.bankComboBox->tk::CView::BackgroundColor(), grey);
    tk::SetDarkAppearance(false);
    EXPECT_EQ(bz.bzComboBox->tk::CView::BackgroundColor(), tk::CColor::Clear());
    {
        // A bar that has gone hears no more changes.
        auto owner = tk::MakeRef<BarOwner>();
        // Declared after its owner and so destroyed before it. Both are gone at the closing brace,
        // and the next change of appearance must not reach the dead bar.
        tk::TRef<ETradeFuncBarView> gone =
            ETradeFuncBarView::initWithData(tk::CRect(0, 0, 900, 25), &m_sdk, owner.get(), 0, 60);
    }
    tk::SetDarkAppearance(true);
    EXPECT_EQ(bz.bzComboBox->tk::CView::BackgroundColor(), grey);
    // The setting is shared by the whole program, so it is put back for the tests that run
    // afterwards.
    tk::SetDarkAppearance(false);
}

}  // namespace

namespace {

// Measures with the font size used for the captions, so that the expected frames follow the
// machine's fonts instead of fixed numbers.
double W12(const std::string& text) {
    return tk::TextMeasurer().MeasureText(text, tk::SystemFont(12), 0).width;
}

// Retraces the layout from left to right with a running position. An error in one width or gap
// moves everything after it, so the first failing line points to the cause.
TEST_F(FuncBarTest, MeasuredControlsFollowEachOther) {
    ETradeFuncBarView& ext = Bar(185, "QIM", false, 0, 1500);
    EXPECT_EQ(FrameText(ext.nextPageButton->Frame()), "(5, 2, 40, 21)");
    EXPECT_EQ(FrameText(ext.prePageButton->Frame()), "(55, 2, 55, 21)");
    EXPECT_EQ(FrameText(ext.firstPageButton->Frame()), "(120, 2, 55, 21)");
    EXPECT_EQ(FrameText(ext.refreshButton->Frame()),
              FrameText(tk::CRect(185, 2, W12("刷新") + 10, 21)));
    // The check box stands 50 after the refresh button's start at 185, whatever the measured width
    // of that button. The chain then goes on with 235 + 70 + 10 = 315.
    EXPECT_EQ(FrameText(ext.zqz_ckbut->Frame()), "(235, 2, 70, 21)");
    EXPECT_EQ(FrameText(ext.eDate->Frame()), "(315, 2, 105, 21)");
    // The end picker ends at 315 + 105 = 420, and a gap of 10 gives 430.
    double c = 430;
    const double wh = W12(ext.zqtiplab->text());
    EXPECT_EQ(FrameText(ext.zqtiplab->Frame()), FrameText(tk::CRect(c, 0, wh + 10, 25)));
    // The label is wh + 10 wide and a gap of 10 follows, hence 20 in all.
    c += wh + 20;
    EXPECT_EQ(FrameText(ext.zqbzCombo->Frame()), FrameText(tk::CRect(c, 0, 170, 25)));
    c += 180;
    const double wl = W12("自动展期天数:");
    EXPECT_EQ(FrameText(ext.zqtslabl->Frame()), FrameText(tk::CRect(c, 0, wl + 10, 25)));
    // The gap is only 5 here and after the text field, which keeps the caption, the field and its
    // unit close together.
    c += wl + 15;
    EXPECT_EQ(FrameText(ext.zqtsTextCtrl->Frame()), FrameText(tk::CRect(c, 0, 50, 25)));
    c += 55;
    EXPECT_EQ(FrameText(ext.zqtslabeldw->Frame()), FrameText(tk::CRect(c, 0, 20, 25)));
    c += 30;
    EXPECT_EQ(FrameText(ext.szzdzqbz_but->Frame()),
              FrameText(tk::CRect(c, 2, W12("设置自动展期标志") + 10, 21)));
    // The page label of 185 keeps to the right edge.
    const double p = W12("共0条");
    EXPECT_EQ(FrameText(ext.pageInfoLabel->Frame()),
              FrameText(tk::CRect(1500 - (p + 10), 2, p + 10, 21)));

    ETradeFuncBarView& bottom = Bar(187, "QIM", false, 0, 1500, 25, true);
    double L = 5;
    const double wc = W12("点击选择要导入的Excel文件: ");
    EXPECT_EQ(FrameText(bottom.zjlsBzLabel->Frame()), FrameText(tk::CRect(L, 0, wc + 10, 25)));
    L += wc + 20;
    for (NSLabel* b :
         {bottom.refreshButton.get(), bottom.nextPageButton.get(), bottom.prePageButton.get()}) {
        const double w = W12(b->text());
        EXPECT_EQ(FrameText(b->Frame()), FrameText(tk::CRect(L, 2, w + 10, 21))) << b->text();
        // Padding of 10 and a gap of 10 are added for each button. The final value of L is where
        // the hint must begin.
        L += w + 20;
    }
    EXPECT_EQ(FrameText(bottom.zqtiplab->Frame()),
              FrameText(tk::CRect(L, 0, W12(bottom.zqtiplab->text()) + 10, 25)));

    ETradeFuncBarView& top = Bar(187, "QIM", false, 0, 1500);
    const double wt = W12("批量处理列表 ");
    // The hint starts a fixed 70 after the refresh button's start, not after its measured end.
    EXPECT_EQ(FrameText(top.zqtiplab->Frame()),
              FrameText(tk::CRect(5 + wt + 20 + 70, 0, W12(top.zqtiplab->text()) + 10, 25)));
    EXPECT_EQ(FrameText(top.refreshButton->Frame()),
              FrameText(tk::CRect(5 + wt + 20, 2, W12("添加 >>") + 10, 21)));

    // On 195 the hint comes first and pushes the buttons right. The confirm button at 5 + wp + 20
    // is 40 wide, so refresh starts at 5 + wp + 70.
    ETradeFuncBarView& pick = Bar(195, "QIM", false, 0, 1500);
    const double wp = W12("请双击您要指定的合约");
    EXPECT_EQ(FrameText(pick.zqtiplab->Frame()), FrameText(tk::CRect(5, 0, wp + 10, 25)));
    EXPECT_EQ(FrameText(pick.nextPageButton->Frame()),
              FrameText(tk::CRect(5 + wp + 20, 2, 40, 21)));
    EXPECT_EQ(FrameText(pick.refreshButton->Frame()),
              FrameText(tk::CRect(5 + wp + 70, 2, W12("刷新") + 10, 21)));
}

}  // namespace
