// The order form's input: the code, price and quantity fields, the two
// steppers, the "all" button, the order button, the keyboard walk through
// the fields, the name label over the code field and the price-mode combo.
// Prices and quantities are not checked while typed; the order button runs
// the checks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/WtAnswerText.h"
#include "ui/widgets/QimWindowController.h"

namespace {

constexpr size_t kInCodeLength = 6;
constexpr double kInHqAgainDelay = 0.021;

// The integer value of a field's text (0 for none or no number).
int64_t InFieldInteger(const tk::CTextField* pField) {
    return pField != nullptr ? WtTextInteger(pField->StringValue()) : 0;
}

// A form made transparent (under the counterpart lock screen) takes no
// focus: its fields would keep the keys from the screen covering it.
void InTakeFocus(tk::CView* pView) {
    // The walk starts at the parent, so the view's own alpha is not looked at: a code field hidden
    // behind the name label can still take the focus. A view without a parent is not in the form
    // and is passed over.
    if (pView == nullptr || pView->Superview() == nullptr) return;
    for (tk::CView* p = pView->Superview(); p != nullptr; p = p->Superview())
        if (p->AlphaValue() == 0) return;
    if (tk::CWindow* pWindow = pView->Window()) pWindow->MakeFirstResponder(pView);
}

// A cap of the order-method code: after hours, limit order, market methods.
int64_t InMethodCap(int32_t nWtfs, int64_t nAfterHours, int64_t nLimit, int64_t nMarket) {
    // A code that is neither after hours nor limit falls through to nMarket, so an unknown method
    // gets the market cap.
    if (nWtfs == static_cast<int32_t>(EWtfsCode::kAfterHours)) return nAfterHours;
    return nWtfs == static_cast<int32_t>(EWtfsCode::kLimit) ? nLimit : nMarket;
}

}  // namespace

// Caps a quantity by board and order method, under "BRKG" only; elsewhere nSl comes back
// unchanged. With bcybflag and a limit order 350000 becomes 300000, with a market method 150000.
// With bkcbflag a limit order is held to m_fzgsl, or to 100000 when that is not positive. If both
// flags are set, bcybflag decides.
int64_t ETradeWTView::GetRightSl(int64_t nSl) const {
    if (Qsjc() != "BRKG") return nSl;
    constexpr int64_t kAfterHoursCap = 1000000;
    constexpr int64_t kOtherCap = 1000000;
    constexpr int64_t kGrowthLimitCap = 300000;
    constexpr int64_t kGrowthMarketCap = 150000;
    constexpr int64_t kStarMarketCap = 50000;
    constexpr int64_t kStarLimitDefault = 100000;
    int64_t nCap = kOtherCap;
    if (bcybflag) {
        nCap = InMethodCap(m_nsjwtfsdm, kAfterHoursCap, kGrowthLimitCap, kGrowthMarketCap);
    } else if (bkcbflag) {
        nCap = InMethodCap(m_nsjwtfsdm, kAfterHoursCap, m_fzgsl > 0 ? m_fzgsl : kStarLimitDefault,
                           kStarMarketCap);
    }
    // A negative quantity becomes 0 here, but not on the early return above.
    return std::max<int64_t>(0, std::min(nSl, nCap));
}

// True for each code but these three; an empty code counts as true as well.
bool ETradeWTView::IsZqTsFlag() const {
    const std::string qsjc = Qsjc();
    return qsjc != "BRKB" && qsjc != "BRKG" && qsjc != "BRKA";
}

// --- Typing -------------------------------------------------------------------------------

void ETradeWTView::ControlTextDidChange(tk::CTextField* pField) {
    UpdateOperTime();
    if (pField == nullptr) return;
    if (pField == gpcodeText.get()) {
        const std::string code = pField->StringValue();
        // Until the text has exactly six characters the state of the last code stays as it is;
        // nothing is cleared or asked for a partly typed code.
        if (code.size() != kInCodeLength) return;
        m_nsuresetcode = -1;
        m_bsurexsflag = false;
        m_bhqbasejgflag = false;
        m_ncmindex = -1;
        // The price is emptied before the row is applied, because ProcessQueryInfo can fill in a
        // price of its own for kTypeXgsg. The kIpo clearing that follows in that case leaves the
        // price field alone, so the filled price survives the lookup.
        if (gppriceText) gppriceText->SetStringValue("");
        ApplyQueryListRow(code);
        RestartLookup();
        return;
    }
    if (pField == gppriceText.get()) {
        const std::string text = pField->StringValue();
        const size_t nDot = text.find('.');
        // m_xsflag is the number of decimals kept, a negative one counting as 0. Extra digits are
        // cut, not rounded: with 2 decimals "12.345" has 3 digits after the dot and becomes
        // "12.34". With 0 decimals "12.3" becomes "12.", the dot staying.
        const size_t nKeep = static_cast<size_t>(std::max(m_xsflag, 0));
        if (nDot != std::string::npos && text.size() - nDot - 1 > nKeep) {
            pField->SetStringValue(text.substr(0, nDot + 1 + nKeep));
        }
        UpdateUnitPrice();
    }
}

