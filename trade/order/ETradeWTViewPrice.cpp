// The order form's price modes: the two exchanges' market-order method
// lists, the after-hours permission, the faces of the price row and the
// prices pushed in from the bid/ask panel.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "platform/ui/Window.h"
#include "trade/order/ETradeWTView.h"
#include "ui/config/ConfigValues.h"
#include "ui/shell/sdk/QimPageItem.h"

namespace {

// Decides which price methods the form offers and shapes the price row to the chosen one.
// ReinitSjwtfs fills a name list and a code list for each exchange, and CurrentSjwtfsNames and
// SjwtfsCodeAt read them by the same index. SelectSjfs turns an index into m_nsjwtfsdm and
// m_bsjwtflag, then has OnSjFsChange lay out the row from them. Prices from outside enter through
// ChangeWtPrice and UpdateBhxj, which drop those that do not suit the form's state.
constexpr int kPriceRow = 4;
constexpr int kPriceCaptionIndex = 3;

// Both lists are emptied and filled together, since an entry's name and code are matched by index
// alone.
void FillList(std::vector<std::string>& names, std::vector<std::string>& codes,
              std::initializer_list<EWtfsCode> list) {
    names.clear();
    codes.clear();
    // Room for the after-hours entry a list may get appended.
    names.reserve(list.size() + 1);
    codes.reserve(list.size() + 1);
    for (EWtfsCode nCode : list) {
        names.push_back(WtfsName(nCode));
        codes.push_back(std::to_string(static_cast<int32_t>(nCode)));
    }
}

void Append(std::vector<std::string>& names, std::vector<std::string>& codes, EWtfsCode nCode) {
    names.push_back(WtfsName(nCode));
    codes.push_back(std::to_string(static_cast<int32_t>(nCode)));
}

const std::vector<std::string>& NoEntries() {
    // Static because callers get a reference; a local vector would be gone by the time they read
    // it.
    static const std::vector<std::string> empty;
    return empty;
}

int32_t CodeAt(const std::vector<std::string>& codes, int32_t nIndex) {
    // An index outside the list gives 0, which SelectSjfs does not treat as a market method.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= codes.size()) return 0;
    return qimcfg::TextInt32(codes[static_cast<size_t>(nIndex)]);
}

}  // namespace

void ETradeWTView::ReinitSjwtfs() {
    using enum EWtfsCode;
    // Both exchanges get the same single entry, so for these tags the market does not affect the
    // choice.
    if (ntag == wtkind::kTagPhBuy || ntag == wtkind::kTagPhSell) {
        FillList(m_szsjwtfsmc, m_nszsjwtfsdm, {kAfterHours});
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm, {kAfterHours});
        return;
    }
    const std::string qsjc = Qsjc();
    if (tradeTypes == wtkind::kTypeRqSell || tradeTypes == wtkind::kTypeKzzzg ||
        tradeTypes == wtkind::kTypeZqhs || qsjc == "BRKD") {
        FillList(m_szsjwtfsmc, m_nszsjwtfsdm, {kLimit});
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm, {kLimit});
        return;
    }
    // BRKB offers the after-hours entry only with m_bsdmmgnflag set, on top of the conditions in
    // IsPhBjShowFlag.
    const bool bAfterHours = IsPhBjShowFlag() && (qsjc != "BRKB" || m_bsdmmgnflag);
    // Filled ahead of the branches because the bcybflag branch appends to this list; a later fill
    // would wipe that entry.
    FillList(m_szsjwtfsmc, m_nszsjwtfsdm, {kLimit, kCounterBest, kOwnBest, kIoc, kFiveIoc, kFok});
    if (bkcbflag) {
        // The breed fixes the market: bkcbflag forces 1 and bcybflag forces 0, whatever m_setcode
        // held before.
        m_setcode = 1;
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm,
                 {kLimit, kCounterBest, kOwnBest, kFiveIoc, kFiveToLimit});
        if (bAfterHours) Append(m_shsjwtfsmc, m_nshsjwtfsdm, kAfterHours);
    } else if (bcybflag) {
        m_setcode = 0;
        if (bAfterHours) Append(m_szsjwtfsmc, m_nszsjwtfsdm, kAfterHours);
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm, {kLimit, kFiveIoc, kFiveToLimit});
    } else if (m_bzczflag) {
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm,
                 {kLimit, kCounterBest, kOwnBest, kFiveIoc, kFiveToLimit});
    } else {
        FillList(m_shsjwtfsmc, m_nshsjwtfsdm, {kLimit, kFiveIoc, kFiveToLimit});
    }
}

