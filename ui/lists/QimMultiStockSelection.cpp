// The quote table page's selection: which row is selected (kept by
// security across answers), the arrow keys, Enter, clicks and double
// clicks, and what the page tells others of it: the container ("GGVIEW"),
// the recently viewed list ("MSG_OPER_SYSTEM"), the multi-window broadcast
// ("MSG_HQ_DWKP"), sibling grouped tables ("MSG_ZHSORT_SEL"), the watch
// panel and the shell (the stock page).
#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListRows.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

constexpr const char* kHistoryZone = "QIM_HISTORY_STOCK";

// A text market is returned as it is and a null one as empty text, which the callers read as "no
// market". A number is turned into text, so 1 and "1" give the same key.
std::string MarketText(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    if (v.IsNull()) return {};
    return std::to_string(qimcfg::EntryInteger(v));
}

}  // namespace

// Without a source or past its last row the key stays as CRowKey makes it. A new-share row is read
// by position: the code at index 1, the market in the last entry. Other rows are read by field
// name.
QimMultiStockViewController::CRowKey QimMultiStockViewController::KeyOfRow(size_t nRow) const {
    CRowKey key;
    if (!m_pItems || nRow >= m_pItems->array().size()) return key;
    const platform::CValue& row = m_pItems->array()[nRow];
    if (m_pItems->nStockType() == QimMultiStockDataSource::kKindNewShares) {
        if (row.Count() > 1) key.code = row.At(1).AsText();
        if (row.Count() > 0) key.market = MarketText(row.At(row.Count() - 1));
    } else {
        key.code = row.Get(qimmsg::kZqCode).AsText();
        key.market = MarketText(row.Get(qimmsg::kZqSetCode));
    }
    key.nMarket = qimcfg::TextInt32(key.market);
    return key;
}

void QimMultiStockViewController::OnMouseDown(bool bDown) {
    ReportUserActivity();
    tableView()->OnMouseDown(bDown);
}

void QimMultiStockViewController::PostHistoryMessage(const std::string& code,
                                                     const std::string& market) {
    tk::CNotificationCenter::Default().Post(
        "MSG_OPER_SYSTEM", nullptr,
        tk::CUserInfo{{qimmsg::kMsgType, std::string("MSG_HISTORY")},
                      {qimmsg::kZqCode, code},
                      {qimmsg::kZqSetCode, market}});
}

void QimMultiStockViewController::PostDwkpMessage(const std::string& code,
                                                  const std::string& market) {
    tk::CNotificationCenter::Default().Post(
        "MSG_HQ_DWKP", nullptr,
        tk::CUserInfo{{qimmsg::kMsgType, std::string("MSG_DWKP")},
                      {qimmsg::kZqCode, code},
                      {qimmsg::kZqSetCode, market},
                      {"DWKPFLAG", std::string("1")}});
}

void QimMultiStockViewController::PostHistory(const CRowKey& key) {
    PostHistoryMessage(key.code, key.market);
    // The key is kept so that callers can compare the next choice with it and not post the same
    // security twice in a row.
    m_strzqdm_hissel = key.code;
    m_nHisSelMarket = key.nMarket;
}

void QimMultiStockViewController::PostDwkp(const CRowKey& key) {
    PostDwkpMessage(key.code, key.market);
}

// The page message "GGVIEW" to the container: the row itself, or for a
// new-share row a security dictionary.
void QimMultiStockViewController::Announce(const CRowKey& key, size_t nRow) {
    if (vcdelegate == nullptr || !m_pItems) return;
    platform::CValue param;
    if (m_pItems->nStockType() == QimMultiStockDataSource::kKindNewShares) {
        param = platform::CValue::Dictionary(3);
        param.Set(qimmsg::kZqCode, platform::CValue::Text(key.code));
        param.Set(qimmsg::kZqSetCode, platform::CValue::Text(std::to_string(key.nMarket)));
        // Without an app delegate the answer is false and TARGET becomes "1".
        const bool bMain = m_appDelegate != nullptr && m_appDelegate->IsHsjSc(key.nMarket);
        param.Set("TARGET", platform::CValue::Text(bMain ? "0" : "1"));
    } else {
        // nRow is not checked here. Both callers have compared it with the row array before.
        param = m_pItems->array()[nRow];
    }
    platform::CValue msg = platform::CValue::Dictionary(2);
    msg.Set(qimmsg::kMsgType, platform::CValue::Text(qimmsg::kGgView));
    msg.Set(qimmsg::kParam0, std::move(param));
    vcdelegate->OnPushVC(msg);
}

