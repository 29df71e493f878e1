// The query view's refresh paths, its answer intake with the parser choice
// and the two dispatch tables, the order-answer path of the funds and
// priority requests, and the copy of the received rows into the shown rows
// in sort order.
//
// Busy state: it ends on every answer taken and on every answer lost (the
// bridge's time-out, another client's answer, a parameter missing), so a
// page is never left with its spinner running and its buttons off. No
// request, answer or cell text is logged.
#include <chrono>

#include "platform/Clock.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/TradePageRecords.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/TradeQuerySend.h"

namespace {

using tradequery::AnswerIndex;
using tradequery::AnswerSession;
using wtanswer::ReadInt;

// Sends the list queries and turns their answers into shown rows. A refresh clears the old rows,
// sets the whole-list mode and sends; OnReceiveData checks the session, picks a parser, fills
// rawDataArray, and SortDataArray copies that into showDataArray. Holdings, the credit panels and
// tag 228 need several queries, each sent when the one before has been answered. The funds and
// priority answers arrive at OnTradeRecv1 instead, which posts them as a notification in the form
// that OnTradeRecv unpacks. EndBusy closes these roads, except where a follow-up answer is still
// awaited.
constexpr const char* kMsgRecvTradeInfo = "MSG_RECV_TRADEINFO";
constexpr int32_t kWholeList = 1004;
constexpr int32_t kReqLines = 300;
constexpr int32_t kTotalLines = 15000;
constexpr int32_t kQueryZjcx = 10;
constexpr int32_t kQueryGfcx = 146;
constexpr int32_t kQueryXyzc = 214;
constexpr int32_t kQueryFzgl = 235;
constexpr int32_t kQueryRzfz = 233;
constexpr int32_t kQueryRqfz = 234;

// Civil-date day number of yyyyMMdd (days since 1970-01-01); the day count
// of a range is the difference of two civil dates, whatever the zone.
int64_t DayNumber(int32_t nDate) {
    // Splits the digits by division: 20240301 gives 2024, 3 and 1. Subtracting day numbers handles
    // month lengths and leap years, so 20240228 to 20240301 counts as 2 days.
    const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)},
                             day{static_cast<unsigned>(d)}};
    return sys_days(ymd).time_since_epoch().count();
}

// Tags whose date range refreshpageWithDate limits; for other tags just the order of the two dates
// is checked.
bool IsHistoryTag(int32_t nTag) {
    switch (nTag) {
        case 57:
        case 58:
        case 60:
        case 136:
        case 137:
        case 159:
        case 164:
        case 172:
        case 173:
        case 192:
            return true;
        default:
            return false;
    }
}

}  // namespace

// --- Refresh ---------------------------------------------------------------------------

void ETradeUserInfoView::EndBusy() {
    stopanimate();
    TellBarQuerying(false);
}

void ETradeUserInfoView::refreshpage() {
    TK_CHECK_MAIN_THREAD();
    if (!IsCanQueryOther()) return;
    // Tag 228 is loaded in two rounds, and clearing the flag starts again with the first.
    // OnReceiveData sets it when that round's answer is in.
    if (WTtag2 == 228) m_bzhxxcxflag = false;
    m_bqueryflag = false;
    if (m_nodatatipLabel && m_nodatatipLabel->Alpha() == 1.0) m_nodatatipLabel->setAlpha(0);
    // Returns before the animation starts, since no answer would come to stop it.
    if (GetQueryindexFromTag(WTtag2) == 111 && Qsjc() == "BRKF" && m_nHZFX == 0 &&
        m_strdbpdfkhh.empty())
        return;
    startanimate();
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    // Runs refreshpage1 from the run loop instead of inside this call, so the animation is started
    // before the request is built. The weak reference covers a view that is released in between.
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
        if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->refreshpage1();
    });
}

void ETradeUserInfoView::refreshpage1() {
    TK_CHECK_MAIN_THREAD();
    m_buserrefflag = false;
    if (WTtag2 == 164) m_bfirstcxflag = true;
    pageIndex = 0;
    const int32_t nQuery = GetQueryindexFromTag(WTtag2);
    // True means the account list was asked for through QueryGddm, so no list query follows and
    // the busy state ends here.
    if (QueryCache(nQuery)) {
        EndBusy();
        return;
    }
    // Has to be set before the answer arrives, because OnReceiveData discards a list answer in any
    // other mode. The request type is the query number plus the same 1004, so 146 is sent as 1150.
    npagemode = kWholeList;
    cleardsdata();
    if (nQuery == kQueryGfcx && IsBarShown()) strawzjgf = st_zjgfinfo{};
    sendTradeQueryData(static_cast<int16_t>(nQuery), static_cast<int16_t>(nQuery + kWholeList), 0,
                       m_pclient ? m_pclient->sessionid : 0, 0, kReqLines, kTotalLines, "");
}

