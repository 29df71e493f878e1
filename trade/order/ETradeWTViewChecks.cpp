// The order form's gate before sending: the input checks, the price and
// quantity warnings, the confirmation text of each kind of order and the
// send steps that collect the values for the send family.
//
// Prices: a typed price is read as a decimal number (never through a float)
// and is valid above 0 up to 999999.99 inclusive; it is compared with the
// limits and the cage in whole price units. Quantities: a quantity whose
// wire value (times 10 for bonds in hands) passes the 32-bit range is
// refused before anything is sent.
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/str/FillLayout.h"
#include "trade/core/JyMoneyText.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "ui/config/CustomSetting.h"

using namespace order_view;

namespace {

// A whole number text as a 64-bit value; 0 for empty or anything else.
int64_t ReadWhole(const std::string& text) {
    int64_t n = 0;
    return wtanswer::ReadInt(text, &n) ? n : 0;
}

// Lets callers read a field that may not have been created: a null reference reads as empty text.
// kNone is static because the function returns a reference, which must outlive the call.
const std::string& FieldText(const tk::TRef<CustonTextField>& p) {
    static const std::string kNone;
    return p ? p->StringValue() : kNone;
}

// The index of a title in a list, -1 when absent.
int32_t TitleIndex(const std::vector<std::string>& names, const std::string& title) {
    // Stops at the first match, so if two methods share a title the earlier one is chosen.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == title) return static_cast<int32_t>(i);
    return -1;
}

// Gives 0 for an index outside the list and for an entry that is not a number. As 0 is also the
// limit order's code, a bad entry is treated as a limit order by the callers.
int32_t MethodCodeAt(const std::vector<std::string>& codes, int32_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= codes.size()) return 0;
    return static_cast<int32_t>(ReadWhole(codes[static_cast<size_t>(nIndex)]));
}

}  // namespace

// Turns the title shown in the combo into the method code of the current market. It also stores
// the position in m_nsjfsindex, which ConfirmText uses to name the method, so this is not a pure
// query. With the combo absent from the view it returns 0 and leaves m_nsjfsindex alone.
int32_t ETradeWTView::OrderMethodCode() {
    if (!bjfsCombobox || bjfsCombobox->Superview() == nullptr) return 0;
    const std::vector<std::string>& names = m_setcode == 0 ? m_szsjwtfsmc : m_shsjwtfsmc;
    // An unknown title gives -1, raised here to 0, so the first method applies. The name and code
    // lists are parallel: title number 2 takes code number 2, and they must be filled in the same
    // order.
    m_nsjfsindex = std::max(TitleIndex(names, bjfsCombobox->StringValue()), 0);
    if (m_setcode == 0) return MethodCodeAt(m_nszsjwtfsdm, m_nsjfsindex);
    if (m_setcode == 1) return MethodCodeAt(m_nshsjwtfsdm, m_nsjfsindex);
    return 0;
}

// Converts the typed quantity to the value sent, or gives none when it doesn't fit. Empty or
// unreadable text yields 0, not none, so refusing zero is left to CheckOrderInputs.
std::optional<int32_t> ETradeWTView::SentQuantity() const {
    const int64_t n = ReadWhole(FieldText(gpnumText));
    const int64_t nUnit = m_ngzdw == 1 ? 10 : 1;
    // Dividing the limit avoids overflow in the product. With unit 10 the bound is 2147483647 / 10
    // = 214748364: that quantity is sent as 2147483640, while 214748365 is refused.
    if (n < 0 || n > std::numeric_limits<int32_t>::max() / nUnit) return std::nullopt;
    return static_cast<int32_t>(n * nUnit);
}

