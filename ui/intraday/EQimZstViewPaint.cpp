// The paint pass of the intraday chart: background, call-auction strip
// boxes, the area under the price line, the grid (EQimZstViewGrid.cpp), the
// data lines and bars, the held-security mark, then the later layers (time
// axis, quote caption, indicator panes, signal markers, trade marks).
//
// Every layer runs inside its own saved state. What one drawing state would
// carry from layer to layer (the grid's alpha in the BrKf layout, the colour
// the last layer set) is kept in CPassState and set again by the layers that
// rely on it.
//
// Market data reaches the context only as drawable points: finite, and not
// the formula engine's invalid-value marker. A line stops at the first point
// that is not, a bar layer stops its loop.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/BreedType.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

// Prices, averages, volumes and open interest below this count as none.
constexpr float kNoValue = 0.00001F;
// Panes at most this high are absent; leads below this in size draw no bar.
constexpr float kLeadMin = 0.0001F;
// An indicator of this drawing mode takes over the price pane.
constexpr int32_t kTakeOverMode = 512;
// The call-auction strip spans 09:15:00 to 09:24:59 (seconds of the day).
constexpr int32_t kAuctionFirst = 33300;
constexpr int32_t kAuctionLast = 33899;
constexpr float kAuctionSeconds = 600;
constexpr double kDot = 2;
constexpr double kBarLine = 0.75;
constexpr double kMineFontSize = 50;
constexpr double kMineBox = 150;
// Bigger market types whose average line is not drawn (the index type
// except for market 27).
constexpr uint32_t kBigForeign = 4;
constexpr uint32_t kBigIndex = 5;
constexpr int32_t kIndexWithAverage = 27;
constexpr int16_t kPaintFuturesType = 102;

bool IsDrawable(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && FmlIsValid(x) && FmlIsValid(y);
}

// The whole part of a width, 0 for one that no int holds.
int32_t WholeUnits(float f) {
    if (!(std::fabs(f) < static_cast<float>(std::numeric_limits<int32_t>::max()))) return 0;
    return static_cast<int32_t>(f);
}

// What one drawing state would carry from one layer into the next.
struct CPassState {
    tk::CColor stroke = tk::CColor::Black();  // the colour the last layer set
    double fAlpha = 1;                        // the grid's, in the BrKf layout
};

// One layer: a saved state with the inherited alpha set again.
class CLayer {
public:
    CLayer(tk::IDrawContext& ctx, CPassState& state) : m_ctx(ctx), m_state(state), m_save(ctx) {
        if (state.fAlpha != 1) ctx.SetAlpha(state.fAlpha);
    }
    // Stroke and fill in one colour, as the data layers set them.
    void Colour(const tk::CColor& colour) {
        m_ctx.SetStrokeColor(colour);
        m_ctx.SetFillColor(colour);
        m_state.stroke = colour;
    }
    void Colour(const _EQIMCOLORREF& colour) { Colour(EQimGetData::GetNSColor(colour)); }

private:
    tk::IDrawContext& m_ctx;
    CPassState& m_state;
    tk::CSaveGState m_save;
};

// A path of joined points: undrawable points never reach it; stroked at the
// end only when a segment was added.
class CLineWalk {
public:
    explicit CLineWalk(tk::IDrawContext& ctx) : m_ctx(ctx) { ctx.BeginPath(); }
    // Starts (or extends) the line; false for an undrawable point.
    bool Add(float x, float y) {
        if (!IsDrawable(x, y)) return false;
        if (!m_bStarted) {
            m_bStarted = ContextMoveToPointIfValid(m_ctx, x, y);
        } else {
            ContextAddLineToPointIfValid(m_ctx, x, y);
            ++m_nSegments;
        }
        return true;
    }
    int Segments() const { return m_nSegments; }
    void Stroke() {
        if (m_nSegments > 0) m_ctx.StrokePath();
        m_ctx.BeginPath();
    }

private:
    tk::IDrawContext& m_ctx;
    bool m_bStarted = false;
    int m_nSegments = 0;
};

// The values the pass works out once and every layer reads.
struct CPass {
    EQimZstView* pView = nullptr;
    float L = 0;  // left edge of the panes
    float W = 0;  // chart width
    float s = 0;  // width of the call-auction strip (0 when hidden)
    int32_t nDayLen = 240;
    bool bJhjj = false;
    bool bMultiDay = false;
    tk::CRect p0;  // the price pane
    int16_t nMarketType = 0;
    const tagEQIMCLRCFG* pColours = nullptr;

