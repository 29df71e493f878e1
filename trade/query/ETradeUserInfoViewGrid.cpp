// The query view's grid: the table's columns rebuilt from each first page's
// header with the per-broker titles and the column positions, and the
// repayment priority of the margin contracts (tag 151), whose three texts
// go to the trading centre as the one value of field 1285.
//
// The priority text is made of the rows' numbers and ";" only; anything
// else is refused before a request is built. No request text is logged.
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/myTableView2.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int32_t kTagZslxfy = 228;
constexpr int32_t kTagHyzq = 187;
constexpr int32_t kTagHyzq2 = 188;
constexpr int32_t kTagXgsgList = 232;
constexpr int32_t kQueryXgsg = 124;
constexpr int32_t kQueryXwcx = 100;
constexpr int32_t kCheckBoxRoom = 20;
constexpr int32_t kBzRoom = 10;
constexpr int32_t kOperationWidth = 160;

// Changes the name in the parsed header itself, so it must run before the columns are made from
// that header. An id the header lacks has no effect.
void Retitle(ParseRecv& parser, int32_t nField, const char* pszTitle) {
    if (!parser.sFieldColstr) return;
    for (const auto& f : *parser.sFieldColstr)
        if (f && f->m_dwFieldId == nField) f->m_sFieldName = pszTitle;
}

// Null both for an empty row and for a first cell of another kind; the priority is kept in cell 0.
const QueryEditCell* EditCell(const QueryRow& row) {
    return row.empty() ? nullptr : std::get_if<QueryEditCell>(&row[0]);
}

}  // namespace

void ETradeUserInfoView::initGridFrame(ParseRecv& parser, int32_t nQuery) {
    TK_CHECK_MAIN_THREAD();
    const std::string qsjc = Qsjc();
    if (qsjc == "BRKC" && nQuery == kQueryXgsg) {
        Retitle(parser, 141, "新股名称");
        Retitle(parser, 140, "新股代码");
        Retitle(parser, 145, "申购价格");
        Retitle(parser, 142, "申购日期");
        Retitle(parser, 965, "是否科创板");
        Retitle(parser, 213, "是否注册制");
    }
    if (qsjc == "BRKD" && nQuery == kQueryXwcx) Retitle(parser, 101, "交易市场");
    const int32_t nTagQuery = GetQueryindexFromTag(WTtag2);
    SetColumnPositions(LookColumnPositions(parser, qsjc, WTtag2, m_nhostype));
    m_sortKey.nAutoCol = m_nxgsg_zdksindex;
    // The recorded columns and the table's own are emptied together, since addColumn appends to
    // both. Leaving either filled would double its columns.
    m_gridColumns.clear();
    if (myTableView != nullptr) {
        while (myTableView->NumberOfColumns() > 0)
            myTableView->RemoveTableColumn(myTableView->TableColumns().back().get());
    }
    // This broker's list has three fixed columns, and the header's fields are not used for them.
    if (qsjc == "BRKF" && WTtag2 == kTagZslxfy) {
        addColumn("Column0", "标题", 140, 0, 0);
        addColumn("Column1", "融资息费", 636, 0, 1);
        addColumn("Column2", "融券息费", 636, 0, 2);
    } else if (parser.sFieldColstr) {
        // n numbers the visible fields for the identifier, c numbers the columns really added for
        // the data index. They part at field 125, which gets no column but uses up a number:
        // visible fields 141, 125, 140 give Column0 with index 0 and Column2 with index 1.
        int32_t n = 0, c = 0;
        bool bHasZhlb = false;
        for (const auto& pField : *parser.sFieldColstr) {
            if (!pField || !pField->m_bvisible) continue;
            if (pField->m_dwFieldId == 125) {
                bHasZhlb = true;
                ++n;
                continue;
            }
            // Skipped without raising either counter, so unlike field 125 it leaves no gap in the
            // identifiers.
            if (nQuery == kQueryXwcx && m_nhostype == 1 && pField->m_dwFieldId == 173) continue;
            // Picked by position, the fourth and fifth columns added, and written back into the
            // header field.
            if (WTtag2 == kTagHyzq2 && c == 3) pField->maxwidth = 200;
            if (WTtag2 == kTagHyzq2 && c == 4) pField->maxwidth = 100;
            int32_t nWidth = pField->maxwidth;
            // Only the first column holds the check box: a width of 80 becomes 100.
            if (c == 0 && IsHasCheckBox()) nWidth += kCheckBoxRoom;
            addColumn("Column" + std::to_string(n), pField->m_sFieldName.value_or(""), nWidth,
                      pField->m_cFieldType, c);
            ++n;
            ++c;
        }
        // The operation column follows the data columns and takes the next free identifier. With
        // four columns and field 125 among the fields, Column4 can already be in use, so it
        // becomes Column5; without that field it is Column4. A header that yields no columns gets
        // none.
        const auto k = static_cast<int32_t>(m_gridColumns.size());
        if ((WTtag2 == kTagHyzq || WTtag2 == kTagHyzq2) && k > 0)
            addColumn("Column" + std::to_string(bHasZhlb ? k + 1 : k), " 操作", kOperationWidth, 0,
                      k);
    }
    // The quotas are asked for only after a successful reply, once the columns stand.
    if ((nTagQuery == kQueryXgsg || WTtag2 == kTagXgsgList) && parser.bsucflag) sendXGSGZDKS();
}

