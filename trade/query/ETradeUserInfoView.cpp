#include "trade/query/ETradeUserInfoView.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/TradeCodeRules.h"
#include "trade/query/TradeQuerySend.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

constexpr const char* kMsgRecvTradeInfo = "MSG_RECV_TRADEINFO";
constexpr const char* kMsgBrkfXyzq = "MSG_JY_BRKFXYZQ";

// The 37 column positions of InitIndex, in its order.
constexpr std::array<int32_t ETradeUserInfoView::*, 37> kInitIndexFields = {
    &ETradeUserInfoView::m_nxwdmindex,
    &ETradeUserInfoView::m_nptgddmindex,
    &ETradeUserInfoView::m_nzhlbindex,
    &ETradeUserInfoView::m_nsclbindex,
    &ETradeUserInfoView::m_nkmslindex,
    &ETradeUserInfoView::m_nhybhindex,
    &ETradeUserInfoView::m_nkcrqindex,
    &ETradeUserInfoView::m_ncbjindex,
    &ETradeUserInfoView::m_nxgsg_nameindex,
    &ETradeUserInfoView::m_nxgsg_sgjgindex,
    &ETradeUserInfoView::m_nxgsg_sgxxindex,
    &ETradeUserInfoView::m_nxgsg_msgsindex,
    &ETradeUserInfoView::m_nxgsg_sgsxindex,
    &ETradeUserInfoView::m_nxgsg_zdksindex,
    &ETradeUserInfoView::m_nxgsg_kcbxgsgedindex,
    &ETradeUserInfoView::m_nxgsg_jgxxindex,
    &ETradeUserInfoView::m_nxgsg_jgsxindex,
    &ETradeUserInfoView::m_nxgsg_fxztindex,
    &ETradeUserInfoView::m_nxgsg_fxrqindex,
    &ETradeUserInfoView::m_nxgsg_ksrqindex,
    &ETradeUserInfoView::m_nxgsg_zzrqindex,
    &ETradeUserInfoView::m_nxgsg_xtparamindex,
    &ETradeUserInfoView::m_nzdhy_hylxindex,
    &ETradeUserInfoView::m_nzdhy_fzslindex,
    &ETradeUserInfoView::m_nzdhy_fzjeindex,
    &ETradeUserInfoView::m_nzdhy_kcrqindex,
    &ETradeUserInfoView::m_nzdhy_lshindex,
    &ETradeUserInfoView::m_nzdhy_nameindex,
    &ETradeUserInfoView::m_nzdhy_rowindex,
    &ETradeUserInfoView::m_nzslxfy_xycpindex,
    &ETradeUserInfoView::m_nzslxfy_wjwflxindex,
    &ETradeUserInfoView::m_nzslxfy_wjwfyqfxindex,
    &ETradeUserInfoView::m_nzslxfy_wjwfhzfxindex,
    &ETradeUserInfoView::m_nzslxfy_yjwflxindex,
    &ETradeUserInfoView::m_nzslxfy_yjwfyqfxindex,
    &ETradeUserInfoView::m_nzslxfy_yjwfhzfxindex,
    &ETradeUserInfoView::m_nrowindex,
};

constexpr const char* kFzchTip =
    "温馨提示:\n请在偿还优先级中输入优先级别,输入数字(0-999999),序号越小表示优先级越高,"
    "输入的序号不能重复。\n“偿还优先级”为0表示不设置优先级。如果当日有偿还的合约,"
    "那么新设置的偿还优先级不能小于已偿还合约的优先级。";

constexpr double kTipFontSize = 13;

using tradequery::ActiveClient;
using tradequery::NotificationText;

bool OneOf(int32_t n, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

}  // namespace

ETradeUserInfoView::ETradeUserInfoView(const tk::CRect& frame) : tk::CView(frame) {
    InitIndex();
}

ETradeUserInfoView::ETradeUserInfoView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk,
                                       int32_t WithTag, int32_t tag2, int32_t hostype,
                                       bool chekcflag)
    : tk::CView(frame) {
    viewRect = frame;
    WTtag = WithTag;
    WTtag2 = tag2;
    m_lastreftime = tk::CRunLoop::Main().Clock().WallSeconds();
    m_bhascheckbox = chekcflag;
    if (IsHasCheckBox()) {
        m_checkset.emplace();
        m_checkset_fail.emplace();
        m_rowviewdict.emplace();
    }
    if (WTtag2 == 188) {
        m_zqbzArr = {"不自动展期", "自动展期(原期限模式)", "自动展期(自动补足模式)"};
    }
    m_sdkdelegate = sdk;
    if (sdk != nullptr) {
        if (QimCore* pCore = QimCore::sharedInstanceios(sdk)) {
            m_custom = pCore->GetCustomSetting();
            m_posInfo = pCore->GetPosInfo();
        }
    }
    m_nhostype = hostype;
    m_pclient = ActiveClient(hostype);
    GetServerTradeCCf();
    tradeType = tag2;
    InitIndex();
    MakeTipLabel();
    Observe();
}

