/*
 * Makes the chart container itself the page's view and forwards security, scheme and visibility to
 * it. m_efxt stays null when no container could be made, so each forward tests it first.
 */
#include "ui/stock/QimFxtViewController.h"

#include "platform/ui/WindowHost.h"

void QimFxtViewController::LoadView() {
    TakeHub();
    const tk::CRect screen = tk::MainScreenFrame();
    m_efxt = MakeFxt(tk::CRect(0, 0, screen.Width() - kScreenWidthMargin, screen.Height() / 2));
    // Without a candlestick chart the page keeps a plain view of its own.
    if (m_efxt) {
        SetView(m_efxt.get());
        return;
    }
    QimStockPage::LoadView();
}

void QimFxtViewController::changeScheme() {
    RepaintScheme();
    if (m_efxt) m_efxt->changeScheme();
}

void QimFxtViewController::InitWithGGInfos(const platform::CValue& arr) {
    QimStockPage::InitWithGGInfos(arr);
    // The result is dropped: the call makes sure LoadView has run, as m_efxt is null before it and
    // the security would be lost.
    View();
    m_binitflag = true;
    if (m_efxt) m_efxt->InitWithGGInfos(arr);
}

void QimFxtViewController::ViewDidAppear() {
    QimStockPage::ViewDidAppear();
    if (m_efxt) {
        m_efxt->viewWillAppear();
        m_efxt->ProcessTimer(true);
    }
}

void QimFxtViewController::ViewDidDisappear() {
    QimStockPage::ViewDidDisappear();
    if (m_efxt) {
        m_efxt->ProcessTimer(false);
        m_efxt->viewWillDisappear();
    }
}
