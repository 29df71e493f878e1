/*
 * Runs the password page as a thin shell around one form view. LoadView makes the bare page view
 * and resets what an earlier load left behind, then ViewDidLoad puts a new form on it. The later
 * callbacks for logins, appearance and colours pass through to that form and test its pointer
 * first, because it is null until ViewDidLoad has run.
 */
#include "trade/account/QimPasswordController.h"

#include <cstdlib>

#include "trade/account/AccountPageShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

using namespace account_page;

QimPasswordController::QimPasswordController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {}

QimPasswordController::~QimPasswordController() {
    // The observer's callback holds a bare pointer to this object, so it has to go first. A token
    // of 0 means none was added.
    if (m_nLoginToken != 0) tk::CNotificationCenter::Default().Remove(m_nLoginToken);
}

// The number is read after the first comma and ends at the next character that is no digit:
// "a,2,5" gives 2, "a,x" gives 0.
int32_t QimPasswordController::HostTypeOf(const std::string& runTag) {
    const size_t comma = runTag.find(',');
    if (comma == std::string::npos) return 0;
    return std::atoi(runTag.c_str() + comma + 1);
}

void QimPasswordController::LoadView() {
    auto view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, kDefaultSize, kDefaultSize));
    view->SetBackgroundColor(BackColor());
    SetView(view.get());
    if (m_pPassView) m_pPassView->RemoveFromSuperview();
    m_pPassView = nullptr;
    m_ggDict = platform::CValue();
    // The token guards against a second observer when the view loads again, which would report
    // each login twice.
    if (m_nLoginToken == 0) {
        m_nLoginToken = tk::CNotificationCenter::Default().AddObserver(
            this, qimnote::kLoginOk, nullptr,
            [this](const tk::CNotification& n) { OnLoginSuc(n); });
    }
}

std::string QimPasswordController::MenuFeatureID() const {
    const std::string& feature = qimitem::Text(m_item, kMenuFeatureIdKey);
    // Without a feature the result stays empty, with no bare "PC." or "MAC." prefix. A null
    // service object counts as MAC.
    if (feature.empty()) return "";
    const bool bPc = m_appDelegate != nullptr && m_appDelegate->IsPcKcbMode(false);
    return std::string(bPc ? "PC" : "MAC") + "." + feature;
}

void QimPasswordController::ViewDidLoad() {
    tk::CView* pPage = View();
    const int32_t nHost = HostTypeOf(qimitem::Text(m_item, qimitem::kRunTag));
    // The empty rectangle is enough, since the four layout rules below tie the form to the page's
    // size.
    m_pPassView = tk::MakeRef<ETradePasswordView>(tk::CRect(), m_appDelegate, nHost);
    m_pPassView->vcdelegate = vcdelegate;
    m_pPassView->menuFeatureID = MenuFeatureID();
    pPage->AddSubview(m_pPassView.get());
    m_pPassView->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_pPassView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pPassView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pPassView->AddLayoutRule(tk::kEdgeHeight, pPage, tk::kEdgeHeight, 0);
}

void QimPasswordController::OnLoginSuc(const tk::CNotification&) {
    if (m_pPassView) m_pPassView->OnUserLogin();
}

void QimPasswordController::OnPushVC(const platform::CValue& msg) {
    const platform::CValue* pType = msg.Find(qimmsg::kMsgType);
    // A message of another type leaves the kept value alone; the right type without a parameter
    // clears it.
    if (pType == nullptr || pType->AsText() != qimmsg::kGgView) return;
    const platform::CValue* pParam = msg.Find(qimmsg::kParam0);
    m_ggDict = pParam != nullptr ? *pParam : platform::CValue();
}

void QimPasswordController::ViewDidAppear() {
    if (m_pPassView) m_pPassView->viewDidAppear();
}

void QimPasswordController::ViewDidDisappear() {
    if (m_pPassView) m_pPassView->viewDidDisappear();
}

void QimPasswordController::changeScheme() {
    if (IsViewLoaded()) View()->SetBackgroundColor(BackColor());
    if (m_pPassView) m_pPassView->changeScheme();
}
