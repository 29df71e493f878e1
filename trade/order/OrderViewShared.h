// What several files of the order view and its pages share: their buttons'
// and fonts' measures, the limits of typed prices, the credit host's number,
// and small helpers.
#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "platform/ui/NotificationCenter.h"
#include "trade/core/ParseRecv.h"

namespace order_view {

constexpr double kButtonWidth = 70;
constexpr double kButtonHeight = 30;
constexpr double kCaptionFont = 14;
constexpr double kValueFont = 15;
constexpr int kVisibleItems = 10;
constexpr double kStepperStart = 50;
constexpr double kMaxTypedPrice = 999999.99;
// A price or quantity below this is none.
constexpr double kTooSmall = 0.00001;
// The host type of the credit (margin) account.
constexpr int32_t kCreditHost = 1;

inline tk::CColor Red() {
    return tk::CColor::Rgb(1, 0, 0);
}

// The answer a notification relays under "RESULT", or null.
inline std::shared_ptr<ParseRecv> RelayedResult(const tk::CNotification& n) {
    const auto it = n.userInfo.find("RESULT");
    if (it == n.userInfo.end()) return nullptr;
    if (const auto* p = std::any_cast<std::shared_ptr<ParseRecv>>(&it->second)) return *p;
    return nullptr;
}

}  // namespace order_view