void ETradeUserInfoView::addColumn(const std::string& identifier, const std::string& title,
                                   int32_t nWidth, int32_t nColType, int32_t nColIndex) {
    TK_CHECK_MAIN_THREAD();
    const int32_t nShown = title == "币种" ? nWidth + kBzRoom : nWidth;
    // Recorded even when there is no table, with the widened width that the table column gets too.
    m_gridColumns.push_back({identifier, title, nShown, nColType, nColIndex});
    if (myTableView == nullptr) return;
    tk::TRef<MyNSTableColumn> column = tk::MakeRef<MyNSTableColumn>(identifier, nShown);
    column->ncolindex = nColIndex;
    column->ncoltype = nColType;
    tk::CTextStyle style = column->HeaderStyle();
    style.nAlign = tk::kAlignRight;
    column->SetHeaderStyle(style);
    column->SetTitle(title);
    // Minimum, maximum and width are equal, which fixes the column's width.
    column->SetMinWidth(nShown);
    column->SetMaxWidth(nShown);
    column->SetWidth(nShown);
    myTableView->AddTableColumn(column.get());
    // The sort column is matched by data index, not by identifier, as the two can differ.
    const int32_t nSort = nColIndex == m_nsortcol ? m_nsorttype : 0;
    // The sorted column of a rebuilt grid shows its arrow again.
    setColumnName(column.get(), nSort);
}

// --- Repayment priority -------------------------------------------------------------------

void ETradeUserInfoView::SaveYxjSz() {
    TK_CHECK_MAIN_THREAD();
    // A number still in the inline input is committed first.
    if (m_inputview && m_inputview->Alpha() == 1 && m_nrowindex >= 0 &&
        static_cast<size_t>(m_nrowindex) < showDataArray.size()) {
        QueryRow& row = showDataArray[static_cast<size_t>(m_nrowindex)];
        const QueryEditCell* p = EditCell(row);
        // Built before the row is touched, because p points into that row.
        QueryEditCell cell{p ? p->oldvalue : std::string(), m_inputview->StringValue(),
                           p ? p->xtparam : std::string()};
        if (row.empty())
            row.emplace_back(cell);
        else
            row[0] = cell;
        // The number is now stored, so when the editor later loses the focus
        // ControlTextDidEndEditing finds no row and does not commit it twice.
        m_nrowindex = -1;
    }
    // Made after the commit above, so that it includes the number just typed.
    const std::string text = YxjSaveText(showDataArray);
    if (text.empty()) {
        ShowAlert("请先设置还款顺序,然后提交保存!");
        return;
    }
    // Must be set before SendYxjSz, which takes the request code from this member. The clear and
    // number requests below follow the same order.
    m_nYxjCode = 152;
    SendYxjSz(text);
}

void ETradeUserInfoView::ClearAllYxjSz() {
    TK_CHECK_MAIN_THREAD();
    const std::string text = YxjClearText(showDataArray);
    // With nothing to clear the method ends silently, whereas saving shows an alert.
    if (text.empty()) return;
    m_nYxjCode = 153;
    SendYxjSz(text);
}

void ETradeUserInfoView::SxYxjSz() {
    TK_CHECK_MAIN_THREAD();
    const std::string text = YxjNumberText(showDataArray);
    if (text.empty()) return;
    m_nYxjCode = 154;
    SendYxjSz(text);
}

void ETradeUserInfoView::SendYxjSz(const std::string& text) {
    TK_CHECK_MAIN_THREAD();
    // The code is narrowed to 16 bits, which the values 152 to 154 set here fit.
    sendTradeWTData(static_cast<int16_t>(m_nYxjCode), text, "", 0, 0, true, 0);
}
