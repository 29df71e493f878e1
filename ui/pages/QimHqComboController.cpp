/*
 * Builds the quotes page from two child pages set side by side, then acts as a relay between them:
 * a selected security goes to the information column, a zone jump goes to the tab page, and the
 * title position is read back from the column's left edge.
 */
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimTabViewController.h"

#include "ui/quote/hub/QIMCoreSDKDelegate.h"

namespace {}  // namespace

QimHqComboController::QimHqComboController(const QimPageInit& init)
    : QimComboPage(init, "SCGrid") {}

std::string QimHqComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

void QimHqComboController::ViewDidLoad() {
    QimComboPage::ViewDidLoad();
    m_pInfo = AddInfoColumn();
    m_pTab = MakePage(QimTabViewController::kClassName, m_item);
    // Without a tab page the column stays alone, and SwithViewWithZoneID then does nothing, as its
    // cast gives null.
    if (!m_pTab) return;
    m_pTab->setVcdelegate(this);
    AddBesideColumn(m_pTab.get(), m_pInfo.get());
}

std::vector<QimMacBaseViewController*> QimHqComboController::SubPages() const {
    return Present({m_pTab.get(), m_pInfo.get()});
}

void QimHqComboController::OnPushVC(const platform::CValue& msg) {
    PassGgView(msg, m_pInfo.get());
}

void QimHqComboController::UpdateGgTitlex() {
    if (m_appDelegate != nullptr) m_appDelegate->setM_fGgtitlex(ColumnX(m_pInfo.get()));
}

void QimHqComboController::SwithViewWithZoneID(const std::string& zone) {
    if (auto* pTab = dynamic_cast<IQimMasterPage*>(m_pTab.get())) pTab->SwithViewWithZoneID(zone);
}

void QimHqComboController::ViewWillAppear() {
    QimComboPage::ViewWillAppear();
    PostTitle("", "0");
}

void QimHqComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    // A handler of the title may let go of the page, so it holds itself until the call ends.
    tk::TRef<QimHqComboController> keep(this);
    UpdateGgTitlex();
    PostTitle("", "2", "0");
}
