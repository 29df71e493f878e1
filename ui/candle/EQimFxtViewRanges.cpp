// Value ranges, scales and axis texts of the panes.
#include <algorithm>
#include <cmath>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/QimUtil.h"

namespace {

// Lows at or below this are not used as a divisor in Margin, and the same bound decides in
// CalcPriceRange whether the previous low end counted as cheap.
constexpr double kCheap = 0.01;
// The volume range ends one percent above the largest volume of the window.
constexpr float kVolHeadroom = 1.01F;
constexpr int32_t kMaxAxisDecimals = 4;

// A unit text, traditional when the settings ask for it.
std::string UnitText(const char* pszText) {
    return QimUtil::F(std::string(pszText)).value_or(pszText);
}

float Marker() {
    return FxtInvalidValue();
}

// The price margin of a range from its low end.
float Margin(float fHigh, float fLow) {
    // The margin is graded by the span relative to the low end. From 10 to 11 the ratio is 0.1 and
    // gives 0.01; from 10 to 10.5 it is 0.05 and gives 0.0015. A low at or under 0.01 skips the
    // division and counts as ratio 0.01, so it also gets 0.0015.
    const double r = static_cast<double>(fLow) > kCheap
                         ? (static_cast<double>(fHigh) - fLow) / static_cast<double>(fLow)
                         : kCheap;
    if (r >= 0.1) return 0.01F;
    if (r >= 0.01) return 0.0015F;
    if (r >= 0.0001) return 0.00015F;
    // A nearly flat range gets its own ratio as margin, so equal ends get 0 and stay equal.
    return static_cast<float>(r);
}

// Widens a range end by a valid value; a marker end takes it.
void Widen(float& fMax, float& fMin, float fHigh, float fLow) {
    // Each end is tested by itself, so a valid high still counts when the low beside it is a
    // marker.
    if (FxtIsValid(fHigh) && (!FxtIsValid(fMax) || fHigh > fMax)) fMax = fHigh;
    if (FxtIsValid(fLow) && (!FxtIsValid(fMin) || fLow < fMin)) fMin = fLow;
}

}  // namespace

// While the chart is shifted by part of a bar, one more bar is partly in view. With 60 bars and a
// positive offset that makes 61, but only if a bar exists left of the window; at m_LeftNum 0 it
// stays 60. The zoom flag suppresses the extra bar.
int32_t EQimFxtView::WindowCount() const {
    int32_t d = m_DrawNum;
    if (m_fklineoffset != 0 && !m_bzoomflag && (m_fklineoffset < 0 || m_LeftNum > 0)) ++d;
    return d;
}

// Finds the overlay bar of a date, with nHint, the index in the main list, as the first guess. The
// result points into m_AnalyseData_LayZs, so it must not be kept across a change of that list. A
// negative hint or an unknown date gives null, which callers must check.
const Analyse_Unit* EQimFxtView::GetZsUnit(int32_t nDate, int32_t nHint) const {
    const auto& lay = m_AnalyseData_LayZs;
    const auto n = static_cast<int32_t>(lay.size());
    if (nHint < 0) return nullptr;
    auto at = [&](int32_t i) { return &lay[static_cast<size_t>(i)]; };
    if (nHint < n) {
        if (lay[static_cast<size_t>(nHint)].date == nDate) return at(nHint);
        // The date at the hint tells which way to walk, which finds the bar quickly when the dates
        // ascend.
        if (lay[static_cast<size_t>(nHint)].date > nDate) {
            for (int32_t i = nHint - 1; i >= 0; --i)
                if (at(i)->date == nDate) return at(i);
        } else {
            for (int32_t i = nHint + 1; i < n; ++i)
                if (at(i)->date == nDate) return at(i);
        }
        // The directed walk can miss a date when the list is not in order, so the whole list is
        // tried before giving up.
        for (int32_t i = 0; i < n; ++i)
            if (at(i)->date == nDate) return at(i);
        return nullptr;
    }
    // The hint lies past the end of a shorter overlay list, so the search starts at its newest
    // bar.
    for (int32_t i = n - 1; i >= 0; --i)
        if (at(i)->date == nDate) return at(i);
    return nullptr;
}

void EQimFxtView::calIt() {
    CalcPriceRange(false);
}

// Same ranges as calIt, but a hidden view keeps the ones it has.
void EQimFxtView::calIt3() {
    if (m_bhideflag) return;
    CalcPriceRange(true);
}

