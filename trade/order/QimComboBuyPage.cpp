#include "trade/order/QimComboBuyPage.h"

#include <cstdlib>

#include "trade/order/QimTradeController.h"
#include "trade/order/WtHandOver.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

using platform::CValue;

namespace {

constexpr const char* kComboWtSend = "MSG_WT_SEND";
constexpr const char* kComboCreditWord = "信用";

// The clicked price of a bid/ask message when it may go to the order page.
bool ComboPassesPrice(const CValue& msg, std::string* pPrice) {
    const CValue& v = msg.Get("WTJG");
    if (v.Kind() != platform::ValueKind::kText || v.AsText().empty()) return false;
    *pPrice = v.AsText();
    return std::strtof(pPrice->c_str(), nullptr) > QimComboBuyPage::kMinClickPrice;
}

// The page's view: it lets its page adjust the rules that depend on its
// size before every layout pass.
class CComboBuyView : public tk::CView {
public:
    explicit CComboBuyView(QimComboBuyPage* pPage) : m_page(pPage) {}
    void Layout() override {
        if (tk::TRef<QimComboBuyPage> pPage = m_page.Get()) pPage->WillLayOutView(Bounds());
        tk::CView::Layout();
    }

private:
    tk::TWeakRef<QimComboBuyPage> m_page;
};

}  // namespace

QimComboBuyPage::QimComboBuyPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimComboBuyPage::~QimComboBuyPage() {
    StopTimer();
    tk::CRunLoop::Main().CancelPerforms(this);
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (uint64_t nToken : m_observerTokens)
        center.Remove(nToken);
}

float QimComboBuyPage::BaseHeight() {
    const auto fConfirm =
        static_cast<float>(QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight"));
    return fConfirm * 7 + 110;
}

void QimComboBuyPage::LoadView() {
    auto view = tk::MakeRef<CComboBuyView>(this);
    view->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
    SetView(view.get());
    m_pBuy = nullptr;
    m_pUpTab = nullptr;
    m_pDownTab = nullptr;
    m_appDelegate = m_sdkdelegate;
    m_nHostType = 0;
    // The refresh runs only while the page is shown: ViewDidAppear starts it.
    if (!m_observerTokens.empty()) return;
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    m_observerTokens.push_back(center.AddObserver(
        this, kComboWtSend, nullptr, [this](const tk::CNotification&) { OnWtSend(); }));
    m_observerTokens.push_back(center.AddObserver(
        this, qimnote::kLoginQuit, nullptr, [this](const tk::CNotification& n) { OnQuitJy(n); }));
}

void QimComboBuyPage::ViewDidLoad() {
    const CWtRunTag tag = ReadWtRunTag(qimitem::Text(m_item, qimitem::kRunTag));
    m_nHostType = tag.hostType;
    float fWidth = 0;
    float fHeight = 0;
    OrderSize(tag, &fWidth, &fHeight);
    m_pBuy = tk::MakeRef<QimTradeController>(QimPageInit{m_appDelegate, m_item, CValue(), {}});
    m_pBuy->setVcdelegate(this);
    m_pBuy->setM_fwtwidth(fWidth);
    m_pBuy->setM_fwtheight(fHeight);
    tk::CView* pPage = View();
    tk::CView* pOrder = m_pBuy->View();
    pPage->AddSubview(pOrder);
    pOrder->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    pOrder->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    pOrder->SetLayoutSize(tk::kEdgeWidth, fWidth);
    pOrder->SetLayoutSize(tk::kEdgeHeight, fHeight);
    BuildPanes(tag);
    LinkQueryView();
    pPage->SetNeedsLayout();
}

void QimComboBuyPage::ViewDidAppear() {
    LinkQueryView();
    // The tab container makes its first tab when it appears itself, after
    // this page: link again on the next turn of the run loop.
    tk::TWeakRef<QimComboBuyPage> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
        if (tk::TRef<QimComboBuyPage> pPage = weak.Get()) pPage->LinkQueryView();
    });
    if (!m_pTimer) StartTimer();
}

void QimComboBuyPage::ViewDidDisappear() {
    StopTimer();
}

