// Cancelling from the cancel list: the confirmation, the run of cancel
// requests (one in flight at a time, the next sent from the previous
// answer), the answers and the one summary of a run.
//
// A run that cannot send (no, another or a logged-out client, the bridge
// refusing) ends at once with the busy mark cleared and no message. No
// request or answer text is logged.
#include <string>

#include "base/str/FillLayout.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeWTCancelView.h"
#include "trade/query/TradeQuerySend.h"

// A tick is an index into the rows as they are shown now, not an order number, so callers check
// the result against ShownRows() before they read a row.
int32_t ETradeWTCancelView::FirstTicked() const {
    return m_checkset.First();
}

// Runs through to the end of the confirmation in one call: RunConfirm returns the button's result
// and handleResult starts the requests. m_ncdflag, set on the way, tells DoWtCancel whether one
// order or the ticked run was confirmed.
void ETradeWTCancelView::myWtCancel() {
    TK_CHECK_MAIN_THREAD();
    if (ShownRows() == 0) return;
    if (m_checkset.Empty()) {
        if (IsHasCheckBox()) {
            ShowAlert("撤单确认", "请选择您要撤销的交易单!");
        }
        return;
    }
    m_ncdflag = ECancelMode::kOne;
    const int32_t nRow = FirstTicked();
    if (nRow < 0 || nRow >= ShownRows()) return;
    // Today's orders also include finished ones, so the status text decides: one containing 撤 or
    // 全部成交 is refused, while 部分成交 contains neither and goes on. Without a status position RowText
    // gives an empty string, and the order goes on too.
    if (m_bdrwtcx) {
        const std::string status = RowText(nRow, m_ncdbzsmindex);
        if (status.find("撤") != std::string::npos ||
            status.find("全部成交") != std::string::npos) {
            ShowAlert("提示", "该记录不允许撤单!");
            return;
        }
    }
    std::string text;
    if (m_checkset.Count() == 1) {
        const std::string title = GetCdTitlestr();
        text = FillLayout(
            "请确认以下信息:\r\r操作类别:   股票撤单\r买卖方向:   %@\r%@代码:   %@\r%@名称:   "
            "%@\r合同编号:   %@\r",
            {RowText(nRow, m_nywmcindex), title, RowText(nRow, m_gpcodeindex), title,
             RowText(nRow, m_nnameindex), RowText(nRow, m_wtbhindex)});
    } else {
        m_ncdflag = ECancelMode::kTicked;
        // The count is fixed at confirmation; OnCancelRunAnswer uses it as the upper limit of
        // requests in the run.
        multiSelectCount = m_checkset.Count();
        text = "共有" + std::to_string(multiSelectCount) + "笔委托需要撤单,请确认";
    }
    handleResult(RunConfirm(text));
}

void ETradeWTCancelView::handleResult(int32_t nResult) {
    TK_CHECK_MAIN_THREAD();
    if (nResult != 1) return;
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
    startanimate2();
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    // Even with a delay of 0 the work waits for the run loop, so this call and the click behind it
    // return first. The weak reference covers a view destroyed in between.
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
        if (tk::TRef<ETradeWTCancelView> p = weak.Get()) p->DoWtCancel();
    });
}

void ETradeWTCancelView::DoWtCancel() {
    TK_CHECK_MAIN_THREAD();
    m_nfail = m_nsuc = m_ntotal = 0;
    if (WTtag != 0) return;
    const int32_t nRow = FirstTicked();
    if (m_ncdflag == ECancelMode::kOne) {
        if (nRow >= 0 && nRow < ShownRows()) SendRowCancel(nRow, IsPhTags() ? kTagOnePh : kTagOne);
    } else if (m_ncdflag == ECancelMode::kTicked) {
        if (nRow >= 0 && nRow < ShownRows()) {
            // m_ntotal counts the requests begun, this one included, and m_ncurindex remembers its
            // row, so that the answer can be matched to it and the next ticked row looked up.
            m_ntotal = 1;
            m_ncurindex = nRow;
            SendRowCancel(nRow, IsPhTags() ? kTagRunPh : kTagRun);
        }
    }
}

