#include "ui/lists/QimZXGViewController.h"

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

tk::CColor BackColour() {
    return QimColorSet::sharedInstance().GetColor("ZXGrid", "BackColor");
}

QimZXGGroupViewMaker& Maker() {
    static QimZXGGroupViewMaker s_maker;
    return s_maker;
}

// The page's own group view until the group bar's module gives one: the
// default group's table (the own-stock form), or nothing (the speed test).
class CDefaultGroupView : public IQimZXGGroupView {
public:
    explicit CDefaultGroupView(const QimZXGGroupViewInit& init)
        : m_pView(tk::MakeRef<tk::CView>()) {
        if (init.bSpeedTest) return;
        m_pTable = tk::MakeRef<QimZXGTableViewController>(
            init.sdk, QimZXGManager::kDefaultGroup, init.bDwkpFlag, qimlist::kDefaultGroupTitle);
        m_pTable->m_bgggnflag = init.bGgFlag;
        m_pTable->vcdelegate = init.msgDelegate;
        tk::CView* pTable = m_pTable->View();
        m_pView->AddSubview(pTable);
        for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
            pTable->AddLayoutRule(nEdge, m_pView.get(), nEdge, 0);
    }
    tk::CView* GroupView() override { return m_pView.get(); }
    void viewDidDisappear() override {}
    void changeScheme() override {
        if (m_pTable) m_pTable->changeScheme();
    }
    float GetXtcsWidth() override { return 0; }

private:
    tk::TRef<tk::CView> m_pView;
    tk::TRef<QimZXGTableViewController> m_pTable;
};

}  // namespace

QimZXGViewController::QimZXGViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimZXGViewController::~QimZXGViewController() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

std::string QimZXGViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

void QimZXGViewController::SetGroupViewMaker(QimZXGGroupViewMaker maker) {
    Maker() = std::move(maker);
}

bool QimZXGViewController::IsSpeedTest() const {
    return qimitem::Text(m_item, qimitem::kItemID) == kSpeedTestItem;
}

void QimZXGViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(BackColour());
    SetView(pView.get());
    if (!IsSpeedTest()) {
        tk::CNotificationCenter::Default().AddObserver(
            this, kRestoreNotification, nullptr,
            [this](const tk::CNotification&) { OnRestoreZxg(); });
    }
}

void QimZXGViewController::ViewDidLoad() {
    QimMacBaseViewController::ViewDidLoad();
    MakeGroupView(IsSpeedTest());
}

void QimZXGViewController::MakeGroupView(bool bSpeedTest) {
    QimZXGGroupViewInit init;
    init.sdk = m_sdkdelegate;
    init.msgDelegate = vcdelegate;
    init.bGgFlag = m_bgggnflag;
    init.bDwkpFlag = m_bdwkpflag;
    init.bSpeedTest = bSpeedTest;
    std::shared_ptr<IQimZXGGroupView> pGroup = Maker() ? Maker()(init) : nullptr;
    if (!pGroup) pGroup = std::make_shared<CDefaultGroupView>(init);
    m_groupView = std::move(pGroup);
    tk::CView* pView = View();
    tk::CView* pGroupView = m_groupView->GroupView();
    if (pGroupView == nullptr) return;
    pView->AddSubview(pGroupView);
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        pGroupView->AddLayoutRule(nEdge, pView, nEdge, 0);
    pView->Layout();
}

void QimZXGViewController::OnRestoreZxg() {
    // The core drops its own-stock data and reads the restored files.
    if (SessionMgrBridge* pBridge =
            m_sdkdelegate != nullptr ? m_sdkdelegate->GetSessionMgr() : nullptr) {
        platform::CValue req = platform::CValue::Dictionary();
        req.Set("MSGTYPE", platform::CValue::Text("ResetZxgData"));
        pBridge->OperateZXG(req);
    }
    if (m_groupView && m_groupView->GroupView() != nullptr)
        m_groupView->GroupView()->RemoveFromSuperview();
    m_groupView.reset();
    MakeGroupView(false);
}

void QimZXGViewController::ViewDidDisappear() {
    QimMacBaseViewController::ViewDidDisappear();
    if (m_groupView) m_groupView->viewDidDisappear();
}

void QimZXGViewController::changeScheme() {
    View()->SetBackgroundColor(BackColour());
    if (m_groupView) m_groupView->changeScheme();
}

float QimZXGViewController::GetXtcsWidth() {
    return m_groupView ? m_groupView->GetXtcsWidth() : 0;
}
