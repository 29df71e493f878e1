// Contract extension (kinds 29 and 30) and the designated contract of the
// repayment kinds 20 to 23. The form supplies the days and the confirmation;
// the contract list beside it (WtTradeDelegate) knows the ticked contracts
// and sends the extension. The designated contract is picked in a contract
// list shown modally in the shared window; its page message names it, and
// the repayments send it as fields 142 and 146.
#include <string>

#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeKinds.h"
#include "ui/config/QimItemInfo.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

using namespace order_view;

namespace {

// The days sent when IsZqTsFlag is off and the form has no entry for them.
constexpr int32_t kDefaultDays = 20;
// The upper limit also keeps the later cast to 32 bits exact.
constexpr int64_t kMaxDays = 365;
constexpr double kListWidth = 616;
constexpr double kListHeight = 382;
constexpr const char* kContractListClass = "QimQueryController";

// The shared window's close reaches the form; the window holds this
// weakly, and it goes with the form.
class ZdhyWindowDelegate : public QimWndDelegate {
public:
    explicit ZdhyWindowDelegate(ETradeWTView& form) : m_form(form) {}
    void OnCloseWindowController() override { m_form.OnCloseWindowController(); }

private:
    // Not owned. The form keeps this delegate in m_pZdhyWindowDelegate.
    ETradeWTView& m_form;
};

}  // namespace

// The days row appears only when IsZqTsFlag is on, the same test that makes the send methods read
// gpnumText.
void ETradeWTView::GenHyzqView() {
    HYZQView = MakeSubFormPanel();
    tk::CView* pPanel = HYZQView.get();
    const double h = m_fxjhkViewHeight;
    const bool bDays = IsZqTsFlag();
    if (bDays) {
        MakePanelCaption(pPanel,
                         "展期天数:", tk::CRect(leftBlankWidth, h - 35, kCaptionWidth, kRowHeight),
                         kCaptionTag);
    }
    // Distance of the button's top edge from the panel's top: 34 leaves room for the days row, 8
    // closes the gap without it.
    const double fTop = bDays ? 34 : 8;
    MakePanelButton(pPanel, "申请展期",
                    tk::CRect(140, h - fTop - kButtonHeight, kButtonWidth, kButtonHeight), 9993);
}

// Checks the days, then the ticked contracts. One contract is extended at once; for several, this
// only asks, and nothing is sent from here.
void ETradeWTView::hyzqdoBuySell() {
    if (IsZqTsFlag()) {
        const int64_t nDays = WtLeadingInt(gpnumText ? gpnumText->StringValue() : "");
        if (nDays < 1 || nDays > kMaxDays) {
            ShowAlert("请输入正确的展期天数!", 10);
            return;
        }
    }
    // A missing contract list counts as nothing ticked, so it ends in the same prompt.
    const int32_t nCount = m_queryDelegate != nullptr ? m_queryDelegate->GetSelectRowCount() : 0;
    if (nCount < 1) {
        ShowAlert("请在右侧的列表中选择要展期的合约!", 10);
        return;
    }
    if (nCount == 1) {
        hyzqdoBuySell2();
        return;
    }
    ShowAlert("共有" + std::to_string(nCount) + "笔合约需要申请延期,请确认!", 5, "提示", "确定",
              "取消");
}

// Reads the days again from the form and relies on hyzqdoBuySell for the range of 1 to 365.
void ETradeWTView::hyzqdoBuySell2() {
    if (m_queryDelegate == nullptr) return;
    const int64_t nDays =
        IsZqTsFlag() ? WtLeadingInt(gpnumText ? gpnumText->StringValue() : "") : kDefaultDays;
    m_queryDelegate->OnHyzq(static_cast<int32_t>(nDays));
}