void EQimFxtView::CalcPriceRange(bool bChip) {
    // Ranges run where the bars change: on the main thread only.
    TK_CHECK_MAIN_THREAD();
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    // With a positive offset the bar before m_LeftNum is partly visible, so it must count in the
    // range too.
    const int32_t i0 = m_fklineoffset > 0 && m_LeftNum > 0 ? m_LeftNum - 1 : m_LeftNum;
    // The overlay takes part only when its bars, the setting, a fitting period and a code are all
    // present; otherwise its range ends stay markers.
    const bool bLay = !m_AnalyseData_LayZs.empty() && m_custom &&
                      m_custom->m_nautolayType_fxt() > 0 && IsLayPeriod() && !m_zscode.empty();
    // These zeros stand when the window starts outside the list. Both price ends then become 0 and
    // ScaleFactors sets both factors to 0.
    float H = 0, L = 0, V = 0, O = 0;
    float Lz = 0;
    if (i0 >= 0 && i0 < nBars) {
        const Analyse_Unit& first = m_AnalyseData[static_cast<size_t>(i0)];
        H = first.highp;
        L = first.lowp;
        V = first.volumn;
        O = first.openp;
        m_MaxIndex = m_MinIndex = m_LeftNum;
        m_MaxPrice_LayZs = m_MinPrice_LayZs = Marker();
        float Oz = Marker();
        if (bLay) {
            if (const Analyse_Unit* z = GetZsUnit(first.date, i0)) {
                m_MaxPrice_LayZs = z->highp;
                m_MinPrice_LayZs = z->lowp;
                Oz = z->openp;
            }
        }
        // The window may reach past the newest bar, so the end is cut at the list's size.
        const int32_t nEnd = std::min(i0 + WindowCount(), nBars);
        for (int32_t i = i0; i < nEnd; ++i) {
            if (bChip && m_bhideflag) break;
            const Analyse_Unit& b = m_AnalyseData[static_cast<size_t>(i)];
            if (b.highp > H) {
                H = b.highp;
                m_MaxIndex = i;
            }
            if (b.lowp < L) {
                L = b.lowp;
                m_MinIndex = i;
            }
            V = std::max(V, b.volumn);
            if (bLay) {
                if (const Analyse_Unit* z = GetZsUnit(b.date, i)) {
                    Widen(m_MaxPrice_LayZs, m_MinPrice_LayZs, z->highp, z->lowp);
                    // The first window bar may have no overlay bar of its date. The first valid
                    // overlay open found later then serves as the base.
                    if (!FxtIsValid(Oz)) Oz = z->openp;
                }
            }
        }
        // L stays the low of the chart's own bars, while Lz may be pulled lower by the overlay.
        // Both are needed below.
        Lz = L;
        if (bLay) {
            // The overlay has its own price level, so its extremes are taken as ratios to its
            // first open and applied to the first open of the main bars. An overlay opening at
            // 3000 with a high of 3150 gives 1.05; with a main open of 10 the range must reach
            // 10.5. Without a usable open, 1.1 and 0.9 are assumed.
            float C = 1.1F, B = 0.9F;
            if (FxtIsValid(Oz) && std::fabs(Oz) > kUsable) {
                C = FxtIsValid(m_MaxPrice_LayZs) ? (m_MaxPrice_LayZs - Oz) / Oz + 1 : 1.1F;
                B = FxtIsValid(m_MinPrice_LayZs) ? (m_MinPrice_LayZs - Oz) / Oz + 1 : 0.9F;
            }
            H = std::max(H, C * O);
            Lz = std::min(L, B * O);
        }
    }
    const float m = Margin(H, Lz);
    // This must be read before m_MinPrice is overwritten: it tests the low end left by the
    // previous pass. If that was under 0.01, the new low end comes from the bars alone, without
    // the overlay.
    const bool bLowWasCheap = static_cast<double>(m_MinPrice) < kCheap;
    // Both ends move outward by the margin. A range of 10 to 10.5 has margin 0.0015 and becomes
    // about 9.985 to 10.516.
    m_MaxPrice = H * (1 + m);
    m_MinPrice = (1 - m) * (bLowWasCheap ? L : Lz);
    m_MaxVol = V * kVolHeadroom;
    // The factors are derived from the two ends, so this has to follow every change of them.
    ScaleFactors();
}