ETradeUserInfoView::~ETradeUserInfoView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
}

void ETradeUserInfoView::MakeTipLabel() {
    m_fzchtip = tk::MakeRef<NSLabel>(tk::CRect());
    m_fzchtip->setTextColor(tk::CColor::Rgb(1, 0, 0));
    m_fzchtip->setBackgroundColor(tk::CColor::Clear());
    m_fzchtip->setFont(tk::CFontDesc{"Arial", kTipFontSize, false});
    m_fzchtip->setAlpha(0);
    m_fzchtip->setAlignment(0);
    m_fzchtip->bbiglabel = true;
    m_fzchtip->btopflag = true;
    m_fzchtip->setLineBreakMode(tk::kBreakWordWrap);
    m_fzchtip->setText(kFzchTip);
    AddSubview(m_fzchtip);
}

void ETradeUserInfoView::Observe() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    const auto on = [this, &center](const char* name, const void* pObject,
                                    void (ETradeUserInfoView::*fn)(const tk::CNotification&)) {
        center.AddObserver(this, name, pObject,
                           [this, fn](const tk::CNotification& n) { (this->*fn)(n); });
    };
    on(tk::kAppearanceChangedNotification, nullptr, &ETradeUserInfoView::darkModeChanged);
    // The view relays its own parsed answers with itself as the object.
    on(kMsgRecvTradeInfo, this, &ETradeUserInfoView::OnTradeRecv);
    on(qimnote::kLoginQuit, nullptr, &ETradeUserInfoView::OnQuitJy);
    on(qimnote::kHqEnter, nullptr, &ETradeUserInfoView::OnMsgEnter);
    on(qimnote::kHqArrowDown, nullptr, &ETradeUserInfoView::OnArrowDown);
    on(qimnote::kHqArrowUp, nullptr, &ETradeUserInfoView::OnArrowUp);
    on(kMsgBrkfXyzq, nullptr, &ETradeUserInfoView::OnRecvXYZQXz);
}

void ETradeUserInfoView::InitIndex() {
    m_bclickcolflag = false;
    m_ngnid = -1;
    m_nsortcol = -1;
    m_nsorttype = static_cast<int32_t>(EQuerySortType::kNone);
    for (int32_t ETradeUserInfoView::*p : kInitIndexFields)
        this->*p = -1;
    m_ncurindex = m_ntotalnum = m_nselnum = m_nsuc = m_nfail = 0;
    m_nzqts = 0;
    m_bhyzqflag = false;
    m_byjxgsgflag = false;
    m_errinfo.clear();
}

std::string ETradeUserInfoView::Qsjc() const {
    return m_custom != nullptr ? m_custom->m_qsjc() : std::string();
}

void ETradeUserInfoView::OnUserLogin() {
    TK_CHECK_MAIN_THREAD();
    QimTC50ClientInfoPtr client = ActiveClient(m_nhostype);
    if (client != m_pclient) {
        m_pclient = std::move(client);
        GetServerTradeCCf();
    }
    ForwardLoginToBars();
    if (m_kexyydrqjrVc) m_kexyydrqjrVc->OnUserLogin();
}

void ETradeUserInfoView::SetFrame(const tk::CRect& frame) {
    TK_CHECK_MAIN_THREAD();
    tk::CView::SetFrame(frame);
    viewRect = frame;
    TellBarsWidth(frame.size.width);
    resetToolbar();
    // Where resetToolbar changes nothing the last layout still follows the
    // new size.
    if (!ToolbarFrames()) ApplyLayout();
}

void ETradeUserInfoView::darkModeChanged(const tk::CNotification& n) {
    (void)n;
    TK_CHECK_MAIN_THREAD();
    refreshpage();
}

bool ETradeUserInfoView::IsLscx() const {
    const std::string qsjc = Qsjc();
    switch (WTtag) {
        case 2:
            if (WTtag2 == 143) return qsjc != "BRKC" && qsjc != "BRKB";
            if (WTtag2 == 164) return qsjc == "BRKA";
            if (WTtag2 == 193 || WTtag2 == 229) return qsjc == "BRKF";
            return OneOf(WTtag2, {35,  57,  58,  60,  61,  103, 104, 108, 120, 122, 124, 136,
                                  137, 142, 144, 159, 165, 172, 173, 176, 192, 194, 216, 236});
        case 3:
            return OneOf(WTtag2, {18, 90, 92});
        case 4:
            return WTtag2 >= 34 && WTtag2 <= 38;
        case 7:
            return WTtag2 == 74 || WTtag2 == 75;
        default:
            return false;
    }
}

