/*
 * Groups bars into periods and moves series of values or whole records from one set of bars onto
 * another. Dates become day numbers and times become trading minutes; FmlSamePeriod and
 * FmlPeriodDistance build on these, the first to cut a chart into groups for FmlConvertPeriod, the
 * second to order records for AlignNewestFirst. FmlLayForeignSeries and FmlAlignRecords share that
 * alignment and differ in what counts as filled and in how gaps are closed afterwards.
 * FmlLayOtherPeriod instead walks both series forward by time key. Bars and records must be in
 * ascending time order throughout, and the session table is cached in the context.
 */
#include "formula/Periods.h"

#include <cstdlib>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;
// Session tables hold minutes of at most two days.
constexpr int kMaxSessionMinute = 2 * kMinutesPerDay;
constexpr float kPresentClose = 0.00001f;

// Days from 1 March of year 0 style civil counting; any month and day give
// a defined number, so bad dates of a host cannot cause trouble.
constexpr int DaysFromCivil(int nYear, int nMonth, int nDay) {
    // The year is counted from March, so a leap day comes last and shifts no later month: January
    // and February belong to the year before.
    nYear -= nMonth <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are lowered by 399 first to round down to
    // their 400-year era.
    int nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    int nYearOfEra = nYear - nEra * 400;
    int nShifted = nMonth > 2 ? nMonth - 3 : nMonth + 9;
    // The fraction yields the days before the month, counted from March: April (1) gives 155 / 5 =
    // 31, May (2) gives 308 / 5 = 61, December (9) gives 1379 / 5 = 275.
    int nDayOfYear = (153 * nShifted + 2) / 5 + nDay - 1;
    int nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + nDayOfEra;
}

// This day is a Sunday, so from it on a day number divided by 7 changes between Saturday and
// Sunday. Moving the epoch by anything but whole weeks would shift the week borders.
constexpr int kEpochDays = DaysFromCivil(1979, 12, 30);

int MinutesPerGroup(int nKind) {
    switch (nKind) {
        case kFmlPeriodMin5:
            return 5;
        case kFmlPeriodMin15:
            return 15;
        case kFmlPeriodMin30:
            return 30;
        case kFmlPeriodMin60:
            return 60;
        // Also the answer for the 1-minute kind, which forms no groups by trading minute;
        // FmlConvertPeriod takes 0 to mean that no session table is needed.
        default:
            return 0;
    }
}

int MinuteOfDay(const tag_BarRecord& bar) {
    return bar.nHour * 60 + bar.nMinute;
}

bool SameDate(const tag_BarRecord& a, const tag_BarRecord& b) {
    return a.nYear == b.nYear && a.nMonth == b.nMonth && a.nDay == b.nDay;
}

int Quarter(const tag_BarRecord& bar) {
    return (bar.nMonth - 1) / 3;
}

// 15 March 2024 gives 20240315: keys order correctly, but their difference is not a number of
// days.
int DateKey(const tag_BarRecord& bar) {
    return bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
}

// A bar time made comparable along a series with night sessions: a time
// earlier than the preceding bar's on the same or an earlier date counts as
// 24 hours later.
struct TimeKey {
    int nDate;
    int nSeconds;
};

// With bDateOnly an equal date is enough, so a day record stamped at any hour serves the intraday
// bars of its date.
bool NotBefore(const TimeKey& a, const TimeKey& b, bool bDateOnly) {
    if (a.nDate != b.nDate) return a.nDate > b.nDate;
    return bDateOnly || a.nSeconds >= b.nSeconds;
}

class TimeWalk {
public:
    // Depends on the bar passed before, so each bar of a series must be passed once and in order,
    // with a separate walk per series.
    TimeKey Next(const tag_BarRecord& bar) {
        TimeKey key{DateKey(bar), bar.nHour * 3600 + bar.nMinute * 60 + bar.nSecond};
        // After 21:00 (75600 s), a 09:00 bar with the same date gets 32400 + 86400 = 118800 and so
        // sorts later.
        if (m_bStarted && key.nDate <= m_prev.nDate && key.nSeconds < m_prev.nSeconds) {
            key.nSeconds += kSecondsPerDay;
        }
        // The raised key is kept, not the plain one: a 09:01 bar of that date is then again below
        // it and is raised too, to 118860.
        m_prev = key;
        m_bStarted = true;
        return key;
    }

private:
    TimeKey m_prev{0, 0};
    bool m_bStarted = false;
};

bool IsDayBased(int nKind) {
    return nKind == kFmlPeriodDay || nKind == kFmlPeriodWeek || nKind == kFmlPeriodMonth ||
           nKind == kFmlPeriodQuarter || nKind == kFmlPeriodYear;
}