// Turns the price span into height per unit of price: eight or six divisions for the price pane,
// two for the indicator factor. With a division height of 20 and a span of 2, six divisions give
// 60 and the indicator factor is 20.
void EQimFxtView::ScaleFactors() {
    const float fDivisions = m_bqimvertmode || m_btwomode ? 8.0F : 6.0F;
    const float fSpan = m_MaxPrice - m_MinPrice;
    // An empty or flat range maps every price onto the pane's bottom.
    if (!(std::fabs(fSpan) > 0) || !std::isfinite(fSpan)) {
        m_PricePerUnit = 0;
        m_PricePerUnitZB = 0;
        return;
    }
    m_PricePerUnit = fDivisions * m_fPerUnitHeight / fSpan;
    m_PricePerUnitZB = 2 * m_fPerUnitHeight / fSpan;
}

void EQimFxtView::CalcMaxMin_unit(int32_t nFormula, const std::vector<zb_Unit>& list, bool bShow,
                                  float* pMax, float* pMin, const std::string& name) {
    *pMax = *pMin = Marker();
    // A hidden pane or an unknown formula leaves both results as markers, which GetZbAxis turns
    // into empty texts.
    if (!bShow || m_tcalc == nullptr) return;
    // The index is tried first; the caption name is a fallback for when the index finds no
    // formula.
    const tag_INDEXINFO* pFormula = m_tcalc->GetFormulaAt(kFmlGroupIndicator, nFormula);
    if (pFormula == nullptr && !name.empty()) pFormula = ZstFindFormula(m_tcalc, name);
    if (pFormula == nullptr) return;
    const auto n = static_cast<int32_t>(list.size());
    const bool bPositive = m_fklineoffset > 0 && m_LeftNum > 0;
    // With a positive offset the scan starts two bars before m_LeftNum, but not below 0: m_LeftNum
    // 5 starts at 3, m_LeftNum 2 at 0.
    int32_t s = bPositive ? (m_LeftNum < 3 ? 0 : m_LeftNum - 2) : std::max(m_LeftNum, 0);
    const int32_t nLeft = bPositive ? m_LeftNum - 1 : m_LeftNum;
    if (n <= 0 || nLeft > n) return;
    const int32_t nCount = std::min(WindowCount(), n - s);
    const std::string code = zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode));
    // For SAR only the first line counts; otherwise the formula's line count is used, capped at
    // kFmlMaxLines.
    const int32_t nLines = code == "SAR" ? 1 : std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    float fMax = Marker(), fMin = Marker();
    for (int32_t i = s; i < s + nCount && i < n; ++i) {
        list[static_cast<size_t>(i)].WidenByLines(nLines, fMax, fMin);
    }
    // These are measured together with the prices, so their range is at least the price range.
    // CalcPriceRange must therefore have run before.
    if (code == "SAR" || code == "BOLL" || pFormula->nDrawMode == 1) {
        fMax = FxtIsValid(fMax) ? std::max(fMax, m_MaxPrice) : m_MaxPrice;
        fMin = FxtIsValid(fMin) ? std::min(fMin, m_MinPrice) : m_MinPrice;
    } else if (code == "MACD") {
        float a = 0;
        if (FxtIsValid(fMax)) a = std::fabs(fMax);
        if (FxtIsValid(fMin)) a = std::max(a, std::fabs(fMin));
        fMax = FxtIsValid(fMax) ? std::max(fMax, a) : a;
        fMin = FxtIsValid(fMin) ? std::min(fMin, a) : a;
    } else if (pFormula->nDrawMode == 512) {
        // In this mode the lines set the price range itself: a valid end overwrites the member,
        // and a missing end is borrowed from it. The call thus changes more than its two out
        // parameters.
        if (FxtIsValid(fMax)) m_MaxPrice = fMax;
        if (FxtIsValid(fMin)) m_MinPrice = fMin;
        if (!FxtIsValid(fMax)) fMax = m_MaxPrice;
        if (!FxtIsValid(fMin)) fMin = m_MinPrice;
    }
    // Past this point the results are numbers, never markers, even if no bar in the window had a
    // value.
    if (!FxtIsValid(fMax)) fMax = 0;
    if (!FxtIsValid(fMin)) fMin = 0;
    // Ends this close would leave hardly any span to scale by. A pane holding nothing but zeros,
    // or no values at all, gets the range 0 to 0.0102.
    if (fMax - fMin < kUsable) {
        if (fMax == 0 && fMin == 0) {
            fMax = 0.0102F;
        } else {
            fMax = static_cast<float>(static_cast<double>(fMax) * 1.02);
            fMin = static_cast<float>(static_cast<double>(fMin) * 0.08);
        }
    }
    *pMax = fMax;
    *pMin = fMin;
}