bool ETradeUserInfoView::IsCanQueryOther() {
    TK_CHECK_MAIN_THREAD(false);
    if (Alpha() == 0 || IsOnlyFaceView()) return false;
    QimTC50ClientInfoPtr client = ActiveClient(m_nhostype);
    if (client == nullptr || client != m_pclient) {
        // The client went or another account of the host type took its
        // place: nothing of the old account may stay on screen.
        m_bbusy = false;
        m_pclient = client;
        ResetBarsClient();
        if (!showDataArray.empty()) RemoveAllData();
        ReloadTable();
        TellBarQuerying(false);
        if (client == nullptr) return false;
    }
    return m_pclient->m_bconlogflag && !m_bbusy;
}

void ETradeUserInfoView::cleardsdata() {
    TK_CHECK_MAIN_THREAD();
    if (!rawDataArray.empty()) {
        ResetSortField();
        rawDataArray.clear();
        RemoveAllData();
        ReloadTable();
    }
    ntotalline = 0;
    nrealtotalline = 0;
    m_bhyzqflag = false;
    m_byjxgsgflag = false;
}

void ETradeUserInfoView::RemoveAllData() {
    if (m_checkset) m_checkset->Clear();
    if (m_checkset_fail) m_checkset_fail->Clear();
    if (m_rowviewdict) m_rowviewdict->clear();
    showDataArray.clear();
}

void ETradeUserInfoView::cleardsdata2() {
    TK_CHECK_MAIN_THREAD();
    if (WTtag2 == 191) {
        CleanBorrowingForm();
        return;
    }
    cleardsdata();
    ReloadTable();
}

void ETradeUserInfoView::SetDbp_dfkhh(const std::string& dfkhh) {
    TK_CHECK_MAIN_THREAD();
    m_strdbpdfkhh = dfkhh;
    cleardsdata2();
    startanimate();
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kResortDelay, this, [weak] {
        if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->refreshpage1();
    });
}

void ETradeUserInfoView::startanimate() {
    TK_CHECK_MAIN_THREAD();
    TellBarQuerying(true);
    startanimate2();
}

void ETradeUserInfoView::startanimate2() {
    TK_CHECK_MAIN_THREAD();
    m_lastreftime = tk::CRunLoop::Main().Clock().WallSeconds();
    m_bbusy = true;
}

void ETradeUserInfoView::stopanimate() {
    TK_CHECK_MAIN_THREAD();
    m_bbusy = false;
}

void ETradeUserInfoView::getButtonClick(EBarClickTag eButton) {
    TK_CHECK_MAIN_THREAD();
    const auto holdersQuery = [this](int32_t nZhlb) {
        if (m_pclient == nullptr || m_pclient->GetGddm2(1, m_nhostype != 0) == nullptr) return;
        m_nxsgcx_zhlb = nZhlb;
        refreshpage2();
    };
    switch (static_cast<int32_t>(eButton)) {
        case 1:
            if (WTtag2 == 151) SxYxjSz();
            if (WTtag2 == 178) holdersQuery(12);
            if (OneOf(WTtag2, {193, 229, 232})) OnCancelAll();
            return;
        case 2:
            if (WTtag2 == 146 && m_bxgcbjflag) {
                const int32_t nRow = SelectedRow();
                if (nRow >= 0) {
                    OnXgCbj2(nRow);
                } else {
                    ShowAlert("请选择要修改成本价的行,或者单击要修改成本价的单元格!");
                }
            }
            if (WTtag2 == 151) SaveYxjSz();
            if (WTtag2 == 178) holdersQuery(1);
            if (WTtag2 == 193 || WTtag2 == 229) OnHyZqEx();
            if (WTtag2 == 195) OnZdHyHk();
            if (WTtag2 == 232) OnYjxgsg();
            return;
        case 3:
            if (WTtag2 == 151) ClearAllYxjSz();
            if (WTtag2 == 178) holdersQuery(0);
            if (OneOf(WTtag2, {193, 229, 232})) OnSelAll();
            return;
        case 5:
            if (WTtag2 == 228) m_bzhxxcxflag = false;
            m_buserrefflag = true;
            if (IsLscx()) {
                refreshpageWithDate();
            } else {
                refreshpage2();
            }
            return;
        default:
            return;
    }
}

void ETradeUserInfoView::ShowAlert(const std::string& informative) {
    showAlertFlag = true;
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage("提示", "确定", "", "", informative);
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    handleResult(nResult, 10);
}

void ETradeUserInfoView::OnQuitJy(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (NotificationText(n) == qimnote::kQuitAllAccountsText) cleardsdata();
}

bool ETradeUserInfoView::IsHasCheckBox() const {
    if (WTtag2 == 193 || WTtag2 == 229) return Qsjc() != "BRKF";
    return m_bhascheckbox || WTtag2 == 166 || WTtag2 == 232;
}

int32_t ETradeUserInfoView::GetSetCodeFromZhlb(int32_t zhlb) {
    return ::GetSetCodeFromZhlb(zhlb);
}
