// The live update of the newest bar from a quote snapshot, and the bar
// lookups it uses.
#include <algorithm>

#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/intraday/ZstDelegate.h"

namespace {

// Folds a quote snapshot into the newest bar of m_AnalyseData. refreshAnalyse picks its path by
// period: minute bars get the day's totals less what today's other bars hold, a day bar gets the
// totals whole, and week and month bars add the growth since the last snapshot, which oriAmount
// and oriVol remember. It writes the bars under dataCondition and recalculates and redraws once
// the lock is released. For a bar that already exists, a price of 0.01 or less counts as not
// quoted.
constexpr float kLiveUsable = 0.01F;
constexpr int16_t kOtherType = 102;

// A snapshot's day totals as the bars of its market count them; ΣA and ΣV
// are what today's bars already hold. Sums are kept in double so that a
// day of many bars loses no whole lots.
struct Totals {
    double fAmount;
    double fVolume;
};

}  // namespace

// Searches from the newest bar back, so the newest of equal bars wins. Date and minute must both
// match; -1 stands for no such bar, also when there are no bars at all.
int32_t EQimFxtView::getTodayCursor(int32_t nDate, int32_t nMinute) const {
    for (int32_t i = static_cast<int32_t>(m_AnalyseData.size()) - 1; i >= 0; --i) {
        const Analyse_Unit& b = m_AnalyseData[static_cast<size_t>(i)];
        if (b.date == nDate && b.time == nMinute) return i;
    }
    return -1;
}

void EQimFxtView::updateKLine(std::vector<Analyse_Unit> bars) {
    // The same as an older-bars answer that is never stale.
    updateKLine2(std::move(bars), m_ReadNum);
}

void EQimFxtView::updateKLine2_LayZs(std::vector<Analyse_Unit> bars, int32_t nIndex) {
    (void)nIndex;
    if (bars.empty()) return;
    auto& lay = m_AnalyseData_LayZs;
    if (!lay.empty()) {
        const Analyse_Unit& b = bars.back();
        const Analyse_Unit& f = lay.front();
        // A block is joined only if it ends strictly before the first held bar. With held bars
        // starting at minute 600, a block ending at 595 of the same date goes in front, while one
        // ending at 600 is dropped whole, so a repeated answer adds no duplicates.
        if (!(b.date < f.date || (b.date == f.date && b.time < f.time))) return;
    }
    std::lock_guard<std::mutex> lock(dataCondition);
    bars.insert(bars.end(), lay.begin(), lay.end());
    lay = std::move(bars);
}

