/*
 * Wraps a single tab page, made when the page loads; if none can be made, m_pTab stays null and
 * the page still sets its title position and posts its title.
 */
#include "ui/pages/QimZxComboController.h"
#include "ui/pages/QimTabViewController.h"

#include "ui/quote/hub/QIMCoreSDKDelegate.h"

namespace {

constexpr const char* kNewsTitle = "资讯";

}  // namespace

QimZxComboController::QimZxComboController(const QimPageInit& init)
    : QimComboPage(init, "SCGrid") {}

std::string QimZxComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

void QimZxComboController::ViewDidLoad() {
    QimComboPage::ViewDidLoad();
    m_pTab = MakePage(QimTabViewController::kClassName, m_item);
    if (!m_pTab) return;
    m_pTab->setVcdelegate(this);
    m_pTab->setM_bzixunflag(true);
    AddFilling(m_pTab.get(), kBelowBottom);
}

std::vector<QimMacBaseViewController*> QimZxComboController::SubPages() const {
    return Present({m_pTab.get()});
}

void QimZxComboController::OnPushVC(const platform::CValue&) {}

void QimZxComboController::UpdateGgTitlex() {
    if (m_appDelegate != nullptr) m_appDelegate->setM_fGgtitlex(0);
}

void QimZxComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    // Holds a reference to the page until the end of the method, in case something that handles
    // the title message lets go of it.
    tk::TRef<QimZxComboController> keep(this);
    UpdateGgTitlex();
    PostTitle(kNewsTitle, "0");
}
