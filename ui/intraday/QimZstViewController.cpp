/*
 * Hosts one chart container as the page's view and forwards page events to it. LoadView builds the
 * container and ViewDidLoad then paints it. Calls that may come before that go through
 * Container(), which asks for View() first so that the container exists. Appearing and
 * disappearing switch the container's timer, and a scheme change fetches the colour data again
 * before it repaints.
 */
#include "ui/intraday/QimZstViewController.h"

#include "platform/ui/WindowHost.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"

QimZstViewController::QimZstViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimZstViewController::~QimZstViewController() {
    // The container keeps a plain pointer to this page and may outlive it through another
    // reference, so the link is cut here.
    if (m_ezst) m_ezst->setVcdelegate(nullptr);
}

void QimZstViewController::LoadView() {
    qimcore = QimCore::sharedInstanceios(m_sdkdelegate);
    if (qimcore != nullptr) m_colordata = qimcore->GetFxtColorData();
    const tk::CRect screen = tk::MainScreenFrame();
    // A main screen of 1440 by 900 gives a container of 1340 by 450.
    const tk::CRect frame(0, 0, screen.size.width - kScreenWidthMargin, screen.size.height / 2);
    m_ezst = tk::MakeRef<QimZstView>(frame, qimcore, m_sdkdelegate, m_bgggnflag);
    m_ezst->setVcdelegate(this);
    m_ezst->SetZstMode(kPageZstMode);
    SetView(m_ezst.get());
}

void QimZstViewController::ViewDidLoad() {
    PaintBackground();
}

void QimZstViewController::PaintBackground() {
    if (m_ezst && m_colordata)
        m_ezst->SetBackgroundColor(EQimGetData::GetNSColor(m_colordata->Colorcfg().HQ_BACKCOLOR));
}

QimZstView* QimZstViewController::Container() {
    View();
    return m_ezst.get();
}

void QimZstViewController::InitWithGGInfos(const platform::CValue& arr) {
    QimMacBaseViewController::InitWithGGInfos(arr);
    if (QimZstView* p = Container()) p->InitWithGGInfos(arr);
}

void QimZstViewController::ViewDidAppear() {
    QimMacBaseViewController::ViewDidAppear();
    if (m_ezst) m_ezst->ProcessTimer(true);
}

void QimZstViewController::ViewDidDisappear() {
    QimMacBaseViewController::ViewDidDisappear();
    if (m_ezst) m_ezst->ProcessTimer(false);
}

void QimZstViewController::changeScheme() {
    if (qimcore != nullptr) m_colordata = qimcore->GetFxtColorData();
    PaintBackground();
    if (m_ezst) m_ezst->changeScheme();
}

void QimZstViewController::SetZstMode(int32_t nMode) {
    if (QimZstView* p = Container()) p->SetZstMode(nMode);
}

void QimZstViewController::showhidezst(bool bShow, bool bDuo) {
    // A call with bShow false ends here and leaves the container as it is; only a show passes bDuo
    // on.
    if (!bShow) return;
    if (QimZstView* p = Container()) p->SwitchZst(bDuo);
}

void QimZstViewController::cleanscreen() {
    if (QimZstView* p = Container()) p->cleanscreen();
}
