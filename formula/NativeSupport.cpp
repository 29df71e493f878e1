/*
 * Smooths, adds, subtracts and copies whole series, scans windows of bars and lends out pool
 * buffers. SmoothStart decides for the plain and the exponential smoothing where the recursion
 * begins, and a series it refuses stays unchanged. The seeded form runs the plain smoothing first
 * and continues with ExpStep, which relies on its caller for a finished value to start from.
 * Scratch buffers belong to the object that took them and are given back when it is destroyed.
 */
#include "formula/NativeSupport.h"

#include <cstdlib>
#include <cstring>

#include "formula/HostRecords.h"
#include "formula/Interpreter.h"
#include "formula/LibSupport.h"
#include "formula/Natives.h"
#include "formula/SecurityRecords.h"

namespace {

// Shared by S and E: the first valid value, or -1 when nothing changes.
int SmoothStart(const float* pfX, int n, int nN) {
    if (nN <= 0 || n <= 0) return -1;
    int f = FmlFirstValid(pfX, n);
    // Widened so that a huge period can't overflow the sum. With 10 values and N = 5, a first
    // valid index of 5 is still accepted and 6 is not.
    if (static_cast<int64_t>(f) + nN > n || f + 1 >= n) return -1;
    return f;
}

// Needs nFrom of at least 1 and a finished value just before it. With N = 3, a previous 10 and a
// new 20 give (40 + 20) / 4 = 15.
void ExpStep(float* pfX, int nFrom, int n, int nN) {
    float fKeep = static_cast<float>(static_cast<int64_t>(nN) - 1);
    float fDiv = static_cast<float>(static_cast<int64_t>(nN) + 1);
    for (int j = nFrom; j < n; ++j)
        pfX[j] = (2.0f * pfX[j] + pfX[j - 1] * fKeep) / fDiv;
}

}  // namespace

void FmlNativeSmooth(float* pfX, int n, int nN) {
    int f = SmoothStart(pfX, n, nN);
    if (f < 0) return;
    float fKeep = static_cast<float>(static_cast<int64_t>(nN) - 1);
    float fDiv = static_cast<float>(nN);
    // The first valid value is its own seed. With N = 5, 10 followed by 20 gives (40 + 20) / 5 =
    // 12.
    for (int j = f + 1; j < n; ++j)
        pfX[j] = (pfX[j - 1] * fKeep + pfX[j]) / fDiv;
}

void FmlNativeExpSmooth(float* pfX, int n, int nN) {
    int f = SmoothStart(pfX, n, nN);
    if (f >= 0) ExpStep(pfX, f + 1, n, nN);
}

void FmlNativeSeededExpSmooth(float* pfX, int n, int nN) {
    if (nN <= 0 || n <= 0) return;
    // With fewer than N values neither step changes anything: the start rule refuses the series
    // and the second loop is empty.
    FmlNativeSmooth(pfX, n < nN ? n : nN, nN);
    ExpStep(pfX, nN, n, nN);
}

void FmlNativeDifference(const float* pfA, const float* pfB, float* pfC, int n) {
    for (int j = FmlFirstValidBoth(pfA, pfB, n); j < n; ++j)
        pfC[j] = pfA[j] - pfB[j];
}

void FmlNativeSum(const float* pfA, const float* pfB, float* pfC, int n) {
    int fa = FmlFirstValid(pfA, n);
    int fb = FmlFirstValid(pfB, n);
    // Each index is read before it is written, which is what lets the result share a buffer with
    // an operand.
    for (int j = fa > fb ? fa : fb; j < n; ++j)
        pfC[j] = pfA[j] + pfB[j];
}

void FmlNativeCopy(float* pfDst, const float* pfSrc, int n) {
    if (n > 0) std::memcpy(pfDst, pfSrc, static_cast<size_t>(n) * sizeof(float));
}

void FmlNativeWindow(const tag_BarRecord* pBars, int i, int64_t nN, float* pfHigh, float* pfLow) {
    int64_t nStart = static_cast<int64_t>(i) - nN + 1;
    int k = nStart > 0 ? static_cast<int>(nStart) : 0;
    float fHigh = pBars[k].fHigh;
    float fLow = pBars[k].fLow;
    for (++k; k <= i; ++k) {
        if (pBars[k].fHigh >= fHigh + kFmlEps) fHigh = pBars[k].fHigh;
        if (pBars[k].fLow + kFmlEps <= fLow) fLow = pBars[k].fLow;
    }
    *pfHigh = fHigh;
    *pfLow = fLow;
}

bool FmlNativeCapital(const CCalcContext* p, float* pfPairs) {
    // The pairs are read only after the host has answered. Just the first bar is tested, so later
    // bars may still hold zeros.
    return FmlAskCapitalByDate(p, pfPairs) && pfPairs[0] != 0.0f && pfPairs[1] != 0.0f;
}

CNativeScratch::~CNativeScratch() {
    for (int i = 0; i < m_nTaken; ++i)
        m_p->GiveBackSeries(m_apTaken[i]);
}

float* CNativeScratch::Take() {
    if (m_nTaken == kMaxTaken) return nullptr;
    float* pf = m_p->TakeNodeSeries();
    // Only buffers really obtained are recorded, so the destructor never hands back null.
    if (pf != nullptr) m_apTaken[m_nTaken++] = pf;
    return pf;
}

void FmlInstallNatives() {
    struct Entry {
        const char* pszCode;
        FMLNATIVEIMPL pfnImpl;
    };
    // The strings are the keys passed on, and they need not match the function names, as the
    // hyphen in KDJ-QIM shows.
    static const Entry s_aNatives[] = {
        {"MSI", FmlNativeMsi},     {"BB", FmlNativeBb},          {"WIDTH", FmlNativeWidth},
        {"ASI", FmlNativeAsi},     {"NVI", FmlNativeNvi},        {"PVI", FmlNativePvi},
        {"SC", FmlNativeSc},       {"ZXNH", FmlNativeZxnh},      {"SAR", FmlNativeSar},
        {"SSR", FmlNativeSsr},     {"SSRP", FmlNativeSsrp},      {"VTY", FmlNativeVty},
        {"NDB", FmlNativeNdb},     {"PAV", FmlNativePav},        {"PAVE", FmlNativePave},
        {"MCST", FmlNativeMcst},   {"KDJ-QIM", FmlNativeKdjQim}, {"BOLL-M", FmlNativeBollM},
        {"XLPL", FmlNativeXlpl},   {"BHHQS", FmlNativeBhhqs},    {"BHHZD", FmlNativeBhhzd},
        {"BHHZT", FmlNativeBhhzt},
    };
    for (const Entry& entry : s_aNatives)
        FmlSetNativeImpl(entry.pszCode, kFmlGroupIndicator, entry.pfnImpl);
}
