// The order form's life cycle: what it does when its page shows and hides
// it, how a lookup of a code starts, how a row picked in the query list
// beside the form is applied, the clearing operations, and the guards every
// request uses (the busy mark, the maintenance ratio's conditions).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Cursor.h"
#include "platform/ui/Window.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/WtAnswerText.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/widgets/QimWindowController.h"

namespace {

constexpr const char* kLcLimitTitle = "限价委托";
constexpr const char* kLcAfterHoursTitle = "盘后定价委托";
constexpr int32_t kLcIpoUnit = 500;

// A cell of a picked row: the text at the column when the row holds it.
const std::string* LcCell(const platform::CValue& row, int32_t nColumn) {
    // A column that is negative or past the end gives null, which lets callers tell a missing
    // column from an empty cell. The pointer leads into the row and is valid only as long as the
    // row is.
    if (!row.IsArray() || nColumn < 0 || static_cast<size_t>(nColumn) >= row.Count())
        return nullptr;
    return &row.At(static_cast<size_t>(nColumn)).AsText();
}

std::string LcCellOr(const platform::CValue& row, int32_t nColumn, const std::string& other = "") {
    const std::string* p = LcCell(row, nColumn);
    return p != nullptr ? *p : other;
}

void LcSetText(tk::CTextField* pField, const std::string& text) {
    if (pField != nullptr) pField->SetStringValue(text);
}

bool LcEndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The clearing actions and the operations that run each: one row per action,
// one bit per operation (cleanscreen, cleanscreen2, cleanscreen21,
// cleanscreen4).
enum class ELcAction {
    kCode,
    kName,
    kPrice,
    kQuantity,
    kMaximum,
    kRepayPrice,
    kTips,
    kSecurity,
    kLastLookups,
    kQuote,
    kUserSel,
    kAfterHours,
    kPageTold,
};
// Powers of two, so that a table row can combine several operations in one byte and Clear can test
// for its own bit.
constexpr uint8_t kLcAll = 1, kLcLookup = 2, kLcAppear = 4, kLcIpo = 8;
struct LcRow {
    ELcAction eAction;
    uint8_t nOperations;
};
// Read down a bit to see what an operation clears: kLcIpo leaves the code, name, price and
// security alone, and kLcAppear leaves the tips. A new action needs its enum value, a row here, a
// case in Clear and a larger array size; a size set too large would only add rows without a bit,
// which are skipped.
constexpr std::array<LcRow, 13> kLcTable = {{
    {ELcAction::kCode, kLcAll},
    {ELcAction::kName, kLcAll | kLcLookup | kLcAppear},
    {ELcAction::kPrice, kLcAll | kLcLookup | kLcAppear},
    {ELcAction::kQuantity, kLcAll | kLcLookup | kLcAppear | kLcIpo},
    {ELcAction::kMaximum, kLcAll | kLcLookup | kLcAppear | kLcIpo},
    {ELcAction::kRepayPrice, kLcAll | kLcLookup | kLcAppear | kLcIpo},
    {ELcAction::kTips, kLcAll | kLcLookup | kLcIpo},
    {ELcAction::kSecurity, kLcAll | kLcLookup | kLcAppear},
    {ELcAction::kLastLookups, kLcAll | kLcLookup | kLcAppear | kLcIpo},
    {ELcAction::kQuote, kLcAll | kLcLookup | kLcAppear | kLcIpo},
    {ELcAction::kUserSel, kLcAll | kLcIpo},
    {ELcAction::kAfterHours, kLcAll},
    {ELcAction::kPageTold, kLcAll},
}};

// A value outside the enum gives 0, which matches no table row and so clears nothing from the
// table.
uint8_t LcBit(ETradeWTView::EWtClear e) {
    switch (e) {
        case ETradeWTView::EWtClear::kAll:
            return kLcAll;
        case ETradeWTView::EWtClear::kLookup:
            return kLcLookup;
        case ETradeWTView::EWtClear::kAppear:
            return kLcAppear;
        case ETradeWTView::EWtClear::kIpo:
            return kLcIpo;
    }
    return 0;
}

}  // namespace

// --- Appearing -------------------------------------------------------------------------------

