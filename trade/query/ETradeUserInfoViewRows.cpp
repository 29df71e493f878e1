// The query view's rows: the two row builders over a parsed answer, the
// funds sums of the holdings and funds answers, and the builders' error
// alert. No cell, request or answer text is logged.
#include <string_view>

#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/ScStrucInfo.h"
#include "trade/core/TradePageRecords.h"
#include "trade/query/ETradeUserInfoView.h"

namespace {

constexpr int32_t kQuerySgxe = 131;
// A count no list can have, so a caller can tell a failed answer from one without rows.
constexpr int32_t kFailedRows = -2;

bool Contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

}  // namespace

std::string ETradeUserInfoView::GetBzStr(int32_t nBz) {
    return TradeBzStr(nBz);
}

int32_t ETradeUserInfoView::GetBzFromZhlb(int32_t nZhlb) {
    return TradeBzFromZhlb(nZhlb);
}

// Takes the first entry whose gddm matches. No client, no list and no match all give 0. An entry
// without a gddm compares as an empty string, so an empty argument would match it.
int32_t ETradeUserInfoView::GetZhlbFromGddm(const std::string& gddm) const {
    if (!m_pclient) return 0;
    const GDInfoList list = m_pclient->GetGdInfos(m_nhostype);
    if (!list) return 0;
    for (const GDInfoPtr& p : *list)
        if (p && p->gddm.value_or("") == gddm) return p->zhlb;
    return 0;
}

TradeRowContext ETradeUserInfoView::RowContext(int32_t nQuery) const {
    TradeRowContext ctx;
    ctx.qsjc = Qsjc();
    ctx.nQueryIndex = nQuery;
    ctx.nTag = WTtag2;
    ctx.nHostType = m_nhostype;
    if (barView) {
        ctx.bBarCurrency = barView->IsHasBzComboBx();
        if (const DateSave* pSave = barView->saveDate()) ctx.nBarCurrency = pSave->nzjlsBZ;
    }
    ctx.bFilterZq = m_strfilter == "ZQ";
    // These two positions come from the last SetColumnPositions call and are copied here, so a
    // context built earlier does not follow a later change.
    ctx.nZdksIndex = m_nxgsg_zdksindex;
    ctx.nXtparamIndex = m_nxgsg_xtparamindex;
    // Looked up when the row builder asks, not when the context is made. It captures nothing, so
    // it does not depend on the view's lifetime. A missing core or rule gives false, and so does a
    // negative ngzbz: 0 passes, -1 does not.
    ctx.IsZqCode = [](const std::string& code) {
        const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
        if (pCore == nullptr) return false;
        const ScStrucInfoPtr rule = pCore->GetScStructInfo(code.c_str(), -1);
        return rule != nullptr && rule->ngzbz >= 0;
    };
    return ctx;
}

TradeSummaryContext ETradeUserInfoView::SummaryContext() const {
    TradeSummaryContext ctx;
    ctx.qsjc = Qsjc();
    ctx.nHostType = m_nhostype;
    if (m_pclient) {
        ctx.curZjzh = m_pclient->GetCurZjzh(m_nhostype);
        ctx.nQsid = static_cast<int32_t>(m_pclient->qsid);
    }
    // This callback holds the bare view pointer, so the context must not outlive the view. Both
    // callers here use it as a temporary within one call.
    ctx.ZhlbFromGddm = [this](const std::string& gddm) { return GetZhlbFromGddm(gddm); };
    return ctx;
}

void ETradeUserInfoView::RowsErrorAlert(const ParseRecv& parser, bool bOrdinary) {
    if (!parser.btipflag || !m_bappearflag || !m_buserrefflag || showAlertFlag) return;
    const std::string text = parser.psErrorData.value_or("");
    // Ordinary row queries stay quiet on an empty text, an empty packet or an unsupported
    // function. The funds query passes bOrdinary as false and reports these too.
    if (bOrdinary && (text.empty() || Contains(text, "取回空包") || Contains(text, "无此功能")))
        return;
    // Set before the modal run, so a call that comes in while this alert is open returns at the
    // first check.
    if (!bOrdinary) showAlertFlag = true;
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage(
        "提示", "确定", "", "", "错误信息:" + parser.psErrorNum.value_or("") + "," + text);
    // Keeps the alert that was already showing, so that after a nested one closes the member names
    // the outer alert again.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    showAlertFlag = true;
    handleResult(nResult, 0);
}

// Differs from getCXInfo only in the case of one letter, but serves the ordinary queries and
// leaves the funds sums alone. On failure listdata is not touched and the returned string is
// empty.
std::string ETradeUserInfoView::getCxInfo(ParseRecv& parser, std::vector<QueryRow>& listdata,
                                          int32_t nQuery) {
    TK_CHECK_MAIN_THREAD(std::string());
    DateSave* pSave = barView ? barView->saveDate() : nullptr;
    auto store = [pSave](const TradeSgQuotas& q) {
        if (pSave == nullptr) return;
        pSave->xgsg_ed_sh = q.sh;
        pSave->xgsg_ed_sz = q.sz;
        pSave->xgsg_ed_shkcb = q.shkcb;
        pSave->xgsg_ed_szcyb = q.szcyb;
        pSave->m_bcybedflag = q.bCyb;
    };
    // The quota answer starts from no quotas.
    if (nQuery == kQuerySgxe) store(TradeSgQuotas{});
    // Tested after the quotas were reset, so a failed answer to query 131 leaves the default
    // quotas in the bar's saved data instead of those of an earlier answer.
    if (!parser.bsucflag) {
        RowsErrorAlert(parser, true);
        return std::string();
    }
    if (nQuery == kQuerySgxe) {
        TradeSgQuotas quotas;
        ReadSgQuotas(parser, Qsjc(), quotas);
        store(quotas);
    }
    return BuildQueryRows(parser, RowContext(nQuery), listdata);
}

