// The legends of the six panes: each pane's title and sixteen value labels
// in one row just above the pane. The layout pass places the row from the
// texts' widths or collapses it (OnResizeZb); the legends write the values
// of one minute into the value labels and re-place them from the title's
// frame (Show…ZbInfo).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

using LegendRow = std::array<tk::TRef<NSLabelEx>, 16>;

// Row metrics of the layout pass.
constexpr double kLegendRowAbove = 17;  // the row's top above the pane's top edge
constexpr double kLegendRowHeight = 15;
constexpr double kLegendGap = 5;
constexpr double kLegendPad = 2;         // added to a text's width
constexpr double kLegendTitleMin = 53;   // least title text width counted
constexpr double kLegendTitleBrkf = 80;  // every title of panes 1 to 5 in the broker layout
constexpr double kLegendLeastHeight = 0.0001;
constexpr double kLegendArrowGap = 10;  // after the second switch arrow

// The pane's title and value labels; null for a number outside 0 to 5.
struct LegendPane {
    NSLabelEx* pTitle = nullptr;
    LegendRow* pValues = nullptr;
};

LegendPane LegendPaneOf(EQimZstView& v, int32_t nPane) {
    switch (nPane) {
        case 0:
            return {v.m_topzblabel.get(), &v.topzb};
        case 1:
            return {v.m_midzblabel.get(), &v.midzb};
        case 2:
            return {v.m_zblabel.get(), &v.zb};
        case 3:
            return {v.m_f3zblabel.get(), &v.f3zb};
        case 4:
            return {v.m_f4zblabel.get(), &v.f4zb};
        case 5:
            return {v.m_f5zblabel.get(), &v.f5zb};
        default:
            return {};
    }
}

// A control counts as shown while its alpha is exactly 1.
bool LegendShown(const tk::CView* pView) {
    return pView != nullptr && pView->Alpha() == 1.0F;
}

bool LegendBrkf(const EQimZstView& v) {
    return v.m_custom && v.m_custom->bbrkfflag() != 0;
}

// The width of a label's text in its own font (an empty text measures 0).
double LabelTextWidth(const NSLabelEx& label, float fVersion) {
    const std::optional<tk::CFontDesc>& font = label.font();
    return QimNSString::sizeWithMyFont(label.text(), font ? &*font : nullptr, fVersion).width;
}

float LayoutVersion(const EQimZstView& v) {
    return v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0;
}

// Lines up the title and the sixteen value labels of one pane.
void LayOutLegendRow(EQimZstView& v, int32_t nPane, const tk::CRect& rPane) {
    const LegendPane pane = LegendPaneOf(v, nPane);
    NSLabelEx* pTitle = pane.pTitle;
    if (pTitle == nullptr) return;
    const float fVersion = LayoutVersion(v);
    pTitle->setAlpha(1.0F);
    const double w = LabelTextWidth(*pTitle, fVersion);
    double x = v.m_nleftblank;
    if (nPane == 1 && LegendShown(v.m_plrview2.get())) {
        const tk::CRect arrow = v.m_plrview2->Frame();
        x = arrow.X() + arrow.Width() + kLegendArrowGap;
    }
    const double fWidth =
        LegendBrkf(v) && nPane != 0 ? kLegendTitleBrkf : std::max(kLegendTitleMin, w) + kLegendPad;
    const tk::CRect title(x, rPane.Y() - kLegendRowAbove, fWidth, kLegendRowHeight);
    zst::PlaceIfChanged(pTitle, title);
    if (nPane != 1) QimNSViewEx::bringSubviewToFront(v, pTitle);

    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues)
        if (pValue) pValue->setAlpha(1.0F);
    tk::CRect before = title;
    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues) {
        if (!pValue) continue;
        const tk::CRect r(before.X() + before.Width() + kLegendGap, title.Y(),
                          LabelTextWidth(*pValue, fVersion) + kLegendPad, title.Height());
        zst::PlaceIfChanged(pValue.get(), r);
        before = pValue->Frame();
    }
}

}  // namespace

void EQimZstView::ZeroZbLabel(int32_t nPane) {
    const LegendPane pane = LegendPaneOf(*this, nPane);
    if (pane.pValues == nullptr) return;
    zst::PlaceIfChanged(pane.pTitle, tk::CRect());
    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues) {
        zst::Hide(pValue.get());
        zst::PlaceIfChanged(pValue.get(), tk::CRect());
    }
}

void EQimZstView::OnResizeZb() {
    // The legend switch: only the vertical mode or the horizontal layout
    // shows legends, never a past day or the small vertical chart, and
    // nothing before the first minute.
    const bool bOn = (m_bqimvertmode || m_bheriflag) && !m_bhisflag && !m_bqimvertmode_hisflag &&
                     !m_bsmallqimvertflag && !m_MinuteData.empty();
    for (int32_t nPane : {2, 3, 4, 5}) {
        const tk::CRect r = GetZbRect(nPane);
        if (r.Height() > kLegendLeastHeight && bOn)
            LayOutLegendRow(*this, nPane, r);
        else
            ZeroZbLabel(nPane);
    }
    // The small vertical chart keeps its volume legend.
    const tk::CRect rMid = GetZbRect(1);
    if (rMid.Height() > kLegendLeastHeight && (bOn || m_bsmallqimvertflag) && !m_bsmallxcmode)
        LayOutLegendRow(*this, 1, rMid);
    else
        ZeroZbLabel(1);
    const tk::CRect rTop = GetZbRect(0);
    if (rTop.Height() > kLegendLeastHeight && bOn && !LegendBrkf(*this))
        LayOutLegendRow(*this, 0, rTop);
    else
        ZeroZbLabel(0);
}
