// The query view's requests: the query index of its tags, the catalogue's
// request built field by field on the trade core's data set, and the one
// road to the bridge. Every path on which nothing leaves ends the busy mark.
//
// Secrets: a request carries the session's password; no request text or
// field value is logged. A log line names the function, the query index
// and the session only.
#include <algorithm>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "platform/MainThread.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/TradePageRecords.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/TradeQueryCatalogue.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

int32_t ETradeUserInfoView::GetQueryindexFromTag(int32_t nTag) const {
    bool bZeroDates = false;
    const int32_t nIndex = tradequery::QueryIndexFromTag(nTag, static_cast<JyHostType>(m_nhostype),
                                                         tradeType, Qsjc(), &bZeroDates);
    if (bZeroDates && barView && barView->saveDate() != nullptr) {
        barView->saveDate()->nStartDate = 0;
        barView->saveDate()->nEndDate = 0;
    }
    return nIndex;
}

bool ETradeUserInfoView::IsLscxFlag() {
    return IsLscx();
}

bool ETradeUserInfoView::IsGGTFlag() {
    return false;
}

tradequery::QueryInput ETradeUserInfoView::CatalogueInput(int32_t nIndex) {
    tradequery::QueryInput in;
    in.nIndex = nIndex;
    in.qsjc = Qsjc();
    in.eHostType = m_nhostype == 1 ? JyHostType::kCredit : JyHostType::kNormal;
    if (barView && barView->saveDate() != nullptr) {
        const DateSave& d = *barView->saveDate();
        in.nStartDate = d.nStartDate;
        in.nEndDate = d.nEndDate;
        in.nCurrency = d.nzjlsBZ;
    }
    if (barView) {
        in.bankCode = barView->GetYhdm();
        in.bSelYh = barView->IsSelYhflag();
    }
    in.nToday = JyToday();
    in.bLscx = IsLscxFlag();
    in.bSell = m_bbsflag;
    in.bZhxxSecond = m_bzhxxcxflag;
    in.nHzfx = m_nHZFX;
    in.dbpdfkhh = m_strdbpdfkhh;
    in.nZdhyTradeType = m_nzdhy_tradetype;
    in.featureId = menuFeatureID;
    in.nXsgcxZhlb = m_nxsgcx_zhlb;
    if (nIndex == tradequery::kQueryXsgcx && m_pclient) {
        if (GDInfoPtr gd = m_pclient->GetGddm2(m_nxsgcx_zhlb, m_nhostype == 1))
            in.xsgcxHolder = gd->gddm.value_or("");
    }
    return in;
}

bool ETradeUserInfoView::sendTradeQueryData(int16_t nIndex, int16_t /*pageIndex*/,
                                            int16_t /*objIndex*/, int64_t /*session*/,
                                            int32_t /*startIndex*/, int32_t /*reqLines*/,
                                            int32_t /*totalLines*/,
                                            const std::string& /*positionstr*/) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_pclient) {
        ResetBarsClient();
        if (barView) barView->UpdateQueryInfo(false);
        stopanimate();
        return false;
    }
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const QimTC50ClientInfoPtr active =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) : nullptr;
    if (!active) {
        m_pclient.reset();
        ResetBarsClient();
        stopanimate();
        if (barView) barView->resetbarView();
        if (barView_bot) barView_bot->resetbarView();
        ResetZjgf(nIndex);
        return false;
    }
    if (active != m_pclient || !m_pclient->m_bconlogflag) {
        stopanimate();
        return false;
    }
    const tradequery::QueryRequest request = tradequery::BuildQueryRequest(CatalogueInput(nIndex));
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (request.nFunction == 0 || pBridge == nullptr) {
        stopanimate();
        return false;
    }
    const auto nSession = static_cast<uint64_t>(m_pclient->sessionid);
    std::unique_ptr<IXCommon> ix =
        request.beginHolder
            ? pCore->Create5XCommon5(nSession, m_nhostype, *request.beginHolder, request.nBeginZhlb)
            : pCore->Create5XCommon(nSession, m_nhostype);
    if (!ix) {
        stopanimate();
        return false;
    }
    for (const tradequery::QueryField& f : request.fields)
        ix->SetItemValue2(f.nField, f.value, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) {
        stopanimate();
        return false;
    }
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(nIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pclient->sessionid));
    // The funds query feeds another page's bar (the holdings page's summary,
    // the credit summary's chain) through the order-answer road; the funds
    // page's own query is its table and comes back as any other query does.
    bool bZeroDates = false;
    const bool bOwnFunds =
        tradequery::QueryIndexFromTag(WTtag2, static_cast<JyHostType>(m_nhostype), tradeType,
                                      Qsjc(), &bZeroDates) == tradequery::kQueryZjcx;
    const bool bTradeRecv = nIndex == tradequery::kQueryXyzc ||
                            (nIndex == tradequery::kQueryZjcx && WTtag2 != 235 && !bOwnFunds);
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak, bTradeRecv](platform::CValue* pAnswer, platform::CValue* pOption) {
            tk::TRef<ETradeUserInfoView> view = weak.Get();
            if (!view) return;
            if (bTradeRecv)
                view->OnTradeRecv1(pAnswer, pOption);
            else
                view->OnReceiveData(pAnswer, pOption);
        },
        std::move(param));
    clibLogFile("query view: function %u, index %d, session %d\n",
                static_cast<unsigned>(request.nFunction), nIndex, m_pclient->sessionid);
    const long nSent =
        pBridge->TCJYCall5xHJob(request.nFunction, *text, m_pclient->sessionid, std::move(cb));
    std::fill(text->begin(), text->end(), '\0');
    if (nSent == 0) {
        stopanimate();
        return false;
    }
    return true;
}

bool ETradeUserInfoView::sendXGSGZDKS() {
    return sendTradeQueryData(tradequery::kQueryXgsgzdks, 1135, 0, 0, 0, tradequery::kReqLines,
                              tradequery::kTotalLines, std::string());
}
