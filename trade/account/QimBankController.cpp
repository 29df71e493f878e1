/*
 * Loading runs in two steps: LoadView makes the empty page, drops any earlier form and subscribes
 * to logins, then ViewDidLoad builds the form from the page item. Between the two steps there is
 * no form, so the handlers that forward to it test the pointer first. ReadRunTag and FeatureIdsOf
 * are pure text parsers that ViewDidLoad uses to set the form up.
 */
#include "trade/account/QimBankController.h"

#include <cstdlib>

#include "trade/account/AccountPageShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

using namespace account_page;

QimBankController::QimBankController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {}

QimBankController::~QimBankController() {
    // The observer's callback holds this, so it must be removed before the page is gone. Token 0
    // means LoadView never subscribed.
    if (m_nLoginToken != 0) tk::CNotificationCenter::Default().Remove(m_nLoginToken);
}

// "1,2" gives kOut with host type 2; "5" gives kBalance with host type 0. Text that is not a
// number reads as 0 through atoi, so it selects kIn. Without a comma, substr takes the whole text.
QimBankController::CRunTag QimBankController::ReadRunTag(const std::string& runTag) {
    CRunTag tag;
    const size_t comma = runTag.find(',');
    const std::string first = runTag.substr(0, comma);
    const int nFirst = std::atoi(first.c_str());
    tag.nKind = nFirst == 0 ? EBankKind::kIn : nFirst == 1 ? EBankKind::kOut : EBankKind::kBalance;
    if (comma != std::string::npos) tag.nHostType = std::atoi(runTag.c_str() + comma + 1);
    return tag;
}

// With "A,B" and prefix "MAC", kIn gives "MAC.A" then "MAC.B", and kOut gives them swapped.
// kBalance keeps the item's text whole, commas included, and leaves the second id empty. Both stay
// empty for an empty feature id.
QimBankController::CFeatureIds QimBankController::FeatureIdsOf(EBankKind nKind,
                                                               const std::string& itemFeature,
                                                               const std::string& prefix) {
    CFeatureIds ids;
    if (itemFeature.empty()) return ids;
    if (nKind == EBankKind::kBalance) {
        ids.first = prefix + "." + itemFeature;
        return ids;
    }
    const size_t comma = itemFeature.find(',');
    const std::string a = prefix + "." + itemFeature.substr(0, comma);
    const std::string b =
        comma != std::string::npos
            ? prefix + "." +
                  itemFeature.substr(comma + 1, itemFeature.find(',', comma + 1) - comma - 1)
            : std::string();
    if (nKind == EBankKind::kIn) {
        ids.first = a;
        ids.second = b;
    } else {
        ids.first = b;
        ids.second = a;
    }
    return ids;
}

void QimBankController::LoadView() {
    auto view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, kDefaultSize, kDefaultSize));
    view->SetBackgroundColor(BackColor());
    SetView(view.get());
    // On a repeated load the old form is detached here, and ViewDidLoad makes a new one for the
    // new view.
    if (m_pBankView) m_pBankView->RemoveFromSuperview();
    m_pBankView = nullptr;
    m_ggDict = platform::CValue();
    // Keeps a single subscription when the view is loaded again; a second one would overwrite the
    // token and the first could no longer be removed.
    if (m_nLoginToken == 0) {
        m_nLoginToken = tk::CNotificationCenter::Default().AddObserver(
            this, qimnote::kLoginOk, nullptr,
            [this](const tk::CNotification& n) { OnLoginSuc(n); });
    }
}

void QimBankController::ViewDidLoad() {
    tk::CView* pPage = View();
    const CRunTag tag = ReadRunTag(qimitem::Text(m_item, qimitem::kRunTag));
    m_pBankView = tk::MakeRef<ETradeBankView>(tk::CRect(), m_appDelegate, tag.nHostType);
    m_pBankView->vcdelegate = vcdelegate;
    m_pBankView->nzztype = tag.nKind;
    // Without a service object the prefix is "MAC".
    const bool bPc = m_appDelegate != nullptr && m_appDelegate->IsPcKcbMode(false);
    const CFeatureIds ids =
        FeatureIdsOf(tag.nKind, qimitem::Text(m_item, kMenuFeatureIdKey), bPc ? "PC" : "MAC");
    m_pBankView->menuFeatureID = ids.first;
    m_pBankView->menuFeatureID2 = ids.second;
    pPage->AddSubview(m_pBankView.get());
    // The form was created with an empty rectangle; these four rules tie its position and size to
    // the page.
    m_pBankView->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_pBankView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pBankView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pBankView->AddLayoutRule(tk::kEdgeHeight, pPage, tk::kEdgeHeight, 0);
}

void QimBankController::OnLoginSuc(const tk::CNotification&) {
    if (m_pBankView) m_pBankView->OnUserLogin();
}

void QimBankController::OnPushVC(const platform::CValue& msg) {
    const platform::CValue* pType = msg.Find(qimmsg::kMsgType);
    // Other message types leave the kept value as it was, while a matching message without PARAM0
    // resets it to an empty value.
    if (pType == nullptr || pType->AsText() != qimmsg::kGgView) return;
    const platform::CValue* pParam = msg.Find(qimmsg::kParam0);
    m_ggDict = pParam != nullptr ? *pParam : platform::CValue();
}

void QimBankController::ViewDidAppear() {
    if (m_pBankView) m_pBankView->viewDidAppear();
}

void QimBankController::ViewDidDisappear() {
    if (m_pBankView) m_pBankView->viewDidDisappear();
}

void QimBankController::changeScheme() {
    // A change before loading is not lost for the background, because LoadView asks for the
    // current colour itself.
    if (IsViewLoaded()) View()->SetBackgroundColor(BackColor());
    if (m_pBankView) m_pBankView->changeScheme();
}