    float Top() const { return static_cast<float>(p0.origin.y); }
    float Height() const { return static_cast<float>(p0.size.height); }
    // The x of minute index i (with the minute step m_pos).
    float X(size_t i) const { return pView->GetXFromMinuteIndex(static_cast<int32_t>(i), bJhjj); }
    int32_t Day(size_t i) const { return bMultiDay ? static_cast<int32_t>(i) / nDayLen : 0; }
    // The first minute of every day after the first (multi-day mode).
    bool IsDayStart(size_t i) const {
        return bMultiDay && i > 0 && static_cast<int32_t>(i % nDayLen) == 0;
    }
    const tagEQIMCLRCFG& Colours() const { return *pColours; }
};

// The price-pane y: the linear scale of multi-day mode, else the scale
// centred on the previous close.
float PriceY(EQimZstView& v, const CPass& pass, float fPrice, int32_t nDay) {
    return pass.bMultiDay ? v.getYFromValue1(fPrice, 1, nDay) : v.getYFromValue(fPrice, 1);
}

// Minutes 1 onwards of a line: a minute whose tested value is none is
// passed over, an undrawable point ends the line, and the first minute of
// each later day is left out so the line runs on from the day before.
template <class TTested, class TPlotted>
void WalkMinutes(EQimZstView& v, const CPass& pass, CLineWalk& line,
                 const std::vector<Minute_Unit>& data, TTested tested, TPlotted plotted) {
    for (size_t i = 1; i < data.size(); ++i) {
        if (tested(data[i]) < kNoValue) continue;
        const float x = pass.X(i);
        const float y = PriceY(v, pass, plotted(data[i]), pass.Day(i));
        if (!IsDrawable(x, y)) break;
        if (pass.IsDayStart(i)) continue;
        line.Add(x, y);
    }
}

bool IsExtendedSession(EQimZstView& v) {
    return (v.m_zqlb == "ZQHG" || v.m_zqlb == "ZQOTHER") && v.m_custom->m_bzqhg_plustime();
}

double PriceLineWidth(EQimZstView& v, bool bMultiDay) {
    if (v.m_custom->bbrkfflag()) return zst::kThinLine;
    return bMultiDay ? v.m_posInfo->GGK_drfst_xjx() : v.m_posInfo->GGK_fst_xjx();
}

double AverageLineWidth(EQimZstView& v, bool bMultiDay) {
    if (v.m_custom->bbrkfflag()) return zst::kThinLine;
    return bMultiDay ? v.m_posInfo->GGK_drfst_jjx() : v.m_posInfo->GGK_fst_jjx();
}

void PaintCallAuctionBoxes(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state,
                           const CPass& pass) {
    CLayer layer(ctx, state);
    ctx.SetStrokeColor(EQimGetData::GetNSColor(pass.Colours().HQ_AXISCOLOR));
    ctx.SetFillColor(EQimGetData::GetNSColor(pass.Colours().Jhjj_AreaColor));
    state.stroke = EQimGetData::GetNSColor(pass.Colours().HQ_AXISCOLOR);
    ctx.FillRect(tk::CRect(pass.L, pass.Top(), pass.s, pass.Height()));
    for (int32_t k = 1; k <= 5; ++k) {
        const tk::CRect pane = v.GetZbRect(k);
        if (!(pane.size.height > zst::kPaneShown)) continue;
        const tk::CRect box(pass.L, pane.origin.y, pass.s, pane.size.height);
        ctx.StrokeRect(box);
        ctx.FillRect(box);
    }
}