bool ValidSessionTable(const int16_t* pn) {
    // The first session must have a length; later ones may be empty (open equal to close) and then
    // add nothing in FmlSessionMinute.
    if (pn[0] >= pn[1]) return false;
    for (int i = 0; i < 8; ++i) {
        if (pn[i] < 0 || pn[i] > kMaxSessionMinute) return false;
        // Bounds may repeat but not fall, since FmlSessionMinute adds up the sessions in table
        // order.
        if (i > 0 && pn[i] < pn[i - 1]) return false;
    }
    return true;
}

// The two steps that both alignments of another security share. Step 1: walk
// the other records from the newest and the bars backwards from where the
// previous record stopped, while the bar lies later; a bar of the record's
// own period takes it. Step 2: a bar still without a value takes the newest
// usable record after the bar before it and not after itself.
template <typename HasFn, typename UsableFn, typename AssignFn>
void AlignNewestFirst(const tag_BarRecord* pBars, int nBars, const tag_BarRecord* pOther,
                      int nOther, int nKind, HasFn has, UsableFn usable, AssignFn assign) {
    // j is not reset between records, so the pass is linear. It also stays put after an
    // assignment: an older record of the same period meets has(j) and leaves the newer one's value
    // alone.
    int j = nBars - 1;
    for (int r = nOther - 1; r >= 0 && j >= 0; --r) {
        while (j >= 0 && FmlPeriodDistance(pBars[j], pOther[r], nKind) > 0)
            --j;
        if (j >= 0 && FmlPeriodDistance(pBars[j], pOther[r], nKind) == 0 && !has(j)) {
            assign(j, r);
        }
    }
    // r only moves down as the bars get older, while s searches from it without moving it, so that
    // records passed over here remain available to older bars.
    int r = nOther - 1;
    // Bar 0 has no bar before it to limit the search; if step 1 gave it nothing, the caller
    // decides.
    for (j = nBars - 1; j >= 1; --j) {
        while (r >= 0 && FmlPeriodDistance(pOther[r], pBars[j], nKind) > 0)
            --r;
        if (has(j)) continue;
        // With bars on days 10 and 13 and records on days 11 and 12, bar 13 takes record 12, or 11
        // if 12 is not usable. Record 10 would be out of reach, as it is not after the previous
        // bar.
        for (int s = r; s >= 0 && FmlPeriodDistance(pOther[s], pBars[j - 1], nKind) > 0; --s) {
            if (usable(s)) {
                assign(j, s);
                break;
            }
        }
    }
}

}  // namespace

bool FmlIsMinutePeriod(int nKind) {
    return (nKind >= kFmlPeriodMin5 && nKind <= kFmlPeriodMin60) || nKind == kFmlPeriodMin1;
}

int FmlMinutesPerBar(int nKind) {
    return nKind == kFmlPeriodMin1 ? 1 : MinutesPerGroup(nKind);
}

int FmlDayNumber(int nYear, int nMonth, int nDay) {
    return DaysFromCivil(nYear, nMonth, nDay) - kEpochDays;
}

int FmlSessionMinute(const int16_t* pn, int nHour, int nMinute) {
    int m = nHour * 60 + nMinute;
    if (pn == nullptr) return m;
    // For a table that runs past midnight, times before word 8 belong to the next day's part and
    // are moved into the second day, where the session bounds lie.
    if (pn[9] > kMinutesPerDay && m < pn[8]) m += kMinutesPerDay;
    // A time marks the end of its minute: with sessions 570-690 and 780-900, 09:32 is m = 572, mm
    // = 571 and gives trading minute 2.
    int mm = m - 1;
    int nDone = 0;
    for (int s = 0; s < 4; ++s) {
        int nOpen = pn[2 * s];
        int nClose = pn[2 * s + 1];
        // The open itself and whatever precedes it count as the first trading minute, so the
        // result is not 0 there.
        if (s == 0 && mm <= nOpen) return 1;
        // In a break the count stands still: with those sessions 13:00 (mm = 779) still gives 120,
        // and 13:01 gives 121.
        if (mm < nOpen) return nDone;
        if (mm < nClose) return nDone + (mm - nOpen) + 1;
        nDone += nClose - nOpen;
    }
    return nDone;
}