// Adds the switch for a designated contract at the place that fits the trade kind. nRow matters
// only for kTypeXjhk, where each row moves the switch down by one kRowPitch.
void ETradeWTView::GenQyZdhyBox(int32_t nRow) {
    using namespace wtkind;
    double b = 0;
    tk::CView* pParent = this;
    switch (tradeTypes) {
        case kTypeMqhq:
            b = viewRect.size.height - 208;
            break;
        case kTypeXjhk:
            b = m_fxjhkViewHeight - kRowPitch * nRow;
            pParent = XJHKView.get();
            break;
        case kTypeXqhq:
            b = m_fxjhkViewHeight - 130;
            pParent = XQHQView.get();
            break;
        default:  // sell to repay
            b = viewRect.size.height - 182;
            break;
    }
    // The two panel kinds need their panel built first; without it no switch is made.
    if (pParent == nullptr) return;
    qyzdhyBut = tk::MakeRef<tk::CButton>(tk::CRect(leftBlankWidth, b - 10, 100, kRowHeight),
                                         "启用指定合约");
    qyzdhyBut->SetButtonType(tk::kButtonSwitch);
    qyzdhyBut->SetState(tk::kStateOff);
    qyzdhyBut->SetTextColor(QimColorSet::sharedInstance().GetColor("GGBAR", "BtnTxtColor"));
    qyzdhyBut->SetAlignment(tk::kAlignLeft);
    qyzdhyBut->SetAction([this](tk::CControl*) { OnUseZdhy(); });
    pParent->AddSubview(qyzdhyBut.get());
}

// Runs on both switching on and switching off. On opens the contract list, and the pick arrives
// later through OnZdhyMessage.
void ETradeWTView::OnUseZdhy() {
    UpdateOperTime();
    // Cleared before the state is read, so neither switching off nor choosing afresh can leave the
    // former contract in a repayment.
    m_strwtbh_zdhy.clear();
    m_strkcrq_zdhy.clear();
    if (!qyzdhyBut || qyzdhyBut->State() != tk::kStateOn) {
        m_bzdhyhkflag = false;
        return;
    }
    m_bzdhyhkflag = true;
    // The list page is built on first use and kept for later openings.
    if (!m_xyzdhyVc) {
        QimItemInfo item;
        item.setItemID("ComboJY_Query");
        item.setRunTag("2,195,1,0,0," + std::to_string(tradeTypes));
        m_xyzdhyVc = QimPageClassTable::Shared().Create(
            kContractListClass, QimPageInit{m_sdkdelegate, qimitem::ToValue(item), {}, {}});
        if (!m_xyzdhyVc) return;
        // Lets the page report its pick to this form.
        m_xyzdhyVc->setVcdelegate(this);
    }
    tk::CView* pList = m_xyzdhyVc->View();
    if (pList == nullptr) return;
    // The kept page may still hang in an earlier parent, so it is detached before it is shown
    // again.
    pList->RemoveFromSuperview();
    QimWindowController* pWindow = QimWindowController::sharedInstance();
    if (pWindow == nullptr) return;
    // Set before the window runs, because OnCloseWindowController resets it on closing.
    m_bzdhyviewflag = true;
    if (!m_pZdhyWindowDelegate) m_pZdhyWindowDelegate = std::make_shared<ZdhyWindowDelegate>(*this);
    pWindow->SetWindowTitle("选择合约");
    pWindow->SetWindowFrame(tk::CRect(0, 0, kListWidth, kListHeight));
    // The window gets a bare pointer, so the form's shared pointer has to keep the delegate alive.
    pWindow->setM_delegate(m_pZdhyWindowDelegate.get());
    pWindow->RunFeModal(pList);
}

// Ignores other message types. The contract is stored only while the switch is on, whereas the
// security display does not depend on the switch.
void ETradeWTView::OnZdhyMessage(const platform::CValue& msg) {
    if (msg.Get("MSGTYPE").AsText() != "MSG_ZDHYHK") return;
    if (m_bzdhyhkflag) {
        m_strwtbh_zdhy = msg.Get("WTBH").AsText();
        m_strkcrq_zdhy = msg.Get("KCRQ").AsText();
    }
    // The kinds that return securities show the contract's security.
    if (tradeTypes == wtkind::kTypeMqhq || tradeTypes == wtkind::kTypeXqhq) SetZqInfo(msg);
}

// Resets only the view flag; the switch, the picked contract and the list page stay as they are.
void ETradeWTView::OnCloseWindowController() {
    m_bzdhyviewflag = false;
}
