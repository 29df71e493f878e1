// The order-book panel's clicks: level clicks to the page, the context menu
// with the quick trades and the volume switch, the tick-list clicks that
// open the full tick window. Every user action reports activity first, so
// that the trade core's idle lock counts from it.

#include "platform/ui/NotificationCenter.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using platform::CValue;

constexpr double kMinSide = 0.0001;  // a rectangle narrower or lower holds no point
// Passed to the tick delegate in place of a list's index to mark a click on the "more" link.
constexpr int32_t kMoreLinkIndex = 999;
constexpr int kExtraRows = 5;  // close, last, limit-up, limit-down, price limit

// The exchange of the order form: 0 Shenzhen, 1 Shanghai, -1 other.
int32_t ExchangeOf(int16_t nSetcode) {
    if (nSetcode == 0 || nSetcode == 9) return 0;
    if (nSetcode == 1 || nSetcode == 8) return 1;
    // The -1 is not filtered out: OnClickPk sends it on as the text "-1".
    return -1;
}

}  // namespace

// --- Level rows -----------------------------------------------------------------------

int DataFulltickComponent::RowAreaCount() const {
    // The number of row tags PostQuickTrade searches: two sides of ten levels, two of five plus
    // the extra rows, or two of five.
    if (m_ntickflag == 8 || m_ntickflag == 9) return 20;
    if (m_ntickflag == kTickFlagOrderForm) return 15;
    return 10;
}

// Sells come first, then buys. With five levels row 3 is the sell price of entry 3, and row 7 the
// buy price of entry 2. The result tells whether the row belongs to a side at all; pbLevel tells
// whether there is data for it. A side row beyond the data thus returns true with a price of 0 and
// pbLevel false.
bool DataFulltickComponent::LevelPrice(int nRow, double* pPrice, bool* pbLevel) const {
    const int n = bLevel2 ? 10 : 5;
    *pPrice = 0;
    *pbLevel = false;
    if (nRow < 0 || nRow >= 2 * n) return false;
    const bool bSell = nRow < n;
    const auto nEntry = static_cast<size_t>(bSell ? nRow : nRow - n);
    if (nEntry < m_mmpData.size()) {
        *pbLevel = true;
        *pPrice = bSell ? m_mmpData[nEntry].sellp : m_mmpData[nEntry].buyp;
    }
    return true;
}

// Only the height of the point is compared, so a point level with the row matches wherever it lies
// across the panel. Both borders count as inside.
bool DataFulltickComponent::IsPtInRect(tk::CPoint pt, const tk::CRect& rect) {
    if (rect.Width() < kMinSide || rect.Height() < kMinSide) return false;
    return pt.y >= rect.MinY() && pt.y <= rect.MaxY();
}

// Turns a click on a row into a message for the page. The row is read from the area's tag, and
// nothing is sent without a security code, without a live page or when the panel is not showing
// the order book alone.
void DataFulltickComponent::OnClickPk(tk::CView* pArea) {
    QimReportUserActivity();
    if (pArea == nullptr || !bonlymmpflag || m_zqdm.empty()) return;
    auto pPage = vcdelegate.Get();
    if (!pPage) return;
    const int nRow = pArea->Tag() - kTagFirstRow;

    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kZqCode, CValue::Text(m_zqdm));
    msg.Set(qimmsg::kZqName, CValue::Text(m_zqname));
    msg.Set(qimmsg::kZqSetCode, CValue::Text(std::to_string(mySetcode)));
    msg.Set("TARGET", CValue::Text(mySetcode >= 2 ? "1" : "0"));
    // Without a hub the security cannot be recognised as an option and is sent as "0".
    const bool bOption = m_SDKDelegateios != nullptr &&
                         m_SDKDelegateios->GetBreedTypeStr3(mySetcode, m_zqdm) == "QQGG";
    msg.Set("SECUTYPE", CValue::Text(bOption ? "2" : "0"));
    msg.Set("EXCHANGEID", CValue::Text(std::to_string(ExchangeOf(mySetcode))));

    double fPrice = 0;
    bool bLevel = false;
    const int n = bLevel2 ? 10 : 5;
    // A level with data sends its price and the message type. A side row without data sends the
    // type but no price.
    if (LevelPrice(nRow, &fPrice, &bLevel)) {
        if (bLevel) {
            // An empty level: no message at all.
            if (fPrice < kEpsilon) return;
            msg.Set(qimmsg::kWtjg, CValue::Text(PriceText(fPrice)));
        }
        msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgmmpPrice));
    } else if (m_ntickflag == kTickFlagOrderForm && nRow >= 2 * n && nRow < 2 * n + kExtraRows) {
        // The order must match the rows below the levels: with five levels, row 12 is index 2,
        // m_fztj. Rows that fit neither case still send a message, with neither price nor type.
        const float extras[kExtraRows] = {closep, nowp, m_fztj, m_fdtj, m_fbhxj};
        msg.Set(qimmsg::kWtjg, CValue::Text(PriceText(extras[nRow - 2 * n])));
        msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgmmpPrice));
    }
    msg.Set("HERIFLAG", CValue::Text(std::to_string(m_bheriflag ? 1 : 0)));
    msg.Set("PKINDEX", CValue::Text(std::to_string(nRow)));
    pPage->OnPushVC(msg);
}