// Returns the first fault found, or none when the order may go on. The order of the tests decides
// which message the user sees: code, method, price, quantity, holder, board. The tag passed on to
// ShowAlert is 2 for a price fault, 3 for a quantity fault and 1 otherwise.
std::optional<ETradeWTView::WtCheckFault> ETradeWTView::CheckOrderInputs(bool bExclaim) {
    using namespace wtkind;
    // bExclaim is the caller's wish for a closing "!". Texts that already end with one pass bMark
    // false, otherwise PredoBuySell would show it twice.
    const auto fault = [bExclaim](const char* psz, int32_t nTag, bool bMark = true) {
        std::string text = psz;
        if (bExclaim && bMark) text += "!";
        return WtCheckFault{text, nTag};
    };
    const std::string& code = FieldText(gpcodeText);
    if (code.empty()) return fault("请输入股票代码", 1);
    // Four characters or fewer count as incomplete; five are enough to pass.
    if (code.size() <= 4) return fault("输入完整的股票代码", 1);
    int32_t C = 0;
    if (bjfsCombobox && bjfsCombobox->Superview() != nullptr) {
        const std::vector<std::string>& names = m_setcode == 0 ? m_szsjwtfsmc : m_shsjwtfsmc;
        // Because a missing title becomes index 0, the test below can only fail when the market's
        // list is empty.
        const int32_t nIndex = std::max(TitleIndex(names, bjfsCombobox->StringValue()), 0);
        if (static_cast<size_t>(nIndex) >= names.size()) return fault("请选择报价方式", 1);
        // Without a visible combo C keeps its 0, so the limit order's price rules apply.
        C = OrderMethodCode();
    }
    // The price rules by kind and method.
    const std::string& priceText = FieldText(gppriceText);
    const std::optional<double> price = WtReadTypedPrice(priceText);
    const int32_t nDecimals = std::max(m_xsflag, 2);
    // Compares in whole price units, never with fewer than two decimals. At two decimals a typed
    // 0.001 comes to 0 units and is refused, although it is above zero; 999999.99 itself still
    // passes.
    const bool bValid = price && WtPriceUnits(*price, nDecimals) > 0 &&
                        WtComparePrices(*price, kMaxTypedPrice, nDecimals) <= 0;
    const bool bNoPriceKind =
        tradeTypes == kTypeDbphz || tradeTypes == kTypeXjhk || tradeTypes == kTypeXqhq;
    // For the priced kinds a limit order needs a valid price. Another method needs one only where
    // the field holds a protection limit; in the remaining cases the price is not checked.
    if (!bNoPriceKind) {
        if (C == 0) {
            if (priceText.empty()) return fault("请输入委托价格!", 2, false);
            if (!bValid) return fault("请输入有效的交易价格!", 2, false);
        } else if (bkcbflag || (m_bzczflag && m_setcode == 1)) {
            // After-hours orders carry an ordinary price, not a protection limit, so they get the
            // ordinary wording.
            const bool bAfterHours = C == static_cast<int32_t>(EWtfsCode::kAfterHours);
            if (priceText.empty()) {
                if (bAfterHours) return fault("请输入委托价格!", 2, false);
                return fault(bkcbflag ? "请输入科创板保护限价!" : "请输入保护限价!", 2, false);
            }
            if (!bValid) {
                return fault(bAfterHours ? "请输入有效的交易价格!" : "请输入有效的保护限价!", 2,
                             false);
            }
        }
    }
    // Catches empty, unreadable, zero and negative input together. That leaves overflow as the one
    // reason for SentQuantity to give none on the next line.
    if (ReadWhole(FieldText(gpnumText)) <= 0) return fault("请输入委托数量", 3);
    if (!SentQuantity()) return fault("委托数量超出范围!", 3, false);
    if (!m_gdmx) return fault("请选择对应的股东!", 1, false);
    if (bkcbflag && Qsjc() == "BRKF") return fault("暂不支持科创板交易!", 1, false);
    return std::nullopt;
}

// Runs the checks without opening the confirmation and reports whether the order may proceed. A
// fault has already been shown to the user when this returns false, so the caller needs no message
// of its own.
bool ETradeWTView::PredoBuySell() {
    if (const std::optional<WtCheckFault> f = CheckOrderInputs(true)) {
        ShowAlert(f->text, f->nTag);
        return false;
    }
    return true;
}

// Repeats the checks, since the fields may have changed after PredoBuySell, and then asks for
// confirmation. Nothing is sent from here; the doBuySell2, doBuySell_Kcb and doKzzZgHs steps
// collect the values again.
void ETradeWTView::doBuySell() {
    if (const std::optional<WtCheckFault> f = CheckOrderInputs(false)) {
        ShowAlert(f->text, f->nTag);
        return;
    }
    const std::string text = ConfirmText();
    ShowAlert(text, 0, "交易确认", "确定", "取消");
}

