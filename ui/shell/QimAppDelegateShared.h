// What the application delegate's files (menus, commands, services) and the
// window's bars share.
#pragma once

#include <cstdint>

#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"

// The program's name, the settings window's title among others.
inline constexpr const char* kProgramName = "qim";

// Trade core account kinds (GetActiveClientInfo).
inline constexpr int32_t kKindOrdinary = 0;
inline constexpr int32_t kKindCredit = 1;

// The quote hub once the configuration made it; null before.
inline QimCore* QuoteHub() {
    return dynamic_cast<QimCore*>(IConfigServices::Hub());
}

// The quote hub: made with the service hub when there is one, else the one
// the process has (none in a bare frame).
inline QIMCoreSDKDelegateios* QuoteHubFor(QimAppDelegate* pAppDelegate) {
    if (pAppDelegate != nullptr) return QimCore::sharedInstanceios(pAppDelegate);
    return QuoteHub();
}
