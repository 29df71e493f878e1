// The query view's own orders: the repayment priority (152 to 154), the
// contract extension (166) and the new-share subscription (232), each
// built on the trade core's data set from typed values and sent with the
// order-answer callback; the batches that send the ticked rows one after
// another; and the answers of the cost price (182) and of the batches.
//
// A batch never waits for an answer that cannot come: a row passed over
// (quantity below 1) moves on to the next ticked row at once, and a send
// that fails, an answer that is lost or one that does not come in time
// ends the batch with the page refreshed. An answer of an order the batch
// no longer waits for is dropped, so no row is sent twice. No request text
// or field value is logged.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/myTableView2.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int16_t kIndexHyzq = 166;
constexpr int16_t kIndexXgsg = 232;
constexpr int16_t kIndexCbj = 182;
// 202 carries the contract extension and the subscription, 170 the repayment priority.
constexpr int64_t kFuncOrder = 202;
constexpr int64_t kFuncYxj = 170;
// Alert tags handed to handleResult. HandleOrderAlert acts on 5, 51 and 714; 10 marks a plain
// notice and is not handled there.
constexpr int32_t kAlertInfo = 10;
constexpr int32_t kAlertHyzq = 5;
constexpr int32_t kAlertXgsg = 51;
constexpr int32_t kAlertZdhy = 714;
constexpr double kAfterAlert = 0.021;  // s: the alert has closed

bool IsPriorityIndex(int16_t nIndex) {
    return nIndex == 152 || nIndex == 153 || nIndex == 154;
}

// Results longer than 159 bytes are cut. Refusal texts are therefore joined outside this call,
// where neither their length nor a percent sign in them matters.
std::string Format(const char* pszFormat, int32_t a, int32_t b = 0, int32_t c = 0) {
    char sz[160];
    std::snprintf(sz, sizeof(sz), pszFormat, a, b, c);
    return sz;
}

// The summary of a finished batch: t orders sent, s accepted, f refused, e
// the last refusal's text.
std::string BatchSummary(bool bHyzq, int32_t t, int32_t s, int32_t f, const std::string& e) {
    // The order of the tests matters. One order without a refusal takes the short text; 3 sent and
    // 3 refused gives the failure text; 3 sent, 2 accepted and 1 refused falls through to the
    // mixed one.
    const std::string what = bHyzq ? "合约展期" : "新股申购";
    if (f == 0 && t == 1) return what + "申请已提交";
    if (f == 0) return what + Format("申请已提交,发送%i笔,成功%i笔", t, t);
    if (f == t) return what + Format("申请处理失败,发送%i笔,失败%i笔,原因是:\r", f, f) + e;
    return what +
           Format("申请已提交,部分申请处理失败,发送%i笔,成功%i笔,失败%i笔,原因是:\r", t, s, f) + e;
}

}  // namespace

// --- Sending ---------------------------------------------------------------------------

bool ETradeUserInfoView::SendWtOrder(int16_t nIndex, int64_t nFunction, std::optional<int32_t> zhlb,
                                     const std::vector<std::pair<int32_t, std::string>>& fields) {
    // Everything the send needs is gathered first. A missing core, bridge or client returns false
    // before the busy animation starts, and the caller must treat that as nothing sent.
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pCore == nullptr || pBridge == nullptr || !m_pclient) return false;
    const int32_t nSession = m_pclient->sessionid;
    const auto nKey = static_cast<uint64_t>(nSession);
    // An account kind, when given, is passed in at creation. The priority orders pass none and use
    // the plain form.
    std::unique_ptr<IXCommon> ix = zhlb ? pCore->Create5XCommon6(nKey, m_nhostype, *zhlb)
                                        : pCore->Create5XCommon(nKey, m_nhostype);
    if (!ix) return false;
    // The fields go in the caller's order and must be complete before the closing calls and the
    // reading of the text.
    for (const auto& [nField, value] : fields)
        ix->SetItemValue2(nField, value, 0);
    ix->AddEOL();
    ix->SetEOR();
    std::optional<std::string> text = ix->GetMobIXStr();
    if (!text) return false;
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(nIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(nSession));
    // A batch's order answers only while the batch still waits for it.
    const uint32_t nOrder = nIndex == m_nBatchIndex ? m_nBatchOrder : 0;
    // The callback holds the view weakly, so an order under way does not keep a closed page alive,
    // and an answer arriving after that is dropped.
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak, nOrder](platform::CValue* pAnswer, platform::CValue* pOption) {
            tk::TRef<ETradeUserInfoView> p = weak.Get();
            // Number 0 marks an order outside a batch, whose answer passes. If a batch order
            // numbered 7 runs out of time, EndBatch sets m_nBatchOrder to 0, and the late answer
            // to 7 stops here.
            if (!p || (nOrder != 0 && nOrder != p->m_nBatchOrder)) return;
            p->OnTradeRecv1(pAnswer, pOption);
        },
        std::move(param));
    // Started before the call and taken back if the call fails. After a successful send it keeps
    // running while the answer is awaited.
    startanimate2();
    const bool bSent = pBridge->TCJYCall5xHJob(nFunction, *text, nSession, std::move(cb)) != 0;
    // The request text holds the order's values, so it is overwritten before the string's memory
    // is released. This must stay after the call that reads it.
    std::fill(text->begin(), text->end(), '\0');
    if (!bSent) stopanimate();
    return bSent;
}