bool FmlSamePeriod(const tag_BarRecord& a, const tag_BarRecord& b, int nKind,
                   const int16_t* pnSession) {
    switch (nKind) {
        case kFmlPeriodMin5:
        case kFmlPeriodMin15:
        case kFmlPeriodMin30:
        case kFmlPeriodMin60: {
            if (!SameDate(a, b)) return false;
            int n = MinutesPerGroup(nKind);
            // Trading minutes start at 1, so 1 is taken off before dividing: minutes 1 to 5 form
            // the first 5-minute group and 6 opens the second.
            return (FmlSessionMinute(pnSession, a.nHour, a.nMinute) - 1) / n ==
                   (FmlSessionMinute(pnSession, b.nHour, b.nMinute) - 1) / n;
        }
        case kFmlPeriodMin1:
            return SameDate(a, b) && a.nHour == b.nHour && a.nMinute == b.nMinute;
        case kFmlPeriodDay:
            return SameDate(a, b);
        case kFmlPeriodWeek:
            return FmlDayNumber(a) / 7 == FmlDayNumber(b) / 7;
        case kFmlPeriodMonth:
            return a.nYear == b.nYear && a.nMonth == b.nMonth;
        case kFmlPeriodQuarter:
            return a.nYear == b.nYear && Quarter(a) == Quarter(b);
        case kFmlPeriodYear:
            return a.nYear == b.nYear;
        default:
            // Kinds without a rule match nothing, not even a bar with itself, so in
            // FmlConvertPeriod each bar becomes a group of its own and keeps its value.
            return false;
    }
}

int FmlPeriodDistance(const tag_BarRecord& a, const tag_BarRecord& b, int nKind) {
    switch (nKind) {
        case kFmlPeriodMin5:
        case kFmlPeriodMin15:
        case kFmlPeriodMin30:
        case kFmlPeriodMin60:
        case kFmlPeriodMin1: {
            int nDays = FmlDayNumber(a) - FmlDayNumber(b);
            // Across dates this is a count of days, not of minute periods; AlignNewestFirst uses
            // only the sign and whether it is 0.
            if (nDays != 0) return nDays;
            int n = FmlMinutesPerBar(nKind);
            // Groups here follow the plain clock without the session table: 09:35 gives 575 / 5 =
            // 115, the same as 09:36, whereas FmlSamePeriod without a table puts 09:35 with 09:31.
            return MinuteOfDay(a) / n - MinuteOfDay(b) / n;
        }
        case kFmlPeriodDay:
            return FmlDayNumber(a) - FmlDayNumber(b);
        case kFmlPeriodWeek:
            return FmlDayNumber(a) / 7 - FmlDayNumber(b) / 7;
        case kFmlPeriodMonth:
            // The factor 100 keeps the year dominant: January 2024 against December 2023 gives 100
            // - 11 = 89, right in sign but not a number of months.
            return (a.nYear - b.nYear) * 100 + (a.nMonth - b.nMonth);
        case kFmlPeriodQuarter:
            return (a.nYear - b.nYear) * 4 + (Quarter(a) - Quarter(b));
        case kFmlPeriodYear:
            return a.nYear - b.nYear;
        default:
            return 0;
    }
}

bool FmlCanConvertPeriod(int nFrom, int nTo) {
    if (nTo < 0 || nTo > kFmlPeriodTick) return false;
    // Kind numbers do not rise with length (1 minute is 7, quarter is 10), so a plain comparison
    // of nFrom and nTo could not decide this.
    switch (nFrom) {
        case kFmlPeriodMin5:
            return nTo != kFmlPeriodMin1;
        case kFmlPeriodMin15:
            return nTo != kFmlPeriodMin5 && nTo != kFmlPeriodMin1;
        case kFmlPeriodMin30:
            return nTo != kFmlPeriodMin5 && nTo != kFmlPeriodMin15 && nTo != kFmlPeriodMin1;
        case kFmlPeriodMin60:
            return nTo == kFmlPeriodDay || nTo == kFmlPeriodWeek || nTo == kFmlPeriodMonth ||
                   nTo == kFmlPeriodQuarter || nTo == kFmlPeriodYear;
        case kFmlPeriodDay:
            return nTo == kFmlPeriodWeek || nTo == kFmlPeriodMonth || nTo == kFmlPeriodQuarter ||
                   nTo == kFmlPeriodYear;
        case kFmlPeriodWeek:
            return nTo == kFmlPeriodMonth || nTo == kFmlPeriodQuarter || nTo == kFmlPeriodYear;
        case kFmlPeriodMonth:
            return nTo == kFmlPeriodQuarter || nTo == kFmlPeriodYear;
        case kFmlPeriodMin1:
            return true;
        case kFmlPeriodQuarter:
            return nTo == kFmlPeriodYear;
        case kFmlPeriodTick:
            return nTo == kFmlPeriodMin5 || nTo == kFmlPeriodMin1;
        default:
            return false;
    }
}