bool QimMultiStockViewController::ShouldSelectRow(tk::CTableView*, int nRow) {
    if (!m_bOnScreen || nRow < 0 || nRow >= SelectionLimit()) return false;
    // The table's mouse flag tells a user's click from a selection made by code. A click sets the
    // choice, while a selection by code may only confirm it.
    const bool bMouse = tableView()->IsMouseDownflag();
    if (bMouse) {
        m_bautoselflag = true;
        selectRow = nRow;
        if (m_bobservflag || m_bzhsortflag) {
            RefreshView();
            // RefreshView found the row of the security selected before this
            // click; the clicked row is the selection.
            selectRow = nRow;
        }
        if (m_obdelegate != nullptr) m_obdelegate->OnClickObserve(this);
        // The page posts itself as the object, by which its own OnZhSortSel knows the message and
        // ignores it.
        if (m_bzhsortflag) tk::CNotificationCenter::Default().Post("MSG_ZHSORT_SEL", this);
    } else {
        if (!m_bautoselflag) return false;
        const int64_t nLimit = SelectionLimit();
        // While selectRow is a valid row, code may select no other. With selectRow 3 and a limit
        // of 20, row 0 is refused and row 3 accepted; with selectRow -1, row 0 is accepted.
        if (nRow != selectRow && selectRow >= 0 && selectRow < nLimit) return false;
    }
    if (static_cast<size_t>(nRow) >= multiStockItems()->array().size()) return false;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    bool bSameHistory = false;
    if (bMouse) {
        // Compared before PostHistory below overwrites the remembered key.
        bSameHistory = key.code == m_strzqdm_hissel && key.nMarket == m_nHisSelMarket;
        m_strzqdm_mssel = key.code;
        m_nMsSelMarket = key.nMarket;
        menuWithRow(nRow);
        if (m_bdwkpflag) PostDwkp(key);
    }
    // With m_bcfgflag set, a click still moves the choice, the menu and the watch panel, but is
    // neither added to the history nor announced.
    if (m_bcfgflag) return true;
    if (bMouse && !key.code.empty() && !key.market.empty() &&
        (!m_cellData || m_cellData->name() != kHistoryZone) && !bSameHistory)
        PostHistory(key);
    // The security already announced is not announced again. ViewDidAppear clears selzqdm, so the
    // first selection after the page appears goes out even for the same security.
    if (key.code == selzqdm && key.nMarket == m_nSelMarket) return true;
    selzqdm = key.code;
    m_nSelMarket = key.nMarket;
    if (!m_bdwkpflag && !m_bzhsortflag) Announce(key, static_cast<size_t>(nRow));
    return true;
}

void QimMultiStockViewController::ArrowTo(int64_t nRow) {
    QimMultiStockDataSource* pSource = multiStockItems();
    if (nRow < 0 || nRow >= static_cast<int64_t>(pSource->array().size())) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    // A row without a usable key stops the move; the selection stays where it was and does not
    // jump over the row.
    if (key.code.empty() || key.nMarket < 0) return;
    // The whole choice is set before the table is touched. If the table then asks ShouldSelectRow,
    // the row equals selectRow and the security equals selzqdm, so it is accepted without a second
    // announcement.
    selectRow = nRow;
    m_strzqdm_mssel = key.code;
    m_nMsSelMarket = key.nMarket;
    selzqdm = key.code;
    m_nSelMarket = key.nMarket;
    // The table can show fewer rows than the source holds, since NumberOfRows cuts them to those
    // that fit. Only a row the table has is highlighted.
    if (m_pTable && nRow < m_pTable->NumberOfRows())
        m_pTable->SelectRowIndexes(tk::CIndexSet(static_cast<int>(nRow)), false);
    Announce(key, static_cast<size_t>(nRow));
}

