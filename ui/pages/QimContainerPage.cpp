/*
 * Turns one page message into calls on the child pages. RouteToAll first lets TakeFromAbove offer
 * the message upwards; only when it stays here does PassDown hand it to each child. OnSwitchGg
 * joins the same path by building a message and giving it to the page's own OnPushVC. The stock
 * last routed stays in curcode and cursetcode.
 */
#include "ui/pages/QimContainerPage.h"

#include "ui/config/ConfigValues.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

QimContainerPage::QimContainerPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

uint64_t QimContainerPage::SetcodeOf(const CValue& dict) {
    return static_cast<uint64_t>(qimcfg::EntryInteger(dict.Get(qimmsg::kZqSetCode)));
}

std::string QimContainerPage::CodeOf(const CValue& dict) {
    const CValue& v = dict.Get(qimmsg::kZqCode);
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}

bool QimContainerPage::IsGgView(const CValue& msg) {
    const CValue& type = msg.Get(qimmsg::kMsgType);
    return type.Kind() == platform::ValueKind::kText && type.AsText() == qimmsg::kGgView;
}

CValue QimContainerPage::Param0List(const CValue& msg) {
    CValue list = CValue::Array();
    list.Append(msg.Get(qimmsg::kParam0));
    return list;
}

bool QimContainerPage::IsStockPage(QimMacBaseViewController* pPage) const {
    return m_sdkdelegate != nullptr && pPage != nullptr &&
           m_sdkdelegate->IsQimMacGGViewController(pPage);
}

bool QimContainerPage::TakeFromAbove(const CValue& msg) {
    // Without a service object the message cannot climb, so it is taken as one from above. The
    // cast gives null when the message parent is missing or is no view controller.
    if (m_sdkdelegate != nullptr) {
        auto* pParent = dynamic_cast<tk::CViewController*>(vcdelegate);
        if (m_sdkdelegate->ConvergeMsg(this, pParent, msg)) return false;
    }
    if (IsGgView(msg)) {
        const CValue& dict = msg.Get(qimmsg::kParam0);
        curcode = CodeOf(dict);
        cursetcode = SetcodeOf(dict);
    }
    return true;
}

void QimContainerPage::PassDown(QimMacBaseViewController* pChild, const CValue& msg,
                                bool bInitStock) {
    if (pChild == nullptr) return;
    // The child may leave the tree while it handles the message; this reference keeps it alive
    // until the call returns.
    tk::TRef<QimMacBaseViewController> keep(pChild);
    if (bInitStock && IsGgView(msg) && IsStockPage(pChild)) {
        // The stock page gets the security once: the return keeps the same message from being
        // delivered to it as well.
        pChild->InitWithGGInfos(Param0List(msg));
        return;
    }
    if (m_sdkdelegate != nullptr) m_sdkdelegate->DeliverMsg(pChild, msg);
}

void QimContainerPage::RouteToAll(const CValue& msg,
                                  const std::vector<tk::TRef<QimMacBaseViewController>>& children) {
    // Handling the message may drop the last outside reference to this page, which the loop below
    // still needs.
    tk::TRef<QimContainerPage> keep(this);
    if (!TakeFromAbove(msg)) return;
    const std::vector<tk::TRef<QimMacBaseViewController>> copy = children;
    for (const tk::TRef<QimMacBaseViewController>& pChild : copy)
        PassDown(pChild, msg, true);
}

void QimContainerPage::OnSwitchGg(const CValue& dict) {
    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgView));
    msg.Set(qimmsg::kParam0, dict);
    tk::TRef<QimContainerPage> keep(this);
    OnPushVC(msg);
}