bool ETradeWTCancelView::SendRowCancel(int32_t nRow, int32_t nTag) {
    return sendTradeWTData(
        static_cast<int16_t>(nTag), 0, m_pclient ? static_cast<uint64_t>(m_pclient->sessionid) : 0,
        RowText(nRow, m_gpcodeindex), RowText(nRow, m_wtbhindex), RowText(nRow, m_scflagindex),
        RowText(nRow, m_nzhlbindex), RowText(nRow, m_ngddmindex), RowText(nRow, m_bsflagindex),
        RowText(nRow, m_nwtjgindex), RowText(nRow, m_wtnumindex), RowText(nRow, m_nlxindex));
}

bool ETradeWTCancelView::sendTradeWTData(int16_t nTag, int16_t /*objIndex*/, uint64_t /*session*/,
                                         const std::string& gpCode, const std::string& Wtbhs,
                                         const std::string& scflags, const std::string& zhlbs,
                                         const std::string& gddms, const std::string& mmbzs,
                                         const std::string& /*wtjg*/, const std::string& /*wtsl*/,
                                         const std::string& /*wtlx*/) {
    TK_CHECK_MAIN_THREAD(false);
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const QimTC50ClientInfoPtr active =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) : nullptr;
    // The rows came from m_pclient's account, so the active client must be that same object and
    // logged in; otherwise a contract number could be sent for cancelling on another account's
    // session.
    if (!m_pclient || !active || active != m_pclient || !m_pclient->m_bconlogflag) {
        if (!m_pclient && barView) {
            barView->OnUserLogin();
            barView->UpdateQueryInfo(false);
        } else if (!active) {
            m_pclient.reset();
            if (barView) barView->OnUserLogin();
        }
        stopanimate();
        return false;
    }
    CancelOrderInput in;
    in.nFunction = 200;
    // Only the after-hours tags look up the holder. The first entry whose code equals the row's
    // decides: account kind 1 gives 1384, another kind or no match leaves 200.
    if (nTag == kTagOnePh || nTag == kTagRunPh) {
        const GDInfoList holders = m_pclient->GetGdInfos(m_nhostype);
        for (const GDInfoPtr& gd : holders ? *holders : std::vector<GDInfoPtr>()) {
            if (gd && gd->gddm.value_or("") == gddms) {
                if (gd->zhlb == 1) in.nFunction = 1384;
                break;
            }
        }
    }
    in.bsflag = mmbzs;
    in.contract = Wtbhs;
    in.code = gpCode;
    in.market = scflags;
    in.holder = gddms;
    in.nZhlb = static_cast<int32_t>(TradeTextInteger(zhlbs));
    in.featureId = menuFeatureID;
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    auto onAnswer = [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
        if (tk::TRef<ETradeWTCancelView> view = weak.Get()) view->OnReceiveData(pAnswer, pOption);
    };
    if (!tradequery::SendTradeRequest(m_sdkdelegate, *pCore, *m_pclient, m_nhostype,
                                      CancelOrderRequest(in), nTag, std::move(onAnswer),
                                      "cancel list")) {
        // No answer will come for a request that was not sent, so the busy mark is ended here and
        // not in an answer handler.
        stopanimate();
        return false;
    }
    return true;
}