void ETradeWTView::viewDidAppear() {
    using namespace wtkind;
    if ((tradeTypes == kTypeKzzzg || tradeTypes == kTypeZqhs) && m_wcdbbl)
        m_wcdbbl->setText(m_pclient ? m_pclient->m_strzghstip : std::string());
    // Keeps an after-hours order under "BRKG" as the user left it when the page comes back. The
    // field must still hold the looked-up code and the price must be above 0.001; otherwise the
    // form is prepared afresh.
    const bool bKeep = Qsjc() == "BRKG" && (ntag == kTagPhBuy || ntag == kTagPhSell) &&
                       gpcodeText && gpcodeText->StringValue() == m_strzqdm && !m_strzqdm.empty() &&
                       gppriceText && WtTextDecimal(gppriceText->StringValue()) > 0.001;
    if (!bKeep) onviewWillAppear();
    // Runs on both paths, so the order button is enabled again even when the form was kept.
    stopanimate();
}

namespace {

// Steps 2, 4 and 5 of the preparation: the lookups forgotten, the price-mode
// lists rebuilt and the price mode reset.
void LcPrepare(ETradeWTView& f) {
    f.lastzqdm.reset();
    f.lastgddm.reset();
    f.lastprice.reset();
    f.lastkyzj.reset();
    f.lastmaxzqdm.clear();
    f.ReinitSjwtfs();
    f.m_bsjwtflag = false;
    f.m_nsjfsindex = 0;
    const bool bAfterHours = f.ntag == wtkind::kTagPhBuy || f.ntag == wtkind::kTagPhSell;
    // The flag is only raised here; for other tags LcPrepare leaves it as it was.
    if (bAfterHours) f.bkcbflag = true;
    // The combo's text and m_nsjwtfsdm are set by the same condition and must agree, or the form
    // would show one method and use the caps of another.
    if (f.bjfsCombobox)
        f.bjfsCombobox->SetStringValue(bAfterHours ? kLcAfterHoursTitle : kLcLimitTitle);
    f.m_nsjwtfsdm = bAfterHours ? static_cast<int32_t>(EWtfsCode::kAfterHours)
                                : static_cast<int32_t>(EWtfsCode::kLimit);
}

// Index and flag are reset before OnSjFsChange is called, so it runs with market mode already off.
void LcMarketModeOff(ETradeWTView& f) {
    f.m_nsjfsindex = 0;
    f.m_bsjwtflag = false;
    f.OnSjFsChange();
}

}  // namespace

void ETradeWTView::onviewWillAppear() {
    using namespace wtkind;
    // A subscription with its code is kept. Its row is used up once applied, and without a new one
    // ProcessQueryInfo below would blank the form.
    if (tradeTypes == kTypeXgsg && !m_strzqdm.empty()) return;
    if (m_pwltpview) {
        m_pwltpview->RemoveFromSuperview();
        m_pwltpview = nullptr;
    }
    LcPrepare(*this);
    dealBorS();
    AutoResetGd();
    ProcessQueryInfo();
    LcMarketModeOff(*this);
    // These kinds load their own data and leave here: no focus on the code field, no lookup and no
    // OnGetWcdbbl.
    if (tradeTypes == kTypeXjhk || tradeTypes == kTypeHkrqfy ||
        (tradeTypes == kTypeMqhk && Qsjc() == "BRKC")) {
        getXJHKData();
        return;
    }
    // Not while the lock screen covers the form: the screen takes the keys.
    if (gpcodeText && gpcodeText->Superview() != nullptr && AlphaValue() != 0) {
        if (tk::CWindow* pWindow = gpcodeText->Window())
            pWindow->MakeFirstResponder(gpcodeText.get());
    }
    // A valid code still in the field is looked up again. This clearing keeps the code's text and
    // the tips.
    if (gpcodeText && IsRightZqdm(gpcodeText->StringValue())) QueryGpInfo_viewappear();
    OnGetWcdbbl();
}