// Differs from refreshpage in that it asks QueryCache2 and sends within the call. It also leaves
// m_buserrefflag as it is.
void ETradeUserInfoView::refreshpage2() {
    TK_CHECK_MAIN_THREAD();
    if (!IsCanQueryOther()) return;
    m_bqueryflag = false;
    if (m_nodatatipLabel && m_nodatatipLabel->Alpha() == 1.0) m_nodatatipLabel->setAlpha(0);
    startanimate();
    pageIndex = 0;
    const int32_t nQuery = GetQueryindexFromTag(WTtag2);
    if (QueryCache2(nQuery)) {
        EndBusy();
        return;
    }
    cleardsdata();
    npagemode = kWholeList;
    if (nQuery == kQueryGfcx && IsBarShown()) strawzjgf = st_zjgfinfo{};
    sendTradeQueryData(static_cast<int16_t>(nQuery), static_cast<int16_t>(nQuery + kWholeList), 0,
                       m_pclient ? m_pclient->sessionid : 0, 0, kReqLines, kTotalLines, "");
}

void ETradeUserInfoView::refreshpage3() {
    TK_CHECK_MAIN_THREAD();
    if (!IsCanQueryOther()) return;
    const auto nRows = static_cast<int64_t>(showDataArray.size());
    const int64_t nSince = platform::CurrentClock().WallSeconds() - m_lastreftime;
    if (nRows <= 100 || nSince <= nRows / 10) refreshpage();
}

// Checks the bar view's dates before the query is sent. Without a bar view both dates are 0, which
// passes both checks.
void ETradeUserInfoView::refreshpageWithDate() {
    TK_CHECK_MAIN_THREAD();
    const DateSave* pSave = barView ? barView->saveDate() : nullptr;
    const int32_t nStart = pSave ? pSave->nStartDate : 0;
    const int32_t nEnd = pSave ? pSave->nEndDate : 0;
    const std::string qsjc = Qsjc();
    if (qsjc != "BRKD" && IsHistoryTag(WTtag2)) {
        const int32_t nLimit = qsjc == "BRKB" ? 60 : 365;
        // The limit itself is allowed: 20240101 to 20241231 is 365 days and passes, one day more
        // is refused. A start after the end gives a negative number, passes here and is caught by
        // the next check.
        if (DayNumber(nEnd) - DayNumber(nStart) > nLimit) {
            ShowAlert("查询间隔不能大于" + std::to_string(nLimit) + "天");
            return;
        }
    }
    if (nEnd < nStart) {
        ShowAlert("时间设置错误");
        return;
    }
    refreshpage2();
}

void ETradeUserInfoView::ResetZjgf(int32_t nQuery) {
    TK_CHECK_MAIN_THREAD();
    if (nQuery != kQueryGfcx || !IsBarShown()) return;
    stzjgf = stzjgfjj = stzjgflc = st_zjgfinfo{};
    resetToolbar();
}

bool ETradeUserInfoView::QueryCache(int32_t nQuery) {
    if (nQuery != 2 && nQuery != 148) return false;
    QueryGddm();
    return true;
}

// Shows a list from data already held and sends nothing. False tells the caller that the query has
// no such list.
bool ETradeUserInfoView::showCache(int32_t nQuery) {
    TK_CHECK_MAIN_THREAD(false);
    switch (nQuery) {
        case 2:
        case 148:
            m_bqueryflag = true;
            showGddm();
            return true;
        case 19:
            showJjgs();
            return true;
        case 20:
            showJjzh();
            return true;
        case 21:
            showJjdm();
            return true;
        case 70:
            showLcgs();
            return true;
        case 71:
            showLczh();
            return true;
        case 72:
            showLcdm();
            return true;
        default:
            return false;
    }
}

// --- Answer intake ---------------------------------------------------------------------

