/*
 * Runs one page in two forms, told apart by the item's ID: the list beside the information column,
 * or the list alone in a modal window. ViewDidLoad builds the children and, in the speed-test
 * form, leaves the work to GenXtCsVC, which ShowTestView calls as well. Either child may be null,
 * so its users check it or pass it on as it is.
 */
#include "ui/pages/QimZxgComboController.h"

#include <algorithm>

#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"

QimZxgComboController::QimZxgComboController(const QimPageInit& init)
    : QimComboPage(init, "ZXGrid") {}

std::string QimZxgComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

bool QimZxgComboController::IsSpeedTest() const {
    return qimitem::Text(m_item, qimitem::kItemID) == kSpeedTestID;
}

void QimZxgComboController::ViewDidLoad() {
    QimComboPage::ViewDidLoad();
    if (IsSpeedTest()) {
        GenXtCsVC();
        return;
    }
    m_pInfo = AddInfoColumn();
    m_pList = MakePage(kListClass, FrameItem(kInfoItemID));
    if (m_pList) {
        m_pList->setVcdelegate(this);
        AddBesideColumn(m_pList.get(), m_pInfo.get());
    }
    // The list was added after the column and would otherwise lie above it wherever the two
    // overlap.
    if (m_pInfo) View()->BringSubviewToFront(m_pInfo->View());
}

void QimZxgComboController::GenXtCsVC() {
    // Makes a second call harmless: in ShowTestView, View() may already have run this through
    // ViewDidLoad, and another list page would then replace the first.
    if (m_pList) return;
    m_pList = MakePage(kListClass, m_item);
    if (!m_pList) return;
    m_pList->setVcdelegate(this);
    AddFilling(m_pList.get());
}

void QimZxgComboController::ShowTestView() {
    tk::TRef<QimWindowRunner> pWindow = m_pWindow.Get();
    if (!pWindow) return;
    // The window gets this page as its delegate and shows its view, so the page must live until
    // RunFeModal returns.
    tk::TRef<QimZxgComboController> keep(this);
    pWindow->SetWindowTitle(kSpeedTestTitle);
    // The view first: the application delegate the list page is made with
    // comes with it.
    View();
    GenXtCsVC();
    // A list asking for 420 points still gets 500, one asking for 640 gets 640; a null list or one
    // without IQimZxgListPage leaves 500.
    float fWidth = kSpeedTestMinWidth;
    if (auto* pList = dynamic_cast<IQimZxgListPage*>(m_pList.get()))
        fWidth = std::max(pList->GetXtcsWidth(), kSpeedTestMinWidth);
    pWindow->SetWindowFrame(tk::CRect(0, 0, fWidth, kSpeedTestHeight));
    pWindow->setM_delegate(this);
    pWindow->RunFeModal(View());
}

std::vector<QimMacBaseViewController*> QimZxgComboController::SubPages() const {
    return Present({m_pList.get(), m_pInfo.get()});
}

void QimZxgComboController::OnPushVC(const platform::CValue& msg) {
    PassGgView(msg, m_pInfo.get());
}

void QimZxgComboController::UpdateGgTitlex() {
    if (m_appDelegate == nullptr) return;
    m_appDelegate->setM_fGgtitlex(IsSpeedTest() ? 0 : ColumnX(m_pInfo.get()));
}

void QimZxgComboController::ViewWillAppear() {
    QimComboPage::ViewWillAppear();
    PostTitle("", "0");
}

void QimZxgComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    tk::TRef<QimZxgComboController> keep(this);
    UpdateGgTitlex();
    if (IsSpeedTest()) return;
    QimWindowRunner* pWindow = m_window();
    if (pWindow != nullptr && pWindow == QimWindowController::sharedInstance()) return;
    PostTitle("", "2", "0");
}
