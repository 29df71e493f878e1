/*
 * Spreads each bar's volume over its price range and scales it down by the turnover of every later
 * bar, giving the chips still held at each price. Data moves in stages: the bars are set, the
 * window ending at a chosen bar is copied to a queue buffer under quecon, that buffer is copied to
 * a working set, and the calculation turns the working set into one line per bar plus price
 * bounds. Each stage reads what the one before left, so they must run in that order. Remembered
 * keys let the queue copy and the calculation skip unchanged windows.
 */
#include "ui/stock/QimChipSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formula/FormulaTypes.h"
#include "formula/LibChip.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

constexpr double kChipEps = 0.00001;
constexpr int32_t kPeriodWeek = 5;
constexpr int32_t kPeriodMonth = 6;

// A null flag means the calculation cannot be stopped. Relaxed order is enough because the flag
// publishes no other data.
bool Stopped(const std::atomic<bool>* pbStop) {
    return pbStop != nullptr && pbStop->load(std::memory_order_relaxed);
}

// A bar whose high and low can carry chips (NaN fails too).
bool PricedBar(const Analyse_Unit& bar) {
    return bar.highp >= kChipEps && bar.lowp >= kChipEps;
}

// The share of the bar's volume that changes hands in a later bar.
double Turnover(const Analyse_Unit& later, const ChipCalcInput& in) {
    // Example: volume 500000 with a capital of 1000 gives 500000 / (1000 * 10000) = 0.05, so 5%
    // changes hands. A capital or settle value too small to divide by falls back to a fixed
    // divisor or to 1%.
    const double fVol = later.volumn;
    const double fSettle = std::fabs(static_cast<double>(later.fSettle));
    const double fCapital = in.fActiveCapital;
    double x;
    if (in.zsflag) {
        x = fSettle > kChipEps ? fVol / (fSettle * 10000) : fVol / 1e12;
    } else if (in.settings.bvolTQ) {
        x = fCapital > kChipEps ? fVol / (fCapital * 10000) : 0.01;
    } else if (fSettle > kChipEps) {
        x = fVol / (fSettle * 10000);
    } else {
        x = fCapital > kChipEps ? fVol / (fCapital * 10000) : 0.01;
    }
    if (in.nPeriod == kPeriodWeek || in.nPeriod == kPeriodMonth) x /= 100;
    // A volume that is not a number trades nothing.
    if (std::isnan(x)) return 0;
    // The cap keeps one bar from turning over more than everything. NaN has to be caught before
    // this line, since std::min(1.0, NaN) yields 1.0, a full turnover.
    return std::min(1.0, x);
}

}  // namespace

ChipSettings ChipSettings::From(const CustomSetting& custom) {
    ChipSettings s;
    s.nmaxchipnum = custom.nmaxchipnum();
    s.nchip_maxfenb = custom.nchip_maxfenb();
    s.nchip_cbmethod = custom.nchip_cbmethod();
    s.fchip_sjxs = custom.fchip_sjxs();
    s.bvolTQ = custom.bvolTQ() != 0;
    return s;
}

// The bounds start as invalid rather than 0, so the first real price replaces them; a 0 would stay
// as the running minimum.
QimChipSource::QimChipSource()
    : m_maxchipprice(FmlInvalidValue()),
      m_minchipprice(FmlInvalidValue()),
      m_maxprice_tot(FmlInvalidValue()),
      m_minprice_tot(FmlInvalidValue()) {}

int32_t QimChipSource::BucketCap(int32_t nSetting) {
    // A setting out of range is replaced by the default, not clamped: 999 is kept, 1000 becomes
    // kDefaultBuckets.
    return nSetting >= 1 && nSetting <= 999 ? nSetting : kDefaultBuckets;
}

float QimChipSource::GetPriceUnit(int32_t nDecimals) {
    static constexpr float kUnits[] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
    return nDecimals >= 0 && nDecimals <= 5 ? kUnits[nDecimals] : 0.01f;
}

void QimChipSource::SetBars(std::vector<Analyse_Unit> bars) {
    m_AnalyseData = std::move(bars);
    const int32_t n = static_cast<int32_t>(m_AnalyseData.size());
    // Shows the newest bars: 500 bars with 100 drawn put the left edge at 400. With fewer bars
    // than m_DrawNum the edge is 0.
    m_LeftNum = std::max(0, n - m_DrawNum);
    CalcMaxMin();
}