void ETradeUserInfoView::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    m_bqueryflag = true;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const int64_t nSession = AnswerSession(pOption);
    // The session in the answer must still lead to this view's client. After a change of account
    // the old answer is dropped, but the busy state ends all the same.
    if (pOption == nullptr || pCore == nullptr || nSession < 0 || !m_pclient ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient) {
        EndBusy();
        return;
    }
    const int32_t nIndex = AnswerIndex(pOption);
    const std::string qsjc = Qsjc();
    const bool bHold = WTtag2 == 146 || WTtag2 == 6;
    auto parser = std::make_shared<ParseRecv>();
    // A missing answer is parsed as an empty value. The reference keeps that temporary alive to
    // the end of the method.
    const platform::CValue& answer = pAnswer != nullptr ? *pAnswer : platform::CValue();
    // The first match decides. Some conditions look at the view's tag and others at the index of
    // the answered request, and the two can differ when a view sends follow-up queries.
    if (qsjc == "BRKK" && bHold)
        parser->parseit2(answer);
    else if (qsjc == "BRKA" && bHold && m_nhostype == 0)
        parser->parseit4(answer);
    else if (qsjc == "BRKA" && WTtag2 == 100)
        parser->parseit5(answer);
    else if ((qsjc == "BRKH" || qsjc == "BRKA" || qsjc == "BRKC") && nIndex == 124)
        parser->parseit3(answer);
    else if (qsjc == "BRKD" && nIndex == 100)
        parser->parseit5(answer);
    else if (qsjc == "BRKF" && nIndex == 232)
        parser->parseit6(answer);
    else if (qsjc == "BRKF" && nIndex == 236)
        parser->parseit7(answer);
    else
        parser->parseit(answer);
    // A lost answer (the bridge's time-out) ends the busy state silently.
    if (wtanswer::IsTimeOutAnswer(*parser)) {
        EndBusy();
        m_bfirstviewflag = false;
        return;
    }
    ParseRecv& p = *parser;
    const int32_t nQuery = GetQueryindexFromTag(WTtag2);
    // ntotalline is set anew from the rows now held, while nrealtotalline adds up the row counts
    // the answers report.
    auto finishList = [this, &p](bool bGrid, int32_t nQ) {
        m_positionstr = getCxInfo(p, rawDataArray, nQ);
        ntotalline = static_cast<int64_t>(rawDataArray.size());
        nrealtotalline += p.nrownum;
        if (bGrid) initGridFrame(p, nQ);
    };
    switch (nIndex) {
        case 106:
        case 112:
        case 114:
        case 156:
        case 157:
            // The grid is set up after sorting here, so finishList is told to leave it out.
            finishList(false, nQuery);
            SortDataArray();
            initGridFrame(p, nQuery);
            if (barView) barView->UpdateQueryInfo(false);
            resetToolbar();
            EndBusy();
            ReloadTable();
            m_bfirstviewflag = false;
            return;
        case 131:
            getCxInfo(p, rawDataArray, 131);
            if (barView) barView->UpdateSgdInfo();
            EndBusy();
            return;
        case 2:
        case 148:
            OnGDDM(pAnswer != nullptr ? *pAnswer : platform::CValue(), nSession);
            if (barView) barView->UpdateQueryInfo(false);
            resetToolbar();
            EndBusy();
            showGddm();
            m_bfirstviewflag = false;
            return;
        case 228:
            if (m_bzhxxcxflag) {
                finishList(true, nQuery);
                if (barView) barView->UpdateQueryInfo(false);
                resetToolbar();
                EndBusy();
                ReloadTable();
                m_bfirstviewflag = false;
            } else {
                // The first round yields just one figure, field 1192 of the first row, and then
                // starts the second. refreshpage1 is called directly because refreshpage would
                // clear the flag and repeat the first round without end. The busy state stays on
                // until the second answer.
                m_bzhxxcxflag = true;
                m_fzslxfy_qshjlxfy = TradeTextNumber(p.getFieldData(0, 1192));
                tk::TWeakRef<ETradeUserInfoView> weak(this);
                tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
                    if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->refreshpage1();
                });
            }
            return;
        case 230:
            EndBusy();
            return;
        default:
            break;
    }
    // The whole-list intake; an answer outside the whole-list mode is stale
    // and ends the busy state.
    if (npagemode != kWholeList) {
        EndBusy();
        return;
    }
    if (nQuery == kQueryGfcx && IsBarShown()) GetGfcxInfo(p);
    nmaxpage = 1;
    auto sendNext = [this](int32_t nNext) {
        sendTradeQueryData(static_cast<int16_t>(nNext), static_cast<int16_t>(nNext + kWholeList), 0,
                           m_pclient ? m_pclient->sessionid : 0, 0, kReqLines, kTotalLines, "");
    };
    // The margin panels show their answers; the chains' follow-up queries
    // are sent after the panel took the answer.
    bool bPanel = true;
    // The chains by tag are 233 then 234, 234 then 233, and 235 then 234 then 10. -1 ends a chain,
    // so under tag 233 the answer to 234 sends nothing more.
    int32_t nNext = -1;
    if (WTtag2 == 183) {
        // the credit-account summary panel
    } else if (WTtag2 == kQueryRzfz && (nIndex == kQueryRzfz || nIndex == kQueryRqfz)) {
        nNext = nIndex == kQueryRzfz ? kQueryRqfz : -1;
    } else if (WTtag2 == kQueryRqfz && (nIndex == kQueryRqfz || nIndex == kQueryRzfz)) {
        nNext = nIndex == kQueryRqfz ? kQueryRzfz : -1;
    } else if (WTtag2 == kQueryFzgl &&
               (nIndex == kQueryFzgl || nIndex == kQueryRqfz || nIndex == kQueryZjcx)) {
        nNext = nIndex == kQueryFzgl ? kQueryRqfz : (nIndex == kQueryRqfz ? kQueryZjcx : -1);
    } else {
        bPanel = false;
    }
    if (bPanel) {
        ShowPanelAnswer(nIndex, p);
        if (nNext >= 0) sendNext(nNext);
        EndBusy();
        m_bfirstviewflag = false;
        return;
    }
    initGridFrame(p, nQuery);
    m_positionstr = getCxInfo(p, rawDataArray, nQuery);
    ntotalline = static_cast<int64_t>(rawDataArray.size());
    nrealtotalline += p.nrownum;
    if (nQuery == kQueryGfcx && IsBarShown()) {
        SortDataArray();
        // The page ends with the funds answer (the order-answer path).
        const int32_t nFunds = m_nhostype == 1 ? kQueryXyzc : kQueryZjcx;
        // Sent with the plain query number as its type, without the 1004 of a list. The method
        // returns without ending the busy state, which OnTradeRecv does once the funds answer is
        // in.
        sendTradeQueryData(static_cast<int16_t>(nFunds), static_cast<int16_t>(nFunds), 0,
                           m_pclient ? m_pclient->sessionid : 0, 0, kReqLines, kTotalLines, "");
        return;
    }
    if (barView) barView->UpdateQueryInfo(false);
    resetToolbar();
    SortDataArray();
    ReloadTable();
    EndBusy();
    m_bfirstviewflag = false;
}

