// The order form's layout on its grid and its appearance: colour scheme
// and the light or dark backgrounds of the inputs.
#include "platform/ui/Appearance.h"
#include "trade/order/ETradeWTView.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kHalf = 0.5;
constexpr double kInputMargin = 90;

// Moves a view only while it is a direct child of the form. A control that sits in one of the
// panels has that panel's coordinates, and a frame on the form's grid would misplace it.
void Place(tk::CView* pView, const tk::CView* pForm, const tk::CRect& frame) {
    if (pView != nullptr && pView->Superview() == pForm) pView->SetFrame(frame);
}

// The button's title in the colour, centred; an empty title is left alone.
void ColourTitle(tk::CButton* pButton, const tk::CColor& color) {
    if (pButton == nullptr || pButton->Title().empty()) return;
    pButton->SetTextColor(color);
    pButton->SetAlignment(tk::kAlignCenter);
}

void ColourCaptions(tk::CView* pPanel, int nFirst, int nLast, const tk::CColor& color) {
    if (pPanel == nullptr) return;
    for (int nTag = nFirst; nTag <= nLast; ++nTag) {
        // A tag without a view, or with a view that is no control, gives null and is passed over,
        // so the range may have gaps.
        if (auto* p = dynamic_cast<tk::CControl*>(pPanel->ViewWithTag(nTag)))
            p->SetTextColor(color);
    }
}

void ColourButton(tk::CView* pPanel, int nTag, const tk::CColor& color) {
    if (pPanel == nullptr) return;
    ColourTitle(dynamic_cast<tk::CButton*>(pPanel->ViewWithTag(nTag)), color);
}

// A control's own layer background (the view's, under whatever it draws).
void SetLayer(tk::CView* pView, const tk::CColor& color) {
    // The qualified name calls the base class's version even where the control overrides
    // SetBackgroundColor, so the colour goes to the layer and not to the control's own drawing.
    if (pView != nullptr) pView->tk::CView::SetBackgroundColor(color);
}

}  // namespace

void ETradeWTView::SetFrame(const tk::CRect& frame) {
    // Must come first: dealBarView and GetWtWidth read Frame(), and would otherwise lay out for
    // the old size.
    tk::CView::SetFrame(frame);
    viewRect = frame;
    dealBarView();
    const double H = frame.size.height;
    // The panels share one frame whose upper edge in y falls on H: with H 400 and a panel height
    // of 300 it starts at y 100. Its size does not follow the form's width.
    const tk::CRect sub(0, H - m_fxjhkViewHeight, m_fxjhkViewWidth, m_fxjhkViewHeight);
    for (tk::CView* p :
         {XJHKView.get(), XQHQView.get(), DBPHZView.get(), XGSGView.get(), HYZQView.get()}) {
        if (p != nullptr) p->SetFrame(sub);
    }
    dealBorS();
    SetNeedsDisplay();
}

// Width of the input column. A form 600 wide gives 510; where the subscription page has two
// columns the width is halved first, giving 300 - 90 = 210.
float ETradeWTView::GetWtWidth() const {
    double W = Frame().size.width;
    if (tradeTypes == wtkind::kTypeXgsg) {
        const bool bTwoColumns = m_nzqsgflag >= 2 && m_nzqsgflag <= 5;
        const bool bBrka = (m_nzqsgflag == 0 || m_nzqsgflag == 1) && Qsjc() == "BRKA";
        if (bTwoColumns || bBrka) W *= kHalf;
    }
    return static_cast<float>(W - kInputMargin);
}