void QimComboBuyPage::StartTimer() {
    tk::TWeakRef<QimComboBuyPage> weak(this);
    m_pTimer = tk::CRunLoop::Main().ScheduleTimer(kRefreshSeconds, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimComboBuyPage> pPage = weak.Get()) pPage->OnWebTime();
    });
}

void QimComboBuyPage::StopTimer() {
    if (m_pTimer) m_pTimer->Invalidate();
    m_pTimer.reset();
}

void QimComboBuyPage::LinkQueryView() {
    if (!m_pBuy || !m_pUpTab) return;
    m_pBuy->SetQueryDelegate(dynamic_cast<WtTradeDelegate*>(m_pUpTab->GetFirstTabView()));
}

void QimComboBuyPage::OnWebTime() {
    if (m_pUpTab) m_pUpTab->RefreshView2();
    if (m_pDownTab) m_pDownTab->RefreshView2();
}

void QimComboBuyPage::OnWtSend() {
    OnWebTime();
}

void QimComboBuyPage::OnQuitJy(const tk::CNotification& n) {
    const std::string text = WtObjectText(n);
    if (text != qimnote::kQuitAllAccountsText) {
        const int32_t nKind = text.find(kComboCreditWord) != std::string::npos ? 1 : 0;
        if (nKind != m_nHostType) return;
        if (std::atoi(n.Text(qimnote::kCurFlag).c_str()) == 0) return;
    }
    CleanPanes();
}

void QimComboBuyPage::OnPushVC(const CValue& msg) {
    if (!msg.IsDictionary()) return;
    const CValue& type = msg.Get(qimmsg::kMsgType);
    if (type.Kind() != platform::ValueKind::kText) return;
    const std::string& name = type.AsText();
    if (name == "GGVIEW") {
        const CValue& info = msg.Get(qimmsg::kParam0);
        if (info.IsNull()) return;
        m_ggDict = info;
        CValue arr = CValue::Array();
        arr.Append(info);
        ShowSecurity(arr);
    } else if (name == "GGMMP_PRICE") {
        std::string price;
        if (m_pBuy && ComboPassesPrice(msg, &price)) m_pBuy->ChangeWtPrice(price);
    } else if (name == "GGMMP_BHXJ") {
        std::string price;
        if (m_pBuy && ComboPassesPrice(msg, &price)) m_pBuy->UpdateBhxj(msg);
    } else if (name == "MMP_ZDX") {
        const CValue& dict = msg.Get(qimmsg::kParam0);
        if (dict.IsDictionary()) UpdateZdxPrice(dict);
    }
}

void QimComboBuyPage::changeScheme() {
    if (IsViewLoaded()) {
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
    }
    if (m_pBuy) m_pBuy->changeScheme();
    for (QimMacBaseViewController* pPane : MarketPanes())
        pPane->changeScheme();
    if (m_pUpTab) m_pUpTab->changeScheme();
    if (m_pDownTab) m_pDownTab->changeScheme();
}

std::string QimComboBuyPage::RunTagText(size_t n) const {
    const std::vector<std::string> parts = SplitAtCommas(qimitem::Text(m_item, qimitem::kRunTag));
    return n < parts.size() ? parts[n] : std::string();
}

std::string QimComboBuyPage::TabName(size_t nComponent, const char* pszOrdinary,
                                     const char* pszCredit) const {
    std::string name = RunTagText(nComponent);
    if (!name.empty()) return name;
    return m_nHostType == 1 ? pszCredit : pszOrdinary;
}

CValue QimComboBuyPage::TabItem(const std::string& name) const {
    FrameConfigInfo* pFrame = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    if (pFrame == nullptr) return CValue();
    const QimItemRef pItem = pFrame->GetFrameItem(name);
    return pItem ? qimitem::ToValue(*pItem) : CValue();
}

tk::TRef<QimTabViewController> QimComboBuyPage::MakeTabs(const CValue& item) {
    auto tabs = tk::MakeRef<QimTabViewController>(QimPageInit{m_appDelegate, item, CValue(), {}});
    tabs->setVcdelegate(this);
    View()->AddSubview(tabs->View());
    return tabs;
}