void ETradeWTView::ControlTextDidEndEditing(tk::CTextField* pField) {
    if (pField == nullptr) return;
    if (pField == gppriceText.get()) {
        UpdateUnitPrice();
        // OnGpMaxBuySell runs when the editing ends, not at each keystroke, and only if one of
        // these conditions holds.
        if (IsBuyGn() || bkcbflag || bcybflag || m_nhostype == 1 || m_bolhg) OnGpMaxBuySell();
        return;
    }
    // m_bOwnCodeResign is up while OnShowGpName2 takes the focus away itself. Without this test
    // that hand-over would come back in here and could wipe the name just shown, whenever the
    // field's text differs from m_strzqdm.
    if (pField == gpcodeText.get() && !m_bOwnCodeResign) {
        // The code is unchanged and already has a name, so the label goes back over the field.
        // Otherwise the old name no longer fits the text and is dropped, which also returns the
        // focus to the code field through OnClickGpName.
        if (pField->StringValue() == m_strzqdm && gpnameLabel && !gpnameLabel->text().empty()) {
            OnShowGpName2();
        } else {
            OnShowGpName("");
        }
    }
}

// Fills the form from the query list's row for this code and holder. For kTypeDbphz with m_nHZFX 0
// the holder comes from saveDate instead of inputSave. Without a delegate or a matching row the
// form is left untouched.
void ETradeWTView::ApplyQueryListRow(const std::string& zqdm) {
    if (m_queryDelegate == nullptr) return;
    std::string holder = inputSave ? inputSave->gddm.value_or("") : std::string();
    if (tradeTypes == wtkind::kTypeDbphz && m_nHZFX == 0 && saveDate)
        holder = saveDate->DBPHZ_ptgddm.value_or("");
    const platform::CValue info = m_queryDelegate->GetZqInfo(zqdm, holder);
    if (info.IsNull()) return;
    // ProcessQueryInfo reads the row and its column indexes out of saveDate, so the sync has to
    // come first.
    SyncSaveDate(info);
    ProcessQueryInfo();
}

// The two lookups differ in what they clear: QueryGpInfo2 keeps the name and price that a picked
// row has just filled in, QueryGpInfo empties them.
void ETradeWTView::RestartLookup() {
    if (tradeTypes == wtkind::kTypeXgsg) {
        QueryGpInfo2();
    } else {
        QueryGpInfo();
    }
}

// --- Steppers and the "all" button ---------------------------------------------------------

void ETradeWTView::priceChange() {
    UpdateOperTime();
    if (!gppriceText || !gppriceText->IsEnabled() || !priceStepper) return;
    const double p = WtTextDecimal(gppriceText->StringValue());
    const float n = static_cast<float>(priceStepper->DoubleValue());
    // Only the direction is taken from the stepper; the new price is built from the field's text.
    // So the stepper's own value need not follow what the user types, but priceValue must be
    // renewed at each step.
    const bool bUp = n > priceValue;
    priceValue = n;
    const int32_t nDecimals = std::clamp(m_xsflag, 0, wtkind::kMaxDecimals);
    static constexpr float kDefaultSteps[] = {1, 0.1F, 0.01F, 0.001F, 0.0001F};
    // The default step is one unit of the last decimal: m_xsflag 3 gives 0.001. Outside 0 to 4 it
    // is 0.01, which also keeps the index within the table.
    const float d = m_xsflag >= 0 && m_xsflag <= 4 ? kDefaultSteps[m_xsflag] : 0.01F;
    const float s = IsBuyGn() ? m_dPriceSpinBuy : m_dPriceSpinSell;
    const float fUnit = static_cast<float>(1 / std::pow(10.0, nDecimals));
    // The configured step counts only when it is coarser than one unit of the last shown decimal;
    // a finer one would be lost in the formatting. With 2 decimals a step of 0.05 takes 10.00 to
    // 10.05, while 0.001 is replaced by 0.01.
    const double fStep = s > fUnit ? s : d;
    const double fPrice = std::max(0.0, bUp ? p + fStep : p - fStep);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, fPrice);
    gppriceText->SetStringValue(text);
    UpdateUnitPrice();
}

