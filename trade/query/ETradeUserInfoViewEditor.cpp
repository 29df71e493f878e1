// The query view's check boxes (select all and none), the one inline editor
// laid over an editable cell with its commits, the extension-mode combo of
// the editable contract list, the table's Enter and arrow keys, and the
// dispatcher of the view's modal alerts.
#include "platform/ui/Window.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeUserInfoView.h"

namespace {

constexpr int32_t kTagHoldings = 146;
constexpr int32_t kTagXgsgList = 232;
constexpr int32_t kTagHyzq2 = 188;
// Longest texts of the editor by query, and the cost price's decimals.
constexpr int kXgsgMaxLength = 9;
constexpr int kCbjMaxLength = 10;
constexpr int kCbjDecimals = 4;
constexpr int kOtherMaxLength = 6;
// The day count of the editable contracts.
constexpr int64_t kMaxZqts = 182;
constexpr size_t kDaysTextMax = 8;

// Does nothing when no core is installed, so callers need no check of their own.
void ReportActivity() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

// The row number a label of the tag beside the control holds; -1 when none.
int32_t RowNumberBeside(const tk::CView* pControl, int nTag) {
    // Searches only the siblings of the control, so the label must be a direct child of the same
    // cell view. The first label with the tag wins, and a view that has the tag but is no NSLabel
    // is passed over. Callers treat a negative result as "no row" and store nothing.
    const tk::CView* pCell = pControl != nullptr ? pControl->Superview() : nullptr;
    if (pCell == nullptr) return -1;
    for (const tk::TRef<tk::CView>& p : pCell->Subviews()) {
        if (!p || p->Tag() != nTag) continue;
        if (const auto* pLabel = dynamic_cast<const NSLabel*>(p.get()))
            return static_cast<int32_t>(TradeTextInteger(pLabel->text()));
    }
    return -1;
}

}  // namespace

// --- Check boxes -------------------------------------------------------------------------

void ETradeUserInfoView::OnSelAll() {
    TK_CHECK_MAIN_THREAD();
    // The failed marks go first, even when there is no check set to fill.
    if (m_checkset_fail) m_checkset_fail->Clear();
    if (!m_checkset) return;
    for (size_t i = 0; i < showDataArray.size(); ++i) {
        const int32_t nRow = static_cast<int32_t>(i);
        // Rows already ticked are passed over, so only rows whose state changes are redrawn.
        if (m_checkset->Contains(nRow)) continue;
        if (WTtag2 == kTagXgsgList) {
            // Only rows with a quota, received and as edited, may be ticked.
            const QueryRow& row = showDataArray[i];
            // A column position of -1, one beyond the row, or a cell that is not an edit cell
            // gives null, and the row stays unticked. With 1000 received and 0 typed, the row is
            // left out as well.
            const QueryEditCell* pCell =
                m_nxgsg_zdksindex >= 0 && static_cast<size_t>(m_nxgsg_zdksindex) < row.size()
                    ? std::get_if<QueryEditCell>(&row[static_cast<size_t>(m_nxgsg_zdksindex)])
                    : nullptr;
            if (pCell == nullptr || TradeTextInteger(pCell->oldvalue) < 1 ||
                TradeTextInteger(pCell->newvalue) < 1)
                continue;
        }
        m_checkset->Add(nRow);
        RedisplayRow(nRow);
    }
}

void ETradeUserInfoView::OnCancelAll() {
    TK_CHECK_MAIN_THREAD();
    if (m_checkset_fail) m_checkset_fail->Clear();
    if (!m_checkset) return;
    // The indexes are copied before the set is cleared, because afterwards nothing tells which
    // rows need redrawing. The redraw comes after the clear so that the rows are drawn from the
    // emptied set.
    const std::vector<int> rows = m_checkset->Indexes();
    m_checkset->Clear();
    for (int nRow : rows)
        RedisplayRow(nRow);
}

// --- The inline editor ---------------------------------------------------------------------