void ETradeWTView::dealBarView() {
    const double H = Frame().size.height;
    const double w = GetWtWidth();
    // Captions count from 0 but rows from 1, hence i + 1.
    for (int i = 0; i < CaptionCount(); ++i) {
        if (tk::CTextField* p = CaptionLabel(kCaptionTag + i)) {
            p->SetFrame(tk::CRect(leftBlankWidth, RowY(H, i + 1), kCaptionWidth, kRowHeight));
        }
    }
    Place(gddmCombobox.get(), this, tk::CRect(kFieldX, RowY(H, 1), w, kRowHeight));
    Place(gpcodeText.get(), this, tk::CRect(kFieldX, RowY(H, 2), w, kRowHeight));
    // Same frame as the code field, since the label is shown in its place.
    Place(gpnameLabel.get(), this, tk::CRect(kFieldX, RowY(H, 2), w, kRowHeight));
    // o is the row of the price: 3, or 4 when the price-mode combo takes row 3. The rows below are
    // counted from it, so the quantity at o + 3 lands on row 6 or 7. A new row in between means
    // shifting these offsets and the InitCtrlIndex helpers together.
    int o = 3;
    if (IsHasBjfsCombo()) {
        Place(bjfsCombobox.get(), this, tk::CRect(kFieldX, RowY(H, 3), w, kRowHeight));
        o = 4;
    }
    // Shorter by kUnitWidth than the code field, to leave room on the right for the stepper and
    // the unit.
    Place(gppriceText.get(), this, tk::CRect(kFieldX, RowY(H, o), w - kUnitWidth, kRowHeight));
    Place(priceStepper.get(), this, tk::CRect(w + 50, ValueY(H, o), kUnitWidth, kValueHeight));
    Place(priceUnitLabel.get(), this,
          tk::CRect(w + kFieldX, ValueY(H, o), kUnitWidth, kValueHeight));
    Place(moneynumText.get(), this, tk::CRect(kFieldX, ValueY(H, o + 1), w, kValueHeight));
    Place(maxbuysellLabel.get(), this, tk::CRect(kFieldX, ValueY(H, o + 2), w - 51, kValueHeight));
    Place(allnumButton.get(), this, tk::CRect(w + 20, H - kRowPitch * (o + 1) - 33, 50, 30));
    Place(gpnumdwLabel.get(), this,
          tk::CRect(w + kFieldX, ValueY(H, o + 2), kUnitWidth, kValueHeight));
    Place(gpnumText.get(), this, tk::CRect(kFieldX, RowY(H, o + 3), w - kUnitWidth, kRowHeight));
    Place(numStepper.get(), this, tk::CRect(w + 50, ValueY(H, o + 3), kUnitWidth, kValueHeight));
    Place(gpnumdwLabel2.get(), this,
          tk::CRect(w + kFieldX, ValueY(H, o + 3), kUnitWidth, kValueHeight));
    Place(doneButton.get(), this, tk::CRect(140, H - kRowPitch * (o + 3) - 33, 70, 30));
}

// Row numbers are given as if the price-mode combo were there; without it the rows move up by one,
// so 5 becomes 4.
int32_t ETradeWTView::InitCtrlIndex(int32_t i) const {
    return IsHasBjfsCombo() ? i : i - 1;
}

// Makes room for two more rows, in the "BRKC" repayment form only.
int32_t ETradeWTView::InitCtrlIndex3(int32_t i) const {
    return Qsjc() == "BRKC" && tradeTypes == wtkind::kTypeMqhk ? i + 2 : i;
}

// Both shifts together: without the combo, in the "BRKC" repayment form, 5 becomes 4 and then 6.
int32_t ETradeWTView::InitCtrlIndex2(int32_t i) const {
    return InitCtrlIndex3(InitCtrlIndex(i));
}

// Takes off one more row for kTagRzBuy, and for kTypeMqhq when MqhqHasKyzj() is false: without the
// combo 5 becomes 4 and then 3.
int32_t ETradeWTView::InitCtrlIndex4(int32_t i) const {
    int32_t n = InitCtrlIndex(i);
    if (ntag == wtkind::kTagRzBuy || (tradeTypes == wtkind::kTypeMqhq && !MqhqHasKyzj())) --n;
    return n;
}

// The scheme's own colour if it has one, else a fixed blue, so callers get a usable colour in
// either case.
tk::CColor ETradeWTView::SellTxtColor(const QimColorSet& colors) {
    if (std::optional<tk::CColor> c = colors.GetColor2("TradeBar", "SellTxtColor")) return *c;
    return tk::CColor::Rgb255(70, 145, 247);
}

