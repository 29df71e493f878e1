// The query view's side of its function bars and its table: what it tells
// them and asks of them. Every helper does nothing for an absent bar or
// table.
#include <string>

#include "trade/query/ETradeUserInfoView.h"
#include "ui/util/skin/QimColorSet.h"

void ETradeUserInfoView::MakeBars(double fWidth) {
    const int32_t nShowType = GetQueryindexFromTag(WTtag2);
    const auto make = [&](bool bBottom) {
        const tk::CRect frame(0, 0, fWidth, kBarHeight);
        tk::TRef<ETradeFuncBarView> bar =
            bBottom ? ETradeFuncBarView::initWithData2(frame, m_sdkdelegate, this, m_nhostype,
                                                       nShowType)
                    : ETradeFuncBarView::initWithData(frame, m_sdkdelegate, this, m_nhostype,
                                                      nShowType);
        bar->m_bgn_xgcbj = m_bxgcbjflag;
        bar->menuFeatureID = menuFeatureID;
        AddSubview(bar);
        return bar;
    };
    barView = make(false);
    if (IsHasBotViewBar()) barView_bot = make(true);
}

void ETradeUserInfoView::ForwardLoginToBars() {
    for (ETradeFuncBarView* p : {barView.get(), barView_bot.get()})
        if (p != nullptr) p->OnUserLogin();
}

void ETradeUserInfoView::TellBarsWidth(double fWidth) {
    for (ETradeFuncBarView* p : {barView.get(), barView_bot.get()})
        if (p != nullptr) p->updateWidth(static_cast<float>(fWidth));
}

void ETradeUserInfoView::ResetBarsClient() {
    // The bar takes the trade core's active client of its host type, the
    // one this view has just taken.
    for (ETradeFuncBarView* p : {barView.get(), barView_bot.get()}) {
        if (p == nullptr) continue;
        p->OnUserLogin();
        p->resetbarView();
    }
}

void ETradeUserInfoView::TellBarQuerying(bool bQuerying) {
    if (barView) barView->UpdateQueryInfo(bQuerying);
}

void ETradeUserInfoView::PlaceBar(ETradeFuncBarView* pBar, const tk::CRect& frame) {
    if (pBar == nullptr) return;
    pBar->SetFrame(frame);
    pBar->UpdateHeight(static_cast<float>(frame.size.height));
}

void ETradeUserInfoView::TellBarPaging() {
    if (!barView) return;
    barView->nmaxpage = nmaxpage;
    barView->ntotalline = static_cast<int32_t>(ntotalline);
    barView->pageIndex = pageIndex;
    barView->resetbarView();
    // Only the plain table area's pages reset the bottom bar.
    const bool bAreaA =
        WTtag2 == 6 || WTtag2 == 146 || WTtag2 == 193 || WTtag2 == 229 || WTtag2 == 232;
    if (!bAreaA && barView_bot) barView_bot->resetbarView();
}

void ETradeUserInfoView::ResetBarOnAppearance() {
    if (!barView) return;
    barView->ResetMaxDate();
    barView->OnUserLogin();
}

int32_t ETradeUserInfoView::BarZjgfLines() const {
    return barView ? barView->GetZjgfHeightNum() : 0;
}

void ETradeUserInfoView::BarsChangeScheme() {
    for (ETradeFuncBarView* p : {barView.get(), barView_bot.get()})
        if (p != nullptr) p->changeScheme();
}

void ETradeUserInfoView::MakeTableView() {
    myTableView = tk::MakeRef<myTableView2>(tk::CRect(tk::CPoint(), viewRect.size));
    // Tags 228 and 236 have no header view at all.
    SetUpListTable(*myTableView, tableHeadView.get(), this, this);
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    myTableView->SetAction([weak](tk::CControl*) {
        if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->singleClick();
    });
    myTableView->SetDoubleAction([weak](tk::CControl*) {
        if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->doubleClick();
    });
    initTableViewColumns();
    scrollView->SetDocumentView(myTableView);
    // The no-data line lies behind the rows, below the header.
    myTableView->AddSubview(m_nodatatipLabel, tk::kPlaceBelow, nullptr);
    PlaceNoDataTip();
}

void ETradeUserInfoView::PlaceNoDataTip() {
    if (!m_nodatatipLabel || !myTableView || !scrollView) return;
    const double a = IsNoTipFlag() ? 0 : HeaderHeight() + kBottomReserve;
    const double fDrop = a + kNoDataTipGap;
    const double H = myTableView->Frame().size.height;
    const double y = myTableView->IsFlipped() ? fDrop : H - fDrop - kNoDataTipHeight;
    m_nodatatipLabel->SetFrame(tk::CRect(0, y, scrollView->Frame().size.width, kNoDataTipHeight));
}

void ETradeUserInfoView::ReloadTable() {
    if (myTableView) myTableView->ReloadData();
    // The selection guard is meant for the table's own picks while it loads;
    // this table asks for none, so once loaded only the user's clicks would
    // meet it and be refused.
    m_bfirstcxflag = false;
}

int32_t ETradeUserInfoView::SelectedRow() const {
    return myTableView ? myTableView->SelectedRow() : -1;
}

void ETradeUserInfoView::RecolourTable() {
    if (!myTableView) return;
    myTableView->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    const auto& columns = myTableView->TableColumns();
    for (size_t i = columns.size(); i-- > 0;) {
        const int32_t n = static_cast<int32_t>(i);
        // A hidden account-kind column shifts the identifiers after it.
        const int32_t nId = m_nzhlbindex >= 0 && n >= m_nzhlbindex ? n + 1 : n;
        auto* pColumn = dynamic_cast<MyNSTableColumn*>(
            myTableView->TableColumnWithIdentifier("Column" + std::to_string(nId)));
        if (pColumn == nullptr) continue;
        setColumnName(pColumn, pColumn->ncolindex == m_nsortcol ? m_nsorttype : 0);
    }
}

void ETradeUserInfoView::AppendColumnEdges(std::vector<float>& edges) const {
    if (!myTableView) return;
    for (int i = 0; i < myTableView->NumberOfColumns(); ++i) {
        const tk::CRect r = myTableView->RectOfColumn(i);
        edges.push_back(static_cast<float>(r.origin.x + r.size.width));
    }
}