void ETradeUserInfoView::GenInputView() {
    // The editor is built once. Later calls return here and keep the tag and limits chosen from
    // the first call's query.
    if (m_inputview) return;
    m_inputview = tk::MakeRef<CustonTextField>(tk::CRect());
    // The view owns the formatter through this member; the field is handed only a bare pointer to
    // it.
    m_inputFormatter = std::make_unique<customTextFieldFormatter>();
    customTextFieldFormatter* formatter = m_inputFormatter.get();
    if (WTtag2 == kTagXgsgList) {
        // The tag set in these branches later decides which commit ControlTextDidEndEditing runs.
        m_inputview->SetTag(kTagEditXgsg);
        formatter->maxLength = kXgsgMaxLength;
    } else if (WTtag2 == kTagHoldings && m_bxgcbjflag) {
        m_inputview->SetTag(kTagEditCbj);
        formatter->showDot = true;
        formatter->ndotnum = kCbjDecimals;
        formatter->maxLength = kCbjMaxLength;
    } else {
        m_inputview->SetTag(kTagEditYxj);
        formatter->maxLength = kOtherMaxLength;
    }
    m_inputview->SetFormatter(formatter);
    m_inputview->SetEditable(true);
    m_inputview->SetBordered(true);
    m_inputview->SetDrawsBackground(true);
    m_inputview->SetBackgroundColor(tk::CColor::White(1));
    m_inputview->SetTextColor(tk::CColor::Black());
    // Built hidden. An alpha of exactly 1 is what the code tests for an open editor: getEnter, the
    // cost price commit and SaveYxjSz all depend on it, so a half-transparent editor would count
    // as closed.
    m_inputview->SetAlpha(0);
    m_inputview->SetDelegate(this);
    m_inputview->setFocusDelegate(this);
}

void ETradeUserInfoView::getEnter(int nTag) {
    TK_CHECK_MAIN_THREAD();
    if (nTag != kTagEditCbj && nTag != kTagEditYxj && nTag != kTagEditXgsg && nTag != kTagDays)
        return;
    if (!m_inputview || m_inputview->Alpha() != 1.0F) return;
    // Nothing is committed here directly. Taking the focus away ends the editing, and the commit
    // then runs through ControlTextDidEndEditing.
    if (tk::CWindow* pWindow = m_inputview->Window()) pWindow->MakeFirstResponder(nullptr);
}

void ETradeUserInfoView::ControlTextDidChange(tk::CTextField*) {
    ReportActivity();
}

void ETradeUserInfoView::ControlTextDidEndEditing(tk::CTextField* pField) {
    TK_CHECK_MAIN_THREAD();
    if (pField == nullptr || !m_bappearflag) return;
    const std::string typed = pField->StringValue();
    // m_nrowindex is the row under the inline editor, -1 when there is none. The upper bound
    // matters too, as the rows may have changed since the editor was opened.
    const bool bRow = m_nrowindex >= 0 && static_cast<size_t>(m_nrowindex) < showDataArray.size();
    switch (pField->Tag()) {
        case kTagEditYxj: {
            if (!bRow) return;
            const size_t nRow = static_cast<size_t>(m_nrowindex);
            // Cleared before the reload, so that a second end of editing for the same opening
            // finds no row and returns instead of committing again.
            m_nrowindex = -1;
            QueryRow row = showDataArray[nRow];
            if (row.empty()) return;
            const QueryEditCell* pOld = std::get_if<QueryEditCell>(&row[0]);
            // Only the typed value changes; the received value and xtparam are carried over. pOld
            // points into the cell being replaced, which works because the new cell is completely
            // built before it is assigned. A cell of another kind gives empty strings for both.
            row[0] = QueryEditCell{pOld ? pOld->oldvalue : std::string(), typed,
                                   pOld ? pOld->xtparam : std::string()};
            showDataArray[nRow] = std::move(row);
            ReloadTable();
            return;
        }
        case kTagEditXgsg: {
            // Without a known quota column there is nowhere to store the text, and m_nrowindex is
            // left as it was.
            if (!bRow || m_nxgsg_zdksindex < 0) return;
            const size_t nRow = static_cast<size_t>(m_nrowindex);
            QueryRow row = showDataArray[nRow];
            const auto nCol = static_cast<size_t>(m_nxgsg_zdksindex);
            if (nCol >= row.size()) return;
            m_nrowindex = -1;
            const QueryEditCell* pOld = std::get_if<QueryEditCell>(&row[nCol]);
            // The received quota stays beside the typed one because OnSelAll tests both. Received
            // 500 and typed 200 can still be ticked by it, received 500 and typed 0 cannot.
            row[nCol] = QueryEditCell{pOld ? pOld->oldvalue : std::string(), typed, {}};
            showDataArray[nRow] = std::move(row);
            ReloadTable();
            return;
        }
        case kTagEditCbj:
            // Committed once per opening: hiding the editor ends its session.
            if (m_inputview && m_inputview->Alpha() == 1.0F) CommitXgCbj(typed);
            return;
        case kTagDays: {
            // The day field is not the inline editor, so its row comes from the label beside it
            // and not from m_nrowindex.
            const int32_t nRow = RowNumberBeside(pField, kTagRowNumber);
            if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return;
            QueryRow row = showDataArray[static_cast<size_t>(nRow)];
            // The last two cells of a row are the mode index and the day count, in that order, so
            // a shorter row cannot be edited.
            if (row.size() < 2) return;
            // Stored so the edit survives a reload: on 188 the day count the
            // cell shows and the order carries (1 to 182), on 187 the text.
            const int64_t v = TradeTextInteger(typed);
            // On 188, "30" stays "30", while "0" and "200" both become "182": a value out of range
            // on either side falls to the maximum. On 187 the text is not checked, only cut, so
            // "123456789" is kept as "12345678".
            row[row.size() - 1] = WTtag2 == kTagHyzq2
                                      ? std::to_string(v >= 1 && v <= kMaxZqts ? v : kMaxZqts)
                                      : typed.substr(0, kDaysTextMax);
            showDataArray[static_cast<size_t>(nRow)] = std::move(row);
            return;
        }
        default:
            return;
    }
}