void QimChipSource::SetPeriod(int32_t nPeriod, int32_t nMulnum) {
    periodIndex = nPeriod;
    m_nmulnum = nMulnum;
}

void QimChipSource::SetVisible(int32_t nLeft, int32_t nDrawNum) {
    // The price scans cast m_LeftNum to size_t, so it must never be negative. A left edge past the
    // last bar is allowed; the scans then find nothing and the range becomes 0.
    m_LeftNum = std::max(0, nLeft);
    m_DrawNum = std::max(1, nDrawNum);
    CalcMaxMin();
}

void QimChipSource::SetCross(int32_t nBar, float fPrice) {
    m_nCrossBar = nBar;
    m_fCrossPrice = fPrice;
}

void QimChipSource::EnableCmfb(bool bOn) {
    m_bmobilechipflag = bOn;
    // The same flag is handed to Compute as its stop flag, so switching off also ends a
    // calculation that is under way.
    m_pHideFlag->store(!bOn);
}

bool QimChipSource::ChipsAvailable() const {
    return !m_bjyanalyseflag && !m_bhideflag() && m_bmobilechipflag &&
           currInfo.gpcode.has_value() && !currInfo.gpcode->empty();
}

// nIndex counts from the left edge nLeft, and both ends are inclusive. With 100 bars drawn,
// nmaxchipnum 250, nLeft 400 and nIndex 99, the window is 250 to 499. Near the first bar it gets
// shorter, and its end is not checked against the bar count.
void QimChipSource::Window(int32_t nIndex, int32_t nLeft, int32_t* pnStart, int32_t* pnEnd) const {
    const int32_t v = std::max(m_DrawNum, m_settings.nmaxchipnum);
    const int32_t nEnd = nIndex + nLeft;
    *pnEnd = nEnd;
    *pnStart = std::max(0, nEnd - v + 1);
}

void QimChipSource::GetChipAnalyseData_queue(int32_t nIndex, int32_t nLeft) {
    if (!ChipsAvailable()) return;
    int32_t nStart, nEnd;
    Window(nIndex, nLeft, &nStart, &nEnd);
    const int32_t n = static_cast<int32_t>(m_AnalyseData.size());
    CMutexLock lock(quecon);
    // The copy is reused only if the adjustment flag, period, bar count, volume and window all
    // match. While m_bpaningflag is set a changed volume is ignored, so new trades don't force a
    // recopy. An empty copy never counts as current and is tried again.
    const bool bSkip =
        fqFlag == m_nlastfqflag2 && periodIndex == m_nlastperiod3 && n == m_nlastdatanum_queue &&
        (currInfo.volume == m_nlastvol_queue || m_bpaningflag) &&
        nStart == m_nlaststartindex_queue && nEnd == m_nlastendindex_queue &&
        static_cast<int32_t>(m_ChipData_Analyse_queue.size()) == m_nlastchipAnalysecount_queue &&
        m_nlastchipAnalysecount_queue > 0;
    m_nlastperiod3 = periodIndex;
    m_nlastfqflag2 = fqFlag;
    m_nlaststartindex_queue = nStart;
    m_nlastendindex_queue = nEnd;
    m_nlastdatanum_queue = n;
    m_nlastvol_queue = currInfo.volume;
    if (bSkip) return;
    m_ChipData_Analyse_queue.clear();
    for (int32_t i = nStart; i <= nEnd && i < n && !m_bhideflag(); ++i)
        m_ChipData_Analyse_queue.push_back(m_AnalyseData[static_cast<size_t>(i)]);
    m_nlastchipAnalysecount_queue = static_cast<int32_t>(m_ChipData_Analyse_queue.size());
}

int32_t QimChipSource::GetChipAnalyseData() {
    if (!ChipsAvailable()) return 0;
    // Taking a full copy under the lock lets the queue be refilled without changing the bars the
    // calculation reads. A return of 0 can also mean chips are unavailable, in which case the
    // previous working set stays.
    CMutexLock lock(quecon);
    m_ChipData_Analyse = m_ChipData_Analyse_queue;
    m_nlastchipAnalysecount = static_cast<int32_t>(m_ChipData_Analyse.size());
    return m_nlastchipAnalysecount;
}

