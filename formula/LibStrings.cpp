/*
 * Works on texts that travel through formulas as numbers: a routine truncates its float arguments
 * to pool numbers, reads the texts into local buffers, builds a new text and interns it, and the
 * number it gets back becomes the float result. The pool is the state they share. Most text
 * routines look at their arguments at the last bar alone and fill every bar with one answer;
 * VarToStr and VarCat work bar by bar. Some paths return with the result unwritten, which decides
 * the flags a routine is installed with.
 */
#include "formula/LibStrings.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/SharedRoutines.h"
#include "formula/TextPool.h"

namespace {

enum : int32_t {
    kIdConToStr = 1033,
    kIdVarToStr = 1034,
    kIdStrToCon = 1035,
    kIdStrCat = 1036,
    kIdVarCat = 1037,
    kIdStrCmp = 1038,
    kIdFindStr = 1039,
    kIdBlockSetNum = 1244,
    kIdHorCalc = 1245,
    kIdInSort = 1246,
    kIdInSum = 1247,
    kIdStrSpace = 1303,
};

// CON2STR formats into 20 bytes (19 characters); VAR2STR into a pool slot.
constexpr size_t kNumberTextBytes = 20;
// Decimals of CON2STR and VAR2STR: the formula's N, held to what a float
// carries so that the text stays within its buffer.
constexpr int kMaxDecimals = 10;
// The terminator is included, so snprintf cuts a longer joined text to 1023 characters before it
// is interned.
constexpr size_t kJoinBytes = 1024;

using Text = char[kFmlPoolSlotBytes];

// Text numbers are exact as floats up to 2^24; above that, neighbouring numbers can round to the
// same float and would name the same text.
float AsFloat(int n) {
    return static_cast<float>(n);
}

void FillAll(const CCalcContext* p, float* pfResult, float f) {
    for (int i = 0; i < p->m_nBarCount; ++i)
        pfResult[i] = f;
}

// A number argument read at the last bar, truncated.
int LastInt(const CCalcContext* p, const float* pf) {
    // Indexes bar m_nBarCount - 1, so a caller must have returned on an empty series first.
    return FmlTruncToInt(pf[p->m_nBarCount - 1]);
}

// N is held to 0..10: -3 gives 0, 2.9 gives 2 and 25 gives 10.
int Decimals(const CCalcContext* p, const float* pfN) {
    int n = LastInt(p, pfN);
    return n < 0 ? 0 : (n > kMaxDecimals ? kMaxDecimals : n);
}

// The text of a value with nDecimals decimals, "-" for an invalid value.
void FormatValue(char* pszOut, size_t nOut, float f, int nDecimals) {
    if (!FmlIsValid(f)) {
        std::snprintf(pszOut, nOut, "-");
    } else {
        // snprintf cuts what does not fit. In 20 bytes 12345678 with 10 decimals takes exactly 19
        // characters; one more integer digit costs the last decimal.
        std::snprintf(pszOut, nOut, "%.*f", nDecimals, static_cast<double>(f));
    }
}

// When the pool answers -1 the result keeps what it held, so a routine ending here cannot promise
// to write all values.
void WriteText(const CCalcContext* p, float* pfResult, const char* pszText) {
    int nNumber = FmlTextPool().Intern(pszText);
    if (nNumber != -1) FillAll(p, pfResult, AsFloat(nNumber));
}

int ConToStr(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    char acText[kNumberTextBytes];
    FormatValue(acText, sizeof(acText), ppfArgs[0][n - 1], Decimals(p, ppfArgs[1]));
    WriteText(p, pfResult, acText);
    return 0;
}

int VarToStr(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    // N is read once, at the last bar, and applies to all bars, while the values are formatted bar
    // by bar.
    int nDecimals = Decimals(p, ppfArgs[1]);
    const float* pfA = ppfArgs[0];
    CFmlTextPool& pool = FmlTextPool();
    Text acText;
    for (int i = 0; i < n; ++i) {
        FormatValue(acText, sizeof(acText), pfA[i], nDecimals);
        int nNumber = pool.Intern(acText);
        // A failed intern skips just this bar; the loop goes on with the next.
        if (nNumber != -1) pfResult[i] = AsFloat(nNumber);
    }
    return 0;
}

// A decimal text's leading number as a float (infinite beyond its range).
float DecimalValue(const char* pszText) {
    // strtod stops at the first character that is not part of a number: "12.5abc" gives 12.5 and
    // "-" gives 0. The range is tested while still a double, because converting a value beyond
    // float's range is undefined.
    double d = std::strtod(pszText, nullptr);
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

int StrToCon(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    // Zeros go in first, so a number that names no text answers 0.
    FillAll(p, pfResult, 0.0f);
    Text acText;
    if (FmlTextPool().Read(LastInt(p, ppfArgs[0]), acText)) {
        FillAll(p, pfResult, DecimalValue(acText));
    }
    return 0;
}

int StrCat(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int a = LastInt(p, ppfArgs[0]);
    int b = LastInt(p, ppfArgs[1]);
    // With either number at 0 or below nothing is joined and A's number is handed on: A 5 with B 0
    // gives 5, A -1 with B 7 gives -1.
    if (a <= 0 || b <= 0) {
        FillAll(p, pfResult, AsFloat(a));
        return 0;
    }
    Text acA;
    Text acB;
    CFmlTextPool& pool = FmlTextPool();
    if (!pool.Read(a, acA) || !pool.Read(b, acB)) return 0;
    char acJoined[kJoinBytes];
    std::snprintf(acJoined, sizeof(acJoined), "%s%s", acA, acB);
    WriteText(p, pfResult, acJoined);
    return 0;
}

int StrSpace(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int a = LastInt(p, ppfArgs[0]);
    if (a <= 0) {
        FillAll(p, pfResult, AsFloat(a));
        return 0;
    }
    Text acA;
    if (!FmlTextPool().Read(a, acA)) return 0;
    char acJoined[kJoinBytes];
    std::snprintf(acJoined, sizeof(acJoined), "%s ", acA);
    WriteText(p, pfResult, acJoined);
    return 0;
}

// Per bar; a text number that names no text leaves its side as it was at
// the bar before (empty at the first).
int VarCat(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    CFmlTextPool& pool = FmlTextPool();
    Text acA = "";
    Text acB = "";
    char acJoined[kJoinBytes];
    for (int i = 0; i < p->m_nBarCount; ++i) {
        pool.Read(FmlTruncToInt(ppfArgs[0][i]), acA);
        pool.Read(FmlTruncToInt(ppfArgs[1][i]), acB);
        std::snprintf(acJoined, sizeof(acJoined), "%s%s", acA, acB);
        // Unlike VarToStr this stores the pool's answer even when it is -1, so each bar is written
        // as kWholeResult promises.
        pfResult[i] = AsFloat(pool.Intern(acJoined));
    }
    return 0;
}

// FINDSTR (bFind) and STRCMP: 1 when B's text occurs in A's, or equals it.
template <bool bFind>
int CompareTexts(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int a = LastInt(p, ppfArgs[0]);
    int b = LastInt(p, ppfArgs[1]);
    if (a <= 0 || b <= 0) {
        FillAll(p, pfResult, 0.0f);
        return 0;
    }
    Text acA;
    Text acB;
    CFmlTextPool& pool = FmlTextPool();
    if (!pool.Read(a, acA) || !pool.Read(b, acB)) return 0;
    // Both tests are case-sensitive. For A "ABCD" and B "BC" FINDSTR gives 1 and STRCMP 0; an
    // empty B occurs in every A.
    bool bTrue = bFind ? std::strstr(acA, acB) != nullptr : std::strcmp(acA, acB) == 0;
    FillAll(p, pfResult, bTrue ? 1.0f : 0.0f);
    return 0;
}

int NoStatistic(CCalcContext* p, float* pfResult, float* const*) {
    // The count is tested before the cast, since a negative one would become a huge size_t.
    if (p->m_nBarCount > 0) FmlFillInvalid(pfResult, static_cast<size_t>(p->m_nBarCount));
    return 0;
}

}  // namespace

void FmlInstallStrings() {
    // Given to routines that write every bar whenever there are bars; those that can return early
    // or skip a bar get kFmlImplKeepsArgs alone.
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdConToStr, ConToStr, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdVarToStr, VarToStr, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdStrToCon, StrToCon, kWholeResult);
    FmlSetFunctionImpl(kIdStrCat, StrCat, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdStrSpace, StrSpace, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdVarCat, VarCat, kWholeResult);
    FmlSetFunctionImpl(kIdFindStr, CompareTexts<true>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdStrCmp, CompareTexts<false>, kFmlImplKeepsArgs);
    for (int32_t nId : {kIdBlockSetNum, kIdHorCalc, kIdInSort, kIdInSum})
        FmlSetFunctionImpl(nId, NoStatistic, kWholeResult);
}
