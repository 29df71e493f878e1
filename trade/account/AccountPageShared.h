// What the bank and password pages share: their measures, the page
// controllers' defaults, the colours they read from the skin and the trading
// core's idle clock that each action restarts.
#pragma once

#include "trade/core/QimJyCoreV2.h"
#include "ui/util/skin/QimColorSet.h"

namespace account_page {

constexpr double kCaptionFontSize = 14;
constexpr double kGreyLevel = 0.854902;
constexpr double kRowH = 25;

constexpr const char* kMenuFeatureIdKey = "menuFeatureID";
constexpr double kDefaultSize = 400;

inline tk::CColor SchemeColor(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

inline tk::CColor BackColor() {
    return SchemeColor("SCGrid", "BackColor");
}

inline void UpdateOperTime() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

}  // namespace account_page
