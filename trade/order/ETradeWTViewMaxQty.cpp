// The order form's maximum quantity: whether to ask the trading centre
// (and which of its three requests), the memory that keeps it from asking
// twice for the same inputs, the answers, and the credit buy/sell flag.
#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "trade/core/JyMoneyText.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "ui/quote/hub/QimCore.h"

using namespace order_view;

namespace {

using namespace wtkind;

// Finds out how much of the security can be bought or sold at the form's present inputs.
// OnGpMaxBuySell reads the inputs, settles the buy/sell flag and either stops, hands over to
// OnGfcx or sends one of three requests, one per tag below. RememberMaxQuery then records the
// inputs, against which later calls on some paths are compared so that an unchanged form does not
// ask again. The matching OnRecv method passes its answer through PassAnswer with the same tag and
// shows the quantity. getMRMCFlag leaves its result in m_strMRMCFlag and reads wtfsOrder, so
// wtfsOrder has to be set before it runs.
constexpr int32_t kTagMax = 5;
constexpr int32_t kTagMax2 = 112;
constexpr int32_t kTagMax3 = 147;

// The whole text must be a number: "12.5" passes, while "", " 12.5" and "12.5x" fail. The last one
// still leaves 12.5 in *pf, so callers have to go by the return value.
bool ReadDouble(const std::string& text, double* pf) {
    const char* pEnd = text.data() + text.size();
    const auto r = std::from_chars(text.data(), pEnd, *pf);
    return r.ec == std::errc() && r.ptr == pEnd && !text.empty();
}

bool PriceMissing(const std::string& text) {
    double f = 0;
    return !ReadDouble(text, &f) || f < kTooSmall;
}

// Names and codes are parallel lists: a title found at index 2 yields the number in codes[2]. An
// unknown title, a missing code or an unreadable one yields 0.
int32_t CodeIn(const std::vector<std::string>& names, const std::vector<std::string>& codes,
               const std::string& title) {
    const auto it = std::find(names.begin(), names.end(), title);
    if (it == names.end()) return 0;
    const auto nIndex = static_cast<size_t>(it - names.begin());
    if (nIndex >= codes.size()) return 0;  // the lists may differ in length
    int32_t n = 0;
    std::from_chars(codes[nIndex].data(), codes[nIndex].data() + codes[nIndex].size(), n);
    return n;
}

// The credit field 110 of the maximum requests.
const char* CreditField110(int32_t nType) {
    // A null result means that the request goes out without field 110.
    if (nType == kTypeRzBuy || nType == kTypeRqSell) return "N";
    if (nType == kTypeBuy || nType == kTypePpBuy) return "6";
    return nullptr;
}

}  // namespace

// Works from the title on show, not from a stored index. A box that is absent or taken out of its
// parent view counts as method 0, as does a market other than 0 and 1.
int32_t ETradeWTView::CurrentWtfsCode() const {
    if (!bjfsCombobox || bjfsCombobox->Superview() == nullptr) return 0;
    const std::string& title = bjfsCombobox->StringValue();
    if (m_setcode == 0) return CodeIn(m_szsjwtfsmc, m_nszsjwtfsdm, title);
    if (m_setcode == 1) return CodeIn(m_shsjwtfsmc, m_nshsjwtfsdm, title);
    return 0;
}

double ETradeWTView::FundsValue() const {
    double f = 0;
    // The explicit 0 matters, since a failed read may already have put the leading number into f.
    if (!moneynumText || !ReadDouble(moneynumText->StringValue(), &f)) return 0;
    return f;
}

bool ETradeWTView::MaxPriceRequired(bool bStar) const {
    if (ntag == kTagXgsg) return false;
    // A market method needs no price of its own unless it is protected by a limit, which holds for
    // bStar or for m_bzczflag on market 1. MaxSentPrice applies the same test, and the two must
    // agree.
    const bool bProtected = bStar || (m_bzczflag && m_setcode == 1);
    return !(m_bsjwtflag && !bProtected);
}

