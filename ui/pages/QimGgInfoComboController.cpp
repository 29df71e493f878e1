/*
 * Stacks the panels of one stock in a scrolling column, or side by side in mode 2, and opens the
 * quick-order panes. The panels are made by Build when the page first appears, and LayOutColumn
 * places them from three stored heights: m_fBase for the head panel, m_fTab for the tabs and
 * m_fDoc for the whole column. Messages in OnPushVC change those heights and lay out again. A
 * stock goes through InitWithGGInfos to every panel and leaves its code, market and index flag
 * behind, which the quick orders read later. Quick orders come as notifications and are answered
 * only while the page is on screen.
 */
#include "ui/pages/QimGgInfoComboController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimMarketPane.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimTradePage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/SkinScrollView.h"

using platform::CValue;

namespace {

constexpr const char* kBaseClass = "QimBaseInfoViewController";
constexpr const char* kMmpClass = "QimMmpViewController";
constexpr const char* kTickClass = "QimTickViewController";
// The quick-order panes are this wide.
constexpr float kQuickOrderWidth = 310;
// The tick flag of the row arrangement's panels: they update no title.
constexpr int32_t kNoTitleTick = 99;
// The candlestick mode of mode 3's charts.
constexpr int32_t kChartFxtMode = 5;
// The broker whose row chart docks its intraday chart.
constexpr const char* kDockBroker = "BRKE";

// The page's view: flipped, the column laid out again when its size
// changes. It names its page weakly (the page holds the view).
class CInfoView : public tk::CView {
public:
    explicit CInfoView(QimGgInfoComboController* pPage) : m_page(pPage) { SetFlipped(true); }
    void SetFrame(const tk::CRect& frame) override {
        // The old size has to be compared before the base class stores the new frame, and
        // LayOutColumn reads the stored frame, so it runs last. A mere move lays nothing out.
        const bool bResized = !(frame.size == Frame().size);
        tk::CView::SetFrame(frame);
        if (!bResized) return;
        // The view may outlive its page; the weak reference then gives null and nothing is laid
        // out.
        if (tk::TRef<QimGgInfoComboController> p = m_page.Get()) p->LayOutColumn();
    }

private:
    tk::TWeakRef<QimGgInfoComboController> m_page;
};

class CColumnView : public tk::CView {
public:
    CColumnView() { SetFlipped(true); }
};

// A number given as text or as a number.
double Number(const CValue& v) {
    return v.Kind() == platform::ValueKind::kText ? qimcfg::TextFloat(v.AsText())
                                                  : qimcfg::EntryFloat(v);
}

// Modes 0, 2 and 3 have arrangements of their own and every other number falls back to 1, so 5 or
// -1 is laid out like 1. m_nMode itself keeps the number given, which the bid/ask page's ResetMenu
// receives.
int32_t Arrangement(int32_t nMode) {
    return nMode == 0 || nMode == 2 || nMode == 3 ? nMode : 1;
}

}  // namespace

QimGgInfoComboController::QimGgInfoComboController(const QimPageInit& init)
    : QimComboPage(init, "SCGrid"), m_nMode(init.ggmode.value_or(0)) {
    // Only the page made with a mode serves quick orders.
    if (!init.ggmode) return;
    if (QimCore* pCore = QimCore::sharedInstanceios(m_sdkdelegate))
        m_custom = pCore->GetCustomSetting();
    m_bObserving = true;
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    center.AddObserver(this, "ACTION_SDMR", nullptr,
                       [this](const tk::CNotification& n) { OnSdMR(n.data); });
    center.AddObserver(this, "ACTION_SDMC", nullptr,
                       [this](const tk::CNotification& n) { OnSdMC(n.data); });
}

QimGgInfoComboController::~QimGgInfoComboController() {
    if (m_bObserving) tk::CNotificationCenter::Default().RemoveObserver(this);
}

std::string QimGgInfoComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