// The shaded area under the price line of the BrKf layout (data lock held).
void PaintPriceArea(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state, const CPass& pass) {
    const std::vector<Minute_Unit>& data = v.m_MinuteData;
    CLayer layer(ctx, state);
    ctx.SetLineWidth(v.m_custom->bbrkfflag() ? 2.0 : 3.0);
    // The area's minute step is the lines' one, set early here.
    v.m_pos = v.GetZstMinuteStep(pass.bJhjj);
    ctx.SetStrokeColor(tk::CColor::Clear());
    ctx.SetFillColor(EQimGetData::GetNSColor(pass.Colours().HQ_ZSTZONECOLOR));
    state.stroke = tk::CColor::Clear();
    CLineWalk line(ctx);
    float fFirstX = 0, fFirstY = 0, fLastX = 0;
    bool bStarted = false;
    auto add = [&](float x, float y) {
        if (!line.Add(x, y)) return false;
        if (!bStarted) fFirstX = x, fFirstY = y, bStarted = true;
        fLastX = x;
        return true;
    };
    add(pass.L + 1 + pass.s, PriceY(v, pass, data[0].now, 0));
    for (size_t i = 1; i < data.size(); ++i) {
        if (data[i].average < kNoValue) continue;
        if (!add(pass.X(i), PriceY(v, pass, data[i].now, pass.Day(i)))) break;
    }
    if (line.Segments() == 0) {
        ctx.BeginPath();
        return;
    }
    const float fBottom = pass.Top() + pass.Height();
    ctx.LineTo(fLastX, fBottom);
    ctx.LineTo(fFirstX, fBottom);
    ctx.LineTo(fFirstX, fFirstY);
    ctx.FillPath(tk::kFillWinding);
}

// The x of a call-auction time, clamped to the strip.
float AuctionX(const CPass& pass, int32_t nSecond) {
    const int32_t t = std::clamp(nSecond, kAuctionFirst, kAuctionLast);
    return pass.L + static_cast<float>(t - (kAuctionFirst - 1)) * pass.s / kAuctionSeconds;
}

// The call-auction price line with a dot on every point drawn.
void PaintCallAuctionPrice(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state,
                           const CPass& pass) {
    CLayer layer(ctx, state);
    ctx.SetLineWidth(PriceLineWidth(v, pass.bMultiDay));
    layer.Colour(pass.Colours().HQ_NOWLINECOLOR);
    CLineWalk line(ctx);
    for (size_t i = 0; i < v.m_JhjjData.size(); ++i) {
        const Jhjj_Unit& point = v.m_JhjjData[i];
        if (i > 0 && point.fPrice < kNoValue) continue;
        const float x = AuctionX(pass, point.Second);
        const float y = v.getYFromValue(point.fPrice, 1);
        if (!IsDrawable(x, y)) {
            if (i == 0) continue;  // a first point is only left out
            break;
        }
        ctx.FillRect(tk::CRect(x - kDot / 2, y - kDot / 2, kDot, kDot));
        line.Add(x, y);
    }
    line.Stroke();
}

// The price pane's indicator, looked up by number and else by the name kept
// on its label (which then fixes the number); true when it takes the pane
// over, so that neither price, overlay, lead nor average is drawn.
bool PricePaneTakenOver(EQimZstView& v) {
    if (!v.m_tcalc) return false;
    const tag_INDEXINFO* pFormula = v.m_tcalc->GetFormulaAt(0, v.m_ntopzbindex);
    if (!pFormula && v.m_topzblabel && !v.m_topzblabel->textgs.empty()) {
        std::string name;
        if (platform::EncodeText(v.m_topzblabel->textgs, platform::TextEncoding::kGb18030, &name))
            pFormula = v.m_tcalc->FindFormula(0, name.c_str());
        if (pFormula) v.m_ntopzbindex = pFormula->nIndexNo;
    }
    return pFormula && pFormula->nDrawMode == kTakeOverMode;
}

// The quote shown; without one, every field reads as 0 or empty.
const EQimSinHqInfo& Quote(const EQimZstView& v) {
    static const EQimSinHqInfo s_none = [] {
        EQimSinHqInfo info;
        info.setcode = 0;
        return info;
    }();
    return v.currInfo ? *v.currInfo : s_none;
}

bool DrawsLeadBars(EQimZstView& v, const CPass& pass, bool bTakenOver) {
    const EQimSinHqInfo& info = Quote(v);
    if (!info.zsflag || !v.m_appDelegate || !v.m_appDelegate->IsHsjSc(info.setcode)) return false;
    const std::string code = info.gpcode.value_or("");
    if (code.empty() || pass.bMultiDay || bTakenOver || v.m_bdpydflag) return false;
    if (std::find(v.m_lxzsarr.begin(), v.m_lxzsarr.end(), code) != v.m_lxzsarr.end()) return true;
    return code.size() >= 3 && code.compare(0, 3, "880") == 0;
}

// Strokes the line (x, y1)-(x, y2) on its own.
void StrokeBar(tk::IDrawContext& ctx, float x, float y1, float x2, float y2) {
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, x, y1)) ContextAddLineToPointIfValid(ctx, x2, y2);
    ctx.StrokePath();
}