// Computes the range of each indicator pane, then lets the top pane's lines widen or replace the
// price range. It needs m_MaxPrice and m_MinPrice from CalcPriceRange, so calIt has to come first,
// as in display2.
void EQimFxtView::CalcMaxMin() {
    TK_CHECK_MAIN_THREAD();
    struct Range {
        int32_t nIndex;
        const std::vector<zb_Unit>* pList;
        bool bShown;
        float* pMax;
        float* pMin;
    };
    // The position in this table is the pane number; it also indexes m_zbcaptions and abDone, so
    // the order must not change.
    std::array<Range, kPaneCount> panes = {{
        {m_ntopzbindex, &m_ZbDataTop, m_bshowtopzbflag, &m_MaxZb_top, &m_MinZb_top},
        {m_nmidzbindex, &m_ZbDataMid, m_bshowmidzbflag, &m_MaxZb_mid, &m_MinZb_mid},
        {m_nbotzbindex, &m_ZbData, m_bshowbotzbflag, &m_MaxZb, &m_MinZb},
        {m_nf3zbindex, &m_ZbDataf3, m_bshowf3zbflag, &m_MaxZb_f3, &m_MinZb_f3},
        {m_nf4zbindex, &m_ZbDataf4, m_bshowf4zbflag, &m_MaxZb_f4, &m_MinZb_f4},
        {m_nf5zbindex, &m_ZbDataf5, m_bshowf5zbflag, &m_MaxZb_f5, &m_MinZb_f5},
    }};
    std::array<bool, kPaneCount> abDone{};
    // Computes one pane and hands its range to the later shown panes with the same formula, which
    // saves scanning the same lines again. If panes 2 and 3 both show formula 7, pane 3 copies
    // from pane 2 and is then skipped.
    auto compute = [&](int32_t k, const std::array<int32_t, 5>& later) {
        Range& r = panes[static_cast<size_t>(k)];
        CalcMaxMin_unit(r.nIndex, *r.pList, r.bShown, r.pMax, r.pMin,
                        m_zbcaptions[static_cast<size_t>(k)]);
        abDone[static_cast<size_t>(k)] = true;
        // A hidden pane has marker ends, which must not be copied to a pane that is shown.
        if (!r.bShown) return;
        for (int32_t j : later) {
            // Unused places in the list hold -1.
            if (j < 0 || abDone[static_cast<size_t>(j)]) continue;
            Range& o = panes[static_cast<size_t>(j)];
            if (!o.bShown || o.nIndex != r.nIndex) continue;
            *o.pMax = *r.pMax;
            *o.pMin = *r.pMin;
            abDone[static_cast<size_t>(j)] = true;
        }
    };
    // Pane 2 goes first, so the others can take over its range.
    compute(2, {0, 1, 3, 4, 5});
    for (int32_t k : {0, 1, 3, 4, 5}) {
        if (abDone[static_cast<size_t>(k)]) continue;
        // Collects the panes after k, since the earlier ones are already done. For pane 1 this
        // gives 3, 4, 5, -1, -1.
        std::array<int32_t, 5> later{-1, -1, -1, -1, -1};
        size_t nAt = 0;
        bool bAfter = false;
        for (int32_t j : {0, 1, 3, 4, 5}) {
            if (j == k)
                bAfter = true;
            else if (bAfter)
                later[nAt++] = j;
        }
        compute(k, later);
    }
    // Equal ends would give a scale of 0, so they are spread: 10 becomes 11.1 and 8.8. Two zeros
    // stay equal and are left to ScaleFactors.
    if (m_MaxPrice == m_MinPrice) {
        m_MaxPrice *= 1.11F;
        m_MinPrice *= 0.88F;
    }
    const tag_INDEXINFO* pTop = PaneFormula(0);
    // Here the top pane's lines share the price scale, so the price range grows to hold them
    // unless the setting forbids it.
    if (pTop != nullptr && pTop->nDrawMode == 1 && m_bshowtopzbflag &&
        !(m_custom && m_custom->bnoyxztzb() != 0)) {
        bool bMax = false, bMin = false;
        if (FxtIsValid(m_MaxZb_top) && m_MaxZb_top > m_MaxPrice) {
            m_MaxPrice = m_MaxZb_top;
            bMax = true;
        }
        if (FxtIsValid(m_MinZb_top) && m_MinZb_top < m_MinPrice) {
            m_MinPrice = m_MinZb_top;
            bMin = true;
        }
        // Nothing moves unless the lines exceed the price range. A moved end gets its margin
        // first, then both ends get one more. If the high end rises to 11 over a low of 10, it
        // goes to 11.11 and then to about 11.22, and the low goes to 9.9.
        if (bMax || bMin) {
            const float m = Margin(m_MaxPrice, m_MinPrice);
            if (bMax) m_MaxPrice *= 1 + m;
            if (bMin) m_MinPrice *= 1 - m;
            const float m2 = Margin(m_MaxPrice, m_MinPrice);
            m_MaxPrice *= 1 + m2;
            m_MinPrice *= 1 - m2;
        }
    } else if (pTop != nullptr && pTop->nDrawMode == 512 && FxtIsValid(m_MaxZb_top) &&
               FxtIsValid(m_MinZb_top)) {
        // In this mode the price range is replaced by the range of the lines, so it can also
        // become narrower.
        m_MaxPrice = m_MaxZb_top;
        m_MinPrice = m_MinZb_top;
        const float m = Margin(m_MaxPrice, m_MinPrice);
        m_MaxPrice *= 1 + m;
        m_MinPrice *= 1 - m;
    }
    // The ends may have moved since CalcPriceRange set the factors.
    ScaleFactors();
}