// Not a pure test: it stores the new keys even when it answers false. The caller must then
// calculate and take the result, or a repeated call could report the old lines as current.
bool QimChipSource::ChipsCurrent(int32_t nIndex, int32_t nLeft) {
    int32_t nStart, nEnd;
    Window(nIndex, nLeft, &nStart, &nEnd);
    const int32_t t = static_cast<int32_t>(m_AnalyseData.size());
    const bool bSame =
        fqFlag == m_nlastfqflag3 && periodIndex == m_nlastperiod4 && t == m_nlastdatanum_chip &&
        (currInfo.volume == m_nlastvol_chip || m_bpaningflag) && nStart == m_nlaststartindex_chip &&
        nEnd == m_nlastendindex_chip &&
        static_cast<int32_t>(m_ChipData.size()) == m_nlastchipcount && m_nlastchipcount > 0;
    m_nlastperiod4 = periodIndex;
    m_nlastfqflag3 = fqFlag;
    m_nlaststartindex_chip = nStart;
    m_nlastendindex_chip = nEnd;
    m_nlastdatanum_chip = t;
    m_nlastvol_chip = currInfo.volume;
    return bSame;
}

ChipCalcInput QimChipSource::MakeCalcInput(int32_t nIndex, int32_t nLeft) const {
    ChipCalcInput in;
    int32_t nStart, nEnd;
    Window(nIndex, nLeft, &nStart, &nEnd);
    const int32_t v = nEnd - nStart + 1;
    // The working set may be shorter than the window, for instance when the window runs past the
    // last bar, so the smaller count decides the number of lines.
    in.nLines = std::min(v, static_cast<int32_t>(m_ChipData_Analyse.size()));
    if (!m_AnalyseData.empty()) in.bars = m_ChipData_Analyse;
    in.xsflag = currInfo.xsflag;
    in.zsflag = currInfo.zsflag;
    in.fActiveCapital = currInfo.ActiveCapital;
    in.nPeriod = periodIndex;
    in.settings = m_settings;
    return in;
}

