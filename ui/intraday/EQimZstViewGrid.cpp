// The grid step of the paint pass: pane frames, horizontal lines, the BrKf
// layout's dashed middle line and the vertical time separators, one a day in
// multi-day mode, else the session boundaries and time lines of the
// security's market. All separators go into one path, stroked once.
//
// The grid runs inside its own saved state with anti-aliasing as the pass
// set it (off); the pass sets the alpha of the dashed line again for its
// later layers.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kMiddleLine = 1.2;
constexpr double kDash = 3;
constexpr int32_t kSubPanes = 5;
constexpr float kDaysShown = 5;
constexpr float kFuturesUnitMinutes = 15;

bool IsShown(const tk::CRect& pane) {
    return pane.size.height > zst::kPaneShown;
}

// A boundary of the session table as a whole number of minutes: its leading
// digits (0 for none), held in an int.
int32_t MinuteOf(const platform::CValue& entry) {
    if (entry.Kind() == platform::ValueKind::kInteger) {
        const int64_t n = entry.AsInteger();
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(n);
    }
    const long n = std::strtol(entry.AsText().c_str(), nullptr, 10);
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

// One row of the session walk.
struct CSessionRow {
    float fUnitMinutes;     // m (row 105: chosen from D)
    bool bZeroIsOneMinute;  // D = 0 counts as 1 minute
    size_t nLeastEntries;
    int32_t nLastDrawn;     // sessions 0 … nLastDrawn are drawn
    int32_t nLastBoundary;  // boundaries after sessions 0 … nLastBoundary; −1 none
    bool bCheckEntries;     // skip a session the table does not hold whole
    bool bRealPositions;    // pos(o) = o / m as a real (row 105)
    int32_t nStep;
    int32_t nFirst;
    int32_t nFirstAbove;  // session 0 draws time lines when E′ exceeds this
};

CSessionRow Row101() {
    return {30, true, 4, 1, 0, false, false, 60, 60, 0};
}
CSessionRow Row104() {
    return {60, false, 2, 0, -1, false, false, 120, 120, 0};
}
CSessionRow Row105(int32_t nDay) {
    const int32_t u = nDay < 361 ? 15 : nDay < 721 ? 30 : 60;
    return {static_cast<float>(u), false, 2, 3, 2, true, true, 2 * u, 2 * u, 0};
}
CSessionRow RowF1(int32_t nSessions) {
    const int32_t step = nSessions < 4 ? 30 : 60;
    return {15, true, 2, 3, 2, true, false, step, step, 0};
}
CSessionRow RowF2() {
    return {15, true, 4, 1, 0, false, false, 60, 15, 15};
}
CSessionRow RowF3() {
    return {30, false, 2, 3, 2, true, false, 60, 60, 0};
}
CSessionRow RowF4() {
    return {60, false, 2, 0, 0, false, false, 120, 120, 0};
}

// The grid's geometry and the separators' path.
class CGrid {
public:
    CGrid(EQimZstView& v, tk::IDrawContext& ctx, const tk::CRect& p0)
        : m_v(v), m_ctx(ctx), m_p0(p0) {
        L = static_cast<float>(v.m_nleftblank);
        R = static_cast<float>(v.viewWidth) - v.m_nrightblank;
        W = static_cast<float>(v.viewWidth) - L - v.m_nrightblank;
        for (int32_t k = 1; k <= kSubPanes; ++k)
            m_panes[k - 1] = v.GetZbRect(k);
        const float fBand = 2 * v.titleHeight;
        yb0 = fBand + v.GetZtZbHeight();
        yb1 = fBand + 6 * v.perSecHeight;
        ybm = fBand + 5 * v.perSecHeight;
        m_bBrkf = v.m_bbrkfmode;
        m_bThroughSubPanes = v.m_custom->b3zstfxtflag() && v.m_bqimvertmode;
    }

    float L = 0, R = 0, W = 0;
    float yb0 = 0, yb1 = 0, ybm = 0;
    float s = 0;  // unit width

    const tk::CRect& Pane(int32_t k) const { return m_panes[k - 1]; }
    float Y0() const { return static_cast<float>(m_p0.origin.y); }
    float H() const { return static_cast<float>(m_p0.size.height); }
    float Y1() const { return static_cast<float>(m_p0.origin.y + m_p0.size.height); }

    // One segment; a segment with an end that is not finite is left out.
    void Segment(double x1, double y1, double x2, double y2) {
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
            return;
        if (ContextMoveToPointIfValid(m_ctx, x1, y1)) ContextAddLineToPointIfValid(m_ctx, x2, y2);
    }
    void Vertical(float x, float fTop, float fBottom) { Segment(x, fTop, x, fBottom); }
    void ThroughPane(float x, const tk::CRect& pane) {
        if (IsShown(pane))
            Vertical(x, static_cast<float>(pane.origin.y),
                     static_cast<float>(pane.origin.y + pane.size.height));
    }
    void ThroughSubPanes(float x) {
        for (int32_t k = 2; k <= kSubPanes; ++k)
            ThroughPane(x, Pane(k));
    }
    float X(float u) const { return L + u * s; }

    // The separator at u units: the price pane, and the volume pane as the
    // layout draws it.
    void Separator(float u) {
        const float x = X(u);
        Vertical(x, Y0(), Y1());
        if (m_bBrkf) {
            ThroughPane(x, Pane(1));
            if (m_bThroughSubPanes) ThroughSubPanes(x);
        } else {
            Vertical(x, yb0, yb1);
        }
    }

    void Frames();
    void MultiDay();
    void Type100(bool bJhjj, float B, bool bExtended);
    void SessionWalk(const CSessionRow& row, int32_t nSessions, int32_t nDay,
                     const platform::CValue& table);
    void DashedMiddle(const tagEQIMCLRCFG& c);

private:
    EQimZstView& m_v;
    tk::IDrawContext& m_ctx;
    tk::CRect m_p0;
    tk::CRect m_panes[kSubPanes];
    bool m_bBrkf = false;
    bool m_bThroughSubPanes = false;
};

void CGrid::Frames() {
    const float fMid = Y0() + H() / 2;
    if (!m_bBrkf) {
        m_ctx.SetLineWidth(kMiddleLine);
        Segment(L, fMid, R, fMid);
        m_ctx.StrokePath();
    }
    m_ctx.SetLineWidth(zst::kThinLine);
    Segment(L, Y0(), R, Y0());
    Segment(R, Y0(), R, Y1());
    Segment(R, Y1(), L, Y1());
    Segment(L, Y1(), L, Y0());
    m_ctx.StrokePath();
    const float q = H() / 4;
    const tk::CRect& p1 = Pane(1);
    if (m_bBrkf) {
        if (IsShown(p1)) {
            m_ctx.AddRect(p1);
            m_ctx.StrokePath();
        }
    } else {
        m_ctx.AddRect(tk::CRect(L, yb0, W, m_v.GetZtZbHeight() / 2));
        m_ctx.StrokePath();
    }
    m_ctx.SetLineWidth(zst::kThinLine);
    Segment(L, Y0() + q, R, Y0() + q);
    Segment(L, Y0() + 3 * q, R, Y0() + 3 * q);
    if (m_bBrkf) {
        if (IsShown(p1)) {
            const double y = p1.origin.y + p1.size.height / 2;
            Segment(L, y, R, y);
        }
    } else {
        Segment(L, ybm, R, ybm);
    }
    m_ctx.StrokePath();
    if (m_v.m_bqimvertmode && !m_v.m_bqimvertmode_hisflag) {
        for (int32_t k = 2; k <= kSubPanes; ++k) {
            const tk::CRect& pane = Pane(k);
            if (!IsShown(pane)) continue;
            m_ctx.AddRect(pane);
            m_ctx.StrokePath();
            m_ctx.SetLineWidth(zst::kThinLine);
            const double y = pane.origin.y + pane.size.height / 2;
            Segment(L, y, R, y);
            m_ctx.StrokePath();
        }
    }
}

// One separator between neighbouring days, in either layout through the
// volume pane (never the volume band).
void CGrid::MultiDay() {
    s = W / kDaysShown;
    for (int32_t u = 1; u <= 4; ++u) {
        const float x = X(static_cast<float>(u));
        Vertical(x, Y0(), Y1());
        ThroughPane(x, Pane(1));
        if (m_bThroughSubPanes) ThroughSubPanes(x);
    }
}

// The fixed layout of the main exchanges: the strip's middle and edge, then
// 10:30, 11:30 (13:00) and 14:00, and 15:00 with the extended session.
void CGrid::Type100(bool bJhjj, float B, bool bExtended) {
    const float fStrip[] = {B / 2, B};
    std::vector<float> lines = {3 + B, 1.5F + B, 4.5F + B};
    if (bExtended) lines.push_back(6 + B);
    if (bJhjj) {
        for (float u : fStrip)
            Vertical(X(u), Y0(), Y1());
        for (float u : fStrip)
            ThroughPane(X(u), Pane(1));
    }
    for (float u : lines)
        Vertical(X(u), Y0(), Y1());
    if (m_bBrkf) {
        if (bJhjj) {
            for (float u : fStrip)
                ThroughSubPanes(X(u));
        }
        for (float u : lines)
            ThroughPane(X(u), Pane(1));
        if (m_bThroughSubPanes) {
            for (float u : lines)
                ThroughSubPanes(X(u));
        }
    } else {
        if (bJhjj) {
            for (float u : fStrip)
                Vertical(X(u), yb0, yb1);
        }
        for (size_t i = 0; i < 3; ++i)
            Vertical(X(lines[i]), yb0, yb1);
    }
}

void CGrid::SessionWalk(const CSessionRow& row, int32_t nSessions, int32_t nDay,
                        const platform::CValue& table) {
    const float fDay = nDay == 0 && row.bZeroIsOneMinute ? 1.0F : static_cast<float>(nDay);
    const float fUnit = W / (fDay / row.fUnitMinutes);
    // D = 0 in the rows that do not count it as a minute: no width to draw
    // with, and the unit width of the last pass stays for the later layers.
    if (!std::isfinite(fUnit)) return;
    s = fUnit;
    m_v.mySecWidth = s;
    auto pos = [&](int32_t o) {
        if (row.bRealPositions) return static_cast<float>(o) / row.fUnitMinutes;
        return static_cast<float>(o / static_cast<int32_t>(row.fUnitMinutes));
    };
    const size_t nEntries = table.Count();
    int32_t E = 0;
    for (int32_t k = 0; k < nSessions; ++k) {
        if (nEntries < row.nLeastEntries) break;
        if (k > row.nLastDrawn) continue;
        const size_t nEnd = 2 * static_cast<size_t>(k) + 1;
        if (row.bCheckEntries && nEntries < nEnd + 1) continue;
        // A table shorter than the session (rows that do not check) reads
        // as no further minutes.
        const int32_t nOpen = MinuteOf(table.At(nEnd - 1));
        const int32_t nClose = MinuteOf(table.At(nEnd));
        const int64_t nNext = int64_t{E} + nClose - nOpen;
        if (nNext > std::numeric_limits<int32_t>::max() / 2 ||
            nNext < std::numeric_limits<int32_t>::min() / 2)
            break;
        const int32_t E2 = static_cast<int32_t>(nNext);
        if (k <= row.nLastBoundary) Separator(pos(E2));
        if (k == 0) {
            if (E2 > row.nFirstAbove) {
                for (int32_t o = row.nFirst; o < E2; o += row.nStep)
                    Separator(pos(o));
            }
        } else if (E < E2) {
            for (int32_t o = E + row.nStep; o < E2; o += row.nStep)
                Separator(pos(o));
        }
        E = E2;
    }
}

void CGrid::DashedMiddle(const tagEQIMCLRCFG& c) {
    m_ctx.SetLineDash(0, &kDash, 1);
    m_ctx.SetStrokeColor(EQimGetData::GetNSColor(c.GGK_AxisColor2));
    m_ctx.SetLineWidth(zst::kThinLine);
    m_ctx.SetAlpha(c.HQ_FXTHERIALPHA);
    const float fMid = Y0() + H() / 2;
    Segment(L, fMid, R, fMid);
    m_ctx.StrokePath();
    m_ctx.SetLineDash(0, nullptr, 0);
    m_ctx.SetStrokeColor(EQimGetData::GetNSColor(c.HQ_AXISCOLOR));
}

}  // namespace