// The lead bars of an index about the price pane's middle, the longest one
// third of half the pane. A lead that is not finite draws no bar and takes
// no part in the scale.
void PaintLeadBars(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state, const CPass& pass) {
    const std::vector<Minute_Unit>& data = v.m_MinuteData;
    float fMax = 0;
    for (const Minute_Unit& m : data) {
        if (m.now >= kNoValue && std::isfinite(m.lead)) fMax = std::max(fMax, std::fabs(m.lead));
    }
    const float fScale = fMax < kLeadMin ? 3.0F : 3.0F * fMax;
    CLayer layer(ctx, state);
    ctx.SetLineWidth(zst::kThinLine);
    const float fHalf = pass.Height() / 2;
    const float ym = pass.Top() + fHalf;
    int nColour = -1;  // 0 rise, 1 fall
    for (size_t i = 0; i < data.size(); ++i) {
        const Minute_Unit& m = data[i];
        if (!(m.now >= kNoValue) || !std::isfinite(m.lead) || std::fabs(m.lead) < kLeadMin)
            continue;
        const float fLength = std::fabs(m.lead) * fHalf / fScale;
        const bool bRise = m.lead > kNoValue;
        const float fEnd = bRise ? ym - fLength : ym + fLength;
        const float x = pass.X(i);
        if (!IsDrawable(x, fEnd) || !IsDrawable(x, ym)) break;
        if (nColour != (bRise ? 0 : 1)) {
            nColour = bRise ? 0 : 1;
            layer.Colour(bRise ? pass.Colours().HQ_KPCOLOR : pass.Colours().HQ_KNCOLOR2);
        }
        StrokeBar(ctx, x, fEnd, x, ym);
    }
}

// A price line (the price or the overlaid index): its first point, then the
// walk. In single-day mode a known opening price and a first minute that
// traded start the line at the strip's edge.
template <class TPlotted>
void PaintPriceLine(EQimZstView& v, tk::IDrawContext& ctx, const CPass& pass,
                    const std::vector<Minute_Unit>& data, float fOpen, TPlotted plotted) {
    CLineWalk line(ctx);
    const Minute_Unit& m0 = data[0];
    const float x1 = pass.L + 1 + pass.s;
    if (!pass.bMultiDay && fOpen > kNoValue && m0.nowvol != 0 && m0.now > kNoValue)
        line.Add(pass.L + pass.s, PriceY(v, pass, plotted(fOpen), 0));
    line.Add(x1, PriceY(v, pass, plotted(m0.now), 0));
    WalkMinutes(
        v, pass, line, data, [](const Minute_Unit& m) { return m.now; },
        [&](const Minute_Unit& m) { return plotted(m.now); });
    line.Stroke();
}

bool IsKnownPrice(float f) {
    return FmlIsValid(f) && f >= kNoValue;
}

bool DrawsAverage(EQimZstView& v, bool bTakenOver) {
    const EQimSinHqInfo& info = Quote(v);
    const uint32_t nBig = GetBigMarketType(static_cast<int16_t>(info.setcode));
    if (bTakenOver || nBig == kBigForeign) return false;
    if (nBig == kBigIndex && info.setcode != kIndexWithAverage) return false;
    if (v.m_bdpydflag || v.m_MinuteData.empty()) return false;
    if (v.trim(info.gpcode) == "IF300") return false;
    return info.gpcode.value_or("") != "399005";
}

