#include "ui/shell/sdk/QimMacBaseViewController.h"

#include <utility>

#include "ui/quote/hub/QIMCoreSDKDelegate.h"

QimMacBaseViewController::QimMacBaseViewController(QIMCoreSDKDelegate* sdk,
                                                   const platform::CValue& item,
                                                   const platform::CValue& param)
    : m_sdkdelegate(sdk), m_item(item), m_param(param.IsNull() ? param : param.DeepCopy()) {}

QimMacBaseViewController::~QimMacBaseViewController() = default;

std::string QimMacBaseViewController::ClassName() const {
    return m_className.empty() ? std::string(kClassName) : m_className;
}

std::string QimMacBaseViewController::ClassNameOr(const char* pszOwn) const {
    std::string name = QimMacBaseViewController::ClassName();
    return name == kClassName ? std::string(pszOwn) : name;
}

tk::TRef<QimMacBaseViewController> QimMacBaseViewController::CreateChildPage(
    const platform::CValue& item) const {
    if (m_sdkdelegate == nullptr) return nullptr;
    // The factory hands over the page's first reference.
    tk::TRef<tk::CViewController> pMade = tk::TRef<tk::CViewController>::Adopt(
        m_sdkdelegate->CreateViewController(item, platform::CValue()));
    return tk::TRef<QimMacBaseViewController>(dynamic_cast<QimMacBaseViewController*>(pMade.get()));
}

void QimMacBaseViewController::SetPageClass(std::string className, std::vector<std::string> bases) {
    m_className = std::move(className);
    m_baseClassNames = std::move(bases);
}

void QimMacBaseViewController::OnPushVC(const platform::CValue&) {}

void QimMacBaseViewController::InitWithGGInfos(const platform::CValue&) {}

void QimMacBaseViewController::keyDown(const tk::CEvent& event) {
    if (m_sdkdelegate != nullptr) m_sdkdelegate->ProcesskeyDown(event, 0);
}
