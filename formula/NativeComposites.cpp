// The native indicators composed of library routines: BHHQS, a stochastic
// line pair, and XLPL, BHHZD and BHHZT, signal lines, bars and icons on a
// momentum line of the doubly smoothed close. Every step calls the
// routine of the function table on series of the context's pool, as the
// same statements written as formula text would.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/NativeSupport.h"
#include "formula/Natives.h"

namespace {

enum : int32_t {
    kIdOpen = kFmlFuncOpen,
    kIdHigh = kFmlFuncHigh,
    kIdLow = kFmlFuncLow,
    kIdClose = kFmlFuncClose,
    kIdStickLine = 1092,
    kIdDrawIcon = 1093,
    kIdRef = 1104,
    kIdHhv = 1110,
    kIdLlv = 1113,
    kIdBackSet = 1117,
    kIdSma = 1130,
    kIdMa = 1132,
    kIdEma = 1134,
    kIdNot = 1141,
    kIdIf = 1143,
    kIdCross = 1148,
    kIdCost = 1196,
    kIdWinner = 1203,
};

// Trailers the drawn results carry: drawing kind and planes.
constexpr float kStickTrailer[2] = {2.0f, 5.0f};
constexpr float kIconTrailer[2] = {3.0f, 3.0f};

// Calls routines of the function table on pool series. A step whose
// buffer cannot be had gives null, and every step that uses it null too.
class CComposer {
public:
    explicit CComposer(CCalcContext* p) : m_p(p), m_scratch(p), m_n(p->m_nBarCount) {}

    float* Call(int32_t nId, std::initializer_list<float*> args) { return Run(nId, args, nullptr); }
    // A drawing routine's result with the trailer given.
    float* Draw(int32_t nId, std::initializer_list<float*> args, const float* pfTrailer) {
        return Run(nId, args, pfTrailer);
    }
    // A series holding f at every bar; one buffer per value, as no routine
    // writes into the arguments these serve.
    float* Const(float f) {
        for (int i = 0; i < m_nConsts; ++i) {
            if (m_afConst[i] == f) return m_apfConst[i];
        }
        float* pf = m_scratch.Take();
        if (pf == nullptr) return nullptr;
        FmlFillRange(pf, 0, m_n, f);
        if (m_nConsts < kMaxConsts) {
            m_afConst[m_nConsts] = f;
            m_apfConst[m_nConsts++] = pf;
        }
        return pf;
    }
    float* Invalid() { return m_scratch.Take(); }

    float* Op(int32_t nId, float* a, float* b) { return Call(nId, {a, b}); }
    float* Add(float* a, float* b) { return Op(kFmlOpAdd, a, b); }
    float* Sub(float* a, float* b) { return Op(kFmlOpSub, a, b); }
    float* Mul(float* a, float* b) { return Op(kFmlOpMul, a, b); }
    float* Div(float* a, float* b) { return Op(kFmlOpDiv, a, b); }
    float* Less(float* a, float* b) { return Op(kFmlOpLess, a, b); }
    float* LessEq(float* a, float* b) { return Op(kFmlOpLessEq, a, b); }
    float* Greater(float* a, float* b) { return Op(kFmlOpGreater, a, b); }
    float* Equal(float* a, float* b) { return Op(kFmlOpEqual, a, b); }
    float* And(float* a, float* b) { return Op(kFmlOpAnd, a, b); }
    float* Or(float* a, float* b) { return Op(kFmlOpOr, a, b); }
    // Each price series is a buffer of its own: some routines repair their
    // arguments in place.
    float* Price(int32_t nId) { return Call(nId, {}); }
    float* Ref(float* pf, float fBars) { return Call(kIdRef, {pf, Const(fBars)}); }
    float* If(float* c, float* a, float* b) { return Call(kIdIf, {c, a, b}); }

    // Copies a result whole into output line k; nothing when it failed.
    void Out(int k, const float* pf) { CCalcContext::CopySeries(m_p->m_apNativeOut[k], pf, m_n); }

private:
    // pfTrailer null: an ordinary routine, drawing kind 0 on one plane.
    float* Run(int32_t nId, std::initializer_list<float*> args, const float* pfTrailer) {
        float* apfArgs[8] = {};
        int i = 0;
        for (float* pf : args) {
            if (pf == nullptr) return nullptr;
            apfArgs[i++] = pf;
        }
        float* pf = m_scratch.Take();
        if (pf == nullptr) return nullptr;
        if (pfTrailer != nullptr) CCalcContext::PreparePlanes(pf, m_n);
        const tag_FuncEntry* pEntry = FmlFindFunctionById(nId);
        // A routine that is not installed leaves its result invalid.
        if (pEntry != nullptr && pEntry->pfnImpl != nullptr) pEntry->pfnImpl(m_p, pf, apfArgs);
        size_t nTrailer = 6 * static_cast<size_t>(m_n);
        pf[nTrailer] = pfTrailer != nullptr ? pfTrailer[0] : 0.0f;
        pf[nTrailer + 1] = pfTrailer != nullptr ? pfTrailer[1] : 1.0f;
        if (pfTrailer != nullptr) CCalcContext::MarkPlanesWritten(pf);
        return pf;
    }