// The call-auction volume bars: matched volume up from the host pane's
// bottom, the unmatched quantity down from its top.
void PaintCallAuctionBars(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state,
                          const CPass& pass) {
    CLayer layer(ctx, state);
    ctx.SetLineWidth(kBarLine);
    float fTop = 0, fBottom = 0, n = 0;
    auto host = [&](const tk::CRect& pane) {
        fTop = static_cast<float>(pane.origin.y);
        fBottom = static_cast<float>(pane.origin.y + pane.size.height);
        n = static_cast<float>(pane.size.height);
    };
    if (v.m_bqimvertmode) {
        for (int32_t k = 1; k <= 5; ++k) {
            const tk::CRect pane = v.GetZbRect(k);
            if (pane.size.height > zst::kPaneShown) {
                host(pane);
                break;
            }
        }
    } else if (v.m_bbrkfmode && v.m_bdynaMode) {
        const tk::CRect pane1 = v.GetZbRect(1);
        host(pane1.size.height > zst::kPaneShown ? pane1 : v.GetZbRect(2));
    } else {
        // Not settled for these layouts: the bars sit on the volume pane's
        // edges but are measured in a strip one point high, which gives
        // every bar the length 0. Kept so until a length is chosen.
        const float fBand = 2 * v.titleHeight;
        fBottom = v.m_bbrkfmode ? v.GetZbBottom() : fBand + 6 * v.perSecHeight;
        fTop = v.m_bbrkfmode ? v.GetZbTop() : fBand + pass.Height();
        n = 1;
    }
    const tagEQIMCLRCFG& c = pass.Colours();
    for (const Jhjj_Unit& point : v.m_JhjjData) {
        if (point.dwVolume <= 0) continue;
        const float x = AuctionX(pass, point.Second);
        const float y1 = fBottom - 0.5F;
        const float y1End = y1 - v.getYFromValue11(static_cast<float>(point.dwVolume), -n);
        const float y2 = fTop + 0.5F;
        const float y2End = y2 + v.getYFromValue11(static_cast<float>(point.dwLeaveQty), -n);
        if (!IsDrawable(x, y1) || !IsDrawable(x, y1End) || !IsDrawable(x, y2End)) break;
        layer.Colour(point.dwLeaveQty > 0   ? c.HQ_KPCOLOR
                     : point.dwLeaveQty < 0 ? c.HQ_KNCOLOR2
                                            : c.HQ_LEVELCOLOR);
        StrokeBar(ctx, x, y1, x, y1End);
        StrokeBar(ctx, x, y2, x, y2End);
    }
}

// The minute volume bars. In the BrKf layout a bar takes the colour of the
// price move into its minute.
void PaintVolumeBars(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state, const CPass& pass) {
    const std::vector<Minute_Unit>& data = v.m_MinuteData;
    CLayer layer(ctx, state);
    ctx.SetLineWidth(kBarLine);
    // Outside the BrKf layout no colour is chosen: the bars keep the one
    // the layer before them set (the average line's when it was drawn).
    if (!v.m_bbrkfmode) ctx.SetStrokeColor(state.stroke);
    const float fBase =
        (v.m_bqimvertmode || v.m_bbrkfmode ? v.GetZbBottom()
                                           : 2 * v.titleHeight + 6 * v.perSecHeight) -
        1;
    const float fClose = Quote(v).closeP;
    int nColour = -1;  // 0 rise or level, 1 fall
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].nowvol == 0) continue;
        const float fTop = v.getYFromValue(static_cast<float>(data[i].nowvol), 0);
        const float x = pass.X(i);
        const float fEnd = std::min(fBase, fTop);
        if (!IsDrawable(x, fBase) || !IsDrawable(x, fEnd)) break;
        if (v.m_bbrkfmode) {
            const float fRef = i == 0 ? fClose : data[i - 1].now;
            const int nNew = data[i].now < fRef ? 1 : 0;
            if (nNew != nColour) {
                nColour = nNew;
                layer.Colour(nNew ? pass.Colours().HQ_KNCOLOR2 : pass.Colours().HQ_KPCOLOR);
            }
        }
        StrokeBar(ctx, x, fBase, x, fEnd);
    }
}

// The open-interest line in the volume pane, each step stroked on its own;
// minutes without open interest are bridged.
void PaintOpenInterest(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state,
                       const CPass& pass) {
    const std::vector<Minute_Unit>& data = v.m_MinuteData;
    CLayer layer(ctx, state);
    layer.Colour(pass.Colours().HQ_CCLCOLOR);
    ctx.SetLineWidth(kBarLine);
    float fPrevX = pass.X(0);
    float fPrevY = v.getCCLYFromValue(static_cast<float>(data[0].volinstock));
    for (size_t i = 1; i < data.size(); ++i) {
        if (data[i].volinstock <= 0) continue;
        const float x = pass.X(i);
        const float y = v.getCCLYFromValue(static_cast<float>(data[i].volinstock));
        if (!IsDrawable(x, y)) break;
        if (IsDrawable(fPrevX, fPrevY)) StrokeBar(ctx, fPrevX, fPrevY, x, y);
        fPrevX = x;
        fPrevY = y;
    }
}

