// The query view's appearance: what its first appearance builds for the
// tag, what every appearance and disappearance does, and the answers it
// gives its row views.
#include "platform/ui/Font.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kNoDataText = "没有相应的查询信息";
constexpr double kNoDataFontSize = 13;
constexpr double kNoDataWidth = 200;
constexpr double kHeaderWidth = 200;
constexpr size_t kColWidthCapacity = 10;

}  // namespace

void ETradeUserInfoView::viewDidAppear() {
    TK_CHECK_MAIN_THREAD();
    m_bappearflag = true;
    if (!m_bloadflag) {
        m_bloadflag = true;
        BuildOnFirstAppearance();
    }
    ResetBarOnAppearance();
    stopanimate();
    refreshpage3();
}

void ETradeUserInfoView::BuildOnFirstAppearance() {
    const double W = viewRect.size.width;
    const double H = viewRect.size.height;
    if (IsViewHasBarView()) {
        MakeBars(W);
        scrollView =
            tk::MakeRef<SkinScrollView>(tk::CRect(0, kBarHeight, W, H - kBarHeight), "SCGrid");
    } else {
        barView = nullptr;
        barView_bot = nullptr;
        scrollView = tk::MakeRef<SkinScrollView>(tk::CRect(0, 0, W, H), "SCGrid");
    }
    AddSubview(scrollView);
    if (!MakePanel()) MakeTable();
    TellBarQuerying(false);
    dealBarView();
    resetToolbar();
}

void ETradeUserInfoView::MakeTable() {
    const QimColorSet& colors = QimColorSet::sharedInstance();
    if (WTtag2 != 228 && WTtag2 != 236) {
        tableHeadView = tk::MakeRef<NSQimHeaderView>(tk::CRect(0, 0, kHeaderWidth, HeaderHeight()));
        tableHeadView->m_backcolor = colors.GetColor("SCGridHead", "BackColor");
    }
    m_nodatatipLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kNoDataWidth, kNoDataTipHeight));
    m_nodatatipLabel->setAlignment(2);
    m_nodatatipLabel->setFont(tk::SystemFont(kNoDataFontSize));
    m_nodatatipLabel->setBackgroundColor(tk::CColor::Clear());
    m_nodatatipLabel->setTextColor(colors.GetColor("Default", "Level"));
    m_nodatatipLabel->setText(kNoDataText);
    m_nodatatipLabel->setAlpha(0);
    MakeTableView();
}

void ETradeUserInfoView::viewDidDisappear() {
    TK_CHECK_MAIN_THREAD();
    m_bappearflag = false;
    ClearInputView();
    if (!m_bquerydflag) {
        rawDataArray.clear();
        RemoveAllData();
    }
}

void ETradeUserInfoView::ClearInputView() {
    if (!m_inputview || m_inputview->Alpha() != 1.0F) return;
    m_inputview->SetStringValue("");
    m_inputview->SetAlpha(0);
    m_inputview->RemoveFromSuperview();
}

bool ETradeUserInfoView::IsRowSelflag(int nRow) {
    return m_checkset && !m_checkset->Empty() && m_checkset->Contains(nRow);
}

bool ETradeUserInfoView::IsRowSelflag_Fail(int nRow) {
    return m_checkset && m_checkset_fail && !m_checkset->Empty() && !m_checkset_fail->Empty() &&
           m_checkset->Contains(nRow) && m_checkset_fail->Contains(nRow);
}

bool ETradeUserInfoView::IsEndSelflag(int nRow) {
    return nRow >= 0 && nRow == SelectedRow();
}

std::vector<float> ETradeUserInfoView::GetColWidthArr() const {
    std::vector<float> edges;
    edges.reserve(kColWidthCapacity);
    AppendColumnEdges(edges);
    return edges;
}
