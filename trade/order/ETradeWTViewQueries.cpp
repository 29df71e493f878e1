// The order form's trading-centre lookups: the code check (market and
// price decimals of a code), the quote (default price and limits) and the
// holdings (holder and sellable quantity of the security).
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "platform/ui/Window.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/WtAnswerText.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"

using namespace order_view;

namespace {

// Each lookup tag must have a row in the request table, because the senders below dereference what
// RequestRow returns for it.
constexpr int32_t kTagCodeCheck = 62;
constexpr int32_t kTagQuote = 4;
constexpr int32_t kTagHoldings = 6;
constexpr int32_t kTagIpo = 24;
constexpr int32_t kMarketNeeq = 44;

// A price under the bound counts as absent, which sends OnRecvHqInfo on to its next fallback
// field.
bool TooSmall(const std::string& text) {
    return WtTextDecimal(text) < kTooSmall;
}

// The decimals of a price text: the characters after its first point, at
// most the form's bound, or -1 when it has none after a point.
int32_t DecimalsOf(const std::string& text) {
    // Trailing zeros count, so "0.010" gives 3. Both "12" and "12." give -1, which OnCxScRecv
    // takes as decimals unknown, not as zero decimals.
    const size_t nDot = text.find('.');
    if (nDot == std::string::npos || nDot + 1 >= text.size()) return -1;
    return static_cast<int32_t>(std::min<size_t>(text.size() - nDot - 1, wtkind::kMaxDecimals));
}

}  // namespace

void ETradeWTView::FocusPrice() {
    // A field outside the view tree or without a window cannot take the focus, so the call then
    // does nothing.
    if (!gppriceText || gppriceText->Superview() == nullptr) return;
    if (tk::CWindow* pWindow = gppriceText->Window())
        pWindow->MakeFirstResponder(gppriceText.get());
}

void ETradeWTView::FocusQuantity() {
    if (!gpnumText || gpnumText->Superview() == nullptr) return;
    if (tk::CWindow* pWindow = gpnumText->Window()) pWindow->MakeFirstResponder(gpnumText.get());
}

// --- Code check ------------------------------------------------------------------------

void ETradeWTView::OnCxSc() {
    std::vector<WtField> fields;
    fields.push_back({140, m_strzqdm});
    // The confirmed market is preferred. The form's current market is sent only when the confirmed
    // one fails its test, and field 100 is left out when both fail.
    if (m_appDelegate != nullptr && m_appDelegate->IsHsSBSc(m_nsuresetcode)) {
        fields.push_back({100, std::to_string(m_nsuresetcode)});
    } else if (m_appDelegate != nullptr && m_appDelegate->IsHsjSc(m_setcode)) {
        fields.push_back({100, std::to_string(m_setcode)});
    }
    fields.push_back({362, FeatureIdField(true)});
    SendRequest(*RequestRow(kTagCodeCheck), fields);
}

void ETradeWTView::OnCxScRecv(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagCodeCheck, pAnswer, pOption);
    // A rejected answer ends the handler here, whereas a passed answer without rows still reaches
    // the prefix rules, the focus and the maximum request below.
    if (!parsed) return;
    bool bMarketGiven = false;
    if (parsed->bsucflag && parsed->nrownum > 0) {
        const std::string code = parsed->getFieldData(0, 140);
        if (ntag != kTagIpo && !code.empty() && code != m_strzqdm) return;
        // The price text serves only to count decimals: a step of "0.01" gives 2 and "0.001" gives
        // 3. Field 227 stands in when 226 is empty.
        std::string price = parsed->getFieldData(0, 226);
        if (price.empty()) price = parsed->getFieldData(0, 227);
        const int32_t nDecimals = DecimalsOf(price);
        // The first source to confirm the decimals wins. Once m_bsurexsflag is set, later answers
        // leave m_xsflag alone.
        if (nDecimals >= 0 && !m_bsurexsflag) {
            m_xsflag = nDecimals;
            m_bsurexsflag = true;
            UpdateXsflag();
        }
        const std::string market = parsed->getFieldData(0, 100);
        if (!market.empty()) {
            bMarketGiven = true;
            int32_t nMarket = 0;
            std::from_chars(market.data(), market.data() + market.size(), nMarket);
            // This override comes before the comparison, so a form already confirmed on market 44
            // is not updated again.
            if (parsed->getFieldData(0, 125) == "12") nMarket = kMarketNeeq;
            if (nMarket != m_nsuresetcode) OnUpdateSetCode(nMarket, true);
        }
    }
    // The form's own prefix rules, only while the market is unconfirmed.
    if (!bMarketGiven && m_nsuresetcode < 0) {
        const int32_t nMarket = GetDomainFromCode(m_strzqdm, -1);
        if (nMarket != m_nsuresetcode) OnUpdateSetCode(nMarket, false);
    }
    FocusPrice();
    // On a sell form the one-time maximum request goes out here without waiting for the quote. On
    // a buy form the flag stays set and OnRecvHqInfo uses it up.
    if (m_bOnlyRunOne && !IsBuyGn()) {
        m_bOnlyRunOne = false;
        OnGpMaxBuySell();
    }
}

// --- Quote -------------------------------------------------------------------------------

void ETradeWTView::OnQueryHq() {
    std::vector<WtField> fields;
    fields.push_back({140, m_strzqdm});
    if (m_appDelegate != nullptr && m_appDelegate->IsHsjSc(m_setcode))
        fields.push_back({100, std::to_string(m_setcode)});
    fields.push_back({362, FeatureIdField(true)});
    SendRequest(*RequestRow(kTagQuote), fields);
}