// The data layers, under the data lock.
void PaintDataLayers(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state, const CPass& pass,
                     bool bOverlay, bool bTakenOver) {
    const std::vector<Minute_Unit>& data = v.m_MinuteData;
    const tagEQIMCLRCFG& c = pass.Colours();
    if (DrawsLeadBars(v, pass, bTakenOver)) PaintLeadBars(v, ctx, state, pass);
    if (!bTakenOver) {
        CLayer layer(ctx, state);
        ctx.SetLineWidth(PriceLineWidth(v, pass.bMultiDay));
        layer.Colour(c.HQ_NOWLINECOLOR);
        PaintPriceLine(v, ctx, pass, data, Quote(v).openP, [](float f) { return f; });
    }
    const float fBase = v.m_fbaseprice;
    const float fIndexBase = v.m_fbaseprice_layzs;
    if (bOverlay && IsKnownPrice(fBase) && IsKnownPrice(fIndexBase) &&
        !v.m_MinuteData_LayZs.empty() && !bTakenOver) {
        CLayer layer(ctx, state);
        ctx.SetLineWidth(PriceLineWidth(v, pass.bMultiDay));
        if (v.m_ColourInfo && v.m_ColourInfo->PZDJSZ_ZstDjColor1())
            layer.Colour(*v.m_ColourInfo->PZDJSZ_ZstDjColor1());
        // The index at the price the security would have after the same
        // relative move.
        PaintPriceLine(
            v, ctx, pass, v.m_MinuteData_LayZs, v.m_fopenprice_layzs,
            [fBase, fIndexBase](float f) { return fBase * (1 + (f - fIndexBase) / fIndexBase); });
    }
    if (DrawsAverage(v, bTakenOver)) {
        CLayer layer(ctx, state);
        ctx.SetLineWidth(AverageLineWidth(v, pass.bMultiDay));
        layer.Colour(c.HQ_JUNXIANCOLOR);
        CLineWalk line(ctx);
        line.Add(pass.L + 1 + pass.s, PriceY(v, pass, data[0].average, 0));
        auto average = [](const Minute_Unit& m) { return m.average; };
        WalkMinutes(v, pass, line, data, average, average);
        line.Stroke();
    }
    if (pass.bJhjj) PaintCallAuctionBars(v, ctx, state, pass);
    const bool bPaneDrawsVolume = v.m_bqimvertmode || v.m_bheriflag || v.m_bdpydflag;
    if (!bPaneDrawsVolume || v.m_bqimvertmode_hisflag) PaintVolumeBars(v, ctx, state, pass);
    if ((pass.nMarketType == kPaintFuturesType || v.m_gglb == "QQGG") && !Quote(v).zsflag &&
        !pass.bMultiDay)
        PaintOpenInterest(v, ctx, state, pass);
}

void PaintMineMark(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state, const CPass& pass) {
    CLayer layer(ctx, state);
    layer.Colour(pass.Colours().HQ_MINECOLOR);
    const tk::CColor colour = EQimGetData::GetNSColor(pass.Colours().HQ_MINECOLOR);
    const tk::CFontDesc font = tk::SystemFont(kMineFontSize);
    const float fVersion = v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0;
    QimNSString::drawInMyRect("*", ctx, tk::CRect(pass.L, v.titleHeight - 2, kMineBox, kMineBox),
                              &font, fVersion, &colour);
}

// The time-axis labels follow a changed unit width (never on the first
// pass; every pass while the width has a fraction).
void FollowUnitWidth(EQimZstView& v) {
    if (v.nlastsecwidth == -1) {
        v.nlastsecwidth = WholeUnits(v.mySecWidth);
    } else if (static_cast<float>(v.nlastsecwidth) != v.mySecWidth) {
        v.nlastsecwidth = WholeUnits(v.mySecWidth);
        v.setTimeAxiesLabel();
    }
}

// The later layers: quote caption, indicator panes, signal markers and
// trade marks, at the grid's alpha in the BrKf layout.
void PaintLaterLayers(EQimZstView& v, tk::IDrawContext& ctx, CPassState& state) {
    if (v.m_bdynaMode && v.m_bbrkfmode) {
        CLayer layer(ctx, state);
        v.drawZsCaption();
    }
    {
        CLayer layer(ctx, state);
        if ((v.m_bqimvertmode || v.m_bheriflag) && !v.m_bqimvertmode_hisflag) {
            v.drawZb(ctx, 0);
            v.drawDpyd(ctx);
            for (int32_t k = 1; k <= 5; ++k)
                v.drawZb(ctx, k);
        } else if (v.m_bdpydflag) {
            v.drawDpyd(ctx);
            v.drawZb(ctx, 1);
        }
    }
    CLayer layer(ctx, state);
    v.drawJyBsIcon(ctx);
}

