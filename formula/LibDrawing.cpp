#include "formula/LibDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdPolyLine = 1089,
    kIdDrawLine = 1090,
    kIdDrawKLine = 1091,
    kIdStickLine = 1092,
    kIdDrawIcon = 1093,
    kIdDrawText = 1094,
    kIdDrawTextFix = 1095,
    kIdDrawNumber = 1096,
    kIdDrawNumberFix = 1097,
    kIdRgb = 1098,
    kIdDrawBand = 1099,
    kIdDrawBmp = 1100,
    kIdDrawGbk = 1101,
    kIdDrawRectRel = 1102,
    kIdDrawSl = 1333,
};

// DRAWLINE's floor starts here: above every price a line is drawn for.
constexpr float kNoFloor = 999999.875f;
constexpr int kColourMask = 255;
constexpr int kSlPlanes = 5;
constexpr int kKLinePlanes = 4;

float* Plane(float* y, int n, int nPlane) {
    return y + static_cast<int64_t>(nPlane) * n;
}

void CopyPlane(float* y, int n, int nPlane, const float* pfSource) {
    std::memcpy(Plane(y, n, nPlane), pfSource, static_cast<size_t>(n) * sizeof(float));
}

bool ValidAt(float* const* a, int nArgs, int i) {
    for (int k = 0; k < nArgs; ++k) {
        if (!FmlIsValid(a[k][i])) return false;
    }
    return true;
}

// How a copy-and-check drawing lays out its arguments: arguments below
// nCopied go to the planes of their own number; at a bar where one of the
// arguments below nChecked is invalid, plane 0 becomes 0; elsewhere
// argument nValueArg (if any) minus fValueOffset goes to plane nValuePlane.
struct Layout {
    int nCopied;
    int nChecked;
    int nValueArg;  // -1 for none
    int nValuePlane;
    float fValueOffset;  // 1 for text numbers: a text index is its number - 1
    int nExtraArg;       // copied into plane nExtraPlane; -1 for none
    int nExtraPlane;
};

constexpr Layout kStickLine = {5, 4, -1, 0, 0.0f, -1, 0};
constexpr Layout kDrawIcon = {3, 3, -1, 0, 0.0f, -1, 0};
constexpr Layout kDrawText = {2, 3, 2, 2, 1.0f, -1, 0};  // also DRAWBMP
constexpr Layout kDrawNumber = {2, 3, 2, 2, 0.0f, -1, 0};
constexpr Layout kDrawTextFix = {4, 5, 4, 4, 1.0f, -1, 0};
constexpr Layout kDrawNumberFix = {4, 5, 4, 4, 0.0f, -1, 0};
constexpr Layout kDrawGbk = {4, 4, 4, 4, 1.0f, 5, 5};  // the file number is not checked
constexpr Layout kDrawBand = {4, 0, -1, 0, 0.0f, -1, 0};
constexpr Layout kDrawRectRel = {5, 0, -1, 0, 0.0f, -1, 0};

template <const Layout& layout>
int CopyAndCheck(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    for (int k = 0; k < layout.nCopied; ++k)
        CopyPlane(y, n, k, a[k]);
    if (layout.nExtraArg >= 0) CopyPlane(y, n, layout.nExtraPlane, a[layout.nExtraArg]);
    if (layout.nChecked == 0) return 0;
    float* pfValue = layout.nValueArg >= 0 ? Plane(y, n, layout.nValuePlane) : nullptr;
    for (int i = 0; i < n; ++i) {
        bool bValid = ValidAt(a, layout.nChecked, i);
        if (!bValid) y[i] = 0.0f;
        if (pfValue != nullptr) {
            pfValue[i] = bValid ? a[layout.nValueArg][i] - layout.fValueOffset : FmlInvalidValue();
        }
    }
    return 0;
}

// DRAWKLINE(HIGH, OPEN, LOW, CLOSE): a bar with an invalid price is left
// out in all four planes.
int DrawKLine(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    for (int k = 0; k < kKLinePlanes; ++k)
        CopyPlane(y, n, k, a[k]);
    for (int i = 0; i < n; ++i) {
        if (ValidAt(a, kKLinePlanes, i)) continue;
        for (int k = 0; k < kKLinePlanes; ++k)
            Plane(y, n, k)[i] = FmlInvalidValue();
    }
    return 0;
}

// The condition of DRAWSL and of DRAWLINE: magnitude of at least the
// tolerance; the marker counts as true, a NaN too where bNanTrue.
bool Marked(float f, bool bNanTrue) {
    return std::isnan(f) ? bNanTrue : std::fabs(f) >= kFmlEps;
}

// DRAWSL(COND, PRICE, SLOPE, LEN, DIRECT): a sloped line from each bar whose
// condition holds; DIRECT is read at the last bar.
int DrawSl(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlInvalidRange(y, 0, static_cast<int64_t>(kSlPlanes) * n);
    const float* pfCond = a[0];
    int f = FmlFirstValid(pfCond, n);
    int e = n - 1;
    while (e > f && !FmlIsValid(pfCond[e]))
        --e;
    float fDirection = static_cast<float>(FmlTruncToInt(a[4][n - 1]));
    for (int j = e; j >= f; --j) {
        if (!Marked(pfCond[j], true)) continue;
        Plane(y, n, 0)[j] = a[1][j];
        Plane(y, n, 1)[j] = a[2][j];
        Plane(y, n, 2)[j] = a[3][j];
        Plane(y, n, 3)[j] = fDirection;
    }
    return 0;
}

