/*
 * Wraps the company-information view as a page: building the page creates the view, a security
 * list hands its first entry's code and set code to it, and visibility and scheme changes are
 * passed on.
 */
#include "ui/stock/QimF10ViewController.h"

#include "ui/config/ConfigValues.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"

QimF10ViewController::QimF10ViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

void QimF10ViewController::LoadView() {
    qimcore = QimCore::sharedInstanceios(m_sdkdelegate);
    if (qimcore != nullptr) m_custom = qimcore->GetCustomSetting();
    m_f10 = tk::MakeRef<EUF10>(tk::CRect(0, 0, 100, 100), qimcore);
    m_zqdm.clear();
    m_setcode = 0;
    SetView(m_f10.get());
}

void QimF10ViewController::ViewDidLoad() {
    View()->SetBackgroundColor(tk::CColor::Clear());
}

void QimF10ViewController::InitWithGGInfos(const platform::CValue& arr) {
    QimMacBaseViewController::InitWithGGInfos(arr);
    if (!arr.IsArray() || arr.Count() == 0) return;
    // Has to come before the two assignments below: if the view is not built yet, this runs
    // LoadView, which creates m_f10 and resets m_zqdm and m_setcode, so values stored earlier
    // would be lost.
    View();
    const platform::CValue& first = arr.At(0);
    m_zqdm = first.Get("ZQCODE").AsText();
    m_setcode = static_cast<int32_t>(qimcfg::EntryInteger(first.Get("ZQSETCODE")));
    m_f10->getF10Data(m_zqdm, m_setcode, true);
}

void QimF10ViewController::ViewWillAppear() {
    QimMacBaseViewController::ViewWillAppear();
    if (m_f10) m_f10->OnViewWillAppear();
}

void QimF10ViewController::ViewWillDisappear() {
    QimMacBaseViewController::ViewWillDisappear();
    if (m_f10) m_f10->OnViewWillDisappear();
}

void QimF10ViewController::changeScheme() {
    if (m_f10) m_f10->changeScheme();
}