// Works from its input and output arguments alone, with no page state. Without bars it leaves
// bBounds false, which tells TakeCalcResult to keep the earlier bounds.
void QimChipSource::Compute(const ChipCalcInput& in, ChipCalcOutput* pOut,
                            const std::atomic<bool>* pbStop) {
    pOut->lines.assign(static_cast<size_t>(std::max(0, in.nLines)), zb_Unit());
    pOut->nChipXs = in.xsflag;
    pOut->bBounds = false;
    if (in.bars.empty()) return;
    pOut->bBounds = true;
    float fMax = FmlInvalidValue();
    float fMin = FmlInvalidValue();
    for (const Analyse_Unit& bar : in.bars) {
        if (Stopped(pbStop)) break;
        // Unpriced bars would drag the minimum to 0. If no bar is priced, both bounds come out
        // invalid and the price getters fall back to the visible bars.
        if (!PricedBar(bar)) continue;
        if (!FmlIsValid(fMax) || bar.highp > fMax) fMax = bar.highp;
        if (!FmlIsValid(fMin) || bar.lowp < fMin) fMin = bar.lowp;
    }
    pOut->fMaxChip = fMax;
    pOut->fMinChip = fMin;

    // Decimals outside 0..5 count as 2 here too: 10^9 buckets per unit would
    // overflow the bucket count.
    const int32_t d = HubDecimals(in.xsflag);
    const float U = GetPriceUnit(d);
    // K is the number of buckets per price unit, 100 for two decimals. It lives outside the bar
    // loop, so a change made for one wide bar also applies to the bars after it; reordering the
    // loop would alter the result.
    float K = static_cast<float>(std::pow(10.0, d));
    const int32_t V = BucketCap(in.settings.nchip_maxfenb);
    const int32_t nMethod = in.settings.nchip_cbmethod;
    const double fSjxs = in.settings.fchip_sjxs;
    const size_t nBars = in.bars.size();
    // Each bar's keep factor once, not once for every earlier bar; the
    // products still run from the next bar on, as the rule multiplies.
    std::vector<double> keep(nBars);
    for (size_t k = 0; k < nBars; ++k)
        keep[k] = 1 - fSjxs * Turnover(in.bars[k], in);
    for (size_t j = 0; j < nBars; ++j) {
        if (Stopped(pbStop)) break;
        const Analyse_Unit& bar = in.bars[j];
        if (!PricedBar(bar)) continue;
        double Q = bar.volumn;
        // What is left of the bar after all later turnover. With fSjxs 1 and later turnovers of 5%
        // and 10%, a volume of 1000 becomes 1000 * 0.95 * 0.9 = 855. Unpriced later bars count
        // here too.
        for (size_t k = j + 1; k < nBars; ++k)
            Q *= keep[k];
        // Adding one unit U counts both end prices: high 10.05 and low 10.00 at two decimals give
        // (0.05 + 0.01) * 100 = 6 buckets.
        const float fBuckets = (bar.highp - bar.lowp + U) * K;
        // A range that is not a number or beyond the grid gets no records.
        if (!(fBuckets >= 0 && fBuckets < 2e9f)) continue;
        const int32_t W = static_cast<int32_t>(fBuckets);
        int32_t m = W;
        if (V < W) {
            K = K / (static_cast<float>(W - V + 1) / static_cast<float>(V));
            m = V;
        }
        // high = low after K shrank: the volume stays whole at the low.
        if (m == 0) m = 1;
        const double q = Q / m;
        // Written as a negated comparison so that a NaN share is skipped along with the negligible
        // ones.
        if (!(q >= kChipEps)) continue;
        if (j >= pOut->lines.size()) continue;
        zb_Unit& line = pOut->lines[j];
        const float fLow = bar.lowp;
        // Method 0 gives every bucket the same share q, rising from the low. Method 1 weights the
        // buckets as a triangle. Any other value leaves the line empty.
        if (nMethod == 0) {
            for (int32_t b = 0; b < m && !Stopped(pbStop); ++b)
                line.SetChipValue(fLow + static_cast<float>(b) / K, static_cast<float>(q));
        } else if (nMethod == 1) {
            const int32_t l = (m - 1) / 2;
            // With one or two buckets l is 0, so the whole remaining volume goes to the high as a
            // single record.
            if (m < 3) {
                const float fPrice = bar.highp - static_cast<float>(l) / K;
                if (fPrice >= fLow) line.SetChipValue(fPrice, static_cast<float>(Q));
            } else {
                for (int32_t b = 0; b < m; ++b)
                    line.SetChipValue(fLow + static_cast<float>(b) / K,
                                      static_cast<float>(FmlChipTriangleWeight<double>(b, m, Q)));
            }
        }
    }
}

void QimChipSource::TakeCalcResult(ChipCalcOutput&& out) {
    m_ChipData = std::move(out.lines);
    m_nchipxsflag = out.nChipXs;
    if (out.bBounds) {
        m_maxchipprice = out.fMaxChip;
        m_minchipprice = out.fMinChip;
    }
    // This count completes the keys stored by ChipsCurrent; without it the next identical request
    // would be calculated again.
    m_nlastchipcount = static_cast<int32_t>(m_ChipData.size());
}

// Reads the working set, not the queue, so GetChipAnalyseData has to run first for new bars to be
// seen.
void QimChipSource::CalcChip(int32_t nIndex, int32_t nLeft) {
    if (!ChipsAvailable()) return;
    if (ChipsCurrent(nIndex, nLeft)) return;
    ChipCalcOutput out;
    Compute(MakeCalcInput(nIndex, nLeft), &out, m_pHideFlag.get());
    TakeCalcResult(std::move(out));
}

// Real bar counts and window starts are never negative, so -1 cannot match and both stages rebuild
// next time. The chip data itself stays until then.
void QimChipSource::ResetFlags() {
    m_nlastperiod3 = m_nlastfqflag2 = m_nlaststartindex_queue = m_nlastendindex_queue = -1;
    m_nlastchipAnalysecount_queue = -1;
    m_nlastperiod4 = m_nlastfqflag3 = m_nlaststartindex_chip = m_nlastendindex_chip = -1;
    m_nlastchipcount = m_nlastchipAnalysecount = -1;
    m_nlastdatanum_queue = m_nlastdatanum_chip = -1;
    m_nlastvol_queue = m_nlastvol_chip = -1;
    m_maxprice_tot = m_minprice_tot = FmlInvalidValue();
}