int FmlConvertMode(int32_t nFuncId) {
    switch (nFuncId) {
        case kFmlFuncOpen:
            return kFmlConvertFirst;
        case kFmlFuncHigh:
            return kFmlConvertHighest;
        case kFmlFuncLow:
            return kFmlConvertLowest;
        case kFmlFuncVol:
        case kFmlFuncAmount:
            return kFmlConvertSum;
        default:
            return kFmlConvertLast;
    }
}

const int16_t* FmlContextSessions(CCalcContext* pContext) {
    if (!pContext->m_bSessionLoaded) {
        // Set before the host is asked, so a failed or unusable answer is remembered too and the
        // host is not asked again for each conversion.
        pContext->m_bSessionLoaded = true;
        pContext->m_bSessionValid = false;
        pContext->m_nSessionDelay = 0;
        unsigned char abInfo[kFmlSecurityInfoBytes];
        if (FmlAskHost(pContext, pContext->m_acCode, pContext->m_nMarket, kFmlHostSecurityInfo,
                       abInfo, sizeof(abInfo), 1, 1) > 0) {
            // The table is checked in a local copy, so the context's own table is written only
            // once it has passed.
            int16_t anTable[kFmlSessionWords];
            std::memcpy(anTable, abInfo + kFmlSessionTableOffset, sizeof(anTable));
            if (ValidSessionTable(anTable)) {
                std::memcpy(pContext->m_anSession, anTable, sizeof(anTable));
                // The quote delay follows the table.
                std::memcpy(&pContext->m_nSessionDelay,
                            abInfo + kFmlSessionTableOffset + sizeof(anTable),
                            sizeof(pContext->m_nSessionDelay));
                pContext->m_bSessionValid = true;
            }
        }
    }
    // The pointer leads into the context itself: the caller does not free it and must not keep it
    // beyond the context.
    return pContext->m_bSessionValid ? pContext->m_anSession : nullptr;
}

void FmlConvertPeriod(CCalcContext* pContext, float* pfResult, int nKind, int nMode) {
    int n = pContext->m_nBarCount;
    int nFrom = pContext->m_nPeriod;
    // pfResult is both input and output, so leaving early for the same kind means the values are
    // already right.
    if (pfResult == nullptr || n <= 0 || nKind == nFrom) return;
    if (!FmlCanConvertPeriod(nFrom, nKind)) {
        FmlFillInvalid(pfResult, static_cast<size_t>(n));
        return;
    }
    const tag_BarRecord* pBars = pContext->m_pBars;
    const int16_t* pnSession = MinutesPerGroup(nKind) > 0 ? FmlContextSessions(pContext) : nullptr;
    int nStart = 0;
    while (nStart < n) {
        int nEnd = nStart + 1;
        // Groups are runs of neighbouring bars, each compared with the first of its run; the inner
        // loop starts one past nStart, so a group has at least one bar and the outer loop always
        // advances.
        while (nEnd < n && FmlSamePeriod(pBars[nStart], pBars[nEnd], nKind, pnSession))
            ++nEnd;
        float fAll = pfResult[nStart];
        switch (nMode) {
            case kFmlConvertSum: {
                // A marker absorbs the small values added to it, but two
                // markers would add up to a number that reads as valid: once
                // invalid, the running sum stays the marker.
                const float fInvalid = FmlInvalidValue();
                // The sum mode writes a running total, not one value for the group: volumes 10,
                // 20, 30 become 10, 30, 60.
                float fSum = 0.0f;
                for (int i = nStart; i < nEnd; ++i) {
                    float v = pfResult[i];
                    fSum = FmlIsValid(fSum) && FmlIsValid(v) ? fSum + v : fInvalid;
                    pfResult[i] = fSum;
                }
                break;
            }
            case kFmlConvertFirst:
                break;
            case kFmlConvertHighest:
                for (int i = nStart + 1; i < nEnd; ++i) {
                    if (pfResult[i] > fAll) fAll = pfResult[i];
                }
                break;
            case kFmlConvertLowest:
                for (int i = nStart + 1; i < nEnd; ++i) {
                    if (pfResult[i] < fAll) fAll = pfResult[i];
                }
                break;
            default:
                fAll = pfResult[nEnd - 1];
                break;
        }
        // The other modes give the whole group its final value: highs 5, 9, 7 become 9, 9, 9, so
        // the first bar already shows a high reached after it.
        if (nMode != kFmlConvertSum) {
            for (int i = nStart; i < nEnd; ++i)
                pfResult[i] = fAll;
        }
        nStart = nEnd;
    }
}

