// The credit account's contract lists as trading_peer's demo centre lists
// them, through the view's own queries: the extension list (193) finds its
// contract number, account kind and opening date columns and the ticked
// contracts' extension orders carry the listed numbers and dates; the
// designated contracts (195) find theirs, and the repayment confirmation and
// the page message name the chosen contract as the centre listed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/query/peer/QueryPeerFixture.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

// Opens two contract pages of the credit account, sets off the action each offers, and compares
// what leaves the view with what the page shows. Loaded brings a page to rest with its rows in
// showDataArray, and Cell then reads the expected values from those rows through the column
// indexes the view found itself. Row counts and indexes are therefore asserted before a cell is
// read. Extension orders are checked in the centre's journal, the repayment in the message that
// ContractPage collects.
constexpr int kFuncExtensionOrder = 202;

// Records the messages a page is given.
class ContractPage : public QimVCProtocol {
public:
    // Appends instead of overwriting, so a message pushed twice shows up in the count of one that
    // the test asserts.
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

class ContractListsPeerTest : public QueryPeerTest {
protected:
    // The credit account's list of the tag, loaded from the centre.
    tk::TRef<ETradeUserInfoView> Loaded(int32_t nTag2) {
        AccountOf(1);
        tk::TRef<ETradeUserInfoView> view = View(nTag2, 1);
        view->m_bappearflag = true;
        view->refreshpage1();
        // EXPECT, because gtest's fatal assertions need a function returning void. After a failed
        // wait the caller still gets the view, and its own row count check ends the test.
        EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
        Settle();
        return view;
    }
    // The row is not range checked here, so callers first assert enough rows: reading row 2 needs
    // at least 3.
    static std::string Cell(const ETradeUserInfoView& view, size_t nRow, int32_t nColumn) {
        return view.CellText(view.showDataArray[nRow], nColumn);
    }
};

TEST_F(ContractListsPeerTest, ExtensionOrdersCarryTheListedContracts) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    m_custom->setM_qsjc("");
    tk::TRef<ETradeUserInfoView> view = Loaded(193);
    ASSERT_GE(view->showDataArray.size(), 3u);
    ASSERT_GE(view->m_nhybhindex, 0);
    ASSERT_GE(view->m_nzhlbindex, 0);
    ASSERT_GE(view->m_nkcrqindex, 0);
    ASSERT_TRUE(view->m_checkset);
    // Rows 0 and 2 leave an unticked row between them, so an order for row 1 would show that the
    // ticks were not followed.
    view->m_checkset->Add(0);
    view->m_checkset->Add(2);
    // Marks where the journal stands, so that calls made while loading the list are not counted as
    // orders.
    const size_t nBefore = Calls();
    std::vector<std::string> seen;
    {
        AlertAnswerer alerts(*view);
        view->OnHyZqEx();
        EXPECT_TRUE(RunUntil([&] { return !view->m_bhyzqflag && alerts.seen.size() == 2; }));
        Settle();
        // Copied out because the answerer, and its record of alerts, ends with this block.
        seen = alerts.seen;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "提示|共有2笔合约需要申请展期,请确认!");
    EXPECT_EQ(seen[1], "提示|合约展期申请已提交,发送2笔,成功2笔");
    const auto orders = CallsOf(nBefore, kFuncExtensionOrder);
    ASSERT_EQ(orders.size(), 2u);
    const size_t rows[] = {0, 2};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Orders are matched to rows by position: the second order (i = 1) must carry the values
        // of row 2.
        const size_t r = rows[i];
        const std::string contract = Cell(*view, r, view->m_nhybhindex);
        // rfind from position 0 tests the prefix only. It also rules out an empty cell, which
        // would equal an empty field 146 below.
        EXPECT_EQ(contract.rfind("HY", 0), 0u);
        EXPECT_EQ(orders[i]->Get(146), contract);
        EXPECT_EQ(orders[i]->Get(142), Cell(*view, r, view->m_nkcrqindex));
        EXPECT_EQ(orders[i]->Get(130), "93");
        EXPECT_EQ(orders[i]->Get(144), "20");
    }
}

TEST_F(ContractListsPeerTest, RepaymentNamesTheListedDesignatedContract) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = Loaded(195);
    ASSERT_GE(view->showDataArray.size(), 2u);
    for (int32_t n : {view->m_nzdhy_nameindex, view->m_zqdmindex, view->m_nzdhy_hylxindex,
                      view->m_nzdhy_fzslindex, view->m_nzdhy_fzjeindex, view->m_nzdhy_kcrqindex,
                      view->m_nzdhy_lshindex, view->m_nzhlbindex})
        ASSERT_GE(n, 0);
    ContractPage page;
    view->vcdelegate = &page;
    struct Case {
        int32_t nTradeType;
        const char* debt;  // the caption of the third line
        // Points at the view's index member, which is read when the expected text is built.
        int32_t* pnDebtColumn;
    } const cases[] = {
        {20, "负债金额: ", &view->m_nzdhy_fzjeindex},
        {21, "负债数量: ", &view->m_nzdhy_fzslindex},
    };
    // Not the first row, so a handler that ignored the chosen row would be noticed wherever the
    // two contracts differ.
    const size_t r = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTradeType);
        // Drops the previous case's message, so the wait for one message counts this case alone.
        page.messages.clear();
        view->m_nzdhy_tradetype = c.nTradeType;
        {
            AlertAnswerer alerts(*view);
            EXPECT_TRUE(view->OnDSelRow(static_cast<int32_t>(r), 1).IsNull());
            // Checked without a wait: the confirmation has to appear during OnDSelRow itself,
            // while the page message may follow later.
            ASSERT_EQ(alerts.seen.size(), 1u);
            EXPECT_EQ(alerts.seen[0], "提示|证券名称: " + Cell(*view, r, view->m_nzdhy_nameindex) +
                                          "\n合约类型: " + Cell(*view, r, view->m_nzdhy_hylxindex) +
                                          "\n" + c.debt + Cell(*view, r, *c.pnDebtColumn) +
                                          "\n开仓日期: " + Cell(*view, r, view->m_nzdhy_kcrqindex) +
                                          "\n流水号: " + Cell(*view, r, view->m_nzdhy_lshindex) +
                                          "\n\n");
            EXPECT_TRUE(RunUntil([&] { return page.messages.size() == 1; }));
        }
        ASSERT_EQ(page.messages.size(), 1u);
        const platform::CValue& m = page.messages[0];
        EXPECT_EQ(m.Get("MSGTYPE").AsText(), "MSG_ZDHYHK");
        // Without this, an empty serial number on both sides would pass the next comparison.
        EXPECT_FALSE(m.Get("WTBH").AsText().empty());
        EXPECT_EQ(m.Get("WTBH").AsText(), Cell(*view, r, view->m_nzdhy_lshindex));
        EXPECT_EQ(m.Get("KCRQ").AsText(), Cell(*view, r, view->m_nzdhy_kcrqindex));
        EXPECT_EQ(m.Get("ZQCODE").AsText(), Cell(*view, r, view->m_zqdmindex));
        EXPECT_EQ(m.Get("ZQNAME").AsText(), Cell(*view, r, view->m_nzdhy_nameindex));
        const std::string kind = Cell(*view, r, view->m_nzhlbindex);
        // Only kind "1" maps to "1"; any other text, such as "2" or an empty cell, must be sent as
        // "0".
        EXPECT_EQ(m.Get("ZQSETCODE").AsText(), kind == "1" ? "1" : "0");
    }
}

}  // namespace