// Sets up the view in place of the base class's LoadView, which would not make a CInfoView, so the
// delegate has to be taken here too. A stock given after this point and before the first
// appearance waits in m_dict.
void QimGgInfoComboController::LoadView() {
    tk::TRef<CInfoView> pView = tk::MakeRef<CInfoView>(this);
    pView->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    m_appDelegate = m_sdkdelegate;
    m_dict = CValue();
    SetView(pView);
}

double QimGgInfoComboController::MainHeight() const {
    return m_appDelegate != nullptr ? m_appDelegate->GetMainViewHeight() : 0;
}

double QimGgInfoComboController::GridHeight() const {
    return QimSizeSet::sharedInstance().GetSize("SCGrid", "Height");
}

// The tabs fill what is left under y, but never get less than fMin. With fMin = 510 and y = 600, H
// = 1200 gives 600, which fills the page exactly; H = 1000 gives 510, so the column becomes 1110
// high and scrolls.
double QimGgInfoComboController::TabHeight(double y, double H, double g) {
    const double fMin = std::max(kTabMinimum, 17 * g);
    return y + fMin > H ? fMin : H - y;
}

void QimGgInfoComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    m_bapearflag = true;
    if (!m_bLoaded) {
        // Set before Build, so that an appearance reported again while the panels are being made
        // does not build them twice.
        m_bLoaded = true;
        tk::TRef<QimGgInfoComboController> keep(this);
        Build();
    }
}

void QimGgInfoComboController::ViewDidDisappear() {
    QimComboPage::ViewDidDisappear();
    m_bapearflag = false;
}