    CCalcContext* m_p;
    CNativeScratch m_scratch;
    int m_n;
    static constexpr int kMaxConsts = 16;
    float m_afConst[kMaxConsts] = {};
    float* m_apfConst[kMaxConsts] = {};
    int m_nConsts = 0;
};

// K = SMA((CLOSE - LLV(LOW, 38)) * 100 / (HHV(HIGH, 38) - LLV(LOW, 38)), 5, 1),
// and D = SMA(K, 10, 1) when pfD is given.
float* Stochastic(CComposer& c, float** ppfD) {
    float* pfLow = c.Call(kIdLlv, {c.Price(kIdLow), c.Const(38)});
    float* pfRange = c.Sub(c.Call(kIdHhv, {c.Price(kIdHigh), c.Const(38)}),
                           c.Call(kIdLlv, {c.Price(kIdLow), c.Const(38)}));
    float* pfRsv = c.Div(c.Mul(c.Sub(c.Price(kIdClose), pfLow), c.Const(100)), pfRange);
    float* pfK = c.Call(kIdSma, {pfRsv, c.Const(5), c.Const(1)});
    *ppfD = c.Call(kIdSma, {pfK, c.Const(10), c.Const(1)});
    return pfK;
}

// The momentum line and the conditions built on it.
struct Momentum {
    float* pfT;
    float* pfT1;
    float* pfT2;
    float* pfDown2;
    float* pfDown1;
    float* pfUp;
    float* pfFade;
};

// bJoinedUp: UP formed as (T > 0 AND W > 50 AND G < CLOSE) OR (T > T1 AND
// T > 0), else as ((T > T1) OR (W > 50 AND G < CLOSE)) AND T > 0.
Momentum MomentumOf(CComposer& c, bool bJoinedUp) {
    Momentum m;
    float* pfE = c.Call(kIdEma, {c.Call(kIdEma, {c.Price(kIdClose), c.Const(13)}), c.Const(13)});
    float* pfPrev = c.Ref(pfE, 1);
    m.pfT = c.Mul(c.Div(c.Sub(pfE, pfPrev), pfPrev), c.Const(1000));
    m.pfT1 = c.Ref(m.pfT, 1);
    m.pfT2 = c.Ref(m.pfT, 2);
    float* pfW = c.Mul(c.Const(100), c.Call(kIdWinner, {c.Mul(c.Price(kIdClose), c.Const(0.95f))}));
    float* pfG = c.Call(kIdCost, {c.Const(85)});
    float* pfZero = c.Const(0);
    float* pfNegative = c.Less(m.pfT, pfZero);
    m.pfDown2 = c.And(pfNegative, c.LessEq(m.pfT, m.pfT1));
    m.pfDown1 = c.And(pfNegative, c.Greater(m.pfT, m.pfT1));
    float* pfPositive = c.Greater(m.pfT, pfZero);
    float* pfRising = c.Greater(m.pfT, m.pfT1);
    float* pfWinning = c.And(c.Greater(pfW, c.Const(50)), c.Less(pfG, c.Price(kIdClose)));
    if (bJoinedUp) {
        m.pfUp = c.Or(
            c.And(c.And(pfPositive, c.Greater(pfW, c.Const(50))), c.Less(pfG, c.Price(kIdClose))),
            c.And(pfRising, pfPositive));
    } else {
        m.pfUp = c.And(c.Or(pfRising, pfWinning), pfPositive);
    }
    m.pfFade = c.And(c.And(c.Less(m.pfT, m.pfT1), pfPositive), c.Call(kIdNot, {m.pfUp}));
    return m;
}

}  // namespace

void FmlNativeBhhqs(CCalcContext* p) {
    CComposer c(p);
    float* pfD = nullptr;
    float* pfK = Stochastic(c, &pfD);
    c.Out(0, pfK);
    c.Out(1, pfD);
}

