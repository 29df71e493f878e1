/*
 * Builds two chart containers inside one back view and forwards security, scheme and timer control
 * to both. LoadView creates the parts and then registers the page as the back view's delegate;
 * from then on ResetFrame places the charts. The candlestick container may be missing, so each use
 * of it is tested.
 */
#include "ui/stock/QimGGViewController.h"

#include "platform/ui/WindowHost.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"

QimGGViewController::QimGGViewController(const QimPageInit& init) : QimStockPage(init) {}

QimGGViewController::~QimGGViewController() {
    // The back view is reference-counted and may outlive the page, so its raw pointer back is
    // cleared here.
    if (m_backview) m_backview->m_delegate = nullptr;
}

void QimGGViewController::LoadView() {
    TakeHub();
    m_backview = tk::MakeRef<QimNSView>(tk::CRect(0, 0, kBackViewSide, kBackViewSide));
    const tk::CRect screen = tk::MainScreenFrame();
    const double w = screen.Width(), h = screen.Height();
    // The frames given here are provisional: ResetFrame later puts the candlestick chart at the
    // top and this one below it.
    m_ezst = tk::MakeRef<QimZstView>(tk::CRect(0, 0, w - kScreenWidthMargin, h / 2), qimcore,
                                     m_sdkdelegate, ChartFlag());
    m_efxt = MakeFxt(tk::CRect(0, h / 2, w - kScreenWidthMargin, h / 2 - kFxtHeightMargin));
    m_backview->AddSubview(m_ezst.get());
    if (m_efxt) m_backview->AddSubview(m_efxt.get());
    SetView(m_backview.get());
    // Told only now, so that the first layout finds both charts.
    m_backview->m_delegate = this;
}

void QimGGViewController::ResetFrame(const tk::CRect& frame) {
    if (!m_ezst) return;
    const auto w = static_cast<float>(frame.Width());
    const auto h = static_cast<float>(frame.Height());
    // Without a candlestick chart its half stays empty: the intraday chart
    // keeps its place.
    if (m_efxt) m_efxt->SetFrame(tk::CRect(0, 0, w, h / 2));
    // For a height of 600 the candlestick chart takes 0 to 300, and this one starts at 310 and is
    // 290 high, ending at the bottom edge.
    m_ezst->SetFrame(tk::CRect(0, h / 2 + kChartGap, w, h / 2 - kChartGap));
}

void QimGGViewController::changeScheme() {
    RepaintScheme();
    if (m_efxt) m_efxt->changeScheme();
    if (m_ezst) m_ezst->changeScheme();
}

void QimGGViewController::InitWithGGInfos(const platform::CValue& arr) {
    View();
    m_binitflag = true;
    if (m_ezst) m_ezst->InitWithGGInfos(arr);
    if (m_efxt) m_efxt->InitWithGGInfos(arr);
}

void QimGGViewController::ViewDidAppear() {
    QimStockPage::ViewDidAppear();
    if (m_ezst) m_ezst->ProcessTimer(true);
    if (m_efxt) {
        m_efxt->viewWillAppear();
        m_efxt->ProcessTimer(true);
    }
}

void QimGGViewController::ViewDidDisappear() {
    QimStockPage::ViewDidDisappear();
    if (m_ezst) m_ezst->ProcessTimer(false);
    if (m_efxt) {
        m_efxt->ProcessTimer(false);
        m_efxt->viewWillDisappear();
    }
}