// The same preparation without the focus, the lookup and the early return for a kept subscription.
// It also takes holder and account type from m_gdmx, or an empty holder and type 0 when there is
// none. inputSave is used untested and must exist.
void ETradeWTView::onviewWillAppear2() {
    LcPrepare(*this);
    dealBorS();
    AutoResetGd();
    ProcessQueryInfo();
    inputSave->gddm = m_gdmx ? m_gdmx->gddm.value_or("") : std::string();
    inputSave->accoutType = static_cast<int16_t>(m_gdmx ? m_gdmx->zhlb : 0);
    LcMarketModeOff(*this);
}

// --- A picked query-list row -------------------------------------------------------------------

void ETradeWTView::ProcessQueryInfo() {
    using namespace wtkind;
    if (!saveDate) return;
    if (tradeTypes == kTypeDbphz) {
        // The row is used once: it gives the maximum and is then dropped, so another call without
        // a new row empties the maximum.
        const platform::CValue& row = saveDate->arrayDataDBPHZ;
        LcSetText(maxbuysellLabel.get(), LcCellOr(row, saveDate->m_nkmslindex));
        saveDate->arrayDataDBPHZ = platform::CValue();
        return;
    }
    if (tradeTypes != kTypeXgsg) return;
    // A copy, because the pointers from LcCell lead into it and must stay valid while the form's
    // other methods are called.
    const platform::CValue row = saveDate->arrayData;
    const DateSave& s = *saveDate;
    // No row picked: the subscription fields are blanked and the unit goes back to its default.
    if (!row.IsArray()) {
        OnShowGpName("");
        for (tk::CTextField* p : {sgjgLabel.get(), sgxxLabel.get(), sgsxLabel.get()})
            LcSetText(p, "");
        xgsgMSGS = kLcIpoUnit;
        return;
    }
    const std::string code = LcCellOr(row, s.m_nzqdmindex);
    OnShowGpName10(LcCellOr(row, s.m_nxgsg_nameindex), code);
    const int32_t flag = m_nzqsgflag;
    if (flag == 0 || flag == 1) LcSetText(sgjgLabel.get(), LcCellOr(row, s.m_nxgsg_sgjgindex));
    int32_t t = 0;
    // t is the market, 0 or 1, used below for the default unit and the quota. The row's own number
    // counts first; without that column the market's name decides, and a name that does not match,
    // an empty one included, gives 1.
    if (const std::string* p = LcCell(row, s.m_nxgsg_zhlbindex)) {
        t = static_cast<int32_t>(WtTextInteger(*p));
    } else {
        const std::string market = LcCellOr(row, s.m_nxgsg_sclbindex);
        t = market.rfind("深圳", 0) == 0 || LcEndsWith(market, "创业板") ? 0 : 1;
    }
    // The row's unit counts first. Without that column flags 2 to 5 give 100, flag 1 gives 1 or 10
    // by m_ngzdw, and the rest give 500. If t is neither 0 nor 1 in that last case, the former
    // unit stays.
    if (const std::string* p = LcCell(row, s.m_nxgsg_msgsindex)) {
        xgsgMSGS = static_cast<int32_t>(WtTextInteger(*p));
    } else if (flag >= 2 && flag <= 5) {
        xgsgMSGS = 100;
    } else if (flag == 1) {
        xgsgMSGS = m_ngzdw == 1 ? 1 : 10;
    } else if (t == 0 || t == 1) {
        xgsgMSGS = kLcIpoUnit;
    }
    if (const std::string* p = LcCell(row, s.m_nxgsg_sgxxindex)) {
        int64_t v = WtTextInteger(*p);
        // The lower limit is raised to at least one unit: 200 with a unit of 500 shows 500. Under
        // "BRKF" a positive limit is shown as it came, and only 0 or less is raised.
        if (!(Qsjc() == "BRKF" && v > 0)) v = std::max<int64_t>(v, xgsgMSGS);
        LcSetText(sgxxLabel.get(), std::to_string(static_cast<int32_t>(v)));
    } else {
        LcSetText(sgxxLabel.get(), "");
    }
    LcSetText(sgsxLabel.get(), LcCellOr(row, s.m_nxgsg_sgsxindex));
    if (flag >= 2 && flag <= 5) {
        // The bounds are compared as numbers scaled by 100000 and rounded, so "10.5" and "10.50"
        // count as equal where a text comparison would not. The price then takes the lower bound's
        // text.
        const std::string low = LcCellOr(row, s.m_nxgsg_jgxxindex);
        const std::string high = LcCellOr(row, s.m_nxgsg_jgsxindex);
        LcSetText(sgjgLabel.get(), low);
        LcSetText(sgjgsxLabel.get(), high);
        // Equal bounds on whole price units: the price is known.
        if (std::llround(WtTextDecimal(low) * 100000) == std::llround(WtTextDecimal(high) * 100000))
            LcSetText(gppriceText.get(), low);
        LcSetText(fxztLabel.get(), LcCellOr(row, s.m_nxgsg_fxztindex));
    }
    if (flag == 2 || flag == 4) LcSetText(fxrqLabel.get(), LcCellOr(row, s.m_nxgsg_fxrqindex));
    if (flag == 3 || flag == 5) {
        LcSetText(ksrqLabel.get(), LcCellOr(row, s.m_nxgsg_ksrqindex));
        LcSetText(zzrqLabel.get(), LcCellOr(row, s.m_nxgsg_zzrqindex));
    }
    // For flag 0 the maximum is the smaller of the row's upper limit and the holder's quota: a
    // limit of 10000 with a quota of 8000 shows 8000. A missing quota column counts as 0.
    if (flag == 0) {
        const std::string u = sgsxLabel ? sgsxLabel->StringValue() : std::string();
        if (Qsjc() == "BRKF" && m_nhostype == 1) {
            const std::string q = LcCellOr(row, s.m_nxgsg_zdksindex, "0");
            LcSetText(maxbuysellLabel.get(), WtTextInteger(q) < WtTextInteger(u) ? q : u);
        } else {
            std::string q = "0";
            // Without qimcore the breed is empty, so the market's general quota is used.
            const auto breed = [&](int16_t nMarket) {
                return qimcore != nullptr ? std::string(qimcore->GetBreedTypeStr3(nMarket, code))
                                          : std::string();
            };
            if (t == 0) {
                // The separate quota needs both the breed and m_bcybedflag; if one is lacking, the
                // market's general quota applies.
                q = breed(0) == "CYB" && s.m_bcybedflag ? s.xgsg_ed_szcyb : s.xgsg_ed_sz;
            } else if (t == 1) {
                q = breed(1) == "KCB" ? s.xgsg_ed_shkcb : s.xgsg_ed_sh;
            }
            LcSetText(maxbuysellLabel.get(), WtTextInteger(u) < WtTextInteger(q) ? u : q);
        }
    }
    // Dropped after use, so an old row cannot be applied to a later code.
    saveDate->arrayData = platform::CValue();
}