// --- Sorting ---------------------------------------------------------------------------

void ETradeUserInfoView::SortDataArray() {
    TK_CHECK_MAIN_THREAD();
    m_sortKey.nTag = WTtag2;
    m_sortKey.nAutoCol = m_nxgsg_zdksindex;
    const auto eType = static_cast<EQuerySortType>(m_nsorttype);
    if (eType == EQuerySortType::kAscending || eType == EQuerySortType::kDescending) {
        m_sortKey.nField = m_nsortcol;
        // The sort column is counted without the account-class cell, so from that cell on the
        // field lies one further. With the class at 3, column 2 stays 2 and column 3 becomes 4.
        if (m_nzhlbindex >= 0 && m_nsortcol >= m_nzhlbindex) ++m_sortKey.nField;
        // The rows are appended below, so this has to leave showDataArray empty or the old rows
        // would be shown twice.
        RemoveAllData();
        if (!rawDataArray.empty()) {
            // The received rows are copied once, straight into sorted order.
            showDataArray.reserve(rawDataArray.size());
            for (size_t i : TradeSortOrder(rawDataArray, m_sortKey, eType))
                showDataArray.push_back(rawDataArray[i]);
        }
        return;
    }
    if (WTtag2 == 151) {
        // Edited priorities stay until a refresh replaces them.
        if (showDataArray.empty() && !rawDataArray.empty()) showDataArray = rawDataArray;
        return;
    }
    RemoveAllData();
    showDataArray = rawDataArray;
}

void ETradeUserInfoView::ResortData() {
    TK_CHECK_MAIN_THREAD();
    SortDataArray();
    ReloadTable();
    // A header click sets this flag so that singleClick and doubleClick swallow the click.
    // Clearing it after the re-sort lets the next click on a row work again.
    m_bclickcolflag = false;
}

// --- The order-answer path -------------------------------------------------------------

bool ETradeUserInfoView::IsCurClient() const {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return m_pclient && pCore != nullptr && m_nhostype >= 0 &&
           pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) == m_pclient;
}

bool ETradeUserInfoView::IsZqTsFlag() const {
    const std::string qsjc = Qsjc();
    return qsjc != "BRKB" && qsjc != "BRKG" && qsjc != "BRKA";
}

