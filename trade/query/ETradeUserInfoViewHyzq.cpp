// The contract extension of the margin contract lists (tags 193 and 229):
// the confirmation, the batch's start and one row's order (the batch
// itself is ETradeUserInfoViewOrders.cpp's), BRKF's notice and length
// prompt, the broker's policy texts from the trading centre's cache file;
// and the repayment of a designated contract (query 195) handed to the
// order form as a page message.
//
// The cache file is read once per credit session and only through the
// bounded readers of TradeCcfFile.h; the notice file is read up to a small
// limit. Nothing read is logged.
#include <algorithm>
#include <cstdio>

#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/JyFiles.h"
#include "trade/order/TradeCcfFile.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/TradeHyzqPolicy.h"
#include "trade/query/myTableView2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"

namespace {

constexpr int32_t kAlertInfo = 10;
constexpr int32_t kAlertHyzq = 5;
constexpr int32_t kAlertZdhy = 714;
constexpr int32_t kDefaultDays = 20;
constexpr int32_t kTagZdhy = 195;
constexpr int16_t kIndexHyzq = 166;
constexpr int16_t kQueryBrkfCheck = 230;
constexpr size_t kMaxNoticeFile = 64u << 10;
constexpr double kAfterAlert = 0.021;  // s: the alert has closed
constexpr const char* kNoticeTitle = "展期须知";

// The market of a designated contract's account kind.
const char* ZdhyMarket(int64_t nZhlb) {
    if (nZhlb == 0 || nZhlb == 2) return "0";
    if (nZhlb == 1 || nZhlb == 3) return "1";
    return "-1";
}

}  // namespace

// --- Starting an extension ------------------------------------------------------------

void ETradeUserInfoView::OnHyZqEx() {
    TK_CHECK_MAIN_THREAD();
    const int32_t n = GetSelectRowCount();
    if (n == 0) {
        showAlertFlag = true;
        handleResult(RunAlert("提示", "请选择要展期的合约!", false), kAlertInfo);
        return;
    }
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    if (Qsjc() == "BRKF") {
        tk::CRunLoop::Main().PerformAfterDelay(kAfterAlert, this, [weak] {
            if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->OnBrKfXz();
        });
        return;
    }
    if (n == 1) {
        const int32_t nRow = m_checkset ? m_checkset->First() : -1;
        const std::string text = "操作类别: 合约展期申请\n合约编号: " + RowText(nRow, m_nhybhindex);
        handleResult(RunAlert("合约展期信息确认", text, true), kAlertHyzq);
        return;
    }
    char sz[96];
    std::snprintf(sz, sizeof(sz), "共有%i笔合约需要申请展期,请确认!", n);
    handleResult(RunAlert("提示", sz, true), kAlertHyzq);
}

void ETradeUserInfoView::hyzqdoBuySell2() {
    OnHyzq(kDefaultDays);
}

void ETradeUserInfoView::OnHyzq(int32_t nDays) {
    TK_CHECK_MAIN_THREAD();
    // The length of a running batch stays as it was sent.
    if (m_bhyzqflag || m_byjxgsgflag) return;
    m_nzqts = nDays;
    StartBatch(kIndexHyzq);
}

ETradeUserInfoView::EBatchSend ETradeUserInfoView::SendHyzq(int32_t nRow) {
    TK_CHECK_MAIN_THREAD(EBatchSend::kNotSent);
    const std::string contract = RowText(nRow, m_nhybhindex);
    const std::string date = RowText(nRow, m_nkcrqindex);
    const auto nZhlb = static_cast<int32_t>(
        std::clamp<int64_t>(TradeTextInteger(RowText(nRow, m_nzhlbindex)), INT32_MIN, INT32_MAX));
    const int32_t nFlag = Qsjc() == "BRKG" ? 8 : 93;
    return sendTradeWTData(kIndexHyzq, contract, date, nZhlb, nFlag, true, m_nzqts)
               ? EBatchSend::kSent
               : EBatchSend::kNotSent;
}

void ETradeUserInfoView::OnCancelHyzq() {
    TK_CHECK_MAIN_THREAD();
    showAlertFlag = true;
    handleResult(RunAlert("提示", "申请展期操作已取消!", false), kAlertInfo);
}

// --- BRKF: the notice, its acceptance and the length prompt ---------------------------

std::string ETradeUserInfoView::ZqxzPath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + "jycfg/zqxz.txt";
}

void ETradeUserInfoView::OnBrKfXz() {
    TK_CHECK_MAIN_THREAD();
    std::string text;
    const std::string path = ZqxzPath();
    if (path.empty() || !ReadJyFile(path, kMaxNoticeFile, &text) || text.empty())
        text = kNoticeTitle;
    if (m_sdkdelegate != nullptr) m_sdkdelegate->popAlertInfo_zqxz(text, kNoticeTitle, ViewId());
}