// ---------------------------------------------------------------------------
// Axis texts.

std::string EQimFxtView::GetMainAxis(int32_t nDecimals, float fValue) const {
    if (!FxtIsValid(fValue) || m_AnalyseData.empty()) return {};
    // Decimals from an answer count only within 0 to 5, and at most 4 here.
    return HubPriceText(fValue, std::min(HubDecimals(nDecimals), kMaxAxisDecimals));
}

// Picks the power of ten by which volumes are shortened on the axis, counted in m_fvolunit. A
// volume of 5e6 such units gives 100 and is shown as 50000. The choice is also stored in fVolUnit,
// which GetVolAxis reads. Exactly 1e8 still falls to 1000, because the larger steps need a
// strictly greater value.
float EQimFxtView::GetVolUnit(float fVolume) {
    const double x = static_cast<double>(fVolume) / static_cast<double>(m_fvolunit);
    if (x > 1e13)
        fVolUnit = 1e9F;
    else if (x > 1e12)
        fVolUnit = 1e8F;
    else if (x > 1e11)
        fVolUnit = 1e7F;
    else if (x > 1e10)
        fVolUnit = 1e6F;
    else if (x > 1e8)
        fVolUnit = 1e4F;
    else if (x >= 1e7)
        fVolUnit = 1000;
    else if (x >= 1e6)
        fVolUnit = 100;
    else if (x >= 1e5)
        fVolUnit = 10;
    else
        fVolUnit = 1;
    return fVolUnit;
}

bool EQimFxtView::IsFtMaxFlag2() const {
    return m_bftmaxflag && m_nftmaxindex == 0;
}

// Gives either the top volume or the label of its unit, so the two calls belong together. Each
// call picks the unit anew from m_MaxVol, so number and label agree as long as the range does not
// change between them.
std::string EQimFxtView::GetVolAxis(bool bValue) {
    if (IsFtMaxFlag2() || m_AnalyseData.empty()) return {};
    GetVolUnit(m_MaxVol);
    if (bValue) return HubPriceText(m_MaxVol / m_fvolunit / fVolUnit, 0);
    // Comparing floats exactly works here because GetVolUnit assigns these very constants. A unit
    // of 1 has no label.
    if (fVolUnit == 1e9F) return UnitText("X10亿");
    if (fVolUnit == 1e8F) return UnitText("X1亿");
    if (fVolUnit == 1e7F) return UnitText("X1千万");
    if (fVolUnit == 1e6F) return UnitText("X1百万");
    if (fVolUnit == 1e4F) return UnitText("X1万");
    if (fVolUnit == 1000) return "X1000";
    if (fVolUnit == 100) return "X100";
    if (fVolUnit == 10) return "X10";
    return {};
}