// Makes the panels of the mode and adds up in y the height above the tabs: the head panel, then
// the bid/ask and tick row, then the chart of mode 0; in mode 3 two charts follow the head.
// LayOutColumn adds the same heights in the same order, so a change to one needs the same change
// in the other.
void QimGgInfoComboController::Build() {
    const int32_t nMode = Arrangement(m_nMode);
    tk::CView* pView = View();
    m_pScroll = nMode == 2 ? SkinScrollView::initWithFrame4(tk::CRect(), "SCGrid")
                           : SkinScrollView::initWithFrame2(tk::CRect(), "SCGrid");
    pView->AddSubview(m_pScroll);
    m_pColumn = tk::MakeRef<CColumnView>();
    m_pColumn->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    m_pScroll->SetDocumentView(m_pColumn.get());
    const CValue item = FrameItem(QimComboPage::kInfoItemID);
    // Made, then set up before its view is first asked for (the panels
    // build their parts with the view), then added to the column.
    auto Add = [&](const char* pszClass, QimVCProtocol* pParent,
                   const std::function<void(QimMacBaseViewController&)>& setUp = {}) {
        tk::TRef<QimMacBaseViewController> p = MakePage(pszClass, item);
        if (!p) return p;
        if (pParent != nullptr) p->setVcdelegate(pParent);
        if (setUp) setUp(*p);
        m_pColumn->AddSubview(p->View());
        return p;
    };

    m_pBase = Add(kBaseClass, this);
    auto* pBaseInfo = dynamic_cast<IQimBaseInfoPane*>(m_pBase.get());
    if (nMode == 2 && m_pBase) m_pBase->setM_ntickflag(kNoTitleTick);
    if (nMode == 3) {
        // Mode 3 shows only the top of the head panel. Its height is fixed here, before y starts
        // from m_fBase, and OnPushVC ignores later height reports in this mode.
        m_fBase = HeadOnlyBaseHeight();
        if (pBaseInfo != nullptr) pBaseInfo->SetBaseLine(0);
    }
    // Read after the head panel was made, so a height it reports while its view loads is already
    // counted.
    double y = nMode == 2 ? 0 : m_fBase;
    if (nMode == 3) {
        // The two lists go together by position, so "五日" belongs to 1, and in the chart below "日K"
        // belongs to 7 and "5分" to 3. A title added or moved needs its number at the same place.
        m_pChart2 = Add(kFxZstClassName, nullptr, [](QimMacBaseViewController& p) {
            SetUpChart(p, {"分时", "五日"}, {0, 1});
        });
        m_pChart = Add(kFxZstClassName, nullptr, [](QimMacBaseViewController& p) {
            SetUpChart(p, {"日K", "周K", "月K", "60分", "30分", "15分", "5分"},
                       {7, 8, 9, 6, 5, 4, 3});
        });
        y += 2 * kChartHeight3;
    } else {
        // The bid/ask page's SetTickFlag is the page's tick flag.
        m_pMmp = Add(kMmpClass, vcdelegate, [nMode](QimMacBaseViewController& p) {
            if (nMode == 2) p.setM_ntickflag(kNoTitleTick);
        });
        if (auto* pPane = dynamic_cast<IQimMarketPane*>(m_pMmp.get())) pPane->ResetMenu(m_nMode);
        m_pTick = Add(kTickClass, vcdelegate);
        // The head panel can be told of the tick page only now, as that page is made after it.
        if (pBaseInfo != nullptr) pBaseInfo->SetTickPage(m_pTick.get());
        if (auto* pTick = dynamic_cast<IQimTickPane*>(m_pTick.get())) pTick->ShowDividflag(false);
        if (nMode != 2) y += kPanelHeight;
    }
    if (nMode == 2) {
        // While its view was being made the head panel reported to this page; from here on it
        // reports to the page's parent, like the other panels of the row.
        if (m_pBase) m_pBase->setVcdelegate(vcdelegate);
        const bool bDock = Broker() == kDockBroker;
        m_pChart = Add(kFxZstClassName, vcdelegate, [bDock](QimMacBaseViewController& p) {
            auto* pChart = dynamic_cast<IQimFxZstPage*>(&p);
            if (bDock && pChart != nullptr) pChart->SetZstDckFlag(true);
        });
        // The row has no tabs and does not scroll: the column is just as high as the page.
        m_fDoc = pView->Frame().Height();
        LayOutColumn();
        return;
    }
    if (nMode == 0) {
        m_pChart = Add(kFxZstClassName, nullptr);
        y += kChartHeight;
    }
    // Mode 1 prefers the item "HQGGINFO_CustomGG" and falls back to "HQGGINFO" when there is none;
    // modes 0 and 3 take "HQGGINFO" without looking further.
    CValue tabItem = FrameItem("HQGGINFO");
    if (nMode == 1) {
        const CValue custom = FrameItem("HQGGINFO_CustomGG");
        if (!custom.IsNull()) tabItem = custom;
    }
    m_pTab = MakePage(QimTabViewController::kClassName, tabItem);
    if (m_pTab) {
        m_pTab->setVcdelegate(this);
        m_pColumn->AddSubview(m_pTab->View());
    }
    m_fTab = TabHeight(y, MainHeight(), GridHeight());
    y += m_fTab;
    m_fDoc = y;
    LayOutColumn();
    // A stock received before the panels existed reached none of them, so it is handed out again
    // now. Nothing happens when no stock has come yet.
    ProcessGGInfo();
}

// Called from Add before the chart's view is first asked for, as the chart builds its parts with
// the view. A page without the chart interface is left as it was made.
void QimGgInfoComboController::SetUpChart(QimMacBaseViewController& page,
                                          std::vector<std::string> titles,
                                          std::vector<int32_t> periods) {
    auto* pChart = dynamic_cast<IQimFxZstPage*>(&page);
    if (pChart == nullptr) return;
    pChart->setM_bsegfillresetflag(false);
    pChart->setM_segstrarr(std::move(titles));
    pChart->setM_segindexarr(std::move(periods));
    pChart->SetZstMode(0);
    pChart->SetFxtMode(kChartFxtMode);
}