void ETradeUserInfoView::OnRecvXYZQXz(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    // The notice window names the asking view by its id.
    if (!m_bappearflag || n.object != reinterpret_cast<const void*>(ViewId())) return;
    sendTradeQueryData(kQueryBrkfCheck, 1234, 0, 0, 0, 300, 15000, "");
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
        if (tk::TRef<ETradeUserInfoView> v = weak.Get()) v->OnPopBrKfTsDlg();
    });
}

void ETradeUserInfoView::OnPopBrKfTsDlg() {
    TK_CHECK_MAIN_THREAD();
    if (m_sdkdelegate == nullptr) return;
    m_sdkdelegate->popAlertInfo_zqqz(
        "确认延期信用合约？\r\n\r\n请输入展期时间长度，最长不超过6个月。\r\n", "展期确认",
        ViewId());
}

// --- The policy texts -----------------------------------------------------------------

void ETradeUserInfoView::GetServerTradeCCf() {
    TK_CHECK_MAIN_THREAD();
    if (!m_pclient || m_nhostype != 1 || m_pclient->breadflag2) return;
    // Once per session, whatever the read gives.
    m_pclient->breadflag2 = true;
    const std::string home = QimUtil::GetHomePath();
    if (!m_pclient->mainzjzh() || home.empty()) return;
    const std::string path =
        TradeCcfPath(home, m_pclient->qsid, m_pclient->mainzjzh()->branchId.value_or(""));
    std::string bytes;
    if (!ReadJyFile(path, kMaxTradeCcfFile, &bytes) || bytes.empty()) return;
    int32_t nFound = -1;
    const TradeHyzqPolicy policy =
        ReadHyzqPolicy(bytes, m_custom ? m_custom->m_nccfOffset() : 0, &nFound);
    if (nFound >= 0 && m_custom) {
        m_custom->setM_nccfOffset(nFound);
        m_custom->flush();
    }
    if (policy.info1) m_pclient->m_strxyhyzqinfo1 = *policy.info1;
    if (policy.info2) m_pclient->m_strxyhyzqinfo2 = *policy.info2;
}

// --- Designated-contract repayment ---------------------------------------------------------

void ETradeUserInfoView::OnZdHyHk() {
    TK_CHECK_MAIN_THREAD();
    if (showDataArray.empty()) return;
    ShowZdhyConfirm(SelectedRow());
}

bool ETradeUserInfoView::ShowZdhyConfirm(int32_t nRow) {
    TK_CHECK_MAIN_THREAD(false);
    if (WTtag2 != kTagZdhy || nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size())
        return false;
    const bool bAmount = m_nzdhy_tradetype == 20 || m_nzdhy_tradetype == 22;
    const std::string text = "证券名称: " + RowText(nRow, m_nzdhy_nameindex) +
                             "\n合约类型: " + RowText(nRow, m_nzdhy_hylxindex) +
                             (bAmount ? "\n负债金额: " + RowText(nRow, m_nzdhy_fzjeindex)
                                      : "\n负债数量: " + RowText(nRow, m_nzdhy_fzslindex)) +
                             "\n开仓日期: " + RowText(nRow, m_nzdhy_kcrqindex) +
                             "\n流水号: " + RowText(nRow, m_nzdhy_lshindex) + "\n\n";
    m_nzdhy_rowindex = nRow;
    handleResult(RunAlert("提示", text, true), kAlertZdhy);
    return true;
}

void ETradeUserInfoView::OnSelZdhy() {
    TK_CHECK_MAIN_THREAD();
    const int32_t r = m_nzdhy_rowindex;
    if (r >= 0 && static_cast<size_t>(r) < showDataArray.size() && vcdelegate != nullptr) {
        platform::CValue msg = platform::CValue::Dictionary();
        msg.AppendTextEntry("MSGTYPE", "MSG_ZDHYHK");
        msg.AppendTextEntry("WTBH", RowText(r, m_nzdhy_lshindex));
        msg.AppendTextEntry("KCRQ", RowText(r, m_nzdhy_kcrqindex));
        msg.AppendTextEntry("ZQCODE", RowText(r, m_zqdmindex));
        msg.AppendTextEntry("ZQNAME", RowText(r, m_nzdhy_nameindex));
        msg.AppendTextEntry("ZQSETCODE", ZdhyMarket(TradeTextInteger(RowText(r, m_nzhlbindex))));
        vcdelegate->OnPushVC(msg);
    }
    if (QimWindowController* p = QimWindowController::sharedInstance()) p->CloseWindow();
}