// Can run again at each change of scheme, since it only sets colours. Panels and controls that do
// not exist are skipped, but the entries of m_captions are not tested and must not be null.
void ETradeWTView::changeScheme() {
    const QimColorSet& colors = QimColorSet::sharedInstance();
    const tk::CColor back = colors.GetColor("TradeBar", "BackColor");
    SetBackgroundColor(back);
    for (tk::CView* p :
         {XQHQView.get(), XJHKView.get(), DBPHZView.get(), HYZQView.get(), XGSGView.get()}) {
        if (p != nullptr) p->SetBackgroundColor(back);
    }
    const tk::CColor text = colors.GetColor("GGBAR", "BtnTxtColor");
    for (const tk::TRef<tk::CTextField>& p : m_captions)
        p->SetTextColor(text);
    for (tk::CTextField* p : {priceUnitLabel.get(), gpnumdwLabel.get(), gpnumdwLabel2.get()}) {
        if (p != nullptr) p->SetTextColor(text);
    }
    if (gpnameLabel) gpnameLabel->setTextColor(tk::CColor::Black());
    // Both ends of the tag range are included, so + 3 covers four captions. A caption added to a
    // panel needs its range widened here, or it keeps its old colour.
    ColourCaptions(XQHQView.get(), kCaptionTag, kCaptionTag + 3, text);
    ColourCaptions(XJHKView.get(), kCaptionTag, kCaptionTag + 5, text);
    ColourCaptions(DBPHZView.get(), kCaptionTag, kCaptionTag + 5, text);
    ColourCaptions(HYZQView.get(), kCaptionTag, kCaptionTag, text);
    ColourCaptions(XGSGView.get(), kCaptionTag, kCaptionTag + 7, text);
    const tk::CColor sell = SellTxtColor(colors);
    ColourButton(XQHQView.get(), 9990, sell);
    ColourButton(XJHKView.get(), 9991, sell);
    ColourButton(DBPHZView.get(), 9989, sell);
    ColourButton(HYZQView.get(), 9993, sell);
    ColourButton(XGSGView.get(), 9992, sell);
    ColourTitle(allnumButton.get(), sell);
    ColourTitle(xhkeAllMoneyButton.get(), sell);
}

void ETradeWTView::ProcessDarkMode() {
    // The toolkit's appearance decides alone: a system version read as a
    // number would put "10.9" above "10.10".
    const bool bDark = tk::IsDarkAppearance();
    // In dark mode the combos and steppers get this grey and the typed fields full white. In light
    // mode they are set to clear, which is needed to take away a dark-mode background set earlier.
    const tk::CColor grey = tk::CColor::White(kGreyLevel);
    const tk::CColor combosBack = bDark ? grey : tk::CColor::Clear();
    for (tk::CView* p :
         {static_cast<tk::CView*>(gpcodeText.get()), static_cast<tk::CView*>(gppriceText.get()),
          static_cast<tk::CView*>(gpnumText.get())}) {
        SetLayer(p, bDark ? tk::CColor::White(1) : tk::CColor::Clear());
    }
    SetLayer(xjhkpriceText.get(), bDark ? grey : tk::CColor::Clear());
    // The casts give the braced list one element type; a range-for over differing pointer types
    // would not compile.
    for (tk::CView* p :
         {static_cast<tk::CView*>(gddmCombobox.get()), static_cast<tk::CView*>(bjfsCombobox.get()),
          static_cast<tk::CView*>(HZFXCombobox.get()),
          static_cast<tk::CView*>(PTgddmCombobox.get()), static_cast<tk::CView*>(BZCombobox.get()),
          static_cast<tk::CView*>(priceStepper.get()), static_cast<tk::CView*>(numStepper.get()),
          static_cast<tk::CView*>(xjhkpriceStepper.get())}) {
        SetLayer(p, combosBack);
    }
}

// The notification's content is not used; the appearance is read afresh.
void ETradeWTView::darkModeChanged(const tk::CNotification&) {
    ProcessDarkMode();
}