// --- Starting a lookup ---------------------------------------------------------------------------

namespace {

// The limits and the protection price of the last security.
void LcZeroQuote(ETradeWTView& f) {
    f.fztjg = 0;
    f.fdtjg = 0;
    f.fkcbxj = 0;
    f.m_nkcbxjflag = 0;
    f.fzkts = 0;
}

// Common start of the three lookups, which differ only in what they clear. For the excluded kinds
// and for an invalid code it returns before anything is touched, so the last security stays on the
// form.
void LcStartLookup(ETradeWTView& f, ETradeWTView::EWtClear eClear) {
    using namespace wtkind;
    if (f.tradeTypes == kTypeHyzq || f.tradeTypes == kTypeHyzq2) return;
    if (!f.gpcodeText) return;
    const std::string code = f.gpcodeText->StringValue();
    if (!ETradeWTView::IsRightZqdm(code)) return;
    f.stopanimate();
    // Must come before the assignments below: the clearing resets lastzqdm, and except for kIpo it
    // empties m_strzqdm too. The code field itself is emptied only by kAll.
    f.Clear(eClear);
    f.m_bfirstqueryflag = true;
    f.lastzqdm = code;
    f.m_strzqdm = code;
    LcZeroQuote(f);
    f.m_bolhg = false;
    f.SetNeedsDisplay();
    // Worked out anew for each lookup, and true only when selling.
    f.isGZNHG = ETradeWTView::IsGznhgCode(code) && f.tradeTypes == kTypeSell;
    // Last, so that the query starts with the state already set for the new code.
    f.OnQueryHq2();
}

}  // namespace

