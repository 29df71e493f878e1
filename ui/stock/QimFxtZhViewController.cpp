/*
 * Makes one chart container as the page's view and passes security, scheme and visibility on to
 * it, skipping these steps where no container was made.
 */
#include "ui/stock/QimFxtZhViewController.h"

#include "platform/ui/WindowHost.h"

void QimFxtZhViewController::LoadView() {
    TakeHub();
    const tk::CRect screen = tk::MainScreenFrame();
    const double w = screen.Width(), h = screen.Height();
    // With a screen 800 high, the frame starts at 400 and is 400 less kFxtHeightMargin high.
    m_efxt = MakeFxt(tk::CRect(0, h / 2, w - kScreenWidthMargin, h / 2 - kFxtHeightMargin));
    // Without a candlestick chart the page keeps a plain view of its own.
    if (m_efxt) SetView(m_efxt.get());
}

void QimFxtZhViewController::changeScheme() {
    RepaintScheme();
    if (m_efxt) m_efxt->changeScheme();
}

void QimFxtZhViewController::InitWithGGInfos(const platform::CValue& arr) {
    // Has the view loaded first, since m_efxt is filled in LoadView.
    View();
    m_binitflag = true;
    if (m_efxt) m_efxt->InitWithGGInfos(arr);
}

void QimFxtZhViewController::ViewDidAppear() {
    QimStockPage::ViewDidAppear();
    if (m_efxt) {
        m_efxt->viewWillAppear();
        m_efxt->ProcessTimer(true);
    }
}

void QimFxtZhViewController::ViewDidDisappear() {
    QimStockPage::ViewDidDisappear();
    if (m_efxt) {
        m_efxt->ProcessTimer(false);
        m_efxt->viewWillDisappear();
    }
}