void ETradeWTView::numChange() {
    using namespace wtkind;
    UpdateOperTime();
    if (!numStepper) return;
    const float n = std::trunc(static_cast<float>(numStepper->DoubleValue()));
    const bool bUp = n > numValue;
    numValue = n;
    const double fTyped = gpnumText ? WtTextDecimal(gpnumText->StringValue()) : 0;
    // Converting an infinite value or a NaN to an integer is undefined in C++, so such text counts
    // as 0.
    const int64_t q = std::isfinite(fTyped) ? static_cast<int64_t>(std::trunc(fTyped)) : 0;
    const int64_t step = IsBuyGn() ? iVolSpinBuy : iVolSpinSell;
    int64_t r = 0;
    if (bkcbflag) {
        // The smallest quantity on this board: 200, or m_fzdsl when that is larger. At 0 the
        // minimum tests below have no effect on quantities from 0 up.
        int64_t m = m_fzdsl > 200 ? m_fzdsl : 200;
        if (tradeTypes == kTypeDbphz && Qsjc() == "BRKC") m = 0;
        if (tradeTypes == kTypeXgsg && IsBuyGn()) {
            r = bUp ? q + xgsgMSGS : q - xgsgMSGS;
        } else if (tradeTypes == kTypeXgsg) {
            // Going up jumps straight to the minimum, but going down has no stop at it and no cap
            // applies, unlike the ordinary case below.
            r = bUp ? (q < m ? m : q + step) : q - step;
        } else if (bUp) {
            r = q < m ? m : q + step;
            // A positive m_fzgsl replaces the cap whatever the order method is; the figures by
            // method are only the fallback.
            const int64_t nCap =
                m_fzgsl > 0 ? m_fzgsl : InMethodCap(m_nsjwtfsdm, 1000000, 100000, 50000);
            r = std::min(r, nCap);
        } else {
            r = q - step;
            // Quantities between 0 and the minimum are skipped. With a minimum of 200 and a step
            // of 1, up goes 0, 200, 201 and down goes 201, 200, 0.
            if (r < m) r = 0;
        }
        r = std::max<int64_t>(r, 0);
    } else {
        // Step outside bkcbflag: m_ngzdw 0 ignores the configured step and uses 100 or the
        // subscription unit. m_ngzdw 1 divides a step of 10 or more by ten, so 100 becomes 10 and
        // 5 stays 5, except under "BRKM", where it is kept whole. Other values use the configured
        // step, or 10 if there is none.
        int64_t k = step > 0 ? step : 10;
        if (m_ngzdw == 0) {
            k = tradeTypes == kTypeXgsg ? xgsgMSGS : 100;
        } else if (m_ngzdw == 1) {
            k = step <= 0 ? 1 : Qsjc() == "BRKM" ? step : step >= 10 ? step / 10 : step;
        }
        r = std::max<int64_t>(0, bUp ? q + k : q - k);
        if (bcybflag) r = std::min(r, InMethodCap(m_nsjwtfsdm, 1000000, 300000, 150000));
    }
    // The shown maximum has the last word in both directions. An empty or zero maximum means not
    // known, and then sets no limit.
    const int64_t nMax = InFieldInteger(maxbuysellLabel.get());
    if (nMax > 0 && r > nMax) r = nMax;
    if (gpnumText) gpnumText->SetStringValue(std::to_string(static_cast<int32_t>(r)));
}

void ETradeWTView::allNumClick() {
    UpdateOperTime();
    // With no positive maximum shown, the quantity already typed stays.
    const int64_t nMax = InFieldInteger(maxbuysellLabel.get());
    if (nMax > 0 && gpnumText)
        gpnumText->SetStringValue(std::to_string(static_cast<int32_t>(nMax)));
}

// --- The order button ----------------------------------------------------------------------

