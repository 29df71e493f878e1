/*
 * Turns counters that other threads raise at any time into figures per cycle. The counting calls
 * only add to atomics and lift a peak; the update call, run by one thread, compares each counter
 * with its value at the last cycle, stores the difference and remembers the new value. The
 * record's kind, set by the init call, selects the type every later cast assumes, so it must match
 * the real record and stay unchanged until the record is destroyed.
 */
#include "base/rsm/Indicator.h"

#include <cstring>

#include "base/sys/Lock.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Raises a peak to the value when the value is higher; any thread.
void RaisePeak(std::atomic<DWORD>& rPeak, DWORD nValue) {
    DWORD nPeak = rPeak.load(kRelaxed);
    // A failed exchange loads the current peak into nPeak, so the loop ends either when this value
    // is stored or when another thread has stored one at least as high.
    while (nValue > nPeak && !rPeak.compare_exchange_weak(nPeak, nValue, kRelaxed)) {
    }
}

// The change of a counter since the last cycle; a counter that went back
// (reset by its owner) shows no change.
DWORD TakeChange(std::atomic<DWORD>& rCounter, std::atomic<DWORD>& rLast,
                 std::atomic<DWORD>& rChange, std::atomic<DWORD>& rPeakChange) {
    DWORD nNow = rCounter.load(kRelaxed);
    DWORD nLast = rLast.load(kRelaxed);
    // From 500 to 620 the change is 120. If the counter is then reset and stands at 20, the change
    // is 0 and 20 becomes the base for the next cycle; a counter that wraps past its 32 bits is
    // treated the same way.
    DWORD nChange = nNow > nLast ? nNow - nLast : 0;
    rChange.store(nChange, kRelaxed);
    RaisePeak(rPeakChange, nChange);
    rLast.store(nNow, kRelaxed);
    return nChange;
}

void ZeroFlow(INDICATOR_FLOW* p) {
    p->nCounter = 0;
    p->nWindow = 0;
    p->nLastCounter = 0;
    p->nChange = 0;
    p->nPeakChange = 0;
}

void UpdateFlow(INDICATOR_FLOW* p) {
    TakeChange(p->nCounter, p->nLastCounter, p->nChange, p->nPeakChange);
    // The change comes from the running counter and not from the window, so an amount added
    // between these two steps still shows in the next cycle's change.
    p->nWindow.exchange(0);
}

void UpdateState(INDICATOR_STATE* p, int64_t nNowMs) {
    DWORD nFirst = p->nFirst.load(kRelaxed);
    DWORD nSecond = p->nSecond.load(kRelaxed);
    bool bSecondRose = nSecond > p->nLastSecond.load(kRelaxed);
    // The flag is decided only when a counter rose; with both at rest it keeps its value. First 10
    // to 12 with second still 7 sets it, and second 7 to 8 clears it, even if the first rose as
    // well. The time moves only when the flag flips, so it tells since when the present state has
    // lasted.
    if (nFirst > p->nLastFirst.load(kRelaxed) || bSecondRose) {
        BYTE bStalled = bSecondRose ? 0 : 1;
        if (p->bStalled.exchange(bStalled, kRelaxed) != bStalled)
            p->tChanged.store(nNowMs, kRelaxed);
    }
    p->nLastFirst.store(nFirst, kRelaxed);
    p->nLastSecond.store(nSecond, kRelaxed);
}

void UpdateComposite(INDICATOR_COMPOSITE* p) {
    for (INDICATOR_FLOW& flow : p->aFlows)
        UpdateFlow(&flow);
    // The flows are atomics and need no section; the samples and their count are plain fields and
    // must be read together.
    CAutoLock lock(&p->cs);
    DWORD k = p->nSamples < kIndicatorSamples ? p->nSamples : kIndicatorSamples;
    p->nAverage = p->nSamples != 0 ? p->anSamples[k - 1] / static_cast<int64_t>(p->nSamples) : 0;
}

}  // namespace