// Gives the extra risk text for margin buying and short selling at BRKC, and an empty string in
// other cases. ConfirmText passes the result to its layouts unconditionally, so an empty string
// just leaves that slot blank.
std::string ETradeWTView::MarginParagraph() {
    using namespace wtkind;
    if (Qsjc() != "BRKC") return "";
    const std::string gddm = CurGddm();
    if (tradeTypes == kTypeRzBuy) {
        // Exact: the price in thousandths of a yuan times the quantity, then
        // the 1.004 in double, rounded half away from zero to cents.
        const std::optional<double> price = WtReadTypedPrice(FieldText(gppriceText));
        const int64_t nMilli = price ? WtPriceUnits(*price, 3) : 0;
        const int64_t nQty = ReadWhole(FieldText(gpnumText));
        int64_t nCents = 0;
        if (m_setcode == 0 || m_setcode == 1) {
            // Example: 10.50 yuan and 1000 shares give 10500 * 1000 * 1.004 = 10542000
            // thousandths, which is 10542.00 yuan or 1054200 cents. Markets other than 0 and 1
            // skip this and show an amount of 0.
            const double fMilli = static_cast<double>(nMilli) * static_cast<double>(nQty) * 1.004;
            nCents = WtPriceUnits(fMilli / 1000.0, 2);
            // Market 1 adds 100 cents for each full 1000 shares. The integer division comes first,
            // so 1999 shares add the same 1 yuan as 1000, and 999 add nothing. The example above
            // ends at 10543.00.
            if (m_setcode == 1) nCents += nQty / 1000 * 100;
        }
        const std::string amount = JyMoneyText(static_cast<double>(nCents) / 100.0, 2);
        return FillLayout(
            "确认提示:1 该指令受鸿禾证券的资金额度和贵账户保证金可用余额控制。 \r2 "
            "该指令生效后，您该笔交易从我公司的借款金额约为%@元，准确金额以我方日终结算后实际成交确"
            "定的金额为准。 \r3 "
            "本笔交易的融资利率以鸿禾证券最近公告利率为准，期限为6个月。\r确认后的所产生的债务及交"
            "易风险由股东代码(%@)所有人自行承担\r",
            {amount, gddm});
    }
    if (tradeTypes == kTypeRqSell) {
        return FillLayout(
            "确认提示:1 该指令受鸿禾证券的可用证券数量和贵账户保证金可用余额控制。 \r2 "
            "该指令生效后，您该笔交易从我公司借入%@%@股，实际借券数量以我方日终结算后实际成交确定"
            "的数量为准。 \r3 "
            "本笔融券卖出交易费率与期限以您选择的融券期限与对应费率档次为准。\r确认后的所产生的债"
            "务及交易风险由股东代码(%@)所有人自行承担\r",
            {m_strzqmc, FieldText(gpnumText), gddm});
    }
    return "";
}