void ETradeWTCancelView::OnCancelOneAnswer(ParseRecv& p, int32_t nTag) {
    m_ncdflag = ECancelMode::kNone;
    const std::string qsjc = Qsjc();
    const bool bOne = nTag == kTagOne;
    if (p.bsucflag) {
        std::string text = "撤单已提交!";
        if (qsjc == "BRKF" && bOne)
            text = "您的申请已提交!";
        else if (qsjc == "BRKN" && bOne)
            text = std::string("撤单已提交!") + kTradeTip;
        ShowAlert("提示", text);
    } else {
        // The row is marked as failed before the alert, so the mark can show while the user reads
        // it; the set is cleared once the alert has closed.
        if (IsHasCheckBox()) {
            const int32_t nRow = FirstTicked();
            if (nRow >= 0 && nRow < ShownRows()) {
                m_checkset_fail.Add(nRow);
                RedisplayRow(nRow);
            }
        }
        if (p.btipflag) {
            const std::string e = p.psErrorData.value_or("");
            std::string text;
            if (qsjc == "BRKF")
                text = "您的申请处理失败,原因是:\r" + e;
            else if (qsjc == "BRKS")
                text = bOne ? "撤单失败!\r\r证券系统返回的原因:\r" + e : std::string();
            else if (qsjc == "BRKN" && bOne)
                text = "撤单已提交!\r\r证券系统返回的原因:\r" + e + kTradeTip;
            else
                text = "撤单已提交!\r\r证券系统返回的原因:\r" + e;
            ShowAlert("提示", text);
        }
    }
    stopanimate();
    m_checkset_fail.Clear();
    // Success makes the shown rows out of date, so the ticks are dropped before the list is
    // requested again. After a failure the rows stay and just lose their ticks.
    if (p.bsucflag) {
        m_checkset.Clear();
        refreshpage();
    } else if (IsHasCheckBox()) {
        OnCancelAll2();
    }
}

// Moves the run on by one answer. With rows 1, 4 and 6 ticked the count is 3: the answer for row 1
// sends row 4 and raises m_ntotal to 2, the next sends row 6 and raises it to 3, and the third
// answer finds 3 < 3 false and goes on to FinishRun.
void ETradeWTCancelView::OnCancelRunAnswer(ParseRecv& p) {
    if (p.bsucflag) {
        ++m_nsuc;
    } else {
        if (IsHasCheckBox() && m_ncurindex >= 0 && m_ncurindex < ShownRows()) {
            m_checkset_fail.Add(m_ncurindex);
            RedisplayRow(m_ncurindex);
        }
        ++m_nfail;
        // A later failure overwrites the text, so the summary quotes the last reason that came
        // with a tip.
        if (p.btipflag) m_errinfo = p.psErrorData.value_or("");
    }
    if (m_ntotal < multiSelectCount) {
        int32_t nNext = -1;
        // The tick set is read afresh, so a row unticked during the run is skipped; with no ticked
        // row after the current one the run ends early.
        for (int i : m_checkset.Indexes()) {
            if (i > m_ncurindex) {
                nNext = i;
                break;
            }
        }
        if (nNext >= 0 && nNext < ShownRows()) {
            m_ncurindex = nNext;
            ++m_ntotal;
            SendRowCancel(nNext, IsPhTags() ? kTagRunPh : kTagRun);
            return;
        }
    }
    FinishRun();
}

void ETradeWTCancelView::FinishRun() {
    m_ncdflag = ECancelMode::kNone;
    const std::string qsjc = Qsjc();
    const std::string& r = m_errinfo;
    std::string text;
    if (m_nfail == 0) {
        text = qsjc == "BRKF"   ? "您的申请已提交!"
               : qsjc == "BRKN" ? std::string("撤单已提交!") + kTradeTip
                                : "撤单已提交!";
    } else if (qsjc == "BRKF") {
        // With 3 requests sent, 3 failures give the text for a complete failure and 1 failure the
        // text for a partial one.
        text = m_nfail == m_ntotal ? "您的申请处理失败,原因是:\r" + r
                                   : "您的申请已提交,部分申请处理失败,原因是:\r" + r;
    } else if (qsjc == "BRKS") {
        text = "撤单失败!\r\r证券系统返回的原因:\r" + r;
    } else if (qsjc == "BRKN") {
        text = "撤单已提交!\r\r证券系统返回的原因:\r" + r + kTradeTip;
    } else {
        text = "撤单已提交!\r\r证券系统返回的原因:\r" + r;
    }
    ShowAlert("提示", text);
    stopanimate();
    m_checkset_fail.Clear();
    // One success is enough to request the list again, since that order's row is out of date; with
    // none, the rows are kept and unticked.
    if (m_nsuc > 0) {
        m_checkset.Clear();
        refreshpage();
    } else {
        OnCancelAll2();
    }
}