// --- The extension-mode combo of 188 -----------------------------------------------------------

int ETradeUserInfoView::NumberOfItems(tk::CComboBox* pCombo) {
    if (pCombo == nullptr || pCombo->Tag() != kTagModeCombo) return 0;
    return static_cast<int>(m_zqbzArr.size());
}

std::string ETradeUserInfoView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    // Any other combo or an index outside the list gets an empty text.
    if (pCombo == nullptr || pCombo->Tag() != kTagModeCombo || nIndex < 0 ||
        static_cast<size_t>(nIndex) >= m_zqbzArr.size())
        return {};
    return m_zqbzArr[static_cast<size_t>(nIndex)];
}

void ETradeUserInfoView::SelectionDidChange(tk::CComboBox* pCombo) {
    TK_CHECK_MAIN_THREAD();
    ReportActivity();
    if (pCombo == nullptr || pCombo->Tag() != kTagModeCombo) return;
    const int32_t nRow = RowNumberBeside(pCombo, kTagModeRowNumber);
    // A negative index means that no item is selected; the row then keeps its stored mode.
    const int nItem = pCombo->IndexOfSelectedItem();
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size() || nItem < 0) return;
    QueryRow row = showDataArray[static_cast<size_t>(nRow)];
    if (row.size() <= 1) return;
    // Stores the item's position in m_zqbzArr, not its text. Choosing the second item in a row of
    // six cells puts "1" into cell 4.
    row[row.size() - 2] = std::to_string(nItem);
    showDataArray[static_cast<size_t>(nRow)] = std::move(row);
}

// --- Alerts --------------------------------------------------------------------------------------

void ETradeUserInfoView::ShowConfirm(const std::string& informative, int32_t nTag) {
    // Raised before the alert runs and lowered only in handleResult, so it stays set for as long
    // as the alert is up.
    showAlertFlag = true;
    handleResult(RunAlert("提示", informative, true), nTag);
}

void ETradeUserInfoView::handleResult(int32_t nResult, int32_t nTag) {
    TK_CHECK_MAIN_THREAD();
    ReportActivity();
    // The batch and repayment confirmations (5, 51, 714) are the orders'.
    if (HandleOrderAlert(nResult, nTag)) return;
    // Only the result 1 sends the cost price. Any other answer just lowers the flag.
    if (nTag == kAlertTagXgCbj && nResult == 1) DoXgCbj();
    showAlertFlag = false;
}

// --- Keys of the table -------------------------------------------------------------------------

bool ETradeUserInfoView::FromThisTable(const tk::CNotification& n) const {
    if (!myTableView) return false;
    // The sender is compared by address. A notification that names some other object fails both
    // tests and is ignored.
    if (n.object == static_cast<const void*>(myTableView.get())) return true;
    // The application's key handling names no table: the one with the focus.
    tk::CWindow* pWindow = myTableView->Window();
    return n.object == nullptr && pWindow != nullptr &&
           pWindow->FirstResponder() == static_cast<tk::CResponder*>(myTableView.get());
}

void ETradeUserInfoView::OnMsgEnter(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!m_bappearflag || !FromThisTable(n)) return;
    OnDSelRow(SelectedRow(), 1);
}

void ETradeUserInfoView::OnArrowDown(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!m_bappearflag || !FromThisTable(n)) return;
    const int32_t nRow = SelectedRow();
    // The last row is the end, with no wrap: of 5 rows, 3 moves to 4 and 4 stays.
    if (nRow + 1 < myTableView->NumberOfRows())
        myTableView->SelectRowIndexes(tk::CIndexSet(nRow + 1), false);
}

void ETradeUserInfoView::OnArrowUp(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!m_bappearflag || !FromThisTable(n)) return;
    const int32_t nRow = SelectedRow();
    // Row 0 stays selected, and a negative row, meaning no selection, is left alone.
    if (nRow > 0) myTableView->SelectRowIndexes(tk::CIndexSet(nRow - 1), false);
}