// Builds the text the user confirms in three stages: find the price and quantity warnings, name
// the operation, then fill the layout for the kind, board and method. It reads the controls afresh
// and also rewrites the holder combo's text to match m_gdmx.
std::string ETradeWTView::ConfirmText() {
    using namespace wtkind;
    if (m_gdmx && gddmCombobox) gddmCombobox->SetStringValue(GetGdDesc(*m_gdmx));
    // Must run before methodName is used further down, because it refreshes m_nsjfsindex as well
    // as returning the code.
    const int32_t C = OrderMethodCode();
    const bool bLimit = C == 0;
    const std::string& priceText = FieldText(gppriceText);
    const std::optional<double> price = WtReadTypedPrice(priceText);
    const double fPrice = price.value_or(0);
    const int64_t nQty = ReadWhole(FieldText(gpnumText));
    // A missing or unreadable maximum counts as 0, so any positive quantity then raises the
    // quantity warning.
    const int64_t nMax = maxbuysellLabel ? ReadWhole(maxbuysellLabel->StringValue()) : 0;
    const bool bBuy = IsBuyGn();
    const bool bOver = nQty > nMax;
    const int32_t nDec = m_xsflag;
    // A limit of zero units means it is not known, and then no comparison is made. Without that
    // test each positive price would count as above an unknown upper limit.
    const bool bAbove = WtPriceUnits(fztjg, nDec) > 0 && WtComparePrices(fPrice, fztjg, nDec) > 0;
    const bool bBelow = WtPriceUnits(fdtjg, nDec) > 0 && WtComparePrices(fPrice, fdtjg, nDec) < 0;
    const bool bCageKnown = WtPriceUnits(fkcbxj, nDec) > 0;
    // fkcbxj works as an upper bound when buying and as a lower bound when selling. With 10.20, a
    // buy at 10.30 is outside and a sell at 10.30 is inside.
    const bool bCage = bCageKnown && (bBuy ? WtComparePrices(fPrice, fkcbxj, nDec) > 0
                                           : WtComparePrices(fPrice, fkcbxj, nDec) < 0);

    // The three price-check variants.
    const bool bPlainOnly = ntag == kTagPhBuy || ntag == kTagPhSell ||
                            C == static_cast<int32_t>(EWtfsCode::kAfterHours);
    const bool bTipOrZcz = m_bzczflag || !m_strtip_jglz_tip.empty();
    const bool bShCage = !bPlainOnly && (bkcbflag || (bTipOrZcz && m_setcode == 1));
    // Excludes bShCage, so at most one cage variant applies even when the flags of both are set.
    const bool bSzCage = !bPlainOnly && !bShCage && (bcybflag || (bTipOrZcz && m_setcode == 0));
    // Picks a single price warning; the first match wins. Buying tests the upper limit before the
    // cage and selling the lower limit before it, so a price beyond both is reported as beyond the
    // daily limit.
    const auto variant = [&]() -> std::string {
        if (bShCage) {
            // With a market order the field holds a protection limit, so the warning names that
            // instead of the buying or selling price.
            const bool bP = m_bsjwtflag;
            if (bBuy) {
                if (bAbove) return bP ? "保护限价高于涨停价," : "买入价格高于涨停价,";
                if (bCage) return bP ? "保护限价高于委托上限价," : "买入价格高于委托上限价,";
                if (bBelow) return bP ? "保护限价低于跌停价," : "买入价格低于跌停价,";
                return "";
            }
            if (bBelow) return bP ? "保护限价低于跌停价," : "卖出价格低于跌停价,";
            if (bCage) return bP ? "保护限价低于委托下限价," : "卖出价格低于委托下限价,";
            if (bAbove) return bP ? "保护限价高于涨停价," : "卖出价格高于涨停价,";
            return "";
        }
        // Outside the bShCage case a market order gets no price warning. The return has to follow
        // that block, whose market orders do have a protection limit to check.
        if (m_bsjwtflag) return "";
        if (bSzCage) {
            if (bBuy) {
                if (bAbove) return "买入价格高于涨停价,";
                if (bCage) return "买入价格高于委托上限价,";
                if (bBelow) return "买入价格低于跌停价,";
                return "";
            }
            if (bBelow) return "卖出价格低于跌停价,";
            if (bCage) return "卖出价格低于委托下限价,";
            if (bAbove) return "卖出价格高于涨停价,";
            return "";
        }
        if (bAbove) return bBuy ? "买入价格高于涨停价," : "卖出价格高于涨停价,";
        if (bBelow) return bBuy ? "买入价格低于跌停价," : "卖出价格低于跌停价,";
        return "";
    };

    std::string priceWarn;
    std::string qtyWarn;
    std::string opName;
    // Sets the quantity warning, or clears it when the quantity is within the maximum. Each branch
    // supplies its own wording for the same bOver test.
    const auto over = [&](const char* psz) { qtyWarn = bOver ? psz : ""; };
    if (bBuy) {
        if (m_bolhg) {
            if (m_bzyck) {
                over("出库数量大于最大可出,");
                opName = "出库";
            } else {
                opName = "融资";
                // The second test repeats !bAbove so that a price can't replace the first warning
                // with the opposite one.
                if (!m_bsjwtflag && bAbove) priceWarn = "融资价格高于涨停价,";
                if (!m_bsjwtflag && !bAbove && bBelow) priceWarn = "融资价格低于跌停价,";
                over("融资数量大于最大可融,");
            }
        } else {
            priceWarn = variant();
            over("买入数量大于最大可买,");
            opName = "买入";
        }
    } else if (m_bolhg) {
        if (m_bzyrk) {
            over("入库数量大于最大可入,");
            opName = "入库";
        } else {
            opName = "融券";
            if (!m_bsjwtflag && bAbove) priceWarn = "融券价格高于涨停价,";
            if (!m_bsjwtflag && !bAbove && bBelow) priceWarn = "融券价格低于跌停价,";
            over("融券数量大于最大可融,");
        }
    } else if (tradeTypes == kTypeKzzzg) {
        over("转股数量大于最大可转,");
    } else if (tradeTypes == kTypeZqhs) {
        if (bAbove) priceWarn = "回售价格高于涨停价,";
        if (!bAbove && bBelow) priceWarn = "回售价格低于跌停价,";
        over("回售数量大于最大可回,");
    } else if (m_nhostype == 1 && tradeTypes == kTypeDbphz) {
        over(m_nHZFX == 0 ? "划入数量大于最大可划" : "划出数量大于最大可划");
    } else if (m_nhostype == 1 && tradeTypes == kTypeXqhq) {
        over("还券数量大于最大可还");
    } else {
        priceWarn = variant();
        over("卖出数量大于最大可卖,");
        opName = "卖出";
    }
    // The name by kind.
    if (tradeTypes == kTypeKzzzg) opName = "可转债转股";
    if (tradeTypes == kTypeZqhs) opName = "债券回售";
    // On host type 1 the listed kinds take a credit operation name instead. Kinds not listed keep
    // the name they already have.
    if (m_nhostype == 1) {
        switch (tradeTypes) {
            case kTypeBuy:
            case kTypeSell:
            case kTypeRzBuy:
            case kTypeRqSell:
            case kTypeDbphz:
            case kTypeMqhk:
            case kTypeMqhq:
            case kTypeXjhk:
            case kTypeXqhq:
            case kTypeKcbBuy:
            case kTypeKcbSell:
            case kTypePpBuy:
            case kTypePpSell:
                opName = WtCreditOperationName(tradeTypes, m_nHZFX, Qsjc());
                break;
            default:
                break;
        }
    }

    // The warning paragraph.
    std::string warn;
    // Price and quantity warnings are joined in front of one closing phrase, for example
    // "买入价格高于涨停价,买入数量大于最大可买,交易可能不会成功!". If only m_strtip_xntip is set it stands alone, without
    // that phrase.
    if (!priceWarn.empty() || !qtyWarn.empty() || !m_strtip_xntip.empty()) {
        if (m_strtip_xntip.empty()) {
            warn = FillLayout("%@%@交易可能不会成功!", {priceWarn, qtyWarn});
        } else if (priceWarn.empty() && qtyWarn.empty()) {
            warn = m_strtip_xntip;
        } else {
            warn = FillLayout("%@%@交易可能不会成功!\r\r%@", {priceWarn, qtyWarn, m_strtip_xntip});
        }
    }
    std::string unit = m_strjydw;
    // Used only when m_strjydw is empty. Bonds are shown in "张" for m_ngzdw 2 and otherwise in
    // "手"; the rest are in "股".
    if (unit.empty()) unit = m_bolzq ? (m_ngzdw == 2 ? "张" : "手") : "股";
    const std::string margin = MarginParagraph();
    // Merges warning and tip for layouts with a single slot, putting a blank line between them
    // only when both have text. Layouts with separate slots take warn and tip directly.
    const auto combined = [&warn](const std::string& tip) {
        if (!warn.empty() && !tip.empty()) return warn + "\r\r" + tip;
        return warn.empty() ? tip : warn;
    };
    // The index may date from an earlier call when the combo is not in view, and the list may be
    // shorter, so anything outside it gives an empty name.
    const auto methodName = [this](const std::vector<std::string>& names) {
        if (m_nsjfsindex < 0 || static_cast<size_t>(m_nsjfsindex) >= names.size())
            return std::string();
        return names[static_cast<size_t>(m_nsjfsindex)];
    };
    static const std::vector<std::string> kNoList;
    const std::vector<std::string>& marketList = m_setcode == 0   ? m_szsjwtfsmc
                                                 : m_setcode == 1 ? m_shsjwtfsmc
                                                                  : kNoList;
    const std::string& code = FieldText(gpcodeText);
    const std::string& qtyText = FieldText(gpnumText);
    const std::string holder = m_gdmx ? GetGdDesc(*m_gdmx) : std::string();
    const std::string qsjc = Qsjc();
    const std::string& buySellTip = bBuy ? m_strtip_jglz_buy : m_strtip_jglz_sell;

    // Layouts are filled by position: the values must be listed in the order of the %@ marks, one
    // for each. Adding a line to a layout means adding its value at the same place in the calls
    // that use it.
    constexpr const char* kPlainQty =
        "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r委托数量:   %@%@\r股东代码:   "
        "%@\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r%@\r\r\r\r";
    if (tradeTypes == kTypeXqhq || (tradeTypes == kTypeDbphz && qsjc != "BRKF")) {
        return FillLayout(kPlainQty, {opName, code, m_strzqmc, qtyText, unit, holder, warn});
    }
    // Reached only for BRKF, since the test above takes this kind for the others. It adds the
    // ordinary account and its holder code, each left empty if not stored.
    if (tradeTypes == kTypeDbphz) {
        const std::string dfkhh = saveDate ? saveDate->DBPHZ_dfkhh.value_or("") : std::string();
        const std::string ptgddm = saveDate ? saveDate->DBPHZ_ptgddm.value_or("") : std::string();
        return FillLayout(
            "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r委托数量:   %@%@\r普通账号:   "
            "%@\r普通股东代码:   %@\r信用股东代码:   "
            "%@\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r%@\r\r\r\r",
            {opName, code, m_strzqmc, qtyText, unit, dfkhh, ptgddm, holder, warn});
    }
    constexpr const char* kPriced =
        "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托价格:   "
        "%@\r委托数量:   %@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)\r\r%@"
        "\r\r%@\r\r";
    constexpr const char* kProtected =
        "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r保护限价:   "
        "%@\r委托数量:   %@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)\r\r%@"
        "\r\r%@\r\r";
    constexpr const char* kNoPrice =
        "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托数量:   "
        "%@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)\r\r%@\r\r%@\r\r";
    if (bkcbflag || bcybflag) {
        std::string tip;
        // For a limit order the tip held in the form comes first. The fixed wording fills in only
        // when there is none, and not at BRKC; orders with a positive method code get no tip.
        if (bLimit && !buySellTip.empty()) {
            tip = buySellTip;
        } else if (C <= 0 && qsjc != "BRKC") {
            if (bkcbflag) {
                tip = bBuy ? "连续竞价阶段，若您买入科创板股票的委托价格高于基准价格的102%,"
                             "可能成为无效申报，请注意查看委托记录。"
                           : "连续竞价阶段，若您卖出科创板股票的委托价格低于基准价格的98%,"
                             "可能成为无效申报，请注意查看委托记录。";
            } else {
                tip = bBuy ? "连续竞价阶段，若您买入创业板股票的委托价格高于基准价格的102%,"
                             "将会被暂存,当股价进入有效竞价范围方可参与竞价,请注意查看委托状态。"
                           : "连续竞价阶段，若您卖出创业板股票的委托价格低于基准价格的98%,"
                             "将会被暂存,当股价进入有效竞价范围方可参与竞价,请注意查看委托状态。";
            }
        }
        // The list follows the board flag and not m_setcode, with bkcbflag taking precedence if
        // both flags are set.
        const std::string mname = methodName(bkcbflag ? m_shsjwtfsmc : m_szsjwtfsmc);
        // Limit and after-hours orders show a price. Of the other methods, bkcbflag shows a
        // protection limit, while bcybflag shows no price line at all.
        if (bLimit || C == static_cast<int32_t>(EWtfsCode::kAfterHours)) {
            return FillLayout(kPriced, {opName, code, m_strzqmc, mname, priceText, qtyText, unit,
                                        holder, margin, warn, tip});
        }
        if (bkcbflag) {
            return FillLayout(kProtected, {opName, code, m_strzqmc, mname, priceText, qtyText, unit,
                                           holder, margin, warn, tip});
        }
        return FillLayout(
            kNoPrice, {opName, code, m_strzqmc, mname, qtyText, unit, holder, margin, warn, tip});
    }
    if (m_bzczflag && (m_setcode == 0 || m_setcode == 1)) {
        // The tip is dropped when m_strtip_xntip has text, because warn already contains that
        // text.
        const std::string tip =
            !buySellTip.empty() && bLimit && m_strtip_xntip.empty() ? buySellTip : std::string();
        const std::string note = combined(tip);
        const std::string mname = methodName(marketList);
        if (bLimit) {
            return FillLayout(
                "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托价格:   "
                "%@\r委托数量:   %@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码."
                ")\r\r%@\r\r",
                {opName, code, m_strzqmc, mname, priceText, qtyText, unit, holder, margin, note});
        }
        if (m_setcode == 1) {
            return FillLayout(
                "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r保护限价:   "
                "%@\r委托数量:   %@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码."
                ")\r\r%@\r\r",
                {opName, code, m_strzqmc, mname, priceText, qtyText, unit, holder, margin, note});
        }
        return FillLayout(
            "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托数量:   "
            "%@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)\r\r%@\r\r",
            {opName, code, m_strzqmc, mname, qtyText, unit, holder, margin, note});
    }
    const std::string mname = methodName(marketList);
    // This last group goes by m_bsjwtflag, not by the method code. Orders without it show the
    // price with "元"; market orders leave the price out, and doBuySell2 sends a fixed one for
    // them.
    if (!m_bsjwtflag) {
        const std::string note = combined(buySellTip);
        return FillLayout(
            "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托价格:   %@ "
            "%@\r委托数量:   %@ %@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)"
            "\r\r%@\r\r\r",
            {opName, code, m_strzqmc, mname, priceText, "元", qtyText, unit, holder, margin, note});
    }
    std::string tip;
    // Market orders have their own pair of tips, used for market 1 only; elsewhere the note
    // consists of the warning alone.
    if (m_setcode == 1) tip = bBuy ? m_strtip_jglz_buy_zczsj : m_strtip_jglz_sell_zczsj;
    const std::string note = combined(tip);
    return FillLayout(
        "请确认以下信息:\r\r操作类别:   %@\r股票代码:   %@ %@\r报价方式:   %@\r委托数量:   "
        "%@%@\r股东代码:   %@\r\r%@(如果股东代码有误，请选择正确的股东代码.)\r\r%@\r\r\r",
        {opName, code, m_strzqmc, mname, qtyText, unit, holder, margin, note});
}