double QimGgInfoComboController::HeadOnlyBaseHeight() const {
    QimCore* pCore = QimCore::sharedInstanceios(m_sdkdelegate);
    const std::shared_ptr<PositionInfo> pPos = pCore != nullptr ? pCore->GetPosInfo() : nullptr;
    // Without position data the height stays at the present m_fBase.
    if (!pPos) return m_fBase;
    const PositionInfo& p = *pPos;
    const double fNum = p.GGHQ2_FontNumHeight();
    // The number line counts twice, here and in the return. With top space 4.6, name 15, first
    // space 3, number 20 and second space 2, fRows is 4 + 30 + 6 + 20 + 2 = 62, and the result is
    // 20 + 62 + 5 = 87.
    const double fRows = std::floor(std::floor(p.GGHQ1_SpaceTop()) + 2 * p.GGHQ2_FontNameHeight() +
                                    2 * p.GGHQ2_Space1() + fNum + p.GGHQ2_Space2());
    return std::floor(fNum + fRows + 5);
}

std::string QimGgInfoComboController::Broker() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

// Places every panel by frame from the page's present size and the stored heights, so it may run
// at any time; panels not made are passed over. Before Build there is no scroll view and it
// returns at once, which covers the first SetFrame of the view.
void QimGgInfoComboController::LayOutColumn() {
    if (!m_pScroll || !IsViewLoaded()) return;
    const tk::CSize size = View()->Frame().size;
    const double W = size.width, H = size.height;
    m_pScroll->SetFrame(tk::CRect(0, 0, W, H));
    auto Place = [](const tk::TRef<QimMacBaseViewController>& p, const tk::CRect& r) {
        if (p) p->View()->SetFrame(r);
    };
    const int32_t nMode = Arrangement(m_nMode);
    if (nMode == 2) {
        m_pColumn->SetFrame(tk::CRect(0, 0, W, H));
        Place(m_pMmp, tk::CRect(0, 0, kPanelWidth, H));
        Place(m_pTick, tk::CRect(kPanelWidth, 0, kPanelWidth, H));
        const double xBase = 2 * kPanelWidth;
        Place(m_pBase, tk::CRect(xBase, 0, kRowBaseWidth, H));
        // The chart takes what the two panels and the head leave of the width. On a page narrower
        // than those its width is 0 rather than negative.
        Place(m_pChart,
              tk::CRect(xBase + kRowBaseWidth, 0, std::max(0.0, W - xBase - kRowBaseWidth), H));
        return;
    }
    // The column stays clear of the scroller. On a page narrower than the scroller w is 0.
    const double w = std::max(0.0, W - kScrollerWidth);
    Place(m_pBase, tk::CRect(0, 0, w, m_fBase));
    double y = m_fBase;
    if (nMode == 3) {
        Place(m_pChart2, tk::CRect(0, y, w, kChartHeight3));
        Place(m_pChart, tk::CRect(0, y + kChartHeight3, w, kChartHeight3));
        y += 2 * kChartHeight3;
    } else {
        Place(m_pMmp, tk::CRect(0, y, kPanelWidth, kPanelHeight));
        UpdateTick(m_bIndex);
        y += kPanelHeight;
        if (nMode == 0) {
            Place(m_pChart, tk::CRect(0, y, w, kChartHeight));
            y += kChartHeight;
        }
    }
    Place(m_pTab, tk::CRect(0, y, w, m_fTab));
    // The column is at least m_fDoc high and grows when the panels placed above need more, so the
    // tabs are not cut off.
    m_pColumn->SetFrame(tk::CRect(0, 0, w, std::max(m_fDoc, y + m_fTab)));
}