// The general switch must be on, and each later test can only take the permission away.
bool ETradeWTView::IsPhBjShowFlag() const {
    if (!m_bphbjshowflag) return false;
    if (tradeTypes == wtkind::kTypeRqSell || tradeTypes == wtkind::kTypeKzzzg ||
        tradeTypes == wtkind::kTypeZqhs) {
        return false;
    }
    const std::string qsjc = Qsjc();
    for (const char* psz : {"BRKD", "BRKE", "BRKM", "BRKH", "BRKA"}) {
        if (qsjc == psz) return false;
    }
    if (bkcbflag && m_nhostype == static_cast<int32_t>(EWtHostType::kCredit)) return false;
    if (ntag != wtkind::kTagBuy && ntag != wtkind::kTagSell && ntag != wtkind::kTagPhBuy &&
        ntag != wtkind::kTagPhSell) {
        return false;
    }
    if (m_bsdmmgnflag && qsjc == "BRKB" && bcybflag) return false;
    // m_bzczflag rules the entry out unless bkcbflag is set as well.
    return !(m_bzczflag && !bkcbflag);
}

const std::vector<std::string>& ETradeWTView::CurrentSjwtfsNames() const {
    // SjwtfsCodeAt must test the same conditions in the same order, or a shown name would be
    // paired with a code from the other exchange.
    if (bkcbflag || ntag == wtkind::kTagPhBuy || ntag == wtkind::kTagPhSell) return m_shsjwtfsmc;
    if (m_setcode == 0) return m_szsjwtfsmc;
    if (m_setcode == 1) return m_shsjwtfsmc;
    return NoEntries();
}

int32_t ETradeWTView::SjwtfsCodeAt(int32_t nIndex) const {
    if (bkcbflag || ntag == wtkind::kTagPhBuy || ntag == wtkind::kTagPhSell) {
        return CodeAt(m_nshsjwtfsdm, nIndex);
    }
    if (m_setcode == 0) return CodeAt(m_nszsjwtfsdm, nIndex);
    if (m_setcode == 1) return CodeAt(m_nshsjwtfsdm, nIndex);
    return 0;
}

bool ETradeWTView::IsProtectionPriceMode() const {
    // A market method that still takes a limit price, so the price box stays in use; IsMarketFace
    // covers the remaining market methods, which hide it.
    return m_bsjwtflag && (bkcbflag || (m_bzczflag && m_setcode == 1));
}

bool ETradeWTView::IsMarketFace() const {
    return m_bsjwtflag && !IsProtectionPriceMode();
}

void ETradeWTView::SelectSjfs(int32_t nIndex) {
    const std::vector<std::string>& names = CurrentSjwtfsNames();
    // A bad index changes nothing, so the earlier choice stays whole.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= names.size()) return;
    m_nsjfsindex = nIndex;
    if (bjfsCombobox) bjfsCombobox->SetStringValue(names[static_cast<size_t>(nIndex)]);
    m_nsjwtfsdm = SjwtfsCodeAt(nIndex);
    // Read before the flag is overwritten, to tell below whether the mode has changed.
    const bool bWas = m_bsjwtflag;
    m_bsjwtflag = m_nsjwtfsdm >= 1 && m_nsjwtfsdm != static_cast<int32_t>(EWtfsCode::kAfterHours);
    // The price is cleared on choosing a market method and on leaving one; going from limit to
    // after-hours keeps it.
    if ((m_bsjwtflag || bWas != m_bsjwtflag) && gppriceText) gppriceText->SetStringValue("");
    if (maxbuysellLabel) maxbuysellLabel->SetStringValue("");
    OnSjFsChange();
}