// The parameter names don't fit an extension. There gpCode is the contract number, gpPrice the
// opening date, gpNum the account kind and wtfs the length in days, as SendHyzq passes them. For a
// priority order gpCode holds the priority text and the other values are ignored.
bool ETradeUserInfoView::sendTradeWTData(int16_t nIndex, const std::string& gpCode,
                                         const std::string& gpPrice, int32_t gpNum, int32_t bsFlag,
                                         bool /*zqflag*/, int32_t wtfs) {
    TK_CHECK_MAIN_THREAD(false);
    if (!IsCurClient()) return false;
    if (IsPriorityIndex(nIndex)) {
        if (!IsYxjText(gpCode)) return false;
        return SendWtOrder(nIndex, kFuncYxj, std::nullopt, {{113, "13"}, {1285, gpCode}});
    }
    if (nIndex != kIndexHyzq) return false;
    std::vector<std::pair<int32_t, std::string>> fields = {{130, std::to_string(bsFlag)},
                                                           {146, gpCode}};
    // BRKG gets the contract number twice, in field 146 and again in 140.
    if (Qsjc() == "BRKG") fields.emplace_back(140, gpCode);
    fields.emplace_back(142, gpPrice);
    // The length goes out only under IsZqTsFlag. Without it the value stored by OnHyzq has no
    // effect on the request.
    if (IsZqTsFlag()) fields.emplace_back(144, std::to_string(wtfs));
    return SendWtOrder(nIndex, kFuncOrder, gpNum, fields);
}

// The subscription's form, which refuses other indexes. Here gpNum really is the quantity, wtfs
// goes into field 166, and the account kind has its own parameter at the end.
bool ETradeUserInfoView::sendTradeWTData(int16_t nIndex, const std::string& gpCode,
                                         const std::string& gpPrice, int32_t gpNum, int32_t bsFlag,
                                         bool zqflag, int32_t wtfs, const std::string& featureid,
                                         int32_t zhlb) {
    TK_CHECK_MAIN_THREAD(false);
    if (nIndex != kIndexXgsg || !IsCurClient()) return false;
    std::vector<std::pair<int32_t, std::string>> fields = {
        {1302, "39"},
        {130, std::to_string(bsFlag)},
        {140, gpCode},
        {145, gpPrice},
        {133, zqflag ? "2" : "0"},
        {144, std::to_string(gpNum)},
        {166, std::to_string(wtfs)},
    };
    // The menu's feature id wins over the caller's. Otherwise the caller's gets a prefix, for
    // example "MAC.Stock.singlexgsg". If both are empty, field 362 is left out.
    if (!menuFeatureID.empty())
        fields.emplace_back(362, menuFeatureID);
    else if (!featureid.empty())
        fields.emplace_back(362, std::string(IsPcKcbMode() ? "PC" : "MAC") + "." + featureid);
    return SendWtOrder(nIndex, kFuncOrder, zhlb, fields);
}

// --- One-key subscription --------------------------------------------------------------

std::string ETradeUserInfoView::RowText(int32_t nRow, int32_t nCol) const {
    // A row or column out of range gives an empty text, so callers can pass a column index that is
    // still negative without testing it first.
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size() || nCol < 0) return {};
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (static_cast<size_t>(nCol) >= row.size()) return {};
    return TradeCellText(row[static_cast<size_t>(nCol)]);
}

