// Indicators: named statistics counters of a resource manager. Other threads
// count into them at any time; the manager's daemon turns the raw counters
// into per-second figures once a second. The records are plain and owned by
// whoever registers them; the counters are atomics, so counting and reading
// need no lock (readers may see one cycle's figures half updated).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/sys/SysApi.h"

// Kinds, the value of INDICATOR::nType.
enum {
    INDIC_LV = 0,         // level: things in use now, with peak and total
    INDIC_FLOW = 1,       // flow: a running counter, e.g. bytes
    INDIC_STATE = 2,      // progress of a pair of counters, with a stalled flag
    INDIC_COMPOSITE = 4,  // three flows and an average of samples
};

constexpr int kIndicatorNameSize = 32;  // at most 31 characters
constexpr int kIndicatorSamples = 30;

struct INDICATOR {
    char szName[kIndicatorNameSize];
    DWORD nType;
};

struct INDICATOR_LV : INDICATOR {
    std::atomic<DWORD> nLevel;
    std::atomic<DWORD> nPeakLevel;
    std::atomic<DWORD> nTotal;  // number of increments
    std::atomic<DWORD> nLastTotal;
    std::atomic<DWORD> nChange;  // per daemon cycle
    std::atomic<DWORD> nPeakChange;
};

struct INDICATOR_FLOW : INDICATOR {
    std::atomic<DWORD> nCounter;
    std::atomic<DWORD> nWindow;  // since the last daemon cycle
    std::atomic<DWORD> nLastCounter;
    std::atomic<DWORD> nChange;
    std::atomic<DWORD> nPeakChange;
};

struct INDICATOR_STATE : INDICATOR {
    std::atomic<DWORD> nFirst;
    std::atomic<DWORD> nSecond;
    std::atomic<DWORD> nLastFirst;
    std::atomic<DWORD> nLastSecond;
    std::atomic<int64_t> tChanged;  // last change of the flag, ms since 1970
    std::atomic<BYTE> bStalled;     // the first rose while the second did not
};

struct INDICATOR_COMPOSITE : INDICATOR {
    CRITICAL_SECTION cs;  // guards the samples, their count and the average
    INDICATOR_FLOW aFlows[3];
    int64_t anSamples[kIndicatorSamples];
    DWORD nSamples;
    int64_t nAverage;
};

extern "C" {

// Zeroes the record and sets its name (cut at 31 characters) and kind; a
// composite record also gets its section.
void clibIndicatorInit(INDICATOR* pIndicator, const char* pszName, DWORD nType);
// Releases what clibIndicatorInit made (the composite's section).
void clibIndicatorDestroy(INDICATOR* pIndicator);

// A level indicator counts one more (level and total + 1, peak follows) or
// one less. Any thread.
void clibIndicatorEnter(INDICATOR_LV* pIndicator);
void clibIndicatorLeave(INDICATOR_LV* pIndicator);
// A flow indicator counts nAmount more. Any thread.
void clibIndicatorAdd(INDICATOR_FLOW* pIndicator, DWORD nAmount);

// One daemon cycle of an indicator of any kind (unknown kinds are skipped);
// nNowMs is the time of the cycle. Called by the daemon alone.
void clibIndicatorUpdate(INDICATOR* pIndicator, int64_t nNowMs);

}  // extern "C"
