// The base-information panel's value texts and colours: one row per item
// key over the quote snapshot. Units (万, 亿, 万亿) and the suspension texts
// go through the traditional-Chinese conversion, except for items 61 and 62.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/config/ColourInfo.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/EQimBaseInfoView.h"
#include "ui/util/QimUtil.h"

namespace {

// Each constant is the divisor for its unit: 万 is 10^4, 亿 is 10^8 and 万亿 is 10^12. A threshold and
// its divisor must stay paired, or a text shows the right digits under the wrong unit.
constexpr double kWan = 1e4;
constexpr double kYi = 1e8;
constexpr double kWanYi = 1e12;

// Rounds to nDecimals through printf. The 64-byte buffer bounds the result, so a longer number is
// cut off and does not overflow.
std::string Fixed(double f, int nDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*f", nDecimals, f);
    return buf;
}

// A unit text, converted when the user chose traditional characters.
std::string Unit(const char* pszUnit, bool bConvert = true) {
    // Skipping the conversion returns the literal as written; items 61 and 62 rely on this.
    if (!bConvert) return pszUnit;
    // When the conversion yields nothing, the original unit is used, so a number does not lose its
    // unit.
    return QimUtil::F(std::string(pszUnit)).value_or(pszUnit);
}

std::string WithUnit(double f, int nDecimals, const char* pszUnit, bool bConvert = true) {
    return Fixed(f, nDecimals) + Unit(pszUnit, bConvert);
}

std::string Percent(double f) {
    return Fixed(f, 2) + "%";
}

// The test is strict, so zero, negative values such as the -1 placeholder, and NaN all count as
// absent. Several divisions below depend on it to keep zero out of the divisor.
bool Present(double f) {
    return f > EQimBaseInfoView::kPresent;
}

// Compares whole strings, so "KCB" matches but a longer class name that starts with it does not.
bool IsOneOf(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* p) { return s == p; });
}

// Item 9's and the after-hours volume's rule.
std::string VolumeText(double v, bool bConvert) {
    // Here exactly 100000 already takes the unit and gives "10.0万", whereas CountText and item 11
    // switch above that number. 99999 stays "99999" and 123456 becomes "12.3万". Negative values
    // and NaN fall through to "0".
    if (v >= kYi) return WithUnit(v / kYi, 1, "亿", bConvert);
    if (v >= 100000) return WithUnit(v / kWan, 1, "万", bConvert);
    if (v > 0) return Fixed(v, 0);
    return "0";
}

// Item 10's rule, also for the after-hours amount.
std::string AmountText(double a, bool bConvert) {
    // The number of decimals shrinks as the value grows, which keeps the text short: 1,234,567,890
    // gives "12.35亿". The tier is picked before rounding, so 99.999 亿 still takes two decimals and
    // reads "100.00亿".
    if (a >= kYi) {
        const double b = a / kYi;
        // b is already in 亿, so another 10,000 makes 万亿: 1.5e12 gives b = 15000 and the text
        // "1.50万亿".
        if (b >= 10000) return WithUnit(b / 10000, 2, "万亿", bConvert);
        if (b >= 1000) return WithUnit(b, 0, "亿", bConvert);
        if (b >= 100) return WithUnit(b, 1, "亿", bConvert);
        return WithUnit(b, 2, "亿", bConvert);
    }
    // Amounts below one 亿 are shown in 万 however small they are, so 0 reads "0.00万". At exactly
    // 100 万 two decimals remain, because that comparison is strict.
    const double w = a / kWan;
    if (w >= 1000) return WithUnit(w, 0, "万", bConvert);
    if (w > 100) return WithUnit(w, 1, "万", bConvert);
    return WithUnit(w, 2, "万", bConvert);
}

// Items 19, 20 (and 11 above 0).
std::string CountText(double n) {
    // 100000 itself is still printed in full; 123456 becomes "12.3万".
    if (n > 100000) return WithUnit(n / kWan, 1, "万");
    return Fixed(n, 0);
}