void ETradeWTView::OnSjFsChange() {
    // Both controls must sit directly in this view, as their frames are set in its coordinates.
    if (!xjwtLabel || xjwtLabel->Superview() != this) return;
    if (!gppriceText || gppriceText->Superview() != this) return;
    if (IsNoSjFace()) return;
    const double w = GetWtWidth();
    const double H = Frame().size.height;
    if (IsMarketFace()) {
        // Empty frames hide the price box and stepper, and xjwtLabel takes over their row. The
        // other branch does the reverse.
        gppriceText->SetFrame(tk::CRect());
        if (priceStepper) priceStepper->SetFrame(tk::CRect());
        if (priceUnitLabel) priceUnitLabel->SetStringValue("");
        xjwtLabel->SetFrame(
            tk::CRect(kFieldX, ValueY(H, InitCtrlIndex3(kPriceRow)), w, kValueHeight));
        return;
    }
    const int d = InitCtrlIndex2(kPriceRow);
    gppriceText->SetFrame(tk::CRect(kFieldX, RowY(H, d), w - kUnitWidth, kRowHeight));
    if (priceStepper) {
        priceStepper->SetFrame(tk::CRect(w + 50, ValueY(H, d), kUnitWidth, kValueHeight));
    }
    if (priceUnitLabel) {
        priceUnitLabel->SetFrame(tk::CRect(w + kFieldX, ValueY(H, d), kUnitWidth, kValueHeight));
        priceUnitLabel->SetStringValue("元");
    }
    xjwtLabel->SetFrame(tk::CRect());
    tk::CTextField* pCaption = CaptionLabel(kCaptionTag + InitCtrlIndex2(kPriceCaptionIndex));
    if (pCaption == nullptr) return;
    std::string caption;
    // Protection is tested first, so its caption replaces the buy and sell wording. With m_bolhg,
    // m_bzyck or m_bzyrk then picks between the two special captions of its side.
    if (IsProtectionPriceMode()) {
        caption = "保护限价:";
    } else if (IsBuyGn()) {
        caption = !m_bolhg ? "买入价格:" : m_bzyck ? "出库价格:" : "融资价格:";
    } else {
        caption = !m_bolhg ? "卖出价格:" : m_bzyrk ? "入库价格:" : "融券价格:";
    }
    pCaption->SetStringValue(caption);
}

void ETradeWTView::ChangeWtPrice(const std::string& price) {
    if (!gppriceText || !gppriceText->IsEnabled() || IsMarketFace()) return;
    const double fPrice = qimcfg::TextFloat(price);
    // Decimals are held between 0 and kMaxDecimals: an m_xsflag of -1 counts as 0 and shows
    // "12.34" as "12". A price that is not finite is shown as zero.
    const int nDecimals = std::clamp(m_xsflag, 0, wtkind::kMaxDecimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, std::isfinite(fPrice) ? fPrice : 0.0);
    gppriceText->SetStringValue(text);
    if (tk::CWindow* pWindow = gppriceText->Window())
        pWindow->MakeFirstResponder(gppriceText.get());
    const std::string& value = gppriceText->StringValue();
    // Selects the last digit, position 4 in "12.34", ready to be typed over. The test for empty
    // text keeps size() - 1 from wrapping round.
    if (!value.empty()) gppriceText->SetSelectedRange(value.size() - 1, 1);
    UpdateUnitPrice();
}

void ETradeWTView::UpdateBhxj(const platform::CValue& msg) {
    // A price is kept only if both code and market match the form, so a late message for the
    // previous security has no effect.
    if (qimitem::Text(msg, "ZQCODE") != m_strzqdm) return;
    if (qimcfg::EntryInt32(msg.Get("ZQSETCODE")) != m_setcode) return;
    if (m_nkcbxjflag != 1 && m_nkcbxjflag != 2) return;
    fkcbxj = qimcfg::SaturatedFloat(qimcfg::EntryFloat(msg.Get("WTJG")));
}