extern "C" void clibIndicatorInit(INDICATOR* pIndicator, const char* pszName, DWORD nType) {
    std::memset(pIndicator->szName, 0, sizeof(pIndicator->szName));
    if (pszName != nullptr) std::strncpy(pIndicator->szName, pszName, kIndicatorNameSize - 1);
    pIndicator->nType = nType;
    switch (nType) {
        case INDIC_LV: {
            auto* p = static_cast<INDICATOR_LV*>(pIndicator);
            p->nLevel = 0;
            p->nPeakLevel = 0;
            p->nTotal = 0;
            p->nLastTotal = 0;
            p->nChange = 0;
            p->nPeakChange = 0;
            break;
        }
        case INDIC_FLOW:
            ZeroFlow(static_cast<INDICATOR_FLOW*>(pIndicator));
            break;
        case INDIC_STATE: {
            auto* p = static_cast<INDICATOR_STATE*>(pIndicator);
            p->nFirst = 0;
            p->nSecond = 0;
            p->nLastFirst = 0;
            p->nLastSecond = 0;
            p->tChanged = 0;
            p->bStalled = 0;
            break;
        }
        case INDIC_COMPOSITE: {
            auto* p = static_cast<INDICATOR_COMPOSITE*>(pIndicator);
            // A composite must be destroyed before it is initialised again, since this makes a new
            // section each time.
            InitializeCriticalSection(&p->cs);
            for (INDICATOR_FLOW& flow : p->aFlows) {
                std::memset(flow.szName, 0, sizeof(flow.szName));
                flow.nType = INDIC_FLOW;
                ZeroFlow(&flow);
            }
            std::memset(p->anSamples, 0, sizeof(p->anSamples));
            p->nSamples = 0;
            p->nAverage = 0;
            break;
        }
        default:
            break;
    }
}

extern "C" void clibIndicatorDestroy(INDICATOR* pIndicator) {
    if (pIndicator->nType == INDIC_COMPOSITE)
        DeleteCriticalSection(&static_cast<INDICATOR_COMPOSITE*>(pIndicator)->cs);
}

extern "C" void clibIndicatorEnter(INDICATOR_LV* pIndicator) {
    // The add returns the level before it, so each of several threads entering together gets its
    // own level and the highest of them reaches the peak.
    DWORD nLevel = pIndicator->nLevel.fetch_add(1) + 1;
    pIndicator->nTotal.fetch_add(1);
    RaisePeak(pIndicator->nPeakLevel, nLevel);
}

extern "C" void clibIndicatorLeave(INDICATOR_LV* pIndicator) {
    // Each call must match an earlier enter: the level is unsigned, and one below 0 would be
    // 4294967295.
    pIndicator->nLevel.fetch_sub(1);
}

extern "C" void clibIndicatorAdd(INDICATOR_FLOW* pIndicator, DWORD nAmount) {
    pIndicator->nCounter.fetch_add(nAmount);
    pIndicator->nWindow.fetch_add(nAmount);
}

extern "C" void clibIndicatorUpdate(INDICATOR* pIndicator, int64_t nNowMs) {
    switch (pIndicator->nType) {
        case INDIC_LV: {
            auto* p = static_cast<INDICATOR_LV*>(pIndicator);
            // The change is taken from the total, so it counts the enters of a cycle; leaves do
            // not reduce it.
            TakeChange(p->nTotal, p->nLastTotal, p->nChange, p->nPeakChange);
            break;
        }
        case INDIC_FLOW:
            UpdateFlow(static_cast<INDICATOR_FLOW*>(pIndicator));
            break;
        case INDIC_STATE:
            UpdateState(static_cast<INDICATOR_STATE*>(pIndicator), nNowMs);
            break;
        case INDIC_COMPOSITE:
            UpdateComposite(static_cast<INDICATOR_COMPOSITE*>(pIndicator));
            break;
        default:
            break;
    }
}