void QimMultiStockViewController::OnArrowDown(const tk::CNotification& n) {
    if (!m_bOnScreen || m_bzhsortflag || (m_bobservflag && !m_bautoselflag) || !FromThisTable(n))
        return;
    ArrowTo(selectRow + 1);
}

void QimMultiStockViewController::OnArrowUp(const tk::CNotification& n) {
    if (!m_bOnScreen || m_bzhsortflag || (m_bobservflag && !m_bautoselflag) || !FromThisTable(n))
        return;
    ArrowTo(selectRow - 1);
}

void QimMultiStockViewController::OnMsgEnter(const tk::CNotification& n) {
    if (m_bzjllflag || !m_bOnScreen || IsHighlightHidden() || !FromThisTable(n)) return;
    // selectRow may be -1 when nothing is chosen; OnDSelRow returns on that.
    OnDSelRow(selectRow);
}

void QimMultiStockViewController::OnGgZjll(const tk::CNotification& n) {
    if (!m_bzjllflag) return;
    const std::string code = n.Text(qimmsg::kZqCode);
    if (code.empty()) return;
    m_strzqdm_mssel = code;
    m_nMsSelMarket = qimcfg::TextInt32(n.Text(qimmsg::kZqSetCode));
    const int64_t nOld = selectRow;
    // The message names a security, not a row, so its row is looked up; the table is reloaded only
    // if that row differs from the old one.
    ResetSelRow();
    if (selectRow != nOld) tableView()->ReloadData();
}

void QimMultiStockViewController::OnZhSortSel(const tk::CNotification& n) {
    if (n.object == static_cast<const void*>(this) || !IsVisible()) return;
    // Another table has taken the selection. The mouse flag is dropped first, so that the refresh
    // below is not taken for a click, and with m_bautoselflag off ShouldSelectRow refuses
    // selections by code until the next click here.
    tableView()->OnMouseDown(false);
    const bool bWas = m_bautoselflag;
    m_bautoselflag = false;
    if (bWas) RefreshView();
}

void QimMultiStockViewController::doubleClickRow() {
    if (m_bzjllflag && !m_bdwkpflag) return;
    tableView()->OnMouseDown(false);
    OnDSelRow(tableView()->ClickedRow());
}

void QimMultiStockViewController::OnDSelRow(int64_t nRow) {
    QimMultiStockDataSource* pSource = multiStockItems();
    if (nRow < 0 || nRow >= static_cast<int64_t>(pSource->array().size())) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    if (key.code.empty() || key.market.empty()) return;
    // The click before a double click has usually posted this security through ShouldSelectRow
    // already, and the comparison keeps it from being posted again. A page that shows the history
    // zone does not post to it.
    const bool bSameHistory = key.code == m_strzqdm_hissel && key.nMarket == m_nHisSelMarket;
    if (!bSameHistory && (!m_cellData || m_cellData->name() != kHistoryZone)) PostHistory(key);
    m_strzqdm_mssel = key.code;
    m_nMsSelMarket = key.nMarket;
    // In this mode a double click only records the choice, unless the watch panel flag is set as
    // well.
    if (m_bobservflag && !m_bdwkpflag) return;
    if (m_appDelegate != nullptr)
        m_appDelegate->SWitchGg2(key.code, key.nMarket, platform::CValue());
}

void QimMultiStockViewController::ResetSelRow() {
    const size_t nCount = m_pItems ? m_pItems->array().size() : 0;
    // The row is looked up by code and market, not kept as a number. If an answer moves the chosen
    // security from row 3 to row 5, selectRow follows it to 5.
    selectRow = qimlist::RowOfChoice(
        nCount, [this](size_t i) { return KeyOfRow(i); }, &m_strzqdm_mssel, &m_nMsSelMarket);
}