// Blocks until the alert is answered and returns its result, which callers pass to handleResult
// together with a tag.
int ETradeUserInfoView::RunAlert(const std::string& message, const std::string& informative,
                                 bool bCancel) {
    tk::TRef<tk::CAlert> alert =
        tk::CAlert::AlertWithMessage(message, "确定", bCancel ? "取消" : "", "", informative);
    // Alerts can nest, because events still run during the modal loop. The outer alert is put back
    // afterwards, so m_pShownAlert names the one still open.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    return nResult;
}

// Unticks rows that cannot be subscribed before counting, so the number the user confirms leaves
// them out. The sending starts later, from HandleOrderAlert.
void ETradeUserInfoView::OnYjxgsg() {
    TK_CHECK_MAIN_THREAD();
    if (m_checkset && m_nxgsg_zdksindex >= 0) {
        // Works on a copy of the ticks, because the loop removes entries from the set itself.
        const std::vector<int> ticked = m_checkset->Indexes();
        for (int r : ticked) {
            if (r < 0 || static_cast<size_t>(r) >= showDataArray.size()) continue;
            const QueryRow& row = showDataArray[static_cast<size_t>(r)];
            if (static_cast<size_t>(m_nxgsg_zdksindex) >= row.size()) continue;
            const auto* pCell = std::get_if<QueryEditCell>(&row[m_nxgsg_zdksindex]);
            // A cell that is not editable keeps its tick here; SendYjXgsg tests its quantity
            // later.
            if (pCell == nullptr) continue;
            // Both the stored and the entered quantity must be positive. A row with 1000 stored
            // and 0 entered loses its tick.
            if (TradeTextInteger(pCell->oldvalue) > 0 && TradeTextInteger(pCell->newvalue) > 0)
                continue;
            m_checkset->Remove(r);
            if (m_rowviewdict) {
                // Only rows that have a view at present need repainting. They are found by a key
                // such as "row_3".
                const auto it = m_rowviewdict->find("row_" + std::to_string(r));
                if (it != m_rowviewdict->end() && it->second) it->second->SetNeedsDisplay();
            }
        }
    }
    const int32_t n = GetSelectRowCount();
    if (n == 0) {
        showAlertFlag = true;
        handleResult(RunAlert("提示", "请选择要申购的新股!", false), kAlertInfo);
        return;
    }
    handleResult(RunAlert("提示", Format("共有%i笔新股需要申购,请确认!", n), true), kAlertXgsg);
}

void ETradeUserInfoView::OnYjxgsg2() {
    TK_CHECK_MAIN_THREAD();
    StartBatch(kIndexXgsg);
}

ETradeUserInfoView::EBatchSend ETradeUserInfoView::SendYjXgsg(int32_t nRow) {
    TK_CHECK_MAIN_THREAD(EBatchSend::kNotSent);
    // The result steers SendBatchFrom: kSkipped moves on to the next ticked row, kNotSent ends the
    // batch, and kSent makes it wait for an answer.
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return EBatchSend::kSkipped;
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    const std::string code = RowText(nRow, m_zqdmindex);
    const std::string price = RowText(nRow, m_nxgsg_sgjgindex);
    std::string quantity;
    if (m_nxgsg_zdksindex >= 0 && static_cast<size_t>(m_nxgsg_zdksindex) < row.size()) {
        const QueryCell& cell = row[static_cast<size_t>(m_nxgsg_zdksindex)];
        const auto* pEdit = std::get_if<QueryEditCell>(&cell);
        // An editable cell counts with what the user entered, not with the value it was loaded
        // with.
        quantity = pEdit != nullptr ? pEdit->newvalue : TradeCellText(cell);
        if (TradeTextInteger(quantity) < 1) return EBatchSend::kSkipped;
    }
    const int32_t nFlag = Qsjc() == "BRKH" ? 58 : 0;
    const char* pszFeature = m_nhostype == 1 ? "Credit.singlexgsg" : "Stock.singlexgsg";
    int32_t nZhlb = 0;
    // The account kind column decides when the row has one. Otherwise the market name does: a name
    // starting with "深圳" or ending with "创业板" gives 0, and other names, an empty one included,
    // give 1.
    if (m_nzhlbindex >= 0 && static_cast<size_t>(m_nzhlbindex) < row.size()) {
        nZhlb = static_cast<int32_t>(std::clamp<int64_t>(
            TradeTextInteger(RowText(nRow, m_nzhlbindex)), INT32_MIN, INT32_MAX));
    } else {
        const std::string market = RowText(nRow, m_nsclbindex);
        constexpr std::string_view kCyb = "创业板";
        const bool bSz = market.starts_with("深圳") || market.ends_with(kCyb);
        nZhlb = bSz ? 0 : 1;
    }
    // The number is limited to the 32-bit range before the cast, so an oversized entry becomes
    // INT32_MAX and does not wrap to another quantity.
    const auto nQuantity =
        static_cast<int32_t>(std::clamp<int64_t>(TradeTextInteger(quantity), INT32_MIN, INT32_MAX));
    return sendTradeWTData(kIndexXgsg, code, price, nQuantity, nFlag, false, 0, pszFeature, nZhlb)
               ? EBatchSend::kSent
               : EBatchSend::kNotSent;
}

