/*
 * Tries each source of a hub in turn; dynamic_cast gives null for a null or unrelated object, so a
 * miss simply moves on to the next.
 */
#include "ui/widgets/QimSharedCore.h"

#include "platform/ui/Application.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"

QIMCoreSDKDelegateios* QimSharedCore() {
    if (auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub())) return pHub;
    tk::CApplication& app = tk::CApplication::Shared();
    auto* pApp = dynamic_cast<QIMCoreSDKDelegate*>(app.ApplicationDelegate());
    if (pApp == nullptr) pApp = dynamic_cast<QIMCoreSDKDelegate*>(app.Delegate());
    return pApp != nullptr ? QimCore::sharedInstanceios(pApp) : nullptr;
}
