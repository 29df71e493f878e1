// The order form's state, kinds, protocols and the operations of the
// life cycle this library does not yet give more to.
#include "trade/order/ETradeWTView.h"

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimTradeSeams.h"

ETradeWTView::~ETradeWTView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    // The controls may outlive the form in a view tree someone else holds:
    // none may call back into it or use its formatters.
    for (tk::CTextField* p : {static_cast<tk::CTextField*>(gpcodeText.get()),
                              static_cast<tk::CTextField*>(gppriceText.get()),
                              static_cast<tk::CTextField*>(gpnumText.get())}) {
        if (p == nullptr) continue;
        p->SetFormatter(nullptr);
        p->SetDelegate(nullptr);
    }
    for (CustonTextField* p : {gpcodeText.get(), gppriceText.get(), gpnumText.get()}) {
        if (p != nullptr) p->setFocusDelegate(nullptr);
    }
    for (CustonComboBox* p : {gddmCombobox.get(), bjfsCombobox.get()}) {
        if (p == nullptr) continue;
        p->SetDataSource(nullptr);
        p->SetComboDelegate(nullptr);
        p->setFocusDelegate(nullptr);
    }
    for (tk::CControl* p : {static_cast<tk::CControl*>(priceStepper.get()),
                            static_cast<tk::CControl*>(numStepper.get()),
                            static_cast<tk::CControl*>(allnumButton.get()),
                            static_cast<tk::CControl*>(doneButton.get())}) {
        if (p != nullptr) p->SetAction(nullptr);
    }
    if (gpnameLabel) gpnameLabel->initWithTarget(nullptr, nullptr);
    DetachSubForms();
}

std::string ETradeWTView::Qsjc() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

bool ETradeWTView::IsNoSjFace() const {
    return WtIsNoSjFace(tradeTypes, ntag, Qsjc());
}

bool ETradeWTView::IsPcKcbMode() const {
    return WtIsPcKcbMode(tradeTypes, Qsjc());
}

bool ETradeWTView::MqhqHasKyzj() const {
    const std::string qsjc = Qsjc();
    return qsjc != "BRKF" && qsjc != "BRKC";
}

tk::CTextField* ETradeWTView::CaptionLabel(int nTag) const {
    const int nIndex = nTag - kCaptionTag;
    if (nIndex < 0 || nIndex >= static_cast<int>(m_captions.size())) return nullptr;
    tk::CTextField* p = m_captions[static_cast<size_t>(nIndex)].get();
    return p != nullptr && p->Superview() == this ? p : nullptr;
}

void ETradeWTView::UpdateOperTime() {
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->UpdateOperTime();
}

// --- Life cycle: the appearing operations lay out the kind ---------------------------

void ETradeWTView::viewDidAppear() {
    ReinitSjwtfs();
    dealBorS();
    OnSjFsChange();
}

void ETradeWTView::viewDidDisappear() {}

void ETradeWTView::cleanscreen() {}

void ETradeWTView::OnUserLogin() {}

void ETradeWTView::OnQuitJy(const tk::CNotification&) {}

void ETradeWTView::SetZqInfo(const platform::CValue& info) {
    (void)info;
}

void ETradeWTView::dealErrorFocus(int32_t nTag) {
    tk::CTextField* pField = nullptr;
    if (nTag == 1 || nTag == 4) pField = gpcodeText.get();
    if (nTag == 2) pField = gppriceText.get();
    if (nTag == 3) pField = gpnumText.get();
    if (pField == nullptr || pField->Superview() == nullptr) return;
    if (tk::CWindow* pWindow = pField->Window()) pWindow->MakeFirstResponder(pField);
}

// --- Control actions ------------------------------------------------------------------

void ETradeWTView::OnClickGpName() {}

void ETradeWTView::priceChange() {
    UpdateOperTime();
    if (priceStepper) priceValue = static_cast<float>(priceStepper->DoubleValue());
}

void ETradeWTView::numChange() {
    UpdateOperTime();
    if (numStepper) numValue = static_cast<float>(numStepper->DoubleValue());
}

void ETradeWTView::allNumClick() {
    UpdateOperTime();
}

void ETradeWTView::doneButtonClick() {
    UpdateOperTime();
}

// --- Protocols ---------------------------------------------------------------------------

void ETradeWTView::OnPushVC(const platform::CValue& msg) {
    OnZdhyMessage(msg);
}

void ETradeWTView::getFocus(int) {}

void ETradeWTView::getEnter(int) {
    UpdateOperTime();
}

void ETradeWTView::getPrev(int) {
    UpdateOperTime();
}

void ETradeWTView::getEsc(int) {
    UpdateOperTime();
}

void ETradeWTView::getKeyUp(const tk::CEvent&) {}

int ETradeWTView::NumberOfItems(tk::CComboBox* pCombo) {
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
    if (pCombo != nullptr && pCombo == bjfsCombobox.get()) {
        SelectSjfs(pCombo->IndexOfSelectedItem());
    }
}