std::string ETradeUserInfoView::getCXInfo(ParseRecv& parser, std::vector<QueryRow>& listdata,
                                          int32_t /*nQuery*/, int32_t* pRowNum, bool* pSucFlag) {
    TK_CHECK_MAIN_THREAD(std::string());
    // Both outputs are optional. They get their values before the first test of the answer, so the
    // failure path cannot leave a caller reading old contents.
    if (pRowNum != nullptr) *pRowNum = 0;
    if (pSucFlag != nullptr) *pSucFlag = false;
    if (!parser.bsucflag) {
        if (pRowNum != nullptr) *pRowNum = kFailedRows;
        RowsErrorAlert(parser, false);
        return std::string();
    }
    if (pSucFlag != nullptr) *pSucFlag = true;
    // Works on a copy of the sums GetGfcxInfo collected, so the holdings must be added before the
    // funds answer is read. Because strawzjgf itself stays unchanged, a second funds answer starts
    // from the same base.
    st_zjgfinfo summary = strawzjgf;
    const std::string strPos = BuildFundsRows(parser, SummaryContext(), summary, listdata);
    // A successful answer without rows keeps the previous stzjgf, and the bar is not told of a
    // change.
    if (parser.sData && parser.nrownum > 0 && !parser.sData->empty()) {
        stzjgf = summary;
        if (barView) barView->setStzjgf(stzjgf);
    }
    return strPos;
}

void ETradeUserInfoView::GetGfcxInfo(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    AddHoldingsToSummary(parser, SummaryContext(), strawzjgf);
}

// Replaces the positions as one set, so indexes of the previous column layout are not mixed with
// those of the new one.
void ETradeUserInfoView::SetColumnPositions(const TradeColumnPositions& p) {
    m_zqdmindex = p.m_zqdmindex;
    m_nxwdmindex = p.m_nxwdmindex;
    m_ncbjindex = p.m_ncbjindex;
    m_nptgddmindex = p.m_nptgddmindex;
    m_nzhlbindex = p.m_nzhlbindex;
    m_nsclbindex = p.m_nsclbindex;
    m_nkmslindex = p.m_nkmslindex;
    m_nhybhindex = p.m_nhybhindex;
    m_nkcrqindex = p.m_nkcrqindex;
    m_nxgsg_nameindex = p.m_nxgsg_nameindex;
    m_nxgsg_sgjgindex = p.m_nxgsg_sgjgindex;
    m_nxgsg_sgxxindex = p.m_nxgsg_sgxxindex;
    m_nxgsg_msgsindex = p.m_nxgsg_msgsindex;
    m_nxgsg_sgsxindex = p.m_nxgsg_sgsxindex;
    m_nxgsg_zdksindex = p.m_nxgsg_zdksindex;
    m_nxgsg_kcbxgsgedindex = p.m_nxgsg_kcbxgsgedindex;
    m_nxgsg_jgxxindex = p.m_nxgsg_jgxxindex;
    m_nxgsg_jgsxindex = p.m_nxgsg_jgsxindex;
    m_nxgsg_fxztindex = p.m_nxgsg_fxztindex;
    m_nxgsg_fxrqindex = p.m_nxgsg_fxrqindex;
    m_nxgsg_ksrqindex = p.m_nxgsg_ksrqindex;
    m_nxgsg_zzrqindex = p.m_nxgsg_zzrqindex;
    m_nxgsg_xtparamindex = p.m_nxgsg_xtparamindex;
    m_nzdhy_hylxindex = p.m_nzdhy_hylxindex;
    m_nzdhy_fzslindex = p.m_nzdhy_fzslindex;
    m_nzdhy_fzjeindex = p.m_nzdhy_fzjeindex;
    m_nzdhy_kcrqindex = p.m_nzdhy_kcrqindex;
    m_nzdhy_lshindex = p.m_nzdhy_lshindex;
    m_nzdhy_nameindex = p.m_nzdhy_nameindex;
    m_nfdykindex = p.m_nfdykindex;
    m_nzxszindex = p.m_nzxszindex;
    m_nykblindex = p.m_nykblindex;
    m_nmmbzindex = p.m_nmmbzindex;
    m_nbzindex = p.m_nbzindex;
    m_nzslxfy_xycpindex = p.m_nzslxfy_xycpindex;
    m_nzslxfy_wjwflxindex = p.m_nzslxfy_wjwflxindex;
    m_nzslxfy_wjwfyqfxindex = p.m_nzslxfy_wjwfyqfxindex;
    m_nzslxfy_wjwfhzfxindex = p.m_nzslxfy_wjwfhzfxindex;
    m_nzslxfy_yjwflxindex = p.m_nzslxfy_yjwflxindex;
    m_nzslxfy_yjwfyqfxindex = p.m_nzslxfy_yjwfyqfxindex;
    m_nzslxfy_yjwfhzfxindex = p.m_nzslxfy_yjwfhzfxindex;
}