// --- The batch -------------------------------------------------------------------------

void ETradeUserInfoView::StartBatch(int32_t nIndex) {
    // One batch at a time, whichever kind it is. This return and the one for no ticked row come
    // before any state changes, so a running batch keeps its counters.
    if (m_byjxgsgflag || m_bhyzqflag) return;
    const int32_t nFirst = TickedRowFrom(0);
    if (nFirst < 0) return;
    (nIndex == kIndexXgsg ? m_byjxgsgflag : m_bhyzqflag) = true;
    // Must be set before the first send: SendWtOrder compares its index with this to tie the order
    // to the batch.
    m_nBatchIndex = nIndex;
    m_nselnum = GetSelectRowCount();
    m_ntotalnum = m_nsuc = m_nfail = 0;
    m_errinfo.clear();
    startanimate2();
    SendBatchFrom(nFirst);
}

// Finds the lowest ticked row at or after nRow. With rows 1, 4 and 6 ticked, 2 gives 4 and 7 gives
// -1. The ticks are read afresh on each call, so one removed during the batch is no longer sent.
int32_t ETradeUserInfoView::TickedRowFrom(int32_t nRow) const {
    if (!m_checkset) return -1;
    for (int r : m_checkset->Indexes())  // ascending
        if (r >= nRow && r >= 0 && static_cast<size_t>(r) < showDataArray.size()) return r;
    return -1;
}

// Sends at most one order and returns; OnBatchAnswer calls it again for the next row. With rows 1,
// 4 and 6 ticked and no quantity in 4, row 1 goes out, its answer leads past 4, m_nselnum drops
// from 3 to 2, and row 6 is sent as the second and last order.
void ETradeUserInfoView::SendBatchFrom(int32_t nFrom) {
    for (int32_t r = TickedRowFrom(nFrom); r >= 0; r = TickedRowFrom(r + 1)) {
        m_ncurindex = r;
        // The number is assigned before the send because the callback captures it there. The
        // serial runs on from batch to batch, so an answer from an earlier batch does not match an
        // order of this one.
        m_nBatchOrder = ++m_nBatchSerial;
        const EBatchSend e = m_nBatchIndex == kIndexXgsg ? SendYjXgsg(r) : SendHyzq(r);
        if (e == EBatchSend::kSent) {
            ++m_ntotalnum;
            const uint32_t nOrder = m_nBatchOrder;
            tk::TWeakRef<ETradeUserInfoView> weak(this);
            // The timer is not cancelled when the answer arrives. It carries its order's number,
            // and OnBatchOrderOverdue ignores it once the batch has moved on.
            tk::CRunLoop::Main().PerformAfterDelay(kBatchAnswerWait, this, [weak, nOrder] {
                if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->OnBatchOrderOverdue(nOrder);
            });
            return;
        }
        if (e == EBatchSend::kNotSent) {
            EndBatch(true);
            return;
        }
        --m_nselnum;  // passed over: not an order of the batch
    }
    // No ticked row is left. This is also the end when the last rows were passed over, where no
    // further answer would come to close the batch.
    EndBatch(false);
}

// Counts the answer to the row in m_ncurindex, then sends the next row or closes the batch. A
// refusal does not stop the remaining rows.
void ETradeUserInfoView::OnBatchAnswer(const ParseRecv& p) {
    if (myTableView && myTableView->IsRowSelected(m_ncurindex)) {
        tk::CIndexSet selection = myTableView->SelectedRowIndexes();
        selection.Remove(m_ncurindex);
        myTableView->SelectRowIndexes(selection, false);
    }
    if (p.bsucflag) {
        ++m_nsuc;
    } else {
        ++m_nfail;
        // A later refusal replaces the earlier text. One without btipflag is counted but leaves
        // the text as it was.
        if (p.btipflag) m_errinfo = p.psErrorData.value_or("");
    }
    // m_nselnum has already been lowered for rows passed over. With 1 order sent out of 3 the
    // batch goes on from the row after the current one.
    if (m_ntotalnum < m_nselnum) {
        SendBatchFrom(m_ncurindex + 1);
        return;
    }
    EndBatch(false);
}

