#include "formula/Operators.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"

namespace {

constexpr float kEps = 0.00001f;

bool BothConstant(const CCalcContext* p) {
    if (p->m_pNodes == nullptr || p->m_nCurNode < 0 || p->m_nCurNode >= p->m_nNodeCount) {
        return false;
    }
    const tag_FormulaNode& node = p->m_pNodes[p->m_nCurNode];
    for (int i = 0; i < 2; ++i) {
        int k = node.GetOperand(i);
        if (k < 0 || k >= p->m_nNodeCount || p->m_pNodes[k].nKind != kFmlNodeConstant) {
            return false;
        }
    }
    return true;
}

// 1 when the value is the marker or a NaN, else 0: FmlIsValid's opposite
// in integer operations.
uint32_t InvalidBit(float f) {
    uint32_t u = std::bit_cast<uint32_t>(f);
    return static_cast<uint32_t>(u == kFmlInvalidBits) |
           static_cast<uint32_t>((u & 0x7FFFFFFFu) > 0x7F800000u);
}

float DrawKind(const float* pf, int n) {
    return pf[6 * static_cast<size_t>(n)];
}

void Fill(float* pf, int n, float f) {
    for (int i = 0; i < n; ++i)
        pf[i] = f;
}

// Every operator but the assignment writes every value of its result, the
// marker where it computes nothing: its buffer is not filled beforehand.
// False, with the result all marker, when an operand is not a series.
bool HaveOperands(const CCalcContext* p, float* pfResult, const float* x, const float* y) {
    if (x != nullptr && y != nullptr) return true;
    if (pfResult != nullptr) FmlFillInvalid(pfResult, static_cast<size_t>(p->m_nBarCount));
    return false;
}

// The pattern of "+", "-", "*", the ordered comparisons and "AND": a result
// computed once for two constants, a drawing operand passed through, else
// the value per bar where both operands are valid.
template <typename Fn>
int Common(CCalcContext* p, float* pfResult, float* const* ppfArgs, Fn fn) {
    int n = p->m_nBarCount;
    const float* x = ppfArgs[0];
    const float* y = ppfArgs[1];
    if (!HaveOperands(p, pfResult, x, y) || n <= 0) return 0;
    if (BothConstant(p) && FmlIsValid(x[n - 1]) && FmlIsValid(y[n - 1])) {
        Fill(pfResult, n, fn(x[n - 1], y[n - 1]));
        return 0;
    }
    if (DrawKind(x, n) > 0) {
        CCalcContext::CopySeries(pfResult, x, n);
        return 0;
    }
    if (DrawKind(y, n) > 0) {
        CCalcContext::CopySeries(pfResult, y, n);
        return 0;
    }
    // Computed at every bar and chosen by integer masks, so that the loop
    // runs on whole vectors: a branch would keep the float operation from
    // being done where its result is not taken.
    for (int i = 0; i < n; ++i) {
        float fx = x[i];
        float fy = y[i];
        uint32_t nBits = std::bit_cast<uint32_t>(fn(fx, fy));
        uint32_t nInvalid = 0u - (InvalidBit(fx) | InvalidBit(fy));  // all ones or 0
        pfResult[i] = std::bit_cast<float>((nBits & ~nInvalid) | (kFmlInvalidBits & nInvalid));
    }
    return 0;
}

int Add(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return x + y; });
}
int Sub(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return x - y; });
}
int Mul(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return x * y; });
}
int Less(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return y >= x + kEps ? 1.0f : 0.0f; });
}
int LessEq(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return x - kEps < y ? 1.0f : 0.0f; });
}
int Greater(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return y <= x - kEps ? 1.0f : 0.0f; });
}
int GreaterEq(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return y < x + kEps ? 1.0f : 0.0f; });
}
int And(CCalcContext* p, float* pf, float* const* a) {
    return Common(p, pf, a, [](float x, float y) { return x != 0.0f && y != 0.0f ? 1.0f : 0.0f; });
}

// "=" and "!=" compare whatever stands there, invalid values included.
template <bool bEqual>
int Equality(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    const float* x = ppfArgs[0];
    const float* y = ppfArgs[1];
    if (!HaveOperands(p, pfResult, x, y) || n <= 0) return 0;
    auto fn = [](float fx, float fy) {
        float d = fx - fy;
        bool bNear = -kEps < d && d < kEps;
        return bNear == bEqual ? 1.0f : 0.0f;
    };
    if (BothConstant(p)) {
        Fill(pfResult, n, fn(x[n - 1], y[n - 1]));
        return 0;
    }
    for (int i = 0; i < n; ++i)
        pfResult[i] = fn(x[i], y[i]);
    return 0;
}

