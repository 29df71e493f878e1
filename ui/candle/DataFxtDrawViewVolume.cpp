// The volume columns under the bars, in the pane that holds the chart's
// volume indicator, and the two value readers of the caption rows.
#include <cmath>

#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"

// Paints one column per visible bar, scaled to the peak of the pane it is called for. drawZb calls
// it before the output lines, so those lie on top of the columns.
void DataFxtDrawViewEx::drawVol(tk::IDrawContext& ctx, const tk::CRect& rect,
                                const std::vector<zb_Unit>& data, int32_t nIndex, int32_t nPane) {
    if (m_pparent == nullptr) return;
    const EQimFxtView& o = *m_pparent;
    const tagEQIMCLRCFG& c = Colours();
    ctx.SetShouldAntialias(true);
    // The general maximum applies unless both the indicator index and the pane number match one of
    // the separate panes. The pane number is needed because two panes may show the same indicator.
    float M = o.m_MaxZb;
    if (nIndex == o.m_nmidzbindex && nPane == 1)
        M = o.m_MaxZb_mid;
    else if (nIndex == o.m_ntopzbindex && nPane == 0)
        M = o.m_MaxZb_top;
    else if (nIndex == o.m_nf3zbindex && nPane == 3)
        M = o.m_MaxZb_f3;
    else if (nIndex == o.m_nf4zbindex && nPane == 4)
        M = o.m_MaxZb_f4;
    else if (nIndex == o.m_nf5zbindex && nPane == 5)
        M = o.m_MaxZb_f5;
    // The peak is brought to the scale of bar.volumn before the heights are worked out: a peak of
    // 50 with a unit of 100 becomes 5000.
    M *= o.GetVolUnit();
    const float w = Get5Rate(o.m_dWidth * 0.5F);
    const bool bHollow = m_custom && m_custom->nklinetype() != 0;
    const tk::CColor up = EQimGetData::GetNSColor(c.HQ_KPCOLOR);
    const tk::CColor down = EQimGetData::GetNSColor(c.HQ_KNCOLOR2);
    const tk::CColor back = EQimGetData::GetNSColor(c.HQ_BACKCOLOR);
    const float fHeight = static_cast<float>(rect.size.height);
    const float fBottom = static_cast<float>(rect.origin.y + rect.size.height);

    int32_t start = 0, n = 0;
    SlotRange(&start, &n);
    const int32_t nData = static_cast<int32_t>(data.size());
    const int32_t nBars = static_cast<int32_t>(o.m_AnalyseData.size());
    for (int32_t k = start; k < n; ++k) {
        const int32_t b = o.m_LeftNum + k;
        if (o.m_LeftNum < 0 || b >= nData) break;
        if (b < 0 || b >= nBars) continue;
        const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(b)];
        // Written as a negated test so that a NaN volume is skipped too, along with volumes below
        // 1 or above m_MaxVol.
        if (!(bar.volumn >= 1) || bar.volumn > o.m_MaxVol) continue;
        float h = getYPos4(bar.volumn, 0, fHeight, M);
        if (!(h > 0) || !std::isfinite(h)) continue;
        // The rectangle below is h - 1 high, so a height under 1 would turn negative: 0.3 becomes
        // 1.3 and leaves 0.3 to fill.
        if (h < 1) h += 1;
        bool bRising;
        if (bar.closep > bar.openp) {
            bRising = true;
        } else if (bar.closep < bar.openp) {
            bRising = false;
        } else if (b > 0) {
            // A bar that closes at its open is coloured by the previous close. An equal previous
            // close counts as falling.
            bRising = bar.closep > o.m_AnalyseData[static_cast<size_t>(b - 1)].closep;
        } else {
            // The first bar of the series has nothing to compare with.
            if (!(k == 0 && nBars == 1)) continue;
            bRising = true;
        }
        const float x = static_cast<float>(rect.origin.x) + k * o.dPer + 2 + o.m_fklineoffset;
        if (!std::isfinite(x)) continue;
        // x is the left edge of the column. With the bottom at 200 and h 40 it runs from 160 to
        // 199, one unit short of the pane's edge.
        const tk::CRect r(x, fBottom - h, 2 * w, h - 1);
        ctx.SetStrokeColor(bRising ? up : down);
        // A hollow rising column is filled with the background colour; the outline stroked
        // afterwards keeps the rising colour and makes it visible.
        ctx.SetFillColor(bRising ? (bHollow ? back : up) : down);
        ctx.SetLineWidth(0.75);
        ctx.FillRect(r);
        ctx.BeginPath();
        ctx.AddRect(r);
        ctx.DrawPath(tk::kPathStroke);
    }
}

// nLine counts from 0 and the record from 1. A missing value comes back as FxtInvalidValue(), so
// callers must test the result before using it as a number.
float DataFxtDrawViewEx::GetZbValue(const zb_Unit& unit, int32_t nLine) {
    if (IsNanZb(unit, nLine)) return FxtInvalidValue();
    return unit.GetValue(nLine + 1);
}

// Missing is decided by FxtIsValid on the stored value, and GetZbValue relies on this same test.
bool DataFxtDrawViewEx::IsNanZb(const zb_Unit& unit, int32_t nLine) {
    // A bar without values answers the marker.
    return !FxtIsValid(unit.GetValue(nLine + 1));
}