// Capital in 10,000 shares (items 37 and 52).
std::string CapitalText(double c) {
    // The input already counts 万, so dividing by another 10,000 gives 亿: 123456 means 12.3456 亿
    // and prints "12.3亿", while 9999 prints "9999万".
    if (c >= 1000000) return WithUnit(c / kWan, 0, "亿");
    if (c >= 100000) return WithUnit(c / kWan, 1, "亿");
    if (c >= 10000) return WithUnit(c / kWan, 2, "亿");
    return WithUnit(c, 0, "万");
}

// Takes the best level of the book, held as text. An empty list or a text that does not start with
// a number gives 0, which Present then treats as no price.
float First(const std::vector<std::string>& v) {
    return v.empty() ? 0.0f : std::strtof(v.front().c_str(), nullptr);
}

// The option side is read from the security's name. Without a name neither IsCall nor IsPut holds,
// so the option rows need a result for that third case too.
bool IsCall(const EQimSinHqInfo& info) {
    return info.gpname && info.gpname->find("购") != std::string::npos;
}
bool IsPut(const EQimSinHqInfo& info) {
    return info.gpname && info.gpname->find("沽") != std::string::npos;
}

}  // namespace

// The decimals follow the snapshot's xsflag, so prices of one security line up across rows.
std::string EQimBaseInfoView::PriceText(double f, const EQimSinHqInfo& info) {
    return HubPriceText(f, HubDecimals(info.xsflag));
}

// Texts and colours both take the change from here, which keeps them in agreement. pCase must not
// be null; it is written on each path, and a nonzero value guarantees that closeP is present and
// may be used as a divisor.
float EQimBaseInfoView::Change(const EQimSinHqInfo& info, int* pCase) {
    if (Present(info.nowP) && Present(info.closeP)) {
        *pCase = 1;
        return info.nowP - info.closeP;
    }
    const float fBid = First(info.buyP);
    // Before the first trade the best bid stands in for the last price: with no nowP, a bid of
    // 10.20 and a close of 10.00 the change is 0.20.
    if (info.nowP < kPresent && Present(info.closeP) && Present(fBid)) {
        *pCase = 2;
        return fBid - info.closeP;
    }
    *pCase = 0;
    return 0;
}