// A zero divisor repeats the quotient of the bar before.
int Div(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    const float* x = ppfArgs[0];
    const float* y = ppfArgs[1];
    if (!HaveOperands(p, pfResult, x, y) || n <= 0) return 0;
    const float fInvalid = FmlInvalidValue();
    if (BothConstant(p)) {
        Fill(pfResult, n, std::fabs(y[n - 1]) >= kEps ? x[n - 1] / y[n - 1] : fInvalid);
        return 0;
    }
    // Before the first bar with both operands, and at every bar with an
    // invalid one, the marker; at bar 0 a zero divisor leaves it too.
    for (int i = 0; i < n; ++i) {
        if (!FmlIsValid(x[i]) || !FmlIsValid(y[i])) {
            pfResult[i] = fInvalid;
        } else if (std::fabs(y[i]) < kEps) {
            pfResult[i] = i > 0 ? pfResult[i - 1] : fInvalid;
        } else {
            pfResult[i] = x[i] / y[i];
        }
    }
    return 0;
}

float Truth(float f) {
    return FmlIsValid(f) && std::fabs(f) >= kEps ? 1.0f : 0.0f;
}

int FirstValid(const float* pf, int n) {
    int i = 0;
    while (i < n && !FmlIsValid(pf[i]))
        ++i;
    return i;
}

// Before the later operand starts, the earlier one decides alone.
int Or(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    const float* x = ppfArgs[0];
    const float* y = ppfArgs[1];
    if (!HaveOperands(p, pfResult, x, y) || n <= 0) return 0;
    if (BothConstant(p)) {
        float fTruth = Truth(x[n - 1]) != 0.0f || std::fabs(y[n - 1]) >= kEps ? 1.0f : 0.0f;
        Fill(pfResult, n, FmlIsValid(y[n - 1]) ? fTruth : FmlInvalidValue());
        return 0;
    }
    int a = FirstValid(x, n);
    int b = FirstValid(y, n);
    const float* pFirst = a <= b ? x : y;
    int nLow = a < b ? a : b;
    int nHigh = a < b ? b : a;
    FmlFillInvalid(pfResult, static_cast<size_t>(nLow));
    for (int i = nLow; i < nHigh; ++i)
        pfResult[i] = Truth(pFirst[i]);
    for (int i = nHigh; i < n; ++i)
        pfResult[i] = Truth(x[i]) != 0.0f ? 1.0f : Truth(y[i]);
    return 0;
}

int Assign(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    const float* y = ppfArgs[1];
    if (y == nullptr) return 0;
    CCalcContext::CopySeries(pfResult, y, p->m_nBarCount);
    CCalcContext::CopySeries(ppfArgs[0], y, p->m_nBarCount);
    return 0;
}

int EndSwitch(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    p->m_bForeign = 0;
    const float* y = ppfArgs[1];
    if (y == nullptr) {
        FmlFillInvalid(pfResult, static_cast<size_t>(p->m_nBarCount > 0 ? p->m_nBarCount : 0));
    } else if (p->m_nBarCount > 0) {
        std::memcpy(pfResult, y, static_cast<size_t>(p->m_nBarCount) * sizeof(float));
    }
    return 0;
}

}  // namespace

void FmlInstallOperators() {
    constexpr uint32_t kTraits = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kFmlOpAdd, Add, kTraits);
    FmlSetFunctionImpl(kFmlOpSub, Sub, kTraits);
    FmlSetFunctionImpl(kFmlOpMul, Mul, kTraits);
    FmlSetFunctionImpl(kFmlOpDiv, Div, kTraits);
    FmlSetFunctionImpl(kFmlOpLess, Less, kTraits);
    FmlSetFunctionImpl(kFmlOpLessEq, LessEq, kTraits);
    FmlSetFunctionImpl(kFmlOpGreater, Greater, kTraits);
    FmlSetFunctionImpl(kFmlOpGreaterEq, GreaterEq, kTraits);
    FmlSetFunctionImpl(kFmlOpEqual, Equality<true>, kTraits);
    FmlSetFunctionImpl(kFmlOpNotEqual, Equality<false>, kTraits);
    FmlSetFunctionImpl(kFmlOpAnd, And, kTraits);
    FmlSetFunctionImpl(kFmlOpOr, Or, kTraits);
    FmlSetFunctionImpl(kFmlOpDollar, EndSwitch, kTraits);
    // The assignment writes its left operand, the variable it fills.
    FmlSetFunctionImpl(kFmlOpOutput, Assign);
    FmlSetFunctionImpl(kFmlOpAssign, Assign);
}
