// The chart's side of the chip distribution: the chip source fed with the
// chart's state, the chip view's questions about the chart, switching the
// chips on and off, and the overlay labels' clicks.
#include <algorithm>

#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/widgets/EQimCrossView.h"

// Keeps the chip source in step with the chart, answers the chip view's questions from chart state
// and handles the chip and overlay clicks. Feed copies settings, quote, period, flags, bars,
// visible range and cross-hair into the source, and ChipSource runs it before handing the source
// out. EnableCmfb and OnCloseChip change the chart's chip flags first, then feed the source and
// update the right view.
void FxtChipHost::Feed() {
    const EQimFxtView& v = m_chart;
    if (v.m_custom) source.SetSettings(ChipSettings::From(*v.m_custom));
    source.SetQuote(v.currInfo);
    source.SetPeriod(v.periodIndex, v.m_nmulnum);
    source.fqFlag = v.fqFlag;
    source.m_bjyanalyseflag = v.m_bjyanalyseflag;
    source.m_bftmaxflag = v.m_bftmaxflag;
    // Feed runs on every ChipSource call, so bars are handed over only when the count or an end
    // bar differs. The size test comes first: with equal sizes and a non-empty chart list, the
    // source's front() and back() exist too.
    if (source.m_AnalyseData.size() != v.m_AnalyseData.size() ||
        (!v.m_AnalyseData.empty() && !(source.m_AnalyseData.back() == v.m_AnalyseData.back())) ||
        (!v.m_AnalyseData.empty() && !(source.m_AnalyseData.front() == v.m_AnalyseData.front())))
        source.SetBars(v.m_AnalyseData);
    source.SetVisible(v.m_LeftNum, v.m_DrawNum);
    const EQimCrossView* pCross = v.CrossView();
    // Cursor -1 with price 0 replaces the last position once the cross-hair is hidden.
    if (pCross != nullptr && pCross->showFlag)
        source.SetCross(v.cursor, pCross->m_fyprice);
    else
        source.SetCross(-1, 0);
    source.EnableCmfb(v.m_bmobilechipflag && !v.m_bhideflag);
}

QimChipSource& FxtChipHost::ChipSource() {
    TK_CHECK_MAIN_THREAD(source);
    Feed();
    return source;
}

double FxtChipHost::KLineHeight() const {
    return m_chart.GetKLineHeight();
}

double FxtChipHost::titleHeight() const {
    return m_chart.titleHeight;
}

double FxtChipHost::titleHeight_chip() const {
    return m_chart.GetChipHeight();
}

std::string FxtChipHost::GetAxisPrice(int32_t n) const {
    return m_chart.GetAxisPrice(n);
}

float FxtChipHost::GetAxisTop(int32_t n) const {
    return m_chart.GetAxisTop(n);
}

void FxtChipHost::OnCloseChip() {
    // As the chart's own chip label turns the chips off: the panes take the
    // room back.
    if (m_chart.m_bmobilechipflag) m_chart.OnChipClick();
}

void FxtChipHost::OnChipHelp() {
    if (m_chart.m_delegate != nullptr) m_chart.m_delegate->OnChipHelp();
}

// The host is created on first use and keeps working on this chart.
FxtChipHost& EQimFxtView::ChipHost() {
    if (!m_chiphost) m_chiphost = std::make_unique<FxtChipHost>(*this);
    return *m_chiphost;
}

void EQimFxtView::EnableCmfb() {
    TK_CHECK_MAIN_THREAD();
    // Both flags must be set before Feed, which enables the source only when the first is true and
    // the second false.
    m_bmobilechipflag = true;
    m_bhideflag = false;
    ChipHost().Feed();
    OnCmfbImage();
    // The panes' layout comes with the chart's construction.
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get())) pDraw->UpdateRightView();
}

void EQimFxtView::OnCloseChip() {
    TK_CHECK_MAIN_THREAD();
    CloseCmfb();
    // If no host was made yet, there is no source to switch off, so none is created here.
    if (m_chiphost) m_chiphost->Feed();
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get())) pDraw->UpdateRightView();
}

float EQimFxtView::GetKLineHeight() const {
    // The bottom edge is measured from 0, not from the rect's top: origin 20 and height 380 give
    // 400, or 200 when the first pane is maximised.
    const float fBottom = static_cast<float>(kLineRect.origin.y + kLineRect.size.height);
    return m_bftmaxflag && m_nftmaxindex == 0 ? fBottom * 0.5F : fBottom;
}

float EQimFxtView::GetChipHeight() const {
    return m_custom && m_custom->bbrkfflag() != 0 ? titleHeight_chip : titleHeight;
}

std::string EQimFxtView::GetAxisPrice(int32_t n) const {
    // Splits the price range into eight equal steps from the top: with 18 and 10, n 0 gives 18, n
    // 2 gives 16 and n 8 gives 10.
    const float m = m_MaxPrice - static_cast<float>(n) * (m_MaxPrice - m_MinPrice) / 8;
    // Decimals are dropped only above 1000; a top price of exactly 1000 keeps dataPreMac.
    const int32_t nDecimals = currInfo.zsflag && m_MaxPrice > 1000 ? 0 : currInfo.dataPreMac;
    return GetMainAxis(nDecimals, m);
}

float EQimFxtView::GetAxisTop(int32_t n) const {
    // The axis labels come with the chart's construction: a label frame of
    // no height until then.
    return ChartAxisLabelTop(n, m_fPerUnitHeight, m_custom ? m_custom->fiosversion() : 0);
}

void EQimFxtView::OnLayClick() {
    m_btouching = false;
    // m_delegate3 is preferred unless m_bheriflag is set; OnLayNameClick prefers it regardless of
    // that flag.
    if (!m_bheriflag && m_delegate3 != nullptr)
        m_delegate3->OnSelLayGp();
    else if (m_delegate != nullptr)
        m_delegate->OnSelLayGp();
}

void EQimFxtView::OnLayNameClick() {
    if (m_custom) {
        // The stored type is reset and flushed before the delegate clears the overlay, and
        // display2 runs after both.
        m_custom->setM_nautolayType_fxt(0);
        m_custom->flush();
    }
    if (m_delegate3 != nullptr)
        m_delegate3->ClearLayZs();
    else if (m_delegate != nullptr)
        m_delegate->ClearLayZs();
    display2();
}
