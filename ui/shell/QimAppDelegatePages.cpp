#include "ui/shell/QimAppDelegate.h"

bool QimAppDelegate::QimRegisterViewControllor(const std::string& name,
                                               const std::string& className,
                                               const platform::CValue& param) {
    (void)param;
    if (name.empty() || className.empty()) return false;
    return m_RegedistrVCDict.emplace(name, className).second;
}

std::optional<std::string> QimAppDelegate::GetQimRegisterViewControllorClassName(
    const std::string& name) {
    auto it = m_RegedistrVCDict.find(name);
    if (it == m_RegedistrVCDict.end()) return std::nullopt;
    return it->second;
}

tk::CViewController* QimAppDelegate::CreateViewController(const platform::CValue& item,
                                                          const platform::CValue& param) {
    (void)item;
    (void)param;
    return nullptr;
}

bool QimAppDelegate::IsQimMacGGViewController(tk::CViewController* pPage) {
    (void)pPage;
    return false;
}

bool QimAppDelegate::ConvergeMsg(tk::CViewController* pSender, tk::CViewController* pTarget,
                                 const platform::CValue& msg) {
    (void)pSender;
    (void)pTarget;
    (void)msg;
    return false;
}

void QimAppDelegate::DeliverMsg(tk::CViewController* pTarget, const platform::CValue& msg) {
    (void)pTarget;
    (void)msg;
}

void QimAppDelegate::QimMacCore_Init(QimAppDelegate* pDelegate, const platform::CValue& param) {
    (void)pDelegate;
    (void)param;
}

void QimAppDelegate::QimMacGG_Init(QimAppDelegate* pDelegate, const platform::CValue& param) {
    (void)pDelegate;
    (void)param;
}
