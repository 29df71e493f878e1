// The cell texts the quote lists share: the turnover, share-capital and
// market-value scales with the units 万 and 亿, fixed decimals, counts, and a
// security's name with its marks (N new listing, K science board, C growth
// board, R margin trading, z special type of the growth board). The unit
// texts of the turnover and share-capital scales follow the user's choice
// of traditional characters (QimUtil::F); the market-value scale's do not.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

class CustomSetting;
class QimCore;

namespace qimlist {

// The value with the decimals (HubPriceText), and with a unit after it.
std::string Fixed(double f, int nDecimals);
std::string Fixed(double f, int nDecimals, std::string_view unit);
// A text as the user's choice of characters writes it.
std::string F(const char* pszText);
// "%i" of a count kept as a real: its integer part, at the 32-bit range's
// end beyond it.
std::string Count32(double v);
// 亿 from 100,000,000, 万 from 10,000, the value itself above 0.001, else
// "0.00"; nDecimals throughout.
std::string Scale(double v, int nDecimals);
// The turnover, in single precision as it is kept.
std::string TurnoverScale(float v);
// A share count in units of 10,000 shares.
std::string ShareCapitalScale(double v);
// The name ("ZQNAME", else "ZQCODE") with its marks; bHsj: the main quote
// host serves the security's market.
std::string NameText(const platform::CValue& row, QimCore* pCore, const CustomSetting* pCustom,
                     bool bHsj);

}  // namespace qimlist