// --- The send steps ------------------------------------------------------------------------

namespace {

// The quantity as sent with the holder (empty and kind 0 without one) put
// into the request's input; none, and the busy mark ended, for a quantity
// the wire cannot carry.
std::optional<int32_t> SendQuantityAndHolder(ETradeWTView& form) {
    const std::optional<int32_t> Q = form.SentQuantity();
    // No request follows, so the busy mark has to be ended here; the callers simply return.
    if (!Q) {
        form.stopanimate();
        return std::nullopt;
    }
    if (form.inputSave) {
        // Without a holder both values are reset, so an earlier order's holder can't remain in the
        // input.
        form.inputSave->gddm = form.m_gdmx ? form.m_gdmx->gddm.value_or("") : std::string();
        form.inputSave->accoutType = form.m_gdmx ? static_cast<int16_t>(form.m_gdmx->zhlb) : 0;
    }
    return Q;
}

}  // namespace

// The general send step: settles the price text and flag, then chooses the function number by host
// type and kind. The quantity is converted again here, so an overflow still stops the order before
// any request is made.
void ETradeWTView::doBuySell2() {
    using namespace wtkind;
    const EWtBsFlag eBs = GetBsFlag();
    const int32_t C = OrderMethodCode();
    const std::optional<int32_t> Q = SentQuantity();
    if (!Q) {
        stopanimate();
        return;
    }
    // Here gddm and accoutType are written only when a holder is set; otherwise they keep their
    // values, unlike in SendQuantityAndHolder.
    if (m_gdmx && inputSave) {
        inputSave->gddm = m_gdmx->gddm.value_or("");
        inputSave->accoutType = static_cast<int16_t>(m_gdmx->zhlb);
    }
    const std::string feature = GetFeatureID();
    std::string P = FieldText(gppriceText);
    // Stock moved in or out, and market orders without a protection limit, go out with the fixed
    // price "1.000" in place of the typed text. The second condition mirrors CheckOrderInputs,
    // which requires no price for those market orders.
    if (m_bzyck || m_bzyrk) {
        P = "1.000";
    } else if (m_bsjwtflag && !bkcbflag && !(m_bzczflag && m_setcode == 1)) {
        P = "1.000";
    }
    const bool B = m_bolzq || m_bolhg;
    // Subscriptions ignore P. For m_nzqsgflag 2 to 5 the price comes from the input, otherwise
    // from sgjgLabel, and it is empty if that label was not made.
    const auto subscription = [this]() {
        if (m_nzqsgflag >= 2 && m_nzqsgflag <= 5) return FieldText(gppriceText);
        return sgjgLabel ? sgjgLabel->StringValue() : std::string();
    };
    const int32_t nIpoFlag = Qsjc() == "BRKH" ? 58 : 0;
    if (m_nhostype == 1) {
        // Returns before getMRMCFlag is called, so this kind sends m_strMRMCFlag as it stands,
        // under function 111 instead of 9.
        if (tradeTypes == kTypeDbphz) {
            sendTradeWTData(111, m_strzqdm, P, *Q, m_strMRMCFlag, B, C, feature);
            return;
        }
        // Keep this ahead of the sends below, one of which reads m_strMRMCFlag.
        getMRMCFlag();
        if (tradeTypes == kTypeXgsg) {
            sendTradeWTData(9, m_strzqdm, subscription(), *Q, nIpoFlag, B, C, feature);
            return;
        }
        sendTradeWTData(9, m_strzqdm, P, *Q, m_strMRMCFlag, B, C, feature);
        return;
    }
    if (tradeTypes == kTypeXgsg) {
        sendTradeWTData(9, m_strzqdm, subscription(), *Q, nIpoFlag, B, C, feature);
        return;
    }
    sendTradeWTData(9, m_strzqdm, P, *Q, static_cast<int32_t>(eBs), B, C, feature);
}