// --- Volumes or amounts ---------------------------------------------------------------

void DataFulltickComponent::OnClickVol(tk::CView*) {
    OnPkVol();
}

// The flag must flip before the menu is rebuilt, because the title of the item is chosen from it.
void DataFulltickComponent::OnClickVolMenu() {
    OnPkVol();
    ResetMenu(m_nggmode);
}

// The choice is written to the settings and flushed at once, so it does not depend on a later
// save.
void DataFulltickComponent::OnPkVol() {
    QimReportUserActivity();
    m_bpkvolflag = !m_bpkvolflag;
    m_custom->setM_bpkvolflag(m_bpkvolflag ? 1 : 0);
    m_custom->flush();
    SetNeedsDisplay();
}

// --- Context menu and quick trades -------------------------------------------------------

void DataFulltickComponent::ResetMenu(int32_t nMode) {
    m_nggmode = nMode;
    auto pMenu = tk::MakeRef<tk::CMenu>(std::string());
    // The panel holds the menu and the menu holds the handlers, so a strong reference here would
    // form a cycle. A handler whose panel is gone does nothing.
    const tk::TWeakRef<DataFulltickComponent> weak(this);
    const auto Item = [&](std::string_view title, void (DataFulltickComponent::*pfn)()) {
        pMenu->AddItem(F(title), [weak, pfn](tk::CMenuItem*) {
            if (tk::TRef<DataFulltickComponent> p = weak.Get()) ((*p).*pfn)();
        });
    };
    if (nMode != kMenuNoTrade) {
        Item("闪电买入", &DataFulltickComponent::OnSdMr);
        Item("闪电卖出", &DataFulltickComponent::OnSdMc);
        if (m_appDelegate != nullptr && m_appDelegate->IsPtXYOneFlag()) {
            Item("闪电信用买入", &DataFulltickComponent::OnXySdMr);
            Item("闪电信用卖出", &DataFulltickComponent::OnXySdMc);
        }
    }
    // The item names the display it switches to: amounts while the flag is set, volumes while it
    // is not.
    Item(m_bpkvolflag ? "盘口显示金额" : "盘口显示量", &DataFulltickComponent::OnClickVolMenu);
    m_menu = pMenu;
}

void DataFulltickComponent::RightMouseDown(const tk::CEvent& e) {
    QimReportUserActivity();
    // Kept for later, as a chosen item runs without the event and PostQuickTrade still has to find
    // the row that was clicked. It is converted to the panel's coordinates to be comparable with
    // the areas' frames.
    m_rightmousept = ConvertPointFromView(e.ptWindow, nullptr);
    if (m_menu)
        tk::CMenu::PopUpContextMenu(m_menu, e, this);
    else
        tk::CView::RightMouseDown(e);
}

void DataFulltickComponent::OnSdMr() {
    PostQuickTrade("ACTION_SDMR", false);
}

void DataFulltickComponent::OnSdMc() {
    PostQuickTrade("ACTION_SDMC", false);
}

// The credit trades post the same notification names as the plain ones; only HOSTFLAG tells them
// apart.
void DataFulltickComponent::OnXySdMr() {
    PostQuickTrade("ACTION_SDMR", true);
}

void DataFulltickComponent::OnXySdMc() {
    PostQuickTrade("ACTION_SDMC", true);
}

