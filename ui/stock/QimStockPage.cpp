/*
 * Gives stock pages their common handling of the hub, its colours and the candlestick container,
 * each step tolerating a missing hub or container.
 */
#include "ui/stock/QimStockPage.h"

#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"

QimStockPage::QimStockPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimStockPage::~QimStockPage() {
    // The container is reference-counted and may outlive the page, so its pointer back to the page
    // is cleared here.
    if (m_efxt) m_efxt->setVcdelegate(nullptr);
}

void QimStockPage::TakeHub() {
    qimcore = QimCore::sharedInstanceios(m_sdkdelegate);
    if (qimcore != nullptr) m_colordata = qimcore->GetFxtColorData();
    m_binitflag = false;
}

tk::TRef<IQimFxtView> QimStockPage::MakeFxt(const tk::CRect& frame) {
    tk::TRef<IQimFxtView> pFxt = MakeFxtView(frame, qimcore, m_sdkdelegate, ChartFlag());
    if (pFxt) pFxt->SetFxtMode(kPageFxtMode);
    return pFxt;
}

void QimStockPage::PaintBackground() {
    if (IsViewLoaded() && m_colordata)
        View()->SetBackgroundColor(EQimGetData::GetNSColor(m_colordata->Colorcfg().HQ_BACKCOLOR));
}

void QimStockPage::RepaintScheme() {
    // Without a hub the colours already held are painted again.
    if (qimcore != nullptr) m_colordata = qimcore->GetFxtColorData();
    PaintBackground();
}