// Sends through sendTradeWTData2 with the code as typed, not m_strzqdm. The price text also goes
// out unchanged for market orders, where it is the protection limit, so there is no "1.000"
// replacement as in doBuySell2.
void ETradeWTView::doBuySell_Kcb() {
    using namespace wtkind;
    const int32_t C = OrderMethodCode();
    const std::optional<int32_t> Q = SendQuantityAndHolder(*this);
    if (!Q) return;
    const std::string feature = GetFeatureID();
    const EWtBsFlag eBs = GetBsFlag();
    std::string price = FieldText(gppriceText);
    // A subscription takes its price from sgjgLabel unless m_nzqsgflag is 2 to 5, the same rule as
    // in doBuySell2, but recognised here by ntag instead of tradeTypes.
    if (ntag == kTagXgsg && !(m_nzqsgflag >= 2 && m_nzqsgflag <= 5))
        price = sgjgLabel ? sgjgLabel->StringValue() : std::string();
    sendTradeWTData2(132, FieldText(gpcodeText), price, *Q, static_cast<int32_t>(eBs),
                     m_bolzq || m_bolhg, C, feature);
}

// Serves conversion and put-back alike: conversion sends function 179 with flag 0, anything else
// 180 with flag 1. The method code is fixed at 0, so the combo is not consulted.
void ETradeWTView::doKzzZgHs() {
    using namespace wtkind;
    const std::optional<int32_t> Q = SendQuantityAndHolder(*this);
    if (!Q) return;
    const std::string feature = GetFeatureID();
    const bool bConvert = tradeTypes == kTypeKzzzg;
    sendTradeWTData3(bConvert ? 179 : 180, m_strzqdm, FieldText(gppriceText), *Q, bConvert ? 0 : 1,
                     m_bolzq || m_bolhg, 0, feature);
}