void ETradeWTView::AutoCheckWtsl() {
    if (!gpnumText) return;
    // Rewrites the field as a plain number. Zero, a negative number or text without a number
    // leaves it empty, which getEnter takes as nothing to order.
    const int64_t n = WtTextInteger(gpnumText->StringValue());
    gpnumText->SetStringValue(n < 1 ? std::string() : std::to_string(n));
}

void ETradeWTView::doneButtonClick() {
    using namespace wtkind;
    UpdateOperTime();
    // A transparent form lies under the lock screen and must not order. The test is needed here
    // because getEnter calls this method directly, without going through the button.
    if (!IsCanQueryOther() || AlphaValue() == 0) return;
    // While the separate window is open, a click only brings it forward and no order is started.
    // viewDidDisappear drops this flag again.
    if (m_bzdhyviewflag) {
        if (QimWindowController* pWindow = QimWindowController::sharedInstance())
            pWindow->BringToFront();
        return;
    }
    // Comes before the dispatch so that each kind of order below starts from the tidied quantity
    // field.
    AutoCheckWtsl();
    switch (tradeTypes) {
        case kTypeXjhk:
            xjhkdoBuySell();
            return;
        case kTypeHkrqfy:
            xjGhRqfydoBuySell();
            return;
        case kTypeXgsg:
            xgsgdoBuySell();
            return;
        case kTypeHyzq:
        case kTypeHyzq2:
            hyzqdoBuySell();
            return;
        default:
            break;
    }
    // The special kinds have returned by now; only ordinary orders pass this check, and a false
    // result ends the click.
    if (!PredoBuySell()) return;
    if (tradeTypes == kTypeDbphz && Qsjc() == "BRKB") {
        Get198Query();
    } else {
        doBuySell();
    }
}

// Takes the place of doBuySell for kTypeDbphz under "BRKB": the click sends request 158 with just
// the code.
void ETradeWTView::Get198Query() {
    sendTradeWTData(158, m_strzqdm, "", 0, 0, false, 0, "");
}

// --- The name label and the focus ------------------------------------------------------------

void ETradeWTView::OnShowGpName(const std::string& name) {
    OnShowGpName10(name, m_strzqdm);
}

// Shows code and name together over the code field, such as "600000  NAME". An empty name does the
// reverse: it clears the label and m_nksszt and gives the field back, focus included.
void ETradeWTView::OnShowGpName10(const std::string& name, const std::string& zqdm) {
    m_strzqmc = name;
    if (name.empty()) {
        m_nksszt = 0;
        if (gpnameLabel) gpnameLabel->setText("");
        OnClickGpName();
        return;
    }
    if (gpnameLabel) gpnameLabel->setText(zqdm + "  " + name);
    OnShowGpName2();
}

// The field is made transparent instead of being removed, because its text is still read by the
// lookups and its frame gives the label its place.
void ETradeWTView::OnShowGpName2() {
    if (gpnameLabel) {
        gpnameLabel->setAlpha(1);
        gpnameLabel->SetFrame(gpcodeText ? gpcodeText->Frame() : tk::CRect());
    }
    if (!gpcodeText) return;
    gpcodeText->SetAlpha(0);
    tk::CWindow* pWindow = gpcodeText->Window();
    // The focus is released only if the code field holds it, so a user already typing in another
    // field is not interrupted.
    if (pWindow == nullptr || pWindow->FirstResponder() != gpcodeText.get()) return;
    // The form's own hand-over of the focus is no end of the user's editing.
    m_bOwnCodeResign = true;
    pWindow->MakeFirstResponder(nullptr);
    m_bOwnCodeResign = false;
}

// Undoes OnShowGpName2. It also runs for each empty name, so clearing the name moves the focus to
// the code field unless InTakeFocus refuses it.
void ETradeWTView::OnClickGpName() {
    if (gpnameLabel) {
        gpnameLabel->setAlpha(0);
        gpnameLabel->SetFrame(tk::CRect());
    }
    if (!gpcodeText) return;
    gpcodeText->SetAlpha(1);
    InTakeFocus(gpcodeText.get());
}

// These tags are numbered differently from those of getEnter: 1 and 4 mean the code, 2 the price,
// 3 the quantity. Other tags leave the focus where it is.
void ETradeWTView::dealErrorFocus(int32_t nTag) {
    if (nTag == 1 || nTag == 4) InTakeFocus(gpcodeText.get());
    if (nTag == 2) InTakeFocus(gppriceText.get());
    if (nTag == 3) InTakeFocus(gpnumText.get());
}

