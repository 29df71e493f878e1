// The order form's state, kinds and the page messages it takes.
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
        // Which controls exist depends on the kind of form, for example a special view has no
        // order button, so each pointer is tested.
        if (p == nullptr) continue;
        // The formatters are members of the form and die with it, so a surviving field must not
        // keep pointing at one.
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
}

std::string ETradeWTView::Qsjc() const {
    // An empty code, as without settings, equals no broker, so MqhqHasKyzj then answers true.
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
    // Tags count from kCaptionTag: 564 is index 0 and 566 is index 2. With five captions, 569
    // gives index 5 and null.
    const int nIndex = nTag - kCaptionTag;
    if (nIndex < 0 || nIndex >= static_cast<int>(m_captions.size())) return nullptr;
    tk::CTextField* p = m_captions[static_cast<size_t>(nIndex)].get();
    // A caption taken off the form is still held in m_captions but is reported as null, so callers
    // reach only captions placed directly on the form.
    return p != nullptr && p->Superview() == this ? p : nullptr;
}

void ETradeWTView::UpdateOperTime() {
    // Without a trade core there is no idle time to reset, and the call does nothing.
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->UpdateOperTime();
}

// --- Protocols ---------------------------------------------------------------------------

void ETradeWTView::OnPushVC(const platform::CValue&) {}
