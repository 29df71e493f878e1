/*
 * Covers a page with one group view, in the own-stock form or, for the speed-test item, the
 * speed-test form. LoadView makes the bare coloured view and ViewDidLoad puts the group view on
 * it; from then on disappearing, recolouring and the width question are passed to that view. A
 * restore notification first resets the core's data and then swaps the group view for a remade
 * one, which is laid out by the same rules as the first.
 */
#include "ui/lists/QimZXGViewController.h"

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

tk::CColor ZxgBackColour() {
    return QimColorSet::sharedInstance().GetColor("ZXGrid", "BackColor");
}

}  // namespace

QimZXGViewController::QimZXGViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimZXGViewController::~QimZXGViewController() {
    // The restore observer captures a bare this, so it must be gone before the object is.
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

std::string QimZXGViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

// LoadView and ViewDidLoad each ask this, so the item's id must stay the same between them;
// otherwise the restore subscription and the form of the group view would not match.
bool QimZXGViewController::IsSpeedTest() const {
    return qimitem::Text(m_item, qimitem::kItemID) == kSpeedTestItem;
}

void QimZXGViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(ZxgBackColour());
    SetView(pView.get());
    if (!IsSpeedTest()) {
        tk::CNotificationCenter::Default().AddObserver(
            this, kRestoreNotification, nullptr,
            [this](const tk::CNotification&) { OnRestoreZxg(); });
    }
}

void QimZXGViewController::ViewDidLoad() {
    QimMacBaseViewController::ViewDidLoad();
    m_groupView = IsSpeedTest() ? QimZXGGroupView::MakeXtcs(m_sdkdelegate, vcdelegate)
                                : tk::MakeRef<QimZXGGroupView>(m_sdkdelegate, vcdelegate,
                                                               m_bgggnflag, m_bdwkpflag);
    View()->AddSubview(m_groupView.get());
    PlaceGroupView();
}

// Only adds rules, one per edge with offset 0, so the group view must already be inside the page's
// view.
void QimZXGViewController::PlaceGroupView() {
    tk::CView* pView = View();
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        m_groupView->AddLayoutRule(nEdge, pView, nEdge, 0);
    pView->Layout();
}

void QimZXGViewController::OnRestoreZxg() {
    // The core drops its own-stock data and reads the restored files.
    if (SessionMgrBridge* pBridge =
            m_sdkdelegate != nullptr ? m_sdkdelegate->GetSessionMgr() : nullptr) {
        // Sent before the bar is remade, since the new lists would otherwise be filled from the
        // old data. Without a session bridge this step is skipped and the bar is still remade.
        platform::CValue req = platform::CValue::Dictionary();
        req.Set("MSGTYPE", platform::CValue::Text("ResetZxgData"));
        pBridge->OperateZXG(req);
    }
    // The subscription starts in LoadView, so a restore can arrive before ViewDidLoad has made the
    // group view; there is nothing to replace then.
    if (!m_groupView) return;
    // A new bar in the old one's place, every group and list read afresh.
    m_groupView = m_groupView->Remake();
    PlaceGroupView();
}

void QimZXGViewController::ViewDidDisappear() {
    QimMacBaseViewController::ViewDidDisappear();
    if (m_groupView) m_groupView->viewDidDisappear();
}

void QimZXGViewController::changeScheme() {
    View()->SetBackgroundColor(ZxgBackColour());
    if (m_groupView) m_groupView->changeScheme();
}

float QimZXGViewController::GetXtcsWidth() {
    return m_groupView ? m_groupView->GetXtcsWidth() : 0;
}