void ETradeUserInfoView::OnBatchOrderOverdue(uint32_t nOrder) {
    TK_CHECK_MAIN_THREAD();
    // Acts only if the batch still waits for this very order; a timer left from an answered order
    // has an older number.
    if (nOrder != m_nBatchOrder || !(m_bhyzqflag || m_byjxgsgflag)) return;
    EndBatch(true);
}

// Resets the batch before an alert opens, because events can arrive during the modal loop and must
// find no batch running. The counters are kept for the summary and cleared by the next StartBatch.
void ETradeUserInfoView::EndBatch(bool bLost) {
    // Read before the index is cleared on the next line, since the summary's wording depends on
    // it.
    const bool bHyzq = m_nBatchIndex == kIndexHyzq;
    m_nBatchIndex = 0;
    m_nBatchOrder = 0;
    EndBusy();
    m_bhyzqflag = false;
    m_byjxgsgflag = false;
    if (bLost) {
        // The centre may have taken orders before the loss: show them.
        refreshpage();
        return;
    }
    // Every ticked row was passed over, so there is nothing to report.
    if (m_ntotalnum == 0) return;
    const std::string text = BatchSummary(bHyzq, m_ntotalnum, m_nsuc, m_nfail, m_errinfo);
    handleResult(RunAlert("提示", text, false), kAlertInfo);
    // The refresh waits until the summary is closed, and is left out when no order was accepted,
    // as the rows have not changed through this batch.
    if (m_nsuc > 0) refreshpage();
}

// --- Answers -----------------------------------------------------------------------------

void ETradeUserInfoView::OnOrderAnswer(const ParseRecv& p, int32_t nIndex) {
    // The cost price is a single order outside the batches. Its busy state ends before the alert
    // opens, and the page is refreshed only on success.
    if (nIndex == kIndexCbj) {
        const std::string text =
            p.bsucflag ? std::string("修改成本价申请已提交")
                       : "修改成本价已提交,证券系统返回的原因:\r" + p.psErrorData.value_or("");
        EndBusy();
        handleResult(RunAlert("提示", text, false), kAlertInfo);
        if (p.bsucflag) refreshpage();
        return;
    }
    // A batch's answer after the batch ended (lost, or the rows cleared)
    // starts nothing.
    if (nIndex != m_nBatchIndex || !(m_bhyzqflag || m_byjxgsgflag)) return;
    OnBatchAnswer(p);
}

void ETradeUserInfoView::OnOrderLost(int32_t nIndex) {
    // 0 is the idle value of m_nBatchIndex, so a loss reported without an index must not match it.
    if (nIndex != 0 && nIndex == m_nBatchIndex && (m_bhyzqflag || m_byjxgsgflag)) EndBatch(true);
}

// Returns true for the tags it owns, even when the user declined, and false for the others so that
// the caller can deal with them. A result of 1 means confirmed.
bool ETradeUserInfoView::HandleOrderAlert(int32_t nResult, int32_t nTag) {
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    switch (nTag) {
        case kAlertHyzq:
            showAlertFlag = false;
            if (nResult == 1) {
                hyzqdoBuySell2();
            } else {
                // OnCancelHyzq opens an alert of its own, so it waits until this one has closed.
                // Declining a subscription shows no such notice.
                tk::CRunLoop::Main().PerformAfterDelay(kAfterAlert, this, [weak] {
                    if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->OnCancelHyzq();
                });
            }
            return true;
        case kAlertXgsg:
            showAlertFlag = false;
            if (nResult == 1) OnYjxgsg2();
            return true;
        case kAlertZdhy:
            showAlertFlag = false;
            if (nResult == 1) {
                // OnSelZdhy passes the order message on and closes the window, so it too runs
                // after the alert is gone. It uses the row that ShowZdhyConfirm stored in
                // m_nzdhy_rowindex and checks it again.
                tk::CRunLoop::Main().PerformAfterDelay(kAfterAlert, this, [weak] {
                    if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->OnSelZdhy();
                });
            }
            return true;
        default:
            return false;
    }
}
