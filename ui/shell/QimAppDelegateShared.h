// What the application delegate's files (menus, commands, services) share.
#pragma once

#include <cstdint>

#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QimCore.h"

// The program's name, the settings window's title among others.
inline constexpr const char* kProgramName = "qim";

// Trade core account kinds (GetActiveClientInfo).
inline constexpr int32_t kKindOrdinary = 0;
inline constexpr int32_t kKindCredit = 1;

// The quote hub once the configuration made it; null before.
inline QimCore* QuoteHub() {
    return dynamic_cast<QimCore*>(IConfigServices::Hub());
}