// For a newly entered code: name, price, quantity and tips of the last one go.
void ETradeWTView::QueryGpInfo() {
    LcStartLookup(*this, EWtClear::kLookup);
}

// For a page shown again: as QueryGpInfo, but the tips stay.
void ETradeWTView::QueryGpInfo_viewappear() {
    LcStartLookup(*this, EWtClear::kAppear);
}

// For subscriptions: keeps the name, price and limits that ProcessQueryInfo took from the picked
// row.
void ETradeWTView::QueryGpInfo2() {
    LcStartLookup(*this, EWtClear::kIpo);
}

bool ETradeWTView::IsGznhgCode(const std::string& zqdm) {
    // Whole codes are compared, so another code with the same first digits does not match. Keep
    // the array size equal to the number of codes: unused places would be empty strings, and an
    // empty code would then match.
    static constexpr std::array<std::string_view, 18> kCodes = {
        "204001", "204002", "204003", "204004", "204007", "204014", "204028", "204091", "204182",
        "131810", "131811", "131800", "131809", "131801", "131802", "131803", "131805", "131806"};
    return std::find(kCodes.begin(), kCodes.end(), zqdm) != kCodes.end();
}

// --- Clearing ------------------------------------------------------------------------------------

void ETradeWTView::Clear(EWtClear eClear) {
    using namespace wtkind;
    const uint8_t nBit = LcBit(eClear);
    const bool bAll = eClear == EWtClear::kAll;
    const bool bAfterHoursTag = ntag == kTagPhBuy || ntag == kTagPhSell;
    if (bAll) {
        m_bzczflag = false;
        m_bkv_rangerate1 = false;
        m_bkv_rangerate2 = false;
        m_njglz_udunit = 10;
        m_fjglz_rate = 0.02F;
        m_nsjfsindex = 0;
        m_bsjwtflag = false;
        m_buserselflag = false;
        m_bsurexsflag = false;
        m_bhqbasejgflag = false;
        OnSjFsChange();
        // After-hours mode outlives a full clearing: if the tag or the current method says so, the
        // method code is left and the title follows it. Otherwise both go back to a limit order.
        if (bAfterHoursTag || m_nsjwtfsdm == static_cast<int32_t>(EWtfsCode::kAfterHours)) {
            if (bjfsCombobox) bjfsCombobox->SetStringValue(kLcAfterHoursTitle);
        } else {
            if (bjfsCombobox) bjfsCombobox->SetStringValue(kLcLimitTitle);
            m_nsjwtfsdm = static_cast<int32_t>(EWtfsCode::kLimit);
        }
    }
    // A price handed over with the code survives exactly one lookup.
    const bool bKeepPrice = !bAll && m_bprePriceflag;
    for (const LcRow& row : kLcTable) {
        if ((row.nOperations & nBit) == 0) continue;
        switch (row.eAction) {
            case ELcAction::kCode:
                LcSetText(gpcodeText.get(), "");
                break;
            case ELcAction::kName:
                // Has a side effect: the code field is shown again and may take the focus.
                OnShowGpName("");
                break;
            case ELcAction::kPrice:
                if (bKeepPrice) {
                    // Lowered at its first use, so the next lookup empties the price. A kIpo
                    // clearing has no price row and leaves the flag up.
                    m_bprePriceflag = false;
                } else {
                    LcSetText(gppriceText.get(), "");
                }
                break;
            case ELcAction::kQuantity:
                LcSetText(gpnumText.get(), "");
                LcSetText(moneynumText.get(), "");
                break;
            case ELcAction::kMaximum:
                // For kTypeXgsg the maximum comes from the picked row, which is applied before the
                // lookup starts; clearing it then would lose it. A full clearing empties it
                // regardless.
                if (bAll || tradeTypes != kTypeXgsg) LcSetText(maxbuysellLabel.get(), "");
                break;
            case ELcAction::kRepayPrice:
                LcSetText(xjhkpriceText.get(), "");
                break;
            case ELcAction::kTips:
                for (std::string* p : {&m_strtip_jglz_buy, &m_strtip_jglz_sell, &m_strtip_xntip,
                                       &m_strtip_jglz_buy_zczsj, &m_strtip_jglz_sell_zczsj,
                                       &m_strtip_jglz_tip, &m_strjydw})
                    p->clear();
                break;
            case ELcAction::kSecurity:
                m_strzqdm.clear();
                m_strzqmc.clear();
                break;
            case ELcAction::kLastLookups:
                lastzqdm.reset();
                lastgddm.reset();
                lastprice.reset();
                lastkyzj.reset();
                lastmaxzqdm.clear();
                m_bolzq = false;
                break;
            case ELcAction::kQuote:
                LcZeroQuote(*this);
                break;
            case ELcAction::kUserSel:
                m_buserselflag = false;
                break;
            case ELcAction::kAfterHours:
                m_bphbjshowflag = Qsjc() != "BRKF";
                break;
            case ELcAction::kPageTold:
                // Only a full clearing tells the page; the lookups have a new code to follow.
                OnGgViewClear();
                break;
        }
    }
}