// Text of one of three axis lines: 0 is the top, 1 the middle, 2 the bottom.
std::string EQimFxtView::GetZbAxis(int32_t nPane, int32_t nLine) const {
    if (IsFtMaxFlag2() || m_AnalyseData.empty()) return {};
    // Pane 2 uses these values, and so does any number without a case below.
    float fMax = m_MaxZb, fMin = m_MinZb;
    switch (nPane) {
        case 1:
            fMax = m_MaxZb_mid, fMin = m_MinZb_mid;
            break;
        case 3:
            fMax = m_MaxZb_f3, fMin = m_MinZb_f3;
            break;
        case 4:
            fMax = m_MaxZb_f4, fMin = m_MinZb_f4;
            break;
        case 5:
            fMax = m_MaxZb_f5, fMin = m_MinZb_f5;
            break;
        default:
            break;
    }
    if (!FxtIsValid(fMax) || !FxtIsValid(fMin)) return {};
    const tag_INDEXINFO* pFormula =
        m_tcalc != nullptr ? m_tcalc->GetFormulaAt(kFmlGroupIndicator, GetFtZbIndex(nPane))
                           : nullptr;
    const std::string code =
        pFormula != nullptr ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode)) : "";
    // Lines are evenly spaced: for a range of 2 to 8 the three values are 8, 5 and 2.
    const float v = fMax - static_cast<float>(nLine) * (fMax - fMin) / 2;
    // Decimals from an answer count only within 0 to 5.
    const int32_t nPre = HubDecimals(currInfo.dataPreMac);
    const int32_t nDefault = nPre >= 3 ? 3 : 2;
    if (code == "MACD") {
        if (nLine == 0) return HubPriceText(fMax, nDefault);
        if (nLine == 2) return HubPriceText(fMin, nDefault);
        return "0";
    }
    // No decimals for these, and the bottom line stays without text.
    if (code == "AMO") return nLine == 2 ? std::string() : HubPriceText(v, 0);
    if (code == "OBV") {
        // Decimals of the three magnitudes by the snapshot's decimals.
        struct Row {
            int32_t nMillions, nTenThousands, nPlain;
        };
        // The row is the snapshot's decimal count, 0 to 3; any other count uses 0, 3, 3. With
        // three decimals, 2.5e8 is written as 250 in millions with two decimals.
        static constexpr Row kRows[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {2, 2, 3}};
        const Row r = nPre >= 0 && nPre <= 3 ? kRows[nPre] : Row{0, 3, 3};
        if (v > 1e8F) return HubPriceText(v / 1e6F, r.nMillions) + UnitText("百万");
        if (v > 1e6F) return HubPriceText(v / 1e4F, r.nTenThousands) + UnitText("万");
        return HubPriceText(v, r.nPlain);
    }
    return HubPriceText(v, nDefault);
}

// The comparison is strict, so equal units are not before each other, as the standard sort
// algorithms require.
bool EQimFxtView::CompareZbUnitByMax(const zb_Unit& a, const zb_Unit& b) {
    return CompareZbUnits(a, b, true) < 0;
}

bool EQimFxtView::CompareZbUnitByMin(const zb_Unit& a, const zb_Unit& b) {
    return CompareZbUnits(a, b, false) < 0;
}

// Orders two units by their largest or smallest line value. By maximum the larger value comes
// first, by minimum the smaller. Units without a kind or a valid value go last by maximum and
// first by minimum, and two such units are equal.
int EQimFxtView::CompareZbUnits(const zb_Unit& a, const zb_Unit& b, bool bByMax) {
    const auto L = static_cast<int32_t>(a.zbarr().size());
    const bool bKindA = a.GetZbType2(L) != -1, bKindB = b.GetZbType2(L) != -1;
    // -1: a first, 1: b first, 0: equal.
    const int nFirst = bByMax ? -1 : 1;
    if (!bKindA) return bKindB ? -nFirst : 0;
    if (!bKindB) return nFirst;
    const float fa = bByMax ? a.GetMaxValue(L) : a.GetMinValue(L);
    const float fb = bByMax ? b.GetMaxValue(L) : b.GetMinValue(L);
    const bool bValidA = FxtIsValid(fa), bValidB = FxtIsValid(fb);
    if (!bValidA) return bValidB ? -nFirst : 0;
    if (!bValidB) return nFirst;
    if (fa == fb) return 0;
    return bByMax ? (fa > fb ? -1 : 1) : (fa < fb ? -1 : 1);
}