void PaintPass(EQimZstView& v, tk::IDrawContext& ctx) {
    // The toolkit draws text upright in any user space, so no text matrix
    // needs resetting.
    ctx.SetLineJoin(tk::kLineJoinRound);
    CPass pass;
    pass.pColours = v.eGetData ? &v.eGetData->Colorcfg() : &zst::NoColours();
    const tagEQIMCLRCFG& c = pass.Colours();
    CPassState state;
    {
        CLayer layer(ctx, state);
        layer.Colour(c.HQ_BACKCOLOR);
        ctx.FillRect(tk::CRect(0, 0, v.viewWidth, v.viewHeight));
    }
    const bool bOverlay = !v.m_MinuteData_LayZs.empty() && v.m_custom->m_nautolayType_zst() > 0 &&
                          (v.m_bqimvertmode || v.m_custom->bbrkfflag() || v.m_bheriflag) &&
                          !v.m_bduorzst && !v.m_bhisflag && v.IsRightLay();
    if (v.m_delegate && v.m_delegate->IsAppInBackGround()) return;

    if (v.m_bbrkfmode) {
        const bool bPanel = v.m_bhavemmpflag && v.m_bdynaMode && !v.m_bduorzst && !v.m_bhisflag;
        v.m_nrightblank = bPanel ? v.m_mmpwidth : 5;
    } else {
        v.m_nleftblank = 3;
    }
    pass.pView = &v;
    pass.p0 = v.GetZbRect(0);
    pass.L = static_cast<float>(v.m_nleftblank);
    pass.W = static_cast<float>(v.viewWidth) - pass.L - v.m_nrightblank;
    pass.bMultiDay = v.m_bduorzst;
    const bool bExtended = IsExtendedSession(v);
    v.perSecWidth = pass.bMultiDay ? pass.W / 5 : pass.W / (bExtended ? 6.75F : 6.0F);
    v.mySecWidth = v.perSecWidth;
    pass.nMarketType = v.getMarketTypeFromSetCode(static_cast<int16_t>(Quote(v).setcode));
    pass.bJhjj = v.IsJhjjFlag();
    if (pass.bJhjj) {
        v.perSecWidth = v.mySecWidth = pass.W / v.m_ftotalnum;
        pass.s = v.mySecWidth * v.m_fbaserate;
        PaintCallAuctionBoxes(v, ctx, state, pass);
    }
    pass.nDayLen = std::max(1, v.GetZstDayMinLen());

    ctx.SetShouldAntialias(false);
    if (v.dataFlag && !v.m_MinuteData.empty() && v.m_bbrkfmode && !v.m_bsmallxcmode) {
        std::lock_guard<std::mutex> lock(v.dataCondition);
        if (!v.m_MinuteData.empty()) PaintPriceArea(v, ctx, state, pass);
    }
    if (!v.DrawZstGrid(ctx, pass.p0, pass.nMarketType, pass.bJhjj, pass.bJhjj ? v.m_fbaserate : 0))
        return;
    // What the grid leaves set: its colour and, in the BrKf layout, the
    // alpha of its dashed line for the rest of the pass.
    state.stroke = EQimGetData::GetNSColor(c.HQ_AXISCOLOR);
    if (v.m_bbrkfmode) state.fAlpha = c.HQ_FXTHERIALPHA;

    if (v.m_MinuteData.empty()) return;
    ctx.SetShouldAntialias(true);
    if (pass.bJhjj && !v.m_JhjjData.empty()) PaintCallAuctionPrice(v, ctx, state, pass);
    v.m_pos = v.GetZstMinuteStep(pass.bJhjj);
    const bool bTakenOver = PricePaneTakenOver(v);
    if (v.dataFlag) {
        std::lock_guard<std::mutex> lock(v.dataCondition);
        if (!v.m_MinuteData.empty()) PaintDataLayers(v, ctx, state, pass, bOverlay, bTakenOver);
    }
    if (v.haveMineFlag) PaintMineMark(v, ctx, state, pass);
    FollowUnitWidth(v);
    PaintLaterLayers(v, ctx, state);
}

}  // namespace

void EQimZstView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CView::DrawRect(ctx, rDirty);
    PaintPass(*this, ctx);
    preUpdate();
}