std::string ETradeWTView::MaxSentPrice(bool bStar, const std::string& price) const {
    const bool bProtected = bStar || (m_bzczflag && m_setcode == 1);
    // With m_bsjwtflag set and no protection, a price of "12.34" is sent as "1.000"; with bStar it
    // stays "12.34".
    return m_bsjwtflag && !bProtected ? "1.000" : price;
}

// Stores what the form shows, not what was sent: lastprice is the text of the price box even when
// the request carried "1.000".
void ETradeWTView::RememberMaxQuery(int32_t nBsFlag) {
    nlastsjwtflag = m_bsjwtflag;
    lastzqdm = gpcodeText ? gpcodeText->StringValue() : std::string();
    lastgddm = m_gdmx ? m_gdmx->gddm : std::nullopt;
    lastprice = gppriceText ? gppriceText->StringValue() : std::string();
    lastkyzj = moneynumText ? moneynumText->StringValue() : std::string();
    lastbsflag = nBsFlag;
    if (showType == 0) FocusQuantity();
}

// Compares the holder but not the funds, while the general path of OnGpMaxBuySell does the
// reverse. It is false until a first query has been remembered; two absent holders count as equal.
bool ETradeWTView::SameMaxQueryWithHolder(int32_t nBsFlag) const {
    if (!lastzqdm || !lastprice) return false;
    const std::string code = gpcodeText ? gpcodeText->StringValue() : std::string();
    const std::string price = gppriceText ? gppriceText->StringValue() : std::string();
    return *lastzqdm == code && *lastprice == price && lastbsflag == nBsFlag &&
           nlastsjwtflag == m_bsjwtflag && lastgddm == (m_gdmx ? m_gdmx->gddm : std::nullopt);
}