void FmlNativeXlpl(CCalcContext* p) {
    CComposer c(p);
    Momentum m = MomentumOf(c, false);
    float* apfCond[4] = {m.pfDown1, m.pfUp, m.pfFade, m.pfDown2};
    for (int k = 0; k < 4; ++k) {
        c.Out(k, c.If(apfCond[k], m.pfT, c.Invalid()));
        c.Out(k + 4, c.If(c.Call(kIdBackSet, {apfCond[k], c.Const(2)}), m.pfT, c.Invalid()));
    }
}

void FmlNativeBhhzd(CCalcContext* p) {
    CComposer c(p);
    Momentum m = MomentumOf(c, true);
    float* pfB = c.Mul(m.pfT, c.Const(2000));
    float* apfSticks[4] = {m.pfDown2, m.pfDown1, m.pfUp, m.pfFade};
    for (int k = 0; k < 4; ++k) {
        c.Out(k, c.Draw(kIdStickLine, {apfSticks[k], pfB, c.Const(0), c.Const(2), c.Const(0)},
                        kStickTrailer));
    }
    float* apfLines[4] = {m.pfDown2, m.pfUp, m.pfFade, m.pfDown1};
    for (int k = 0; k < 4; ++k)
        c.Out(k + 4, c.If(apfLines[k], m.pfT, c.Invalid()));
}

void FmlNativeBhhzt(CCalcContext* p) {
    CComposer c(p);
    int n = p->m_nBarCount;
    const float afPeriods[4] = {5, 10, 20, 60};
    for (int k = 0; k < 4; ++k)
        c.Out(k + 2, c.Call(kIdMa, {c.Price(kIdClose), c.Const(afPeriods[k])}));
    Momentum m = MomentumOf(c, false);
    float* pfD = nullptr;
    float* pfK = Stochastic(c, &pfD);
    float* pfZero = c.Const(0);
    float* pfPositive = c.Greater(m.pfT, pfZero);
    float* pfNegative = c.Less(m.pfT, pfZero);
    float* pfTurning = c.And(c.And(pfPositive, c.Less(m.pfT1, m.pfT2)), c.Greater(m.pfT, m.pfT1));
    float* pfKAbove = c.Greater(pfK, pfD);
    float* pfFalling = c.Less(c.Price(kIdClose), c.Price(kIdOpen));
    float* pfX = c.If(c.And(c.And(pfTurning, pfKAbove), pfFalling), c.Const(1), c.Const(0));

    float* pfBuy = c.Call(kIdCross, {pfK, pfD});
    pfBuy = c.Or(pfBuy, c.And(c.And(pfTurning, pfKAbove), c.Equal(pfX, c.Const(0))));
    pfBuy = c.Or(pfBuy, c.And(pfKAbove, c.Less(m.pfT1, pfZero)));
    pfBuy = c.Or(pfBuy, c.And(pfPositive, c.Greater(m.pfT, m.pfT1)));
    pfBuy = c.Or(pfBuy, c.And(c.And(pfNegative, c.Less(m.pfT1, m.pfT2)), c.Greater(m.pfT, m.pfT1)));
    pfBuy = c.Or(pfBuy, c.And(pfNegative, c.Greater(m.pfT, m.pfT1)));

    float* pfSell = c.And(pfPositive, c.Less(m.pfT, m.pfT1));
    pfSell = c.Or(pfSell, c.And(c.And(pfPositive, pfFalling), pfX));
    pfSell = c.Or(pfSell, c.Call(kIdCross, {pfD, pfK}));
    float* pfKPrev = c.Ref(pfK, 1);
    pfSell = c.Or(pfSell, c.And(c.Less(c.Ref(pfK, 2), pfKPrev), c.Less(pfK, pfKPrev)));
    pfSell =
        c.Or(pfSell, c.And(c.And(pfNegative, c.Greater(m.pfT1, m.pfT2)), c.LessEq(m.pfT, m.pfT1)));

    // A bar that both buys and sells does not buy.
    if (pfBuy != nullptr && pfSell != nullptr) {
        for (int i = 0; i < n; ++i) {
            if (FmlIsValid(pfBuy[i]) && FmlIsValid(pfSell[i]) && FmlEqualsOne(pfBuy[i]) &&
                FmlEqualsOne(pfSell[i])) {
                pfBuy[i] = 0.0f;
            }
        }
    }
    pfBuy = c.If(c.Ref(pfBuy, 1), pfZero, pfBuy);
    pfSell = c.If(c.Ref(pfSell, 1), pfZero, pfSell);
    c.Out(0, c.Draw(kIdDrawIcon, {pfBuy, c.Price(kIdLow), c.Const(1)}, kIconTrailer));
    c.Out(1, c.Draw(kIdDrawIcon, {pfSell, c.Price(kIdHigh), c.Const(2)}, kIconTrailer));
}
