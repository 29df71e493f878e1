// The query view's side of its function bars and its table: what it tells
// them and asks of them. Every helper does nothing for an absent bar or
// table.
#include "trade/query/ETradeUserInfoView.h"

void ETradeUserInfoView::MakeBars(double fWidth) {
    (void)fWidth;
}
void ETradeUserInfoView::ForwardLoginToBars() {}
void ETradeUserInfoView::TellBarsWidth(double fWidth) {
    (void)fWidth;
}
void ETradeUserInfoView::ResetBarsClient() {}
void ETradeUserInfoView::TellBarQuerying(bool bQuerying) {
    (void)bQuerying;
}
void ETradeUserInfoView::PlaceBar(ETradeFuncBarView* pBar, const tk::CRect& frame) {
    (void)pBar;
    (void)frame;
}
void ETradeUserInfoView::TellBarPaging() {}
int32_t ETradeUserInfoView::BarZjgfLines() const {
    return 0;
}
void ETradeUserInfoView::BarsChangeScheme() {}

void ETradeUserInfoView::MakeTableView() {}
void ETradeUserInfoView::ReloadTable() {}
int32_t ETradeUserInfoView::SelectedRow() const {
    return -1;
}
void ETradeUserInfoView::RecolourTable() {}
void ETradeUserInfoView::AppendColumnEdges(std::vector<float>& edges) const {
    (void)edges;
}