bool EQimZstView::DrawZstGrid(tk::IDrawContext& ctx, const tk::CRect& p0, int16_t nMarketType,
                              bool bJhjj, float fBase) {
    const tagEQIMCLRCFG& c = eGetData ? eGetData->Colorcfg() : zst::NoColours();
    tk::CSaveGState save(ctx);
    ctx.SetFillColor(BackgroundColor());
    ctx.SetStrokeColor(EQimGetData::GetNSColor(c.HQ_AXISCOLOR));
    ctx.BeginPath();
    CGrid grid(*this, ctx, p0);
    grid.Frames();
    ctx.SetLineWidth(m_bdpydflag ? 0 : zst::kThinLine);

    if (m_bduorzst) {
        grid.MultiDay();
        mySecWidth = grid.s;
        if (m_5zstans.num <= 0) {
            ctx.StrokePath();
            if (m_bbrkfmode) grid.DashedMiddle(c);
            return false;
        }
    } else {
        const int32_t nSetcode = currInfo ? currInfo->setcode : 0;
        const std::string code = currInfo ? currInfo->gpcode.value_or("") : std::string();
        auto walk = [&](auto makeRow) {
            platform::CValue table = platform::CValue::Array();
            int32_t n = 0, nDay = 0;
            if (m_delegate) {
                const uint8_t nMarket = static_cast<uint8_t>(nSetcode & 0xff);
                n = m_delegate->getValidTimeWithMarketID(nMarket, table, code);
                nDay = m_delegate->getTimeDistanceWithMarketID(nMarket, code);
            }
            grid.SessionWalk(makeRow(n, nDay), n, nDay, table);
        };
        switch (nMarketType) {
            case 100: {
                grid.s = mySecWidth;
                const bool bExtended =
                    (m_zqlb == "ZQHG" || m_zqlb == "ZQOTHER") && m_custom->m_bzqhg_plustime();
                grid.Type100(bJhjj, fBase, bExtended);
                break;
            }
            case 101:
                walk([](int32_t, int32_t) { return Row101(); });
                break;
            case 104:
                walk([](int32_t, int32_t) { return Row104(); });
                break;
            case 105:
                walk([](int32_t, int32_t nDay) { return Row105(nDay); });
                break;
            case 102:
            case 103: {
                const int32_t S = nSetcode;
                if (S == 28 || S == 29 || S == 30 || S == 60 || S == 42 || S == 46) {
                    walk([](int32_t n, int32_t) { return RowF1(n); });
                } else if (S == 47) {
                    walk([](int32_t, int32_t) { return RowF2(); });
                } else if (S == 50 || nMarketType == 103) {
                    walk([](int32_t, int32_t) { return RowF3(); });
                } else if (S <= 20) {
                    walk([](int32_t, int32_t) { return RowF4(); });
                } else {
                    // Markets without a session layout: the width only.
                    int32_t nDay = 0;
                    if (m_delegate)
                        nDay = m_delegate->getTimeDistanceWithMarketID(
                            static_cast<uint8_t>(nSetcode & 0xff), code);
                    const float fDay = nDay == 0 ? 1.0F : static_cast<float>(nDay);
                    mySecWidth = grid.W / (fDay / kFuturesUnitMinutes);
                }
                break;
            }
            default:
                break;
        }
    }
    ctx.StrokePath();
    if (m_bbrkfmode) grid.DashedMiddle(c);
    return true;
}