// Reading also updates state. While period and adjustment flag stay the same the maximum only
// grows, which keeps the price scale steady: after 12.5, a new 12.1 still returns 12.5. A change
// of either restarts it at 12.1.
float QimChipSource::GetChipMaxPrice() {
    float p = m_maxchipprice;
    if (!FmlIsValid(p)) p = GetChipMaxPrice_Cur();
    if (!FmlIsValid(m_maxprice_tot)) {
        m_maxprice_tot = p;
        m_fmaxtot_lastperiod = periodIndex;
    } else if (m_fmaxtot_lastperiod == periodIndex && m_fmaxtot_lastfqflag == fqFlag) {
        m_maxprice_tot = std::max(m_maxprice_tot, p);
        p = m_maxprice_tot;
    } else {
        m_maxprice_tot = p;
        m_fmaxtot_lastperiod = periodIndex;
    }
    m_fmaxtot_lastfqflag = fqFlag;
    return p;
}

float QimChipSource::GetChipMinPrice() {
    float p = m_minchipprice;
    if (!FmlIsValid(p)) p = GetChipMinPrice_Cur();
    if (!FmlIsValid(m_minprice_tot)) {
        m_minprice_tot = p;
        m_fmintot_lastperiod = periodIndex;
    } else if (m_fmintot_lastperiod == periodIndex && m_fmintot_lastfqflag == fqFlag) {
        m_minprice_tot = std::min(m_minprice_tot, p);
        p = m_minprice_tot;
    } else {
        m_minprice_tot = p;
        m_fmintot_lastperiod = periodIndex;
    }
    // Stored last because the test above needs the flag of the previous call.
    m_fmintot_lastfqflag = fqFlag;
    return p;
}

float QimChipSource::GetChipMaxPrice_Cur() const {
    float f = FmlInvalidValue();
    const size_t nEnd = std::min(m_AnalyseData.size(), static_cast<size_t>(m_LeftNum + m_DrawNum));
    for (size_t i = static_cast<size_t>(m_LeftNum); i < nEnd; ++i) {
        const float h = m_AnalyseData[i].highp;
        if (FmlIsValid(h) && (!FmlIsValid(f) || h > f)) f = h;
    }
    return f;
}

float QimChipSource::GetChipMinPrice_Cur() const {
    float f = FmlInvalidValue();
    const size_t nEnd = std::min(m_AnalyseData.size(), static_cast<size_t>(m_LeftNum + m_DrawNum));
    for (size_t i = static_cast<size_t>(m_LeftNum); i < nEnd; ++i) {
        const float l = m_AnalyseData[i].lowp;
        // Lows near 0 are left out, as one unpriced bar would otherwise pull the minimum down to
        // 0.
        if (FmlIsValid(l) && l >= kChipEps && (!FmlIsValid(f) || l < f)) f = l;
    }
    return f;
}

// Without a cross bar the cursor is the last visible bar: left 400, 100 drawn and 450 bars give
// 449. With no bars it is -1, so check before indexing.
int32_t QimChipSource::GetCursor() const {
    if (m_nCrossBar >= 0) return m_nCrossBar;
    const int32_t n = static_cast<int32_t>(m_AnalyseData.size());
    return std::min(m_LeftNum + m_DrawNum, n) - 1;
}

void QimChipSource::calIt3() {
    CalcMaxMin();
}

void QimChipSource::CalcMaxMin() {
    const float fMax = GetChipMaxPrice_Cur();
    const float fMin = GetChipMinPrice_Cur();
    // An invalid result becomes 0 here, so a range of 0 to 0 can mean that no visible bar has a
    // price.
    m_MaxPrice = FmlIsValid(fMax) ? fMax : 0.0f;
    m_MinPrice = FmlIsValid(fMin) ? fMin : 0.0f;
}