void ETradeWTView::OnGpMaxBuySell() {
    if (!IsCurClient() || !IsRightZqdm(m_strzqdm)) return;
    const std::string qsjc = Qsjc();
    if (tradeTypes == kTypeXqhq && qsjc == "BRKE") return;
    // Here the focus moves to the quantity at once, and the query goes on only for BRKH or with
    // m_nzqsgflag from 2 to 5.
    if (ntag == kTagXgsg) {
        FocusQuantity();
        if (qsjc != "BRKH" && (m_nzqsgflag < 2 || m_nzqsgflag > 5)) return;
    }
    std::string breed;
    if (qimcore != nullptr)
        breed = std::string(qimcore->GetBreedTypeStr3(static_cast<int16_t>(m_setcode), m_strzqdm));
    // The breed text stays empty without qimcore, in which case the form's own flags decide alone.
    const bool bStar = breed == "KCB" || bkcbflag;
    const bool bBoard = bStar || breed == "CYB" || bcybflag;
    if ((ntag == kTagPhBuy || ntag == kTagPhSell) && !bBoard) return;

    int32_t F = static_cast<int32_t>(GetBsFlag());
    const int32_t W = CurrentWtfsCode();
    // Has to be stored before the getMRMCFlag calls below, which choose the credit flags by it.
    wtfsOrder = W;
    // In this one case the plain 0 for buying and 1 for selling replace what GetBsFlag gave.
    if (W == static_cast<int32_t>(EWtfsCode::kAfterHours) && bBoard && qsjc == "BRKE") {
        if (ntag == kTagBuy || ntag == kTagPhBuy) F = 0;
        if (ntag == kTagSell || ntag == kTagPhSell) F = 1;
    }
    std::string P = gppriceText ? gppriceText->StringValue() : std::string();
    const double K = FundsValue();
    // S is fixed from the price box here. The general path may put another price into P, which is
    // why it calls MaxSentPrice again instead of using S.
    const std::string S = MaxSentPrice(bStar, P);
    const bool bCredit = m_nhostype == 1;

    if (ntag == kTagBuy || ntag == kTagPhBuy || m_bolhg || ntag == kTagXgsg) {
        // The general path.
        if (ntag == kTagXgsg && (m_nzqsgflag == 0 || m_nzqsgflag == 1))
            P = sgjgLabel ? sgjgLabel->StringValue() : std::string();
        // The overrides run in order and a later one wins. With m_bolhg, BRKE gives 1 for kTagBuy
        // and 0 otherwise, while BRKB gives 0 for kTagBuy and 1 otherwise.
        if (tradeTypes == kTypeSell && isGZNHG) F = 0;
        if (m_bolhg) {
            if (qsjc == "BRKE") F = ntag == kTagBuy ? 1 : 0;
            if (qsjc == "BRKB") F = ntag != kTagBuy ? 1 : 0;
        }
        const bool bLj = qsjc == "BRKL" || qsjc == "BRKJ";
        if (tradeTypes == 46) F = bLj ? 1 : 68;
        if (tradeTypes == 45) F = bLj ? 0 : 67;
        // Takes the flag afresh from GetBsFlag, dropping whatever the steps above made of it.
        if (ntag == kTagXgsg && m_nzqsgflag >= 2 && m_nzqsgflag <= 5)
            F = static_cast<int32_t>(GetBsFlag());
        // Nothing is sent or remembered without a needed price, so the next call with a price is
        // not taken for a repeat.
        if (MaxPriceRequired(bStar) && PriceMissing(P)) {
            if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
            return;
        }
        // The credit flag replaces all the choices above, and has to be final before the
        // comparison below, which includes it.
        if (bCredit) {
            getMRMCFlag();
            F = m_strMRMCFlag;
        }
        if (lastzqdm && lastprice && lastkyzj) {
            const std::string code = gpcodeText ? gpcodeText->StringValue() : std::string();
            const std::string funds = moneynumText ? moneynumText->StringValue() : std::string();
            if (*lastzqdm == code && *lastkyzj == funds && *lastprice == P && lastbsflag == F &&
                nlastsjwtflag == m_bsjwtflag)
                return;
        }
        OnQueryMaxBuySell(MaxSentPrice(bStar, P), W, F, K);
        RememberMaxQuery(F);
        return;
    }

    // The kind path.
    if (tradeTypes == kTypeRzBuy || tradeTypes == kTypeRqSell || tradeTypes == kTypeMqhq ||
        tradeTypes == kTypeXqhq) {
        // These kinds send on each call that gets here, with neither a price check nor a
        // comparison with the last query.
        getMRMCFlag();
        F = m_strMRMCFlag;
        OnQueryMaxBuySell(S, W, F, K);
        RememberMaxQuery(F);
        return;
    }
    if (tradeTypes == kTypeDbphz) {
        getMRMCFlag();
        F = m_strMRMCFlag;
        // The second request has no order method; its wtfs argument carries the transfer direction
        // as 1 or 0 instead.
        OnQueryMaxBuySell2(S, m_nHZFX != 0 ? 1 : 0, F, K);
        RememberMaxQuery(F);
        return;
    }
    // Without a holder account there is nothing to ask for, so the old maximum is cleared and the
    // inputs are remembered with flag 0.
    if (CurGddm().empty()) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        RememberMaxQuery(0);
        return;
    }
    const bool bGrowthOrStar = bStar || breed == "CYB" || bcybflag;
    // An ordinary account outside the two boards sends no maximum request from here; OnGfcx takes
    // over.
    if (!bGrowthOrStar && !bCredit) {
        OnGfcx();
        RememberMaxQuery(F);
        return;
    }
    if (!bGrowthOrStar) {
        getMRMCFlag();
        F = m_strMRMCFlag;
        // F must already be the credit flag, because that is the value RememberMaxQuery stored
        // last time.
        if (SameMaxQueryWithHolder(F)) return;
        OnQueryMaxBuySell(S, W, F, K);
        RememberMaxQuery(F);
        return;
    }
    // Unlike the general path, a missing price leaves the shown maximum as it is.
    if (MaxPriceRequired(bStar) && PriceMissing(P)) return;
    if (bCredit) {
        getMRMCFlag();
        F = m_strMRMCFlag;
    }
    if (SameMaxQueryWithHolder(F)) return;
    if (qsjc == "BRKD" && bStar && tradeTypes != kTypeMqhk) {
        // The third request gets the price as typed, not the "1.000" that S may hold.
        OnQueryMaxBuySell3(P, W, F, K);
    } else {
        OnQueryMaxBuySell(S, W, F, K);
    }
    RememberMaxQuery(F);
}