int32_t ETradeUserInfoView::GetSelectRowCount() {
    TK_CHECK_MAIN_THREAD(0);
    return m_checkset ? m_checkset->Count() : 0;
}

// Filters the answers of the order path before they are posted. A wrong session or a time-out is
// also reported to OnOrderLost, so the step that was waiting learns that no answer will come.
void ETradeUserInfoView::OnTradeRecv1(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const int64_t nSession = AnswerSession(pOption);
    const int32_t nIndex = AnswerIndex(pOption);
    if (pOption == nullptr || pCore == nullptr || nSession < 0 || !m_pclient ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient) {
        EndBusy();
        OnOrderLost(nIndex);
        return;
    }
    // 10 and 214 belong to the funds chain that follows a holdings query. An index outside this
    // list ends the busy state and is not posted.
    switch (nIndex) {
        case 10:
        case 152:
        case 153:
        case 154:
        case 166:
        case 214:
        case 232:
            break;
        default:
            EndBusy();
            return;
    }
    auto parser = std::make_shared<ParseRecv>();
    parser->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (wtanswer::IsTimeOutAnswer(*parser)) {
        EndBusy();
        OnOrderLost(nIndex);
        return;
    }
    tk::CUserInfo info;
    info["RESULT"] = std::move(parser);
    info["INDEX"] = std::to_string(nIndex);
    tk::CNotificationCenter::Default().Post(kMsgRecvTradeInfo, this, std::move(info));
}

void ETradeUserInfoView::TakeCreditSummary(const ParseRecv& p) {
    // Starts from zeros, and only the first slot of each of the three figures is filled from the
    // answer's first row.
    st_zjgfinfoex ex{};
    ex.xy_jzc[0] = TradeTextNumber(p.getFieldData(0, 296));
    ex.xy_zfz[0] = TradeTextNumber(p.getFieldData(0, 1193));
    ex.xy_kybzj[0] = TradeTextNumber(p.getFieldData(0, 1173));
    if (barView) barView->setStzjgfex(ex);
}

void ETradeUserInfoView::OnTradeRecv(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (n.object != this) {
        EndBusy();
        return;
    }
    const auto it = n.userInfo.find("RESULT");
    // The cast yields null unless the entry holds exactly a shared pointer to ParseRecv, so the
    // type stored by the sender has to stay the same.
    const auto* pp =
        it != n.userInfo.end() ? std::any_cast<std::shared_ptr<ParseRecv>>(&it->second) : nullptr;
    if (pp == nullptr || !*pp) {
        EndBusy();
        return;
    }
    ParseRecv& p = **pp;
    int64_t nIndex = -1;
    ReadInt(n.Text("INDEX"), &nIndex);
    EndBusy();
    if (nIndex == kQueryZjcx) {
        // The funds rows go into a local list, so the holdings already in rawDataArray are not
        // mixed with them. The reload then shows those holdings.
        std::vector<QueryRow> scratch;
        scratch.reserve(3);
        int32_t nRows = 0;
        bool bSuc = false;
        getCXInfo(p, scratch, kQueryZjcx, &nRows, &bSuc);
        if (barView) barView->UpdateQueryInfo(false);
        resetToolbar();
        EndBusy();
        ReloadTable();
        m_bfirstviewflag = false;
        return;
    }
    // Credit accounts take one step more: the summary goes to the bar view, and query 10 follows
    // to finish the page.
    if (nIndex == kQueryXyzc) {
        TakeCreditSummary(p);
        sendTradeQueryData(kQueryZjcx, kQueryZjcx, 0, m_pclient ? m_pclient->sessionid : 0, 0,
                           kReqLines, kTotalLines, "");
        return;
    }
    if (nIndex == 182 || nIndex == 166 || nIndex == 232) {
        OnOrderAnswer(p, static_cast<int32_t>(nIndex));
        return;
    }
    // What remains is the priority requests: an accepted one is confirmed by its index, a refused
    // one shows the server's error text.
    std::string text;
    if (p.bsucflag) {
        if (nIndex == 152)
            text = "保存优先级调整已提交!";
        else if (nIndex == 153)
            text = "优先级全部清空已提交!";
        else if (nIndex == 154)
            text = "顺序优先级设置已提交!";
    } else {
        text = p.psErrorData.value_or("");
    }
    ShowAlert(text);
    ClearInputView();
    // Loads the list again after success and failure alike, with the editor closed first, so the
    // shown priorities come from the server and not from the edit.
    refreshpage();
}