// DRAWLINE(COND1, PRICE1, COND2, PRICE2, EXPAND): straight segments from a
// COND1 bar to the next COND2 bar, drawn from the newest back; with EXPAND
// (at the last bar) each runs on until it meets a later segment, never
// below the lowest price of both series. Reads later bars.
int DrawLine(CCalcContext* p, float* y, float* const* a) {
    const float* pfCond1 = a[0];
    const float* pfPrice1 = a[1];
    const float* pfCond2 = a[2];
    const float* pfPrice2 = a[3];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlInvalidRange(y, 0, n);
    float fFloor = kNoFloor;
    for (int i = 0; i < n; ++i) {
        for (float v : {pfPrice1[i], pfPrice2[i]}) {
            if (FmlIsValid(v) && v + kFmlEps <= fFloor) fFloor = v;
        }
    }
    int s = 0;
    while (s < n && !FmlIsValid(pfCond1[s]) && !FmlIsValid(pfCond2[s]))
        ++s;
    int e = n - 1;
    while (e >= s && !FmlIsValid(pfCond1[e]) && !FmlIsValid(pfCond2[e]))
        --e;
    if (s >= n) return 0;
    bool bExpand = std::fabs(a[4][n - 1]) >= kFmlEps;
    for (int nFrom = e;;) {
        int j2 = nFrom;
        while (j2 > s && !Marked(pfCond2[j2], false))
            --j2;
        if (j2 <= s) break;
        int j1 = j2 - 1;
        while (j1 >= s && !Marked(pfCond1[j1], false))
            --j1;
        if (j1 < s) break;
        int nEnd = bExpand ? n - 1 : j2;
        float fRise = pfPrice2[j2] - pfPrice1[j1];
        float fRun = static_cast<float>(j2 - j1);
        for (int b = j1; b <= nEnd; ++b) {
            if (FmlIsValid(y[b])) {  // a later segment: end next to it
                if (b > 0) y[b - 1] = FmlInvalidValue();
                break;
            }
            y[b] = static_cast<float>(b - j1) * fRise / fRun + pfPrice1[j1];
            if (fFloor >= y[b] + kFmlEps) y[b] = FmlInvalidValue();
        }
        nFrom = j1;
    }
    return 0;
}

// PLOYLINE(COND, PRICE): a polyline through the prices of the bars whose
// condition equals one, its last segment continued to the newest bar.
int PolyLine(CCalcContext* p, float* y, float* const* a) {
    const float* pfCond = a[0];
    const float* pfPrice = a[1];
    int n = p->m_nBarCount;
    FmlInvalidRange(y, 0, n);
    int nFirst = -1;
    int nLast = -1;
    for (int i = 0; i < n; ++i) {
        if (!FmlEqualsOne(pfCond[i])) continue;
        y[i] = pfPrice[i];
        if (nLast >= 0) {
            float fRun = static_cast<float>(i - nLast);
            for (int k = 1; k < i - nLast; ++k)
                y[nLast + k] = static_cast<float>(k) * (y[i] - y[nLast]) / fRun + y[nLast];
        } else {
            nFirst = i;
        }
        nLast = i;
    }
    if (nLast <= nFirst) return 0;  // no vertex, or a lone one
    int nBefore = nLast - 1;
    float fRun = static_cast<float>(nLast - nBefore);
    for (int m = nLast + 1; m < n; ++m) {
        y[m] = static_cast<float>(m - nBefore) * (y[nLast] - y[nBefore]) / fRun + y[nBefore];
    }
    return 0;
}

int Channel(float f) {
    return static_cast<int>(FmlTruncToInt64(f) & kColourMask);
}

// RGB(R, G, B): the colour number 0xBBGGRR of every bar.
int Rgb(CCalcContext* p, float* y, float* const* a) {
    for (int i = 0; i < p->m_nBarCount; ++i) {
        int nColour = Channel(a[0][i]) | Channel(a[1][i]) << 8 | Channel(a[2][i]) << 16;
        y[i] = static_cast<float>(nColour);
    }
    return 0;
}

}  // namespace

int FmlStickLine(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return CopyAndCheck<kStickLine>(pContext, pfResult, ppfArgs);
}

int FmlDrawIcon(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return CopyAndCheck<kDrawIcon>(pContext, pfResult, ppfArgs);
}

void FmlInstallDrawing() {
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdStickLine, FmlStickLine, kWhole);
    FmlSetFunctionImpl(kIdDrawIcon, FmlDrawIcon, kWhole);
    FmlSetFunctionImpl(kIdDrawKLine, DrawKLine, kWhole);
    FmlSetFunctionImpl(kIdDrawText, CopyAndCheck<kDrawText>, kWhole);
    FmlSetFunctionImpl(kIdDrawBmp, CopyAndCheck<kDrawText>, kWhole);
    FmlSetFunctionImpl(kIdDrawNumber, CopyAndCheck<kDrawNumber>, kWhole);
    FmlSetFunctionImpl(kIdDrawTextFix, CopyAndCheck<kDrawTextFix>, kWhole);
    FmlSetFunctionImpl(kIdDrawNumberFix, CopyAndCheck<kDrawNumberFix>, kWhole);
    FmlSetFunctionImpl(kIdDrawGbk, CopyAndCheck<kDrawGbk>, kWhole);
    FmlSetFunctionImpl(kIdDrawBand, CopyAndCheck<kDrawBand>, kWhole);
    FmlSetFunctionImpl(kIdDrawRectRel, CopyAndCheck<kDrawRectRel>, kWhole);
    FmlSetFunctionImpl(kIdDrawSl, DrawSl, kWhole);
    FmlSetFunctionImpl(kIdDrawLine, DrawLine, kWhole);
    FmlSetFunctionImpl(kIdPolyLine, PolyLine, kWhole);
    FmlSetFunctionImpl(kIdRgb, Rgb, kWhole);
}