// --- The three requests ----------------------------------------------------------------

std::vector<ETradeWTView::WtField> ETradeWTView::MaxBuySellFields(const std::string& price,
                                                                  int32_t wtfs, int32_t bsflag,
                                                                  double kyzj) const {
    std::vector<WtField> fields;
    fields.reserve(10);
    fields.push_back({130, std::to_string(bsflag)});
    fields.push_back({140, m_strzqdm});
    fields.push_back({949, price});
    fields.push_back({301, JyMoneyText(kyzj, 3)});
    fields.push_back({166, std::to_string(wtfs)});
    fields.push_back({213, std::string("G")});
    // Only these four kinds add field 1217 here; OnQueryMaxBuySell3 always sends it.
    if (tradeTypes == 37 || tradeTypes == 38 || tradeTypes == 45 || tradeTypes == 46)
        fields.push_back({1217, std::string(",ZDKM,")});
    fields.push_back({362, FeatureIdField(true)});
    if (m_nhostype == 1) {
        if (const char* p = CreditField110(tradeTypes)) fields.push_back({110, std::string(p)});
    }
    return fields;
}

void ETradeWTView::OnQueryMaxBuySell(const std::string& price, int32_t wtfs, int32_t bsflag,
                                     double kyzj) {
    std::vector<WtField> fields = MaxBuySellFields(price, wtfs, bsflag, kyzj);
    SendRequest(*RequestRow(kTagMax), fields);
}

// Price and funds are accepted for the sake of a common call shape but not sent. Without saveDate
// the counterpart fields go out with no value.
void ETradeWTView::OnQueryMaxBuySell2(const std::string& /*price*/, int32_t wtfs, int32_t bsflag,
                                      double /*kyzj*/) {
    std::vector<WtField> fields;
    fields.push_back({130, std::to_string(bsflag)});
    fields.push_back({140, m_strzqdm});
    fields.push_back({166, std::to_string(wtfs)});
    fields.push_back({514, std::string("-1")});
    fields.push_back({242, saveDate ? saveDate->DBPHZ_xw : std::nullopt});
    fields.push_back({244, saveDate ? saveDate->DBPHZ_ptgddm : std::nullopt});
    fields.push_back({298, saveDate ? saveDate->DBPHZ_dfkhh : std::nullopt});
    // The counterpart password leaves its protected holder only here, for
    // the field writer; SendRequest wipes it.
    fields.push_back({158, saveDate ? saveDate->DBPHZ_dfmm() : std::nullopt});
    fields.push_back({362, FeatureIdField(true)});
    const std::string qsjc = Qsjc();
    // Direction 0 repeats the counterpart's account and customer number, already in 244 and 298,
    // under 123 and 121, and adds the account kind as 125.
    if (m_nHZFX == 0 && qsjc != "BRKC" && qsjc != "BRKF") {
        fields.push_back({123, saveDate ? saveDate->DBPHZ_ptgddm : std::nullopt});
        fields.push_back({125, saveDate ? saveDate->DBPHZ_zhlb : std::nullopt});
        fields.push_back({121, saveDate ? saveDate->DBPHZ_dfkhh : std::nullopt});
    }
    SendRequest(*RequestRow(kTagMax2), fields);
}

void ETradeWTView::OnQueryMaxBuySell3(const std::string& price, int32_t wtfs, int32_t bsflag,
                                      double kyzj) {
    std::vector<WtField> fields;
    fields.push_back({130, std::to_string(bsflag)});
    fields.push_back({140, m_strzqdm});
    fields.push_back({949, price});
    fields.push_back({301, JyMoneyText(kyzj, 3)});
    fields.push_back({166, std::to_string(wtfs)});
    fields.push_back({1217, std::string(",ZDKM,")});
    fields.push_back({213, std::string("G")});
    if (m_nhostype == 1) {
        if (const char* p = CreditField110(tradeTypes)) fields.push_back({110, std::string(p)});
    }
    fields.push_back({362, FeatureIdField(true)});
    SendRequest(*RequestRow(kTagMax3), fields);
}

// --- The answers -----------------------------------------------------------------------------