// Places the tick page for a stock or for an index. A stock has the bid/ask page at the left and
// the ticks beside it; for an index that page is made transparent, and the ticks start at 0 and
// take the whole width. The row of mode 2 keeps its place in both cases.
void QimGgInfoComboController::UpdateTick(bool bIndex) {
    if (!m_pTick || !m_pColumn) return;
    // A column that has no frame yet has width 0; the page's width less the scroller then stands
    // in for it.
    const double w = m_pColumn->Frame().Width() > 0 ? m_pColumn->Frame().Width()
                                                    : View()->Frame().Width() - kScrollerWidth;
    tk::CView* pTick = m_pTick->View();
    if (Arrangement(m_nMode) == 2) {
        pTick->SetFrame(tk::CRect(kPanelWidth, 0, kPanelWidth, View()->Frame().Height()));
        return;
    }
    if (bIndex)
        pTick->SetFrame(tk::CRect(0, m_fBase, std::max(0.0, w), kPanelHeight));
    else
        pTick->SetFrame(
            tk::CRect(kPanelWidth, m_fBase, std::max(0.0, w - kPanelWidth), kPanelHeight));
}

std::vector<QimMacBaseViewController*> QimGgInfoComboController::SubPages() const {
    return Present({m_pBase.get(), m_pMmp.get(), m_pTick.get(), m_pChart.get(), m_pChart2.get(),
                    m_pTab.get()});
}