void FmlLayOtherPeriod(const CCalcContext* pContext, float* pfResult, const float* pfValues,
                       const tag_BarRecord* pFetched, int nFetched, int nKind) {
    int n = pContext->m_nBarCount;
    if (pfResult == nullptr || n <= 0 || nKind == pContext->m_nPeriod) return;
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    if (pfValues == nullptr || pFetched == nullptr || nFetched <= 0) return;
    bool bDateOnly = IsDayBased(nKind);
    TimeWalk barWalk;
    TimeWalk fetchedWalk;
    int nPos = 0;
    // posKey is the key of record nPos; the two must advance together, because the walk accepts
    // each record just once.
    TimeKey posKey = fetchedWalk.Next(pFetched[0]);
    for (int j = 0; j < n; ++j) {
        TimeKey barKey = barWalk.Next(pContext->m_pBars[j]);
        // With 30-minute records at 10:00 and 10:30, a 10:05 bar moves on to 10:30 and takes its
        // value. Stopping at the last record lets bars beyond it reuse that value.
        while (!NotBefore(posKey, barKey, bDateOnly) && nPos < nFetched - 1) {
            posKey = fetchedWalk.Next(pFetched[++nPos]);
        }
        pfResult[j] = pfValues[nPos];
    }
}

void FmlLayForeignSeries(const CCalcContext* pContext, float* pfResult, const float* pfValues,
                         const tag_BarRecord* pForeign, int nForeign) {
    int n = pContext->m_nBarCount;
    if (pfResult == nullptr || n <= 0) return;
    // Must come before the alignment, which reads the result back through has() to see which bars
    // are still without a value.
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    if (pfValues == nullptr || pForeign == nullptr || nForeign <= 0) return;
    auto has = [&](int j) { return FmlIsValid(pfResult[j]); };
    auto usable = [&](int r) { return FmlIsValid(pfValues[r]); };
    auto assign = [&](int j, int r) { pfResult[j] = pfValues[r]; };
    AlignNewestFirst(pContext->m_pBars, n, pForeign, nForeign, pContext->m_nPeriod, has, usable,
                     assign);
    // Runs forward so that a value crosses several empty bars in a row; bars before the first
    // valid value keep the marker.
    for (int j = 1; j < n; ++j) {
        if (!FmlIsValid(pfResult[j])) pfResult[j] = pfResult[j - 1];
    }
}

bool FmlAlignRecords(const tag_BarRecord* pBars, int nBars, const tag_BarRecord* pOther, int nOther,
                     int nKind, tag_BarRecord* pOut) {
    if (pBars == nullptr || pOther == nullptr || pOut == nullptr || nBars <= 0 || nOther <= 0) {
        return false;
    }
    // Flags of their own are needed because the records cannot tell: one with a close of 0 may be
    // assigned in step 1 and still fills its bar.
    auto* pbHas = static_cast<bool*>(std::calloc(static_cast<size_t>(nBars), sizeof(bool)));
    if (pbHas == nullptr) return false;
    std::memset(pOut, 0, static_cast<size_t>(nBars) * sizeof(tag_BarRecord));
    auto has = [&](int j) { return pbHas[j]; };
    // Tested only in step 2: a record of the bar's own period is taken whatever its close.
    auto usable = [&](int r) { return pOther[r].fClose > kPresentClose; };
    auto assign = [&](int j, int r) {
        pOut[j] = pOther[r];
        pbHas[j] = true;
    };
    AlignNewestFirst(pBars, nBars, pOther, nOther, nKind, has, usable, assign);

    int nFirst = 0;
    while (nFirst < nBars && !pbHas[nFirst])
        ++nFirst;
    // If no bar received a record, pOut stays all zero and the result is still true.
    if (nFirst < nBars) {
        int nPresent = nFirst;
        while (nPresent < nBars && !(pbHas[nPresent] && pOut[nPresent].fClose > kPresentClose))
            ++nPresent;
        // For bars on days 1 to 4 with record 3 at close 0 and record 4 at close 8, nFirst is 2
        // and nPresent is 3: bars 0 and 1 take record 4 while bar 2 keeps its own. The reference
        // into pOut holds during the loop, which writes only below nFirst.
        const tag_BarRecord& lead = pOut[nPresent < nBars ? nPresent : nFirst];
        for (int j = 0; j < nFirst; ++j)
            pOut[j] = lead;
        for (int j = nFirst + 1; j < nBars; ++j) {
            if (!pbHas[j]) pOut[j] = pOut[j - 1];
        }
    }
    std::free(pbHas);
    return true;
}