std::optional<std::string> EQimBaseInfoView::showValue(const EQimGgPzxx& item,
                                                       const EQimSinHqInfo& info) const {
    // A snapshot with neither date nor time counts as not yet received, so each row is blank
    // instead of showing zeros. This blank string differs from nullopt, which item 1003 uses for
    // an unknown industry key.
    if (info.hqdate == 0 && info.hqtime == 0) return std::string();
    // The suspension bits of zqflag are consulted just for these classes; for others they are
    // ignored.
    const bool bSuspendClass = IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB", "HKGG"});
    const bool bStar = m_gglb == "KCB" || m_gglb == "CYB";
    auto price = [&](double f) { return PriceText(f, info); };
    auto presentOrZero = [&](float f) { return price(Present(f) ? f : 0.0); };
    // Falls back to the close without checking it, so a caller that needs a real price must test
    // for one first, as item 38 does.
    auto pOrClose = [&]() -> double { return Present(info.nowP) ? info.nowP : info.closeP; };
    switch (item.index()) {
        case 1:
            return info.gpname.value_or("");
        case 2:
        case 173:
            return price(info.closeP);
        case 3:
            return presentOrZero(info.openP);
        case 4:
            return presentOrZero(info.maxP);
        case 5:
            return presentOrZero(info.minP);
        case 6:
            if (Present(info.nowP)) return price(info.nowP);
            if (Present(info.closeP)) return price(info.closeP);
            return std::string("--");
        case 9:
            return VolumeText(info.volume, true);
        case 10:
            return AmountText(info.amount, true);
        case 11:
            if (info.nowVol > 100000) return WithUnit(info.nowVol / kWan, 1, "万");
            if (info.nowVol > 0) return Fixed(info.nowVol, 0);
            return std::string("0");
        case 12: {
            // 0x1000 is tested first, so with both bits set the first text wins.
            if (bSuspendClass && (info.zqflag & 0x1000)) return Unit("停牌");
            if (bSuspendClass && (info.zqflag & 0x2000)) return Unit("临时停牌");
            int nCase = 0;
            return price(Change(info, &nCase));
        }
        case 14: {
            // The mask 0x3000 covers both bits tested in item 12. The percentage is blank while
            // that row shows a suspension text.
            if (bSuspendClass && (info.zqflag & 0x3000)) return std::string();
            int nCase = 0;
            const float d = Change(info, &nCase);
            // Case 0 includes a missing close, so this return also keeps the division below from
            // having a zero divisor. With a change of 0.50 on a close of 10.00 the row reads
            // "5.00%".
            if (nCase == 0) return std::string("0.00%");
            return Percent(d * 100.0 / info.closeP);
        }
        case 15:
            // The day's range is measured against the previous close: high 10.80, low 10.20 and
            // close 10.00 give "6.00%". Until there is a last price the row stays at zero.
            if (Present(info.closeP) && Present(info.nowP))
                return Percent((double(info.maxP) - info.minP) * 100.0 / info.closeP);
            return std::string("0.00%");
        case 16:
            return price(info.fjj);
        case 17: {
            // Market groups 12 and 3 show volInstock in this row; the other groups show J_syl,
            // with "--" when it is not positive.
            const int32_t nGroup = GetBigSCType(static_cast<int16_t>(info.setcode));
            if (nGroup == 12 || nGroup == 3)
                return std::to_string(static_cast<int32_t>(info.volInstock));
            if (info.J_syl > 0) return Fixed(info.J_syl, 2);
            return std::string("--");
        }
        case 18:
            return Percent(info.wb);
        case 19:
            return CountText(info.inside);
        case 20:
            return CountText(info.outside);
        case 23:
        case 24: {
            // An empty book and a zero quantity both give a blank, unlike item 11, which shows
            // "0".
            const std::vector<std::string>& v = item.index() == 23 ? info.buyV : info.sellV;
            if (v.empty()) return std::string();
            const double n = First(v);
            if (n > 100000) return WithUnit(n / kWan, 1, "万");
            if (n > 0) return Fixed(n, 0);
            return std::string();
        }
        case 25:
        case 26: {
            const std::vector<std::string>& v = item.index() == 25 ? info.buyP : info.sellP;
            if (v.empty()) return std::string();
            const float f = First(v);
            // A level without a price is left blank, not printed as 0.
            return Present(f) ? price(f) : std::string();
        }
        case 35:
            return Fixed(info.liangbi, 2);
        case 36:
            // Without a positive ActiveCapital the supplied hsl is not shown.
            return info.ActiveCapital > 0 ? Percent(info.hsl) : std::string("0.00%");
        case 37:
            return CapitalText(info.ActiveCapital);
        case 38: {
            if (info.zsflag) return std::string("--");
            if (!Present(info.nowP) && !Present(info.closeP)) return std::string("0.0");
            // ActiveCapital counts 10,000 shares, so U is in 万 and not in single currency units.
            // 500000 at a price of 20 gives U = 1e7, which is 1000 亿 and prints "1000亿". The
            // thresholds here are therefore 10,000 times smaller than those of item 39.
            const double U = double(info.ActiveCapital) * pOrClose();
            if (U >= 1e8) return WithUnit(U / 1e8, 1, "万亿");
            if (U >= 1e7) return WithUnit(U / kWan, 0, "亿");
            if (U >= 10000) return WithUnit(U / kWan, 1, "亿");
            if (U > 0.001) return WithUnit(U, 1, "万");
            return std::string("0.0");
        }
        case 39: {
            // J_zsz is scaled from single units, unlike U in item 38: 1.234e11 reaches the second
            // tier and prints "1234亿".
            const double z = info.J_zsz;
            if (z >= kWanYi) return WithUnit(z / kWanYi, 1, "万亿");
            if (z >= 1e11) return WithUnit(z / kYi, 0, "亿");
            if (z >= kYi) return WithUnit(z / kYi, 1, "亿");
            if (z >= 10000) return WithUnit(z / kWan, 1, "万");
            if (z > 0.001) return Fixed(z, 1);
            return std::string("0.0");
        }
        case 46:
            return Percent(info.fzangs);
        case 52:
            return CapitalText(info.J_zgb);
        case 53:
            return Present(info.fztj) ? price(info.fztj) : std::string("--");
        case 54:
            return Present(info.fdtj) ? price(info.fdtj) : std::string("--");
        case 55:
            return info.zkts > 0 ? Fixed(info.zkts, 0) : std::string("--");
        case 56:
            // The price is spread over 365, multiplied by zkts and added to a base of 100: 3.65
            // with zkts 10 gives 3.65 / 365 * 10 + 100 = 100.1.
            if (info.zkts > 0) return price(pOrClose() / 365 * info.zkts + 100);
            return std::string("--");
        case 57:
            return price(info.fiopv);
        case 58:
            // One unit of price difference is 100 BP, so 2.35 against 2.10 reads "25 BP". The
            // colour for item 58 uses the same difference.
            return Fixed((double(info.fjj) - info.fiopv) * 100, 0) + " BP";
        case 61:
            // For KCB and CYB the volume is divided by 100 before formatting: 12,345,600 becomes
            // 123456 and prints "12.3万". Item 62 multiplies the undivided volume by the price.
            if (bStar) return VolumeText(info.fphvol / 100.0, false);
            return price(info.fphvol);
        case 62:
            if (bStar) return AmountText(double(info.fphvol) * info.nowP, false);
            return std::string();
        case 83:
            return Fixed(info.J_jly, 3);
        case 85:
            // NaN marks a missing value and would otherwise be printed as text.
            if (std::isnan(info.J_jzc)) return std::string();
            return Fixed(info.J_jzc, m_gglb == "BGG" ? 3 : 2);
        case 89:
        case 100:
            return price(info.clearPrice);
        case 92:
            return std::to_string(info.nmsgs);
        case 102:
            if (IsCall(info)) return std::string("认购");
            if (IsPut(info)) return std::string("认沽");
            return std::string();
        case 103:
            return std::string("欧式");
        case 106:
            return std::to_string(info.qq_expiredate);
        case 107:
            // The subtraction is done unsigned and the cast restores the sign: 100 now against 150
            // before gives -50.
            return std::to_string(
                static_cast<int32_t>(info.volInstock - static_cast<uint32_t>(info.preVolInstock)));
        case 110:
            // NaN needs its own test because it compares false with everything. Both tests protect
            // the divisions below: a price of 12 over 4.8 gives "2.50".
            if (std::isnan(info.J_jzc) || info.J_jzc < kPresent) return std::string("--");
            if (Present(info.nowP)) return Fixed(info.nowP / info.J_jzc, 2);
            if (Present(info.closeP)) return Fixed(info.closeP / info.J_jzc, 2);
            return std::string("--");
        case 168:
        case 171:
        case 172:
            return price(info.nowP);
        case 169:
        case 170:
            return price(info.jjjz);
        case 174:
            return std::to_string(info.hqdate);
        case 1000:
            if (m_zqlb == "ZQOTHER" && info.setcode == 0)
                return Present(info.fiopv) ? Fixed(info.fiopv, 3) : std::string("--");
            return std::string();
        case 1001:
            return info.buyV.empty() ? std::string() : info.buyV.front();
        case 1002:
            return info.sellV.empty() ? std::string() : info.sellV.front();
        case 1003: {
            if (m_SDKDelegateios == nullptr) return std::string();
            // The dictionary key depends on the class: belonghy 37 becomes "T0037" for the first
            // four classes and plain "37" for MGGG and HKGG. A key in the wrong form would not be
            // found.
            char key[32];
            if (IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB"}))
                std::snprintf(key, sizeof(key), "T%04i", info.belonghy);
            else if (m_gglb == "MGGG" || m_gglb == "HKGG")
                std::snprintf(key, sizeof(key), "%i", info.belonghy);
            else
                return std::string();
            const platform::CValue dict = m_SDKDelegateios->GetGgHyDict();
            // nullopt tells the caller that the dictionary has no entry for this key, as opposed
            // to a row that is simply blank.
            if (dict.Find(key) == nullptr) return std::nullopt;
            return dict.Get(key).AsText();
        }
        case 1004:
            return Percent(info.hyzaf);
        case 1006:
            return info.J_syl_sta > 0 ? Fixed(info.J_syl_sta, 2) : std::string("--");
        case 1007:
            return info.J_syl_tim > 0 ? Fixed(info.J_syl_tim, 2) : std::string("--");
        case 1011:
            return price(info.qq_xqj);
        // The option items need the underlying's price: while it is unknown
        // (not above 0.00001, -1 before the first answer) they stay empty.
        case 1013:
            // The option's own price is the divisor, so it has a separate, higher limit. An
            // underlying at 3.00 and an option at 0.15 give "20.00".
            if (info.nowP > 0.0001f && Present(m_fbdzqprice))
                return Fixed(m_fbdzqprice / info.nowP, 2);
            return std::string();
        case 1014:
            if (!Present(m_fbdzqprice)) return std::string();
            // The signed distance to the strike, not clamped at zero: underlying 3.20 and strike
            // 3.00 give 0.20 for a call and -0.20 for a put.
            if (IsCall(info)) return price(double(m_fbdzqprice) - info.qq_xqj);
            if (IsPut(info)) return price(double(info.qq_xqj) - m_fbdzqprice);
            return std::string();
        case 1015:
            // What remains of the option price after the item 1014 distance, which counts as zero
            // here when negative. With underlying 3.20, strike 3.00 and price 0.25, a call leaves
            // 0.05 and a put the full 0.25.
            if (!Present(m_fbdzqprice)) return std::string();
            if (IsCall(info))
                return price(info.nowP - std::max(0.0, double(m_fbdzqprice) - info.qq_xqj));
            if (IsPut(info))
                return price(info.nowP - std::max(0.0, double(info.qq_xqj) - m_fbdzqprice));
            return std::string();
        case 1016: {
            if (!Present(m_fbdzqprice)) return std::string();
            // How far, in percent, the underlying must move to the break-even point. With strike
            // 3.00 and underlying 3.20, a call at 0.25 gives 3.25 / 3.20 - 1, or "1.56"; a put at
            // 0.20 gives 1 - 2.80 / 3.20, or "12.50". A name with neither mark gives "0.00".
            double r = 0;
            if (IsCall(info))
                r = ((double(info.qq_xqj) + info.nowP) / m_fbdzqprice - 1) * 100;
            else if (IsPut(info))
                r = (1 - (double(info.qq_xqj) - info.nowP) / m_fbdzqprice) * 100;
            return Fixed(r, 2);
        }
        case 1019:
            return info.zs_sjl_ttm > 0 ? Fixed(info.zs_sjl_ttm, 2) : std::string("--");
        case 1033:
            if (info.zkts > 0 && Present(info.nowP)) return Fixed(double(info.zkts) + info.nowP, 3);
            if (info.zkts > 0 && Present(info.closeP))
                return Fixed(double(info.zkts) + info.closeP, 3);
            return std::string("--");
        case 1034:
            return info.zkts > 0 ? Fixed(info.zkts, 3) : std::string("--");
        default:
            return std::string();
    }
}

// Maps a signed change to the palette's direction: 0 for up, 2 for unchanged, 3 for the rest. NaN
// fails both comparisons and so ends up as 3.
int32_t EQimBaseInfoView::DirectionFlag(float x) {
    if (x > 0) return 0;
    if (x == 0) return 2;
    return 3;
}

// The argument has no influence; the method exists beside the others so that rows can pick a
// colour source in the same way.
std::optional<tk::CColor> EQimBaseInfoView::GetHqColor(float) const {
    return m_ColourInfo ? m_ColourInfo->Default_Level() : std::nullopt;
}
std::optional<tk::CColor> EQimBaseInfoView::GetHqColor2(float x) const {
    return m_ColourInfo ? m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", DirectionFlag(x))
                        : std::nullopt;
}
std::optional<tk::CColor> EQimBaseInfoView::GetHqColor3(float x) const {
    return m_ColourInfo ? m_ColourInfo->GetUpDownColor("GGHQ1_UpDownColor", DirectionFlag(x))
                        : std::nullopt;
}
std::optional<tk::CColor> EQimBaseInfoView::GetHqColor4(float x) const {
    return m_ColourInfo ? m_ColourInfo->GetUpDownColor("GGHQ22_UpDownColor", DirectionFlag(x))
                        : std::nullopt;
}

namespace {

// The rows both colour operations share; none for the default.
std::optional<std::optional<tk::CColor>> SharedColour(const EQimBaseInfoView& v,
                                                      const ColourInfo& c, const EQimGgPzxx& item,
                                                      const EQimSinHqInfo& info, bool bHeader) {
    // The result has two layers: an empty outer value means that no shared rule applies, while an
    // empty inner value is a rule whose colour is unavailable.
    switch (item.index()) {
        case 6:
        case 168:
        case 171:
        case 172:
            // A missing price is coloured as unchanged. Subtracting the close from it would give a
            // negative number and paint the row as falling.
            return v.GetHqColor2(info.nowP < EQimBaseInfoView::kPresent ? 0.0f
                                                                        : info.nowP - info.closeP);
        case 12:
        case 14: {
            int nCase = 0;
            // The case is not needed, because Change returns 0 in case 0 and that selects the
            // unchanged colour.
            return v.GetHqColor3(EQimBaseInfoView::Change(info, &nCase));
        }
        case 25:
        case 26:
            return v.GetHqColor(0);
        case 58:
            return v.GetHqColor3((info.fjj - info.fiopv) * 100);
        case 1001:
            // The best bid quantity is neutral in the header; elsewhere the constant 1 forces the
            // up colour, and -1 does the opposite for the ask.
            return bHeader ? c.GGHQ2_NumColor() : v.GetHqColor4(1);
        case 1002:
            return bHeader ? c.GGHQ2_NumColor() : v.GetHqColor4(-1);
        case 1003:
            return v.IsHaveYpFlag() ? c.GGHQ22_NameColor() : c.GGHQ1_BtnItemTxtColor();
        case 1004:
            return v.GetHqColor3(info.hyzaf);
        case 18:
        case 173:
        case 1019:
            return c.GGHQ2_NumColor();
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<tk::CColor> EQimBaseInfoView::GetTextColor(const EQimGgPzxx& item,
                                                         const EQimSinHqInfo& info) const {
    if (!m_ColourInfo) return std::nullopt;
    // Just the outer layer is tested, so a shared rule with an empty colour is returned as it is
    // and does not fall back to the default number colour.
    if (auto c = SharedColour(*this, *m_ColourInfo, item, info, true)) return *c;
    return m_ColourInfo->GGHQ2_NumColor();
}

std::optional<tk::CColor> EQimBaseInfoView::GetTextColor2(const EQimGgPzxx& item,
                                                          const EQimSinHqInfo& info) const {
    if (!m_ColourInfo) return std::nullopt;
    if (auto c = SharedColour(*this, *m_ColourInfo, item, info, false)) return *c;
    return m_ColourInfo->GGHQ3_NumColor();
}

// Item 17 compares the result with groups 3 and 12, so renumbering a group here means changing
// that row as well.
int32_t EQimBaseInfoView::GetBigSCType(int16_t nSetcode) {
    static const int8_t kGroups[77] = {
        1,  1,  0,  0, 12, 12, 12, 12, 12, 0,  // 0-9
        4,  4,  5,  3, 3,  3,  3,  3,  3,  3,  // 10-19
        3,  0,  2,  0, 0,  0,  0,  5,  3,  3,  // 20-29
        3,  2,  2,  8, 9,  0,  0,  11, 10, 3,  // 30-39
        11, 11, 3,  2, 1,  0,  11, 3,  2,  2,  // 40-49
        3,  0,  0,  0, 0,  0,  8,  8,  9,  0,  // 50-59
        3,  0,  11, 0, 0,  0,  0,  0,  0,  0,  // 60-69
        0,  2,  0,  0, 13, 0,  3,              // 70-76
    };
    // The code is signed, so both ends are checked before indexing. Codes outside 0 to 76 get
    // group 0, as do the zero entries in the table.
    return nSetcode >= 0 && nSetcode < 77 ? kGroups[nSetcode] : 0;
}