void ETradeWTView::OnRecvHqInfo(platform::CValue* pAnswer, platform::CValue* pOption) {
    // The gate alone would not stop this case, since an empty recorded code equals an empty
    // current one.
    if (m_strzqdm.empty()) return;
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagQuote, pAnswer, pOption);
    if (!parsed || !parsed->bsucflag || parsed->nrownum <= 0) return;
    const ParseRecv& r = *parsed;
    const std::string code = r.getFieldData(0, 140);
    if (ntag != kTagIpo && !code.empty() && code != m_strzqdm) return;

    // Only an empty price field is filled, so a price the user typed survives a late quote. The
    // limits and the maximum request below are handled either way.
    if (gppriceText && gppriceText->StringValue().empty()) {
        std::string price = r.getFieldData(0, ntag == wtkind::kTagBuy ? 930 : 910);
        if (m_nhostype == 1) {
            if (tradeTypes == 2 || tradeTypes == 21) price = r.getFieldData(0, 930);
            if (tradeTypes == 3 || tradeTypes == 20) price = r.getFieldData(0, 910);
        }
        // The fallbacks run in order: the opposite side's field, then 949, then 946. On a buy form
        // with 930 too small and 910 at 10.02, the default is 10.02 and the other two are not
        // used.
        if (TooSmall(price)) price = r.getFieldData(0, ntag == wtkind::kTagBuy ? 910 : 930);
        if (TooSmall(price)) price = r.getFieldData(0, 949);
        if (TooSmall(price)) price = r.getFieldData(0, 946);
        // The after-hours method discards the price found above and takes 949, or 946 when that is
        // too small. Types 40 and 41 are tested after it, so for them 946 wins in any case.
        if (m_nsjwtfsdm == static_cast<int32_t>(EWtfsCode::kAfterHours)) {
            price = r.getFieldData(0, 949);
            if (TooSmall(price)) price = r.getFieldData(0, 946);
        }
        if (tradeTypes == 40 || tradeTypes == 41) price = r.getFieldData(0, 946);
        if (tradeTypes != 24) {
            gppriceText->SetStringValue(price);
            UpdateUnitPrice();
        }
    }

    if (qimcore != nullptr) {
        const std::string typed = gpcodeText ? gpcodeText->StringValue() : m_strzqdm;
        // Both limits are worked out from field 946 and the current m_xsflag, so decimals
        // confirmed after this point do not change them until another quote arrives.
        const auto fClose = static_cast<float>(WtTextDecimal(r.getFieldData(0, 946)));
        const auto nSetcode = static_cast<int16_t>(m_setcode);
        fztjg =
            qimcore->GetTPPrice(m_strzqmc.c_str(), typed.c_str(), nSetcode, fClose, 1, m_xsflag);
        fdtjg =
            qimcore->GetTPPrice(m_strzqmc.c_str(), typed.c_str(), nSetcode, fClose, 0, m_xsflag);
    }

    // The one-time run leaves the focus where it is. Later quotes move it to the price first,
    // except for type 8, which gets neither the focus nor the request.
    if (m_bOnlyRunOne) {
        OnGpMaxBuySell();
        m_bOnlyRunOne = false;
    } else if (tradeTypes != 8) {
        FocusPrice();
        OnGpMaxBuySell();
    }
}

// --- Holdings ----------------------------------------------------------------------------

void ETradeWTView::OnGfcx() {
    // The request names no code and its table row records none, so the answer still passes the
    // gate after a code change. GetKmsl then picks the security by the current m_strzqdm.
    std::vector<WtField> fields;
    fields.push_back({1207, std::string("P")});
    fields.push_back({362, FeatureIdField(false)});
    SendRequest(*RequestRow(kTagHoldings), fields);
}

void ETradeWTView::OnRecvGfcx(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagHoldings, pAnswer, pOption);
    if (!parsed) return;
    const std::string typed = gpcodeText ? gpcodeText->StringValue() : m_strzqdm;
    const std::string holder = GetGfGddm(*parsed, typed, CurGddm());
    // The account list is searched only when the holdings name a holder other than the current
    // one. A holder missing from the list leaves m_gdmx unchanged.
    const GDInfoList offered = holder.empty() || holder == CurGddm() ? nullptr : GetMMGdInfos();
    if (offered) {
        for (const GDInfoPtr& p : *offered) {
            if (p && p->gddm.value_or("") == holder) {
                m_gdmx = p;
                ResetGdmxInfo();
                break;
            }
        }
    }
    if (saveDate) {
        const std::string seat = m_gdmx ? m_gdmx->xwdm.value_or("") : std::string();
        if (!seat.empty()) {
            // A seat the user chose is kept unless it is empty. Otherwise the seat follows the
            // account, and is reset when the account has none.
            if (!m_buserselflag || saveDate->xwdm.value_or("").empty()) saveDate->xwdm = seat;
        } else if (!m_buserselflag) {
            saveDate->xwdm.reset();
        }
    }
    if (tradeTypes == 24) return;
    std::string seat = saveDate ? saveDate->xwdm.value_or("") : std::string();
    // A whole string moved in: GCC 12 warns falsely (-Wrestrict) on a
    // literal assigned here in an optimised build.
    if (seat.empty()) seat = std::string("0");
    // The holder is read again here, not reused from above, because the loop may have switched
    // m_gdmx.
    const int64_t nKmsl = GetKmsl(*parsed, m_strzqdm, CurGddm(), seat,
                                  m_gdmx ? m_gdmx->zjzh.value_or("") : std::string());
    if (maxbuysellLabel) {
        char szText[32];
        std::snprintf(szText, sizeof szText, "%" PRId64, GetRightSl(nKmsl));
        maxbuysellLabel->SetStringValue(szText);
    }
    FocusQuantity();
}