void QimGgInfoComboController::changeScheme() {
    QimComboPage::changeScheme();
    // The scroll view and the column are plain views and not sub-pages, so the base class does not
    // reach them. Both are null until the page has first appeared.
    if (m_pScroll) m_pScroll->changescheme();
    if (m_pColumn)
        m_pColumn->SetBackgroundColor(
            QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
}

// Only the first entry of the list sets the page's own state, but the panels get the whole list.
// An empty list or another kind of value leaves the page on its present stock.
void QimGgInfoComboController::InitWithGGInfos(const CValue& arr) {
    if (!arr.IsArray() || arr.Count() == 0) return;
    tk::TRef<QimGgInfoComboController> keep(this);
    m_dict = arr.At(0);
    m_code = qimitem::Text(m_dict, qimmsg::kZqCode);
    m_nSetcode = qimcfg::EntryInt32(m_dict.Get(qimmsg::kZqSetCode));
    // Cleared first, so that without a core the new security counts as a stock instead of
    // inheriting the last one's flag.
    m_bIndex = false;
    if (QimCore* pCore = QimCore::sharedInstanceios(m_sdkdelegate)) {
        const std::string_view breed =
            pCore->GetBreedTypeStr3(static_cast<int16_t>(m_nSetcode), m_code);
        // These three breed names count as an index. The flag hides the bid/ask page, widens the
        // ticks and keeps quick orders from filling in the security.
        m_bIndex = breed == "JYSZS" || breed == "HYBKZS" || breed == "BKZS";
    }
    // Code, market and flag are set before this loop, so a panel that calls back while it takes
    // the stock finds the new values.
    for (QimMacBaseViewController* p : SubPages()) {
        tk::TRef<QimMacBaseViewController> page(p);
        page->InitWithGGInfos(arr);
    }
    // The bid/ask page is made transparent rather than removed, so it keeps its frame and shows
    // again with the next stock.
    if (m_pMmp) m_pMmp->View()->SetAlpha(m_bIndex ? 0 : 1);
    UpdateTick(m_bIndex);
}

void QimGgInfoComboController::ProcessGGInfo() {
    if (!m_dict.IsDictionary()) return;
    CValue arr = CValue::Array();
    arr.Append(m_dict);
    InitWithGGInfos(arr);
}

void QimGgInfoComboController::ResizeTabs(double fHeight) {
    m_fTab = fHeight;
    LayOutColumn();
    // The tab page can fit its content only after LayOutColumn has given it the new frame, so this
    // call comes last.
    if (auto* pTabs = dynamic_cast<QimTabViewController*>(m_pTab.get())) pTabs->ResetViewSize();
}

void QimGgInfoComboController::OnPushVC(const CValue& msg) {
    const std::string& type = qimitem::Text(msg, qimmsg::kMsgType);
    const int32_t nMode = Arrangement(m_nMode);
    const double H = MainHeight();
    if (type == "RESET_HEIGHT") {
        if (nMode == 3) return;
        const double t = Number(msg.Get("HEIGHT"));
        // A height that differs by less than a point is ignored, which spares a layout for
        // rounding differences; a value that is not finite would spoil every frame below.
        if (!std::isfinite(t) || std::fabs(t - m_fBase) < 1) return;
        const double old = m_fBase;
        m_fBase = t;
        if (nMode == 2) {
            m_fDoc = View()->Frame().Height();
            LayOutColumn();
            return;
        }
        m_fDoc = std::max(m_fDoc - old + t, H);
        ResizeTabs(m_fTab + std::fabs(t - old));
        return;
    }
    if (type == "ResizeWeb") {
        // At least 480 points of web content are allowed for, plus 22, so a reported 100 gives 502
        // and 600 gives 622.
        const double wanted = std::max(Number(msg.Get("WEBHEIGHT")), 480.0) + 22;
        const double candidate = std::max(wanted, 17 * GridHeight());
        // The height of everything above the tabs. With a candidate of 622 and 400 above, H = 900
        // is exceeded by 1022, so the tabs get 622 and the column scrolls; with H = 1200 they are
        // stretched to 800 and fill the page.
        const double rest = m_fDoc - m_fTab;
        const double fNew = candidate + rest > H ? candidate : H - rest;
        if (!std::isfinite(fNew) || std::fabs(fNew - m_fTab) < 0.001) return;
        m_fDoc = std::max(fNew + rest, H);
        ResizeTabs(fNew);
        return;
    }
    if (type == qimmsg::kGgView) {
        m_dict = msg.Get(qimmsg::kParam0);
        ProcessGGInfo();
    }
}

void QimGgInfoComboController::OnPopTradeLogin() {
    if (m_sdkdelegate != nullptr) m_sdkdelegate->PopTradeLoginWindow2();
}

void QimGgInfoComboController::GenOrderView(bool bBuy, bool bCredit) {
    // A reference to the member, so the page made below is stored in m_pBuy or m_pSell and reused
    // for the next order on that side.
    tk::TRef<QimMacBaseViewController>& pView = bBuy ? m_pBuy : m_pSell;
    // A view made before is kept for orders of either kind (the order page
    // takes the kind and clears itself once it is built).
    if (pView) return;
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text(bBuy ? "QIM_SDMR" : "QIM_SDMC"));
    // The first two fields are 0 for buying and 1 for selling, and the third is 1 for credit: a
    // credit sale is "1,1,1", an ordinary purchase "0,0,0".
    const char* pszRunTag = bBuy ? (bCredit ? "0,0,1" : "0,0,0") : (bCredit ? "1,1,1" : "1,1,0");
    item.Set(qimitem::kRunTag, CValue::Text(pszRunTag));
    item.Set("menuFeatureID", CValue::Text(bBuy ? "LevinBuy" : "LevinSell"));
    pView = MakePage("QimTradeController", item);
    // The order page builds its form at the pane's size when its view loads.
    if (auto* pTrade = dynamic_cast<IQimTradePage*>(pView.get())) {
        const double c = QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight");
        pTrade->setM_fwtwidth(kQuickOrderWidth);
        // OnQuickOrder computes its window from the same 7c + 110; the two have to change
        // together. With c = 30 the pane is 320 high.
        pTrade->setM_fwtheight(static_cast<float>(7 * c + 110));
    }
}