void ETradeWTView::cleanscreen() {
    Clear(EWtClear::kAll);
}

// Forgets the holder and the client as well as the security. m_pclient is null afterwards, which
// viewDidAppear tests for.
void ETradeWTView::cleanscreen3() {
    cleanscreen();
    if (gddmCombobox) gddmCombobox->SetStringValue("");
    m_pclient = nullptr;
}

// Sends the page an empty security, as a "GGVIEW" message with the fields nested under "PARAM0".
// The numeric fields are sent as the text "0". Without a delegate nothing is sent.
void ETradeWTView::OnGgViewClear() {
    if (vcdelegate == nullptr) return;
    platform::CValue param = platform::CValue::Dictionary();
    param.Set("ZQCODE", platform::CValue::Text(""));
    param.Set("ZQNAME", platform::CValue::Text(""));
    param.Set("SETCODE", platform::CValue::Text("0"));
    param.Set("ZQSETCODE", platform::CValue::Text("0"));
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("GGVIEW"));
    msg.Set("PARAM0", std::move(param));
    vcdelegate->OnPushVC(msg);
}

// --- Hiding --------------------------------------------------------------------------------------

void ETradeWTView::viewDidDisappear() {
    if (m_bzdhyviewflag) {
        // The flag must go together with the window: while it is up, doneButtonClick only brings
        // the window forward and does not order.
        m_bzdhyviewflag = false;
        if (QimWindowController* pWindow = QimWindowController::sharedInstance())
            pWindow->CloseWindow();
    }
    cleanzdhyinfo();
}

void ETradeWTView::cleanzdhyinfo() {
    // Without the flag there is nothing to undo, and the check button is not touched.
    if (!m_bzdhyhkflag) return;
    m_bzdhyhkflag = false;
    m_strkcrq_zdhy.clear();
    m_strwtbh_zdhy.clear();
    if (qyzdhyBut) qyzdhyBut->SetState(tk::kStateOff);
}

// --- Guards --------------------------------------------------------------------------------------

void ETradeWTView::startanimate() {
    // The mark is a plain flag, not a count: one stopanimate ends it however many starts came
    // before. Disabling the button stops clicks only; Enter calls doneButtonClick directly, where
    // IsCanQueryOther decides.
    m_bbusy = true;
    if (doneButton) doneButton->SetEnabled(false);
    // Old cursor areas go first, so repeated starts do not pile them up.
    RemoveAllCursorRects();
    AddCursorRect(Bounds(), tk::kCursorBusy);
}

void ETradeWTView::stopanimate() {
    m_bbusy = false;
    if (doneButton) doneButton->SetEnabled(true);
    RemoveAllCursorRects();
}

void ETradeWTView::OnGetWcdbbl() {
    // Asked for only when the label is on this form itself, since the answer would otherwise have
    // no place to be shown here.
    if (m_nhostype != 1 || !m_wcdbbl || m_wcdbbl->Superview() != this) return;
    sendTradeWTData(155, "", "", 0, 0, false, 0, "");
}