bool EQimFxtView::refreshAnalyse(const EQimSinHqInfo& s, int32_t nDate, int32_t nHour,
                                 int32_t nMinute) {
    TK_CHECK_MAIN_THREAD(true);
    // The early return skips the redraw too, and it guarantees the code below at least one bar,
    // which m_AnalyseData[K - 1] relies on.
    if (fqFlag == static_cast<int32_t>(EFxtAdjust::kBackward) || m_AnalyseData.empty()) return true;
    const bool bMain = m_nsetcode == 0 || m_nsetcode == 1;
    const bool bIndex = bMain && s.zsflag;
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(s.setcode));
    const double A = s.amount, V = s.volume;
    // The totals of the day less what today's bars hold.
    auto rule = [&](double fA, double fV, double fSumA, double fSumV, bool bMinuteBar) -> Totals {
        // An index minute bar derives its volume from its own amount: 5000 left over gives 50. For
        // longer periods the volume passed in is used unchanged.
        if (bIndex) return {fA - fSumA, bMinuteBar ? (fA - fSumA) / 100 : fV};
        // The snapshot's volume is scaled by 100 before the bars' sum comes off: 50 against 4000
        // already held leaves 1000.
        if (bMain) return {fA - fSumA, fV * 100 - fSumV};
        // The sums are already in the bars' scale, so only the snapshot's totals are divided, and
        // that before the subtraction.
        if (s.setcode == 27) return {fA / 1000000 - fSumA, fV / 10000 - fSumV};
        if (s.setcode == 31 || s.setcode == 32) return {fA - fSumA, fV / 100 - fSumV};
        if (nType == kOtherType) return {static_cast<double>(s.volInstock), fV - fSumV};
        return {fA - fSumA, fV - fSumV};
    };
    const size_t K = m_AnalyseData.size();
    switch (static_cast<EFxtPeriod>(periodIndex)) {
        case EFxtPeriod::k5Min:
        case EFxtPeriod::k15Min:
        case EFxtPeriod::k30Min:
        case EFxtPeriod::k60Min: {
            static constexpr int32_t kLength[] = {5, 15, 30, 60};
            // periodIndex is used directly as the index, so the four minute periods must keep the
            // values 0 to 3 in this order.
            int32_t L = kLength[periodIndex];
            int32_t T = 0;
            const std::string code = s.gpcode.value_or(m_zqdm);
            if (m_zstdelegate != nullptr) {
                platform::CValue times = platform::CValue::Array();
                m_zstdelegate->getValidTimeWithMarketID(static_cast<uint8_t>(currInfo.setcode),
                                                        times, code);
                if (times.Count() > 0) {
                    // The day's first bar is stamped with its end: a first valid time of 570 and a
                    // length of 5 give 575.
                    T = static_cast<int32_t>(std::stol(times.At(0).AsText())) + L;
                } else {
                    L = 0;
                }
            } else {
                L = 0;
            }
            const int32_t r = getTodayCursor(nDate, T);
            // Without the day's first bar the sums have no starting point, so the bars stay as
            // they are; the recalculation after the switch still runs.
            if (r < 0 || m_zstdelegate == nullptr) break;
            int32_t Q = m_zstdelegate->getQimMinute(nHour, nMinute, m_nsetcode, code);
            if (nType == 101) Q -= 15;
            const int32_t Z = m_zstdelegate->getMinuteFromFZ(Q - 1, 1, m_nsetcode, code);
            const Analyse_Unit& N = m_AnalyseData[K - 1];
            if (N.time < Z) {
                double fSumA = 0, fSumV = 0;
                // A new bar gets what all of today's bars leave over: a day total of 1000 with
                // 300, 400 and 200 held gives it 100.
                for (size_t i = static_cast<size_t>(r); i < K; ++i) {
                    fSumA += m_AnalyseData[i].amount;
                    fSumV += m_AnalyseData[i].volumn;
                }
                Analyse_Unit bar;
                bar.date = nDate;
                // N refers into the vector and must not be read after the push_back below, which
                // may move the elements.
                bar.time = N.time + L;
                bar.openp = bar.highp = bar.lowp = bar.closep = s.nowP;
                const Totals t = rule(A, V, fSumA, fSumV, true);
                bar.amount = static_cast<float>(t.fAmount);
                bar.volumn = static_cast<float>(t.fVolume);
                {
                    std::lock_guard<std::mutex> lock(dataCondition);
                    m_AnalyseData.push_back(bar);
                }
                m_ReadNum += 1;
                // The window jumps to the newest bar: 200 bars with 60 slots give a left edge of
                // 140 and cursor 199, while 40 bars give 0 and 39.
                m_LeftNum = std::max(0, m_ReadNum - m_DrawNum);
                cursor = std::min(m_LeftNum + m_DrawNum - 1, m_ReadNum - 1);
            } else {
                double fSumA = 0, fSumV = 0;
                // The newest bar is left out of the sums because its own figures are replaced. A
                // day total of 1000 with 300 and 400 in the earlier bars sets it to 300, whatever
                // it held before.
                for (size_t i = static_cast<size_t>(r); i + 1 < K; ++i) {
                    fSumA += m_AnalyseData[i].amount;
                    fSumV += m_AnalyseData[i].volumn;
                }
                const Totals t = rule(A, V, fSumA, fSumV, true);
                std::lock_guard<std::mutex> lock(dataCondition);
                Analyse_Unit& n = m_AnalyseData[K - 1];
                if (s.nowP > kLiveUsable) {
                    n.highp = std::max(n.highp, s.nowP);
                    n.lowp = std::min(n.lowp, s.nowP);
                    n.closep = s.nowP;
                }
                n.amount = static_cast<float>(t.fAmount);
                n.volumn = static_cast<float>(t.fVolume);
            }
            break;
        }
        case EFxtPeriod::kDay: {
            std::lock_guard<std::mutex> lock(dataCondition);
            Analyse_Unit& n = m_AnalyseData[K - 1];
            if (n.date != nDate) break;
            // The snapshot's high and low span the whole day, so they replace the bar's values
            // instead of being merged as for a week or month.
            if (s.maxP > kLiveUsable) n.highp = s.maxP;
            if (s.minP > kLiveUsable) n.lowp = s.minP;
            if (s.nowP > kLiveUsable) n.closep = s.nowP;
            const Totals t = rule(A, V, 0, 0, false);
            n.amount = static_cast<float>(t.fAmount);
            n.volumn = static_cast<float>(t.fVolume);
            break;
        }
        case EFxtPeriod::kWeek:
        case EFxtPeriod::kMonth: {
            // The growth must be taken before the remembered totals are overwritten: 500
            // remembered and 620 quoted add 120. The totals move on even when the date check below
            // leaves the bar alone.
            const double dA = A - oriAmount, dV = V - oriVol;
            oriAmount = s.amount;
            oriVol = s.volume;
            std::lock_guard<std::mutex> lock(dataCondition);
            Analyse_Unit& n = m_AnalyseData[K - 1];
            if (n.date != nDate) break;
            if (s.maxP > kLiveUsable) n.highp = std::max(n.highp, s.maxP);
            if (s.minP > kLiveUsable) n.lowp = std::min(n.lowp, s.minP);
            if (s.nowP > kLiveUsable) n.closep = s.nowP;
            const Totals t = rule(dA, dV, 0, 0, false);
            n.amount = nType == kOtherType && !bMain ? static_cast<float>(t.fAmount)
                                                     : static_cast<float>(n.amount + t.fAmount);
            n.volumn = static_cast<float>(n.volumn + t.fVolume);
            break;
        }
        default:
            break;
    }
    calDataEx();
    calIt();
    dataFlag = true;
    display11();
    return true;
}
