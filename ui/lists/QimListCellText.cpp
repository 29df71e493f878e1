#include "ui/lists/QimListCellText.h"

#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimListKeys.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/QimUtil.h"

using namespace qimlist::keys;

using platform::CKey;
using platform::CValue;

namespace qimlist {

namespace {

constexpr CKey kSpecType("SPECTYPE");
constexpr int64_t kFlagR = 0x2;
constexpr int64_t kFlagL = 0x800;
constexpr double kWan = 10000.0;
constexpr double kYi = 100000000.0;
constexpr float kWanF = 10000.0f;
constexpr float kYiF = 100000000.0f;

int64_t Int(const CValue& row, const CKey& key) {
    return qimcfg::EntryInteger(row.Get(key));
}
bool StartsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string Fixed(double f, int nDecimals) {
    return HubPriceText(f, nDecimals);
}
std::string Fixed(double f, int nDecimals, std::string_view unit) {
    std::string text = HubPriceText(f, nDecimals);
    text += unit;
    return text;
}
// A unit text as the user's choice of characters writes it.
std::string F(const char* pszText) {
    return QimUtil::F(std::string(pszText)).value_or(std::string());
}

std::string Count32(double v) {
    return std::to_string(qimcfg::Saturated32(qimcfg::SaturatedInteger(v)));
}

// The volume (no decimals) and market-value (two) scales.
std::string Scale(double v, int nDecimals) {
    if (v >= kYi) return Fixed(v / kYi, nDecimals, "亿");
    if (v >= kWan) return Fixed(v / kWan, nDecimals, "万");
    if (v > 0.001) return Fixed(v, nDecimals);
    return "0.00";
}

// The turnover in single precision, as it is kept.
std::string TurnoverScale(float v) {
    if (v >= kYiF) {
        const float m = v / kYiF;
        if (m >= 10000.0f) return Fixed(m / 10000.0f, 2, F("万亿"));
        if (m >= 1000.0f) return Fixed(m, 0, F("亿"));
        if (m >= 100.0f) return Fixed(m, 1, F("亿"));
        return Fixed(m, 2, F("亿"));
    }
    const float m = v / kWanF;
    if (m >= 1000.0f) return Fixed(m, 0, F("万"));
    if (m > 100.0f) return Fixed(m, 1, F("万"));
    return Fixed(m, 2, F("万"));
}

// v in units of 10,000 shares.
std::string ShareCapitalScale(double v) {
    if (v >= 1000000.0) return Fixed(v / kWan, 0, F("亿"));
    if (v >= 100000.0) return Fixed(v / kWan, 1, F("亿"));
    if (v >= kWan) return Fixed(v / kWan, 2, F("亿"));
    return Fixed(v, 0, F("万"));
}

// The name with its markers (column 1).
std::string NameText(const CValue& row, QimCore* pCore, const CustomSetting* pCustom, bool bHsj) {
    std::string name = TextOf(row, kZqName);
    const std::string code = TextOf(row, kZqCode);
    if (name.empty()) name = code;
    if (name.empty()) return name;
    const int64_t nFlag = Int(row, kZqFlag);
    const int64_t nMarket = Int(row, kZqSetcode);
    const int64_t nSpec = Int(row, kSpecType);
    const std::string_view breed =
        pCore != nullptr ? pCore->GetBreedTypeStr3(static_cast<int16_t>(nMarket), code)
                         : std::string_view();
    const bool K = breed == "KCB";
    const bool C = breed == "CYB";
    const bool Z = (nSpec >= 50000 && nSpec <= 59999) || (nSpec >= 80000 && nSpec <= 89999);
    const bool R = (nFlag & kFlagR) != 0;
    const bool S = StartsWith(name, "C");
    const bool B = pCustom != nullptr && pCustom->m_qsjc() == "BRKB";
    const bool L = (nFlag & kFlagL) != 0 && bHsj;
    const bool bNew = L && !StartsWith(name, "N");

    std::string text = name;
    if (K) {
        text += bNew ? " N K" : " K";
        if (R) text += " R";
        return text;
    }
    if (!C) {
        if (bNew) text += " N";
        if (R) text += " R";
        return text;
    }
    // A growth-board security: its "C" marker unless the name shows it or
    // the broker leaves it out; "z" for the special types.
    if (!(S || B)) text += " C";
    if (R) text += " R";
    if (Z) text += " z";
    return text;
}

}  // namespace qimlist