void ETradeWTView::getFocus(int) {}

// Enter walks from the code (4) to the price, from the price (3) to the quantity, and from the
// quantity (5) to the order. With an empty quantity the last step does nothing, and the order
// itself passes the same checks as a click on the button.
void ETradeWTView::getEnter(int nTag) {
    UpdateOperTime();
    if (nTag == 4) {
        InTakeFocus(gppriceText.get());
    } else if (nTag == 3) {
        InTakeFocus(gpnumText.get());
    } else if (nTag == 5 && gpnumText && !gpnumText->StringValue().empty()) {
        InTakeFocus(doneButton.get());
        doneButtonClick();
    }
}

void ETradeWTView::getPrev(int) {
    UpdateOperTime();
}

void ETradeWTView::getEsc(int) {
    UpdateOperTime();
}

void ETradeWTView::getKeyUp(const tk::CEvent&) {}

// --- The combos ----------------------------------------------------------------------------------

int ETradeWTView::NumberOfItems(tk::CComboBox* pCombo) {
    // The holder combos are asked first; the price-mode combo is handled only if they do not claim
    // pCombo. NumberOfItems, ObjectValueForItem and SelectionDidChange must all use
    // CurrentSjwtfsNames, or an index would point at another name.
    if (int nCount = 0; HolderComboCount(pCombo, &nCount)) return nCount;
    if (pCombo != nullptr && pCombo == bjfsCombobox.get()) {
        return static_cast<int>(CurrentSjwtfsNames().size());
    }
    return 0;
}

std::string ETradeWTView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    if (std::string text; HolderComboItem(pCombo, nIndex, &text)) return text;
    if (pCombo != nullptr && pCombo == bjfsCombobox.get()) {
        const std::vector<std::string>& names = CurrentSjwtfsNames();
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < names.size()) {
            return names[static_cast<size_t>(nIndex)];
        }
    }
    return "";
}

void ETradeWTView::SelectionDidChange(tk::CComboBox* pCombo) {
    UpdateOperTime();
    if (HolderComboSelected(pCombo)) return;
    if (pCombo == nullptr || pCombo != bjfsCombobox.get()) return;
    const int nIndex = pCombo->IndexOfSelectedItem();
    // A selection outside the list in use changes nothing.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= CurrentSjwtfsNames().size()) return;
    // Done before anything below, because m_nsjwtfsdm and m_bsjwtflag are read there for the mode
    // just picked.
    SelectSjfs(nIndex);
    const bool bMarketCode =
        m_nsjwtfsdm >= 1 && m_nsjwtfsdm != static_cast<int32_t>(EWtfsCode::kAfterHours);
    const std::string qsjc = Qsjc();
    // Fills the price from fztjg when m_nkcbxjflag is 1 and from fdtjg when it is 2. A new lookup
    // sets fkcbxj to 0, so nothing is filled in until that value is set for the current code.
    if (qsjc == "BRKC" && bMarketCode && (m_nkcbxjflag == 1 || m_nkcbxjflag == 2) &&
        IsRightZqdm(m_strzqdm) && fkcbxj > 0.00001F && gppriceText) {
        const float fPrice = m_nkcbxjflag == 1 ? fztjg : fdtjg;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", std::clamp(m_xsflag, 0, wtkind::kMaxDecimals),
                      static_cast<double>(fPrice));
        gppriceText->SetStringValue(text);
        UpdateUnitPrice();
    }
    nlastsjwtflag = !m_bsjwtflag;
    // In market mode the maximum is worked out at once, and only the cases in bAgain go on to the
    // delayed query. Outside market mode the query follows each time.
    if (m_bsjwtflag) {
        OnGpMaxBuySell();
        const bool bAgain = (qsjc == "BRKC" && tradeTypes == wtkind::kTypeRzBuy) || bkcbflag ||
                            (m_bzczflag && m_setcode == 1);
        if (!bAgain) return;
    }
    m_bOnlyRunOne = true;
    // The form can be gone before the delay ends. The weak reference lets the callback do nothing
    // then, without keeping the form alive.
    tk::TWeakRef<ETradeWTView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kInHqAgainDelay, this, [weak] {
        if (tk::TRef<ETradeWTView> p = weak.Get()) p->OnQueryHq2();
    });
}
