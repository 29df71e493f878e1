/*
 * Gives each bar one field of the swing it falls in. Swing copies the source bars, lets Merge
 * shrink a second copy in place into swings, then walks bars and swings side by side by their time
 * keys. A swing carries the time of its latest bar, so a bar belongs to the first swing whose key
 * is not before its own. This needs bars in ascending time.
 */
#include "formula/LibSwings.h"

#include <cstdlib>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"

namespace {

enum : int32_t {
    kIdHigh = 1304,
    kIdOpen = 1305,
    kIdLow = 1306,
    kIdClose = 1307,
    kIdVolume = 1308,
};

constexpr float kEps = 0.00001f;

enum class Field { kHigh, kOpen, kLow, kClose, kVolume };
// kUnknown is both the state before the first clear move and the answer for a move too small to
// count.
enum class Direction { kUnknown, kUp, kDown };

// The bar's date and time as one comparable number.
int64_t TimeKey(const tag_BarRecord& bar) {
    // Each unit has its own bits, larger units higher, so comparing the integers compares the
    // times. The casts come before the shifts because year and month land beyond 32 bits.
    return (static_cast<int64_t>(bar.nYear) << 40) | (static_cast<int64_t>(bar.nMonth) << 32) |
           (static_cast<int64_t>(bar.nDay) << 24) | (bar.nHour << 16) | (bar.nMinute << 8) |
           bar.nSecond;
}

// A bar joins a swing: its date, time and close, the higher high, the lower
// low and its volume and amount added; the swing keeps its open and last
// field.
void Join(tag_BarRecord* pSwing, const tag_BarRecord& bar) {
    // Whatever the swing keeps or combines is taken out before the whole bar is assigned over it;
    // afterwards the old values are gone.
    float fOpen = pSwing->fOpen;
    uint8_t abExtra[sizeof(bar.abExtra)];
    std::memcpy(abExtra, pSwing->abExtra, sizeof(abExtra));
    // Packed fields are read into values before they are compared.
    float fHigh = pSwing->fHigh;
    float fLow = pSwing->fLow;
    float fBarHigh = bar.fHigh;
    float fBarLow = bar.fLow;
    if (fBarHigh > fHigh) fHigh = fBarHigh;
    if (fBarLow < fLow) fLow = fBarLow;
    float fVolume = pSwing->fVolume + bar.fVolume;
    float fAmount = pSwing->fAmount + bar.fAmount;
    *pSwing = bar;
    pSwing->fOpen = fOpen;
    std::memcpy(pSwing->abExtra, abExtra, sizeof(abExtra));
    pSwing->fHigh = fHigh;
    pSwing->fLow = fLow;
    pSwing->fVolume = fVolume;
    pSwing->fAmount = fAmount;
}

// Merges the bars in place into swings; returns their count.
int Merge(tag_BarRecord* pBars, int n) {
    if (n <= 0) return 0;
    // The first bar already stands in place as the first swing. nSwings never exceeds i, so
    // writing a swing cannot overwrite a bar still to be read.
    int nSwings = 1;
    Direction state = Direction::kUnknown;
    float fPrev = pBars[0].fClose;
    for (int i = 1; i < n; ++i) {
        tag_BarRecord bar = pBars[i];
        float c = bar.fClose;
        Direction move = c - kEps >= fPrev   ? Direction::kUp
                         : fPrev >= c + kEps ? Direction::kDown
                                             : Direction::kUnknown;
        // Moves are measured from the bar just before, not from the swing's start.
        fPrev = c;
        bool bTurn = (move == Direction::kUp && state == Direction::kDown) ||
                     (move == Direction::kDown && state == Direction::kUp);
        // The turning bar opens the new swing and the peak or trough stays in the old one. Closes
        // 10, 11, 12, 11, 11, 13 give three swings: 10 to 12, the two 11s, and 13.
        if (bTurn) {
            pBars[nSwings++] = bar;
        } else {
            Join(&pBars[nSwings - 1], bar);
        }
        // A flat bar leaves the direction alone, so up, flat, down still turns at the down bar.
        if (move != Direction::kUnknown) state = move;
    }
    return nSwings;
}

float FieldOf(const tag_BarRecord& swing, Field field) {
    switch (field) {
        case Field::kHigh:
            return swing.fHigh;
        case Field::kOpen:
            return swing.fOpen;
        case Field::kLow:
            return swing.fLow;
        case Field::kClose:
            return swing.fClose;
        case Field::kVolume:
            return swing.fVolume;
    }
    return 0.0f;
}

// The source bars: the context's, or the foreign security's aligned onto
// them (placed at the end, zeros before); false when the foreign security
// gave nothing.
bool SourceBars(CCalcContext* p, tag_BarRecord* pSource) {
    int n = p->m_nBarCount;
    std::memcpy(pSource, p->m_pBars, static_cast<size_t>(n) * sizeof(tag_BarRecord));
    if (!p->m_bForeign) return true;
    // The buffer must be reserved before the fetch fills it. The fetched count k must not exceed
    // n, as n - k sizes the zeroed part: n 5 and k 3 zero bars 0 and 1 and fill 2 to 4.
    if (!FmlReserveForeignBars(p, n)) return false;
    int k = FmlFetchBars(p, p->m_nPeriod, p->m_pForeignBars, n);
    if (k <= 0) return false;
    std::memset(pSource, 0, static_cast<size_t>(n - k) * sizeof(tag_BarRecord));
    std::memcpy(pSource + (n - k), p->m_pForeignBars,
                static_cast<size_t>(k) * sizeof(tag_BarRecord));
    return true;
}

template <Field field>
int Swing(CCalcContext* p, float* pfResult, float* const*) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return 0;
    size_t nBytes = static_cast<size_t>(n) * sizeof(tag_BarRecord);
    auto* pSource = static_cast<tag_BarRecord*>(std::malloc(nBytes));
    auto* pSwings = static_cast<tag_BarRecord*>(std::malloc(nBytes));
    // Either allocation may have failed alone; free accepts null, so both pointers are released.
    if (pSource == nullptr || pSwings == nullptr) {
        std::free(pSource);
        std::free(pSwings);
        return 0;
    }
    if (SourceBars(p, pSource)) {
        // Merge overwrites its input, while the walk below still needs the time of every original
        // bar.
        std::memcpy(pSwings, pSource, nBytes);
        int nSwings = Merge(pSwings, n);
        int s = 0;
        for (int l = 0; l < n; ++l) {
            int64_t nBar = TimeKey(pSource[l]);
            // s only moves forward, so the walk is linear. With the six bars above the swings end
            // at bars 3, 5 and 6; bar 4 passes the first and takes the second.
            while (s < nSwings && TimeKey(pSwings[s]) < nBar)
                ++s;
            if (s == nSwings) break;
            pfResult[l] = FieldOf(pSwings[s], field);
        }
    } else {
        p->m_nError = 1;
    }
    std::free(pSource);
    std::free(pSwings);
    return 0;
}

}  // namespace

// No routine here claims to write all values, since Swing can return or stop with bars left as
// they were.
void FmlInstallSwings() {
    FmlSetFunctionImpl(kIdHigh, Swing<Field::kHigh>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdOpen, Swing<Field::kOpen>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdLow, Swing<Field::kLow>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdClose, Swing<Field::kClose>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdVolume, Swing<Field::kVolume>, kFmlImplKeepsArgs);
}