void QimGgInfoComboController::OnQuickOrder(const CValue& order, bool bBuy) {
    // Every page made with a mode hears the notification; the flag leaves the answer to those on
    // screen.
    if (!m_bapearflag) return;
    tk::TRef<QimGgInfoComboController> keep(this);
    const std::string& hostflag = qimitem::Text(order, "HOSTFLAG");
    const std::string& priceText = qimitem::Text(order, "PRICE");
    // "HOSTFLAG" 1 asks for the credit account and anything else for the ordinary one. Only "-1"
    // may fall back: with just a credit account logged in, "-1" finds no ordinary client and goes
    // on as a credit order, while "0" leads to the login window.
    bool bCredit = qimcfg::TextInt32(hostflag) == 1;
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    const QimJyClientInfo* pClient =
        pCore != nullptr ? pCore->GetActiveClientInfo(bCredit ? 1 : 0) : nullptr;
    if (pClient == nullptr && hostflag == "-1" && pCore != nullptr) {
        pClient = pCore->GetActiveClientInfo(1);
        bCredit = true;
    }
    if (pClient == nullptr) {
        tk::TWeakRef<QimGgInfoComboController> weak(this);
        // The login window is opened from the run loop, after the notification has been dealt
        // with. The weak reference makes the task do nothing when the page has gone by then.
        tk::CRunLoop::PostToMain([weak] {
            if (tk::TRef<QimGgInfoComboController> p = weak.Get()) p->OnPopTradeLogin();
        });
        return;
    }
    GenOrderView(bBuy, bCredit);
    // A reference of its own keeps the pane alive to the end, whatever happens to the member
    // meanwhile.
    tk::TRef<QimMacBaseViewController> pView = bBuy ? m_pBuy : m_pSell;
    if (!pView) return;
    // A pane made before may have served the other kind of account.
    if (auto* pTrade = dynamic_cast<IQimTradePage*>(pView.get())) {
        pTrade->UpdateHostType(bCredit ? 1 : 0);
    }
    const double c = QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight");
    const double fHeight = 7 * c + 110;
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    pRunner->SetWindowTitle(bBuy ? "闪电买入" : "闪电卖出");
    // The window is a little larger than the pane: with c = 30 it is 320 wide and 325 high for
    // buying, or 340 high for selling.
    pRunner->SetWindowFrame(tk::CRect(0, 0, kQuickOrderWidth + 10, fHeight + (bBuy ? 5 : 20)));
    pRunner->setM_delegate(this);
    pRunner->RunFeModal(pView->View());
    const bool bHsj = m_sdkdelegate != nullptr && m_sdkdelegate->IsHsjSc(m_nSetcode);
    // The security is filled in only for a market that IsHsjSc accepts, with a code, and not for
    // an index. In the other cases the form is shown without one.
    if (!bHsj || m_code.empty() || m_bIndex) return;
    CValue dict = CValue::Dictionary();
    dict.Set(qimmsg::kZqCode, CValue::Text(m_code));
    dict.Set(qimmsg::kZqSetCode, CValue::Text(std::to_string(m_nSetcode)));
    dict.Set("TARGET", CValue::Text("0"));
    // The price goes along only when it is a real one: "12.35" is passed with its flag, while an
    // empty text, "-1" or "0.00" leaves both entries out.
    if (!priceText.empty() && priceText != "-1" && qimcfg::TextFloat(priceText) > 0.00001) {
        dict.Set("SDPRICE", CValue::Text(priceText));
        dict.Set("SDPRICEFLAG", CValue::Text("1"));
    }
    CValue arr = CValue::Array();
    arr.Append(dict);
    // Comes after View() was asked for above, since the order page clears itself when its form is
    // built and would lose a stock given earlier.
    pView->InitWithGGInfos(arr);
}

void QimGgInfoComboController::UpdateZdxPrice(const CValue& dict) {
    if (auto* pPane = dynamic_cast<IQimMarketPane*>(m_pMmp.get())) pPane->UpdateZdxPrice(dict);
}

// Reaches the bid/ask page and both charts as far as they offer the market pane interface. The
// cast gives null for a page not made in this mode or without the interface, and such a page is
// passed over.
void QimGgInfoComboController::cleanscreen() {
    for (QimMacBaseViewController* pPage : {m_pMmp.get(), m_pChart.get(), m_pChart2.get()}) {
        if (auto* pPane = dynamic_cast<IQimMarketPane*>(pPage)) pPane->cleanscreen();
    }
}