void ETradeWTView::ShowMaxAnswer(const ParseRecv& parsed, int64_t nField) {
    const std::string text = parsed.getFieldData(0, static_cast<int32_t>(nField));
    int64_t n = 0;
    // Reading stops at the first character that is not a digit, so "1200.00" gives 1200; empty or
    // unreadable text gives 0. GetRightSl then converts the number for display.
    if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), n);
    if (maxbuysellLabel) {
        char szText[32];
        std::snprintf(szText, sizeof szText, "%" PRId64, GetRightSl(n));
        maxbuysellLabel->SetStringValue(szText);
    }
    FocusQuantity();
}

void ETradeWTView::OnRecvMaxBuySell(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagMax, pAnswer, pOption);
    if (!parsed) return;
    if (!parsed->bsucflag) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        return;
    }
    // The code may have been edited while the request was under way; the answer then no longer
    // fits the form and is dropped.
    if (!IsRightZqdm(m_strzqdm)) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        FocusQuantity();
        return;
    }
    // The same range of m_nzqsgflag that steers the request picks the answer's field: 961 inside
    // it, 201 otherwise.
    const bool bIpoFlag = ntag == kTagXgsg && m_nzqsgflag >= 2 && m_nzqsgflag <= 5;
    ShowMaxAnswer(*parsed, bIpoFlag ? 961 : 201);
}

void ETradeWTView::OnRecvMaxBuySell2(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagMax2, pAnswer, pOption);
    if (!parsed) return;
    if (!parsed->bsucflag) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        return;
    }
    if (!IsRightZqdm(m_strzqdm)) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        FocusQuantity();
        return;
    }
    ShowMaxAnswer(*parsed, 201);
}

void ETradeWTView::OnRecvMaxBuySell3(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagMax3, pAnswer, pOption);
    // A failed answer leaves the label alone here, whereas the other two handlers clear it.
    if (!parsed || !parsed->bsucflag) return;
    if (!IsRightZqdm(m_strzqdm)) {
        if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
        FocusQuantity();
        return;
    }
    ShowMaxAnswer(*parsed, Qsjc() == "BRKD" ? 211 : 201);
}

// --- The credit buy/sell flag ------------------------------------------------------------------

void ETradeWTView::getMRMCFlag() {
    const bool bCredit = m_nhostype == 1;
    const std::string qsjc = Qsjc();
    switch (tradeTypes) {
        case kTypeBuy:
            // An after-hours flag from GetBsFlag takes precedence over the credit choice.
            if (GetBsFlag() == EWtBsFlag::kAfterHoursBuy) {
                m_strMRMCFlag = 102;
            } else {
                m_strMRMCFlag = 0;
                // For a credit account a nonzero wtfsOrder gives 67; with wtfsOrder 0, BRKN gives
                // 15 and the rest 0. Selling mirrors this with 68, 16 and 1.
                if (bCredit) m_strMRMCFlag = wtfsOrder != 0 ? 67 : qsjc == "BRKN" ? 15 : 0;
            }
            break;
        case kTypeSell:
            if (GetBsFlag() == EWtBsFlag::kAfterHoursSell) {
                m_strMRMCFlag = 103;
            } else {
                m_strMRMCFlag = 1;
                if (bCredit) m_strMRMCFlag = wtfsOrder != 0 ? 68 : qsjc == "BRKN" ? 16 : 1;
            }
            break;
        case kTypeRzBuy:
            m_strMRMCFlag = 69;
            break;
        case kTypeRqSell:
            m_strMRMCFlag = 70;
            break;
        case kTypeDbphz:
            m_strMRMCFlag = 74;
            break;
        case kTypeMqhk:
            m_strMRMCFlag = 76;
            break;
        case kTypeMqhq:
            m_strMRMCFlag = 71;
            break;
        case kTypeXqhq:
            m_strMRMCFlag = 73;
            break;
        case kTypeXgsg:
            m_strMRMCFlag = 58;
            break;
        case 27:
            m_strMRMCFlag = 102;
            break;
        case 28:
            m_strMRMCFlag = 103;
            break;
        // Kinds not listed keep the value of the previous call.
        default:
            break;
    }
}