// Looks for the row under the last right click and posts the order with its price. A click outside
// every row still posts, but without a PRICE entry.
void DataFulltickComponent::PostQuickTrade(const char* pszName, bool bCredit) {
    QimReportUserActivity();
    int nRow = -1;
    for (int i = 0; i < RowAreaCount(); ++i) {
        tk::CView* pArea = ViewWithTag(kTagFirstRow + i);
        if (pArea != nullptr && IsPtInRect(m_rightmousept, pArea->Frame())) {
            nRow = i;
            break;
        }
    }
    CValue order = CValue::Dictionary();
    order.Set("HOSTFLAG", CValue::Text(bCredit ? "1" : "0"));
    if (nRow >= 0) {
        double fPrice = 0;
        bool bLevel = false;
        LevelPrice(nRow, &fPrice, &bLevel);
        // An empty level: nothing is posted.
        if (bLevel && fPrice < kEpsilon) return;
        // Rows that are not levels, such as the extra rows of the order form, and levels without
        // data carry a price of 0.
        order.Set("PRICE", CValue::Text(PriceText(bLevel ? fPrice : 0)));
    }
    tk::CNotificationCenter::Default().Post(pszName, nullptr, std::move(order));
}

// --- The full tick window ------------------------------------------------------------------

std::string DataFulltickComponent::FullTickTitle() const {
    return m_zqname + "  " + m_zqdm + " " + F("成交明细");
}

// Creates the controller once and keeps it for later openings. It may leave m_pfullvc empty, so
// callers test it.
void DataFulltickComponent::GenFullvc() {
    if (m_pfullvc || !bonlytickflag) return;
    m_pfullvc = tk::MakeRef<EMFullTickController>(m_SDKDelegateios);
}

void DataFulltickComponent::MouseUp(const tk::CEvent& e) {
    QimReportUserActivity();
    if (!bonlytickflag || m_tickData.empty()) {
        tk::CView::MouseUp(e);
        return;
    }
    // The flag is set from the first click until the window closes. Further clicks in that time
    // refresh the list and bring the window forward instead of starting a second timer.
    if (m_bfulltickflag) {
        GenFullvc();
        QimWindowController* pRunner = QimWindowController::sharedInstance();
        if (pRunner != nullptr) pRunner->SetWindowTitle(FullTickTitle());
        if (m_pfullvc) m_pfullvc->OnTime();
        if (pRunner != nullptr) pRunner->BringToFront();
        return;
    }
    m_bfulltickflag = true;
    // The panel may be destroyed before the delay is over; the timer then finds no panel and does
    // nothing.
    const tk::TWeakRef<DataFulltickComponent> weak(this);
    m_pFullTickTimer =
        tk::CRunLoop::Main().ScheduleTimer(kFullTickDelay, false, [weak](tk::CTimer&) {
            if (tk::TRef<DataFulltickComponent> p = weak.Get()) p->OnFullTick();
        });
}

void DataFulltickComponent::OnFullTick() {
    m_pFullTickTimer.reset();
    GenFullvc();
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (!m_pfullvc || pRunner == nullptr) {
        // Clearing the flag lets the next click try again; left set, it would send every later
        // click to the refresh branch.
        m_bfulltickflag = false;
        return;
    }
    const tk::CRect frame(0, 0, kFullTickWidth, kFullTickHeight);
    pRunner->SetWindowTitle(FullTickTitle());
    pRunner->SetWindowFrame(frame);
    // Set before the window runs, so that its closing reaches OnCloseWindowController and the flag
    // is cleared.
    pRunner->setM_delegate(this);
    m_pfullvc->viewDidAppear(false);
    m_pfullvc->SetWindowFrame(frame);
    pRunner->RunFeModal(m_pfullvc->View());
}

// The controller is told that it is hidden but is not released, so the next opening reuses it.
void DataFulltickComponent::OnCloseWindowController() {
    m_bfulltickflag = false;
    if (m_pfullvc) m_pfullvc->viewDidDisappear(false);
}

void DataFulltickComponent::OnClickTick() {
    QimReportUserActivity();
    if (bonlytickflag && m_pktickdelegate != nullptr)
        m_pktickdelegate->OnClickPkTick(m_npktickindex);
}

void DataFulltickComponent::OnClickTickMore() {
    QimReportUserActivity();
    // A fully transparent link counts as hidden, and clicks on it are ignored after the activity
    // report.
    if (!m_morelabel || m_morelabel->AlphaValue() == 0) return;
    if (m_bsmallpktickflag && m_pktickdelegate != nullptr)
        m_pktickdelegate->OnClickPkTick(kMoreLinkIndex);
}
